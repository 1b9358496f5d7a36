#pragma once
// Modal dialogs and bottom sheets, awaited: a state asks a question and goes on with the answer.
// Every call ends, whatever happens: with the answer, or with "no answer" (false, a null value) when
// the dialog is dismissed, when the screen it belongs to leaves, or when it is destroyed. A dialog or a
// sheet belongs to the screen on top when it opens (or to the owner given in its options).
// Tests implement this interface to answer "Oui" or "Annuler" without a window.

#include "ui/overlay_options.h"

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
    bool cancelByDefault = false; // the cancel button is the one Enter presses and the focus starts on
    QWidget* owner = nullptr; // the screen on top when null
};

class DialogHost {
public:
    virtual ~DialogHost() = default;

    // True only when the confirm button was chosen; dismissing counts as cancel.
    virtual QCoro::Task<bool> confirm(ConfirmRequest request) = 0;
    // An information with one closing button.
    virtual QCoro::Task<void> inform(QString title, QString message, QString closeLabel = QStringLiteral("OK")) = 0;
    // `content` (the PIN pad, the price dialog...) on a centred card. Ends with the value the content
    // gives to close(), or a null value.
    virtual QCoro::Task<QVariant> showDialog(QWidget* content, OverlayOptions options) = 0;
    // `content` in a sheet rising from the bottom. Ends like showDialog.
    virtual QCoro::Task<QVariant> showBottomSheet(QWidget* content, SheetOptions options) = 0;
    // Closes the dialog or sheet that shows `content` (or a widget inside it) with `result`. False when
    // none does.
    virtual bool close(QWidget* content, QVariant result = QVariant()) = 0;

    QCoro::Task<QVariant> showDialog(QWidget* content, bool dismissible)
    {
        OverlayOptions options;
        options.dismissible = dismissible;
        return showDialog(content, options);
    }
    QCoro::Task<QVariant> showBottomSheet(QWidget* content, double maxHeightFraction = 0.8)
    {
        SheetOptions options;
        options.heightFraction = maxHeightFraction;
        return showBottomSheet(content, options);
    }
};
