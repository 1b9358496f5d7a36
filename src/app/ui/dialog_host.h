#pragma once
// Modal dialogs and bottom sheets, awaited: a state asks a question and goes on with the answer.
// Tests implement this interface to answer "Oui" or "Annuler" without a window.

#include <QCoro/QCoroTask>
#include <QString>
#include <QVariant>

class QWidget;

struct ConfirmRequest {
    QString title;
    QString message;
    QString confirmLabel = QStringLiteral("Oui");
    QString cancelLabel = QStringLiteral("Annuler");
    bool destructive = false; // the confirm button in red
};

class DialogHost {
public:
    virtual ~DialogHost() = default;

    // True only when the confirm button was chosen; dismissing counts as cancel.
    virtual QCoro::Task<bool> confirm(ConfirmRequest request) = 0;
    // An information with one closing button.
    virtual QCoro::Task<void> inform(QString title, QString message, QString closeLabel = QStringLiteral("OK")) = 0;
    // `content` in a modal sheet rising from the bottom, at most `maxHeightFraction` of the window high.
    // Ends with the value the content gave to ModalOverlay::closeWith, or a null value when dismissed.
    virtual QCoro::Task<QVariant> showBottomSheet(QWidget* content, double maxHeightFraction = 0.8) = 0;
};
