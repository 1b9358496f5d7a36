#pragma once
// Who takes the till: the merchant's active cashiers, and the choice of one of them with that
// cashier's code. A right code makes that cashier the active one and ends the picker with true; a
// wrong one shows "Code incorrect" and the picker stays. Closing (only offered when `canClose`) ends
// it with false.
//
// The code is asked in a dialog whose content the screen builds (the code pad); the state only shows
// it through the dialog host and reads its answer.

#include "platform/sql_value.h"

#include <QCoro/QCoroTask>
#include <QObject>

#include <functional>
#include <optional>
#include <vector>

class QWidget;

class SelectCaissierPageState : public QObject {
    Q_OBJECT
public:
    struct Caissier {
        std::optional<qint64> id;
        QString nom;
    };
    // Builds the content of the code dialog for a cashier's name.
    using CodeDialogFactory = std::function<QWidget*(const QString& nom)>;

    SelectCaissierPageState(bool canClose, CodeDialogFactory codeDialog, QObject* parent = nullptr);

    bool canClose() const { return canClose_; }
    bool isLoading() const { return loading_; }
    const std::vector<Caissier>& caissiers() const { return caissiers_; }

    // Reads the merchant's cashiers (none without a signed-in merchant).
    void load();
    // A tap on a cashier: asks the code, checks it, and on success makes that cashier active.
    QCoro::Task<void> selectCaissier(QString nom);
    // The close button.
    void close();

signals:
    void changed();
    // The picker is done: true when a cashier was chosen.
    void finished(bool chosen);

private:
    bool canClose_;
    CodeDialogFactory codeDialog_;
    bool loading_ = true;
    bool choosing_ = false;
    std::vector<Caissier> caissiers_;
};
