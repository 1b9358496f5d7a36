#pragma once
// Who takes the till: the merchant's active cashiers, and the choice of one of them with that
// cashier's code. A right code makes that cashier the active one and ends the picker with true; a
// wrong one says "Code incorrect" on the code pad, which stays open for another try. Wrong codes count
// towards the till's wait (PinAttempts). Closing (only offered when `canClose`) ends it with false.
//
// The code is asked in a dialog whose content the screen builds (the code pad); the state shows it
// through the dialog host and gives it the rules that check each code typed.

#include "pages/caissiers/pin_pad_dialog.h"
#include "pages/caissiers/session_stamp.h"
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
    // Builds the content of the code dialog for a cashier's name, checking codes by `rules`.
    using CodeDialogFactory = std::function<QWidget*(const QString& nom, PinPadRules rules)>;

    SelectCaissierPageState(bool canClose, CodeDialogFactory codeDialog, QObject* parent = nullptr);

    bool canClose() const { return canClose_; }
    bool isLoading() const { return loading_; }
    const std::vector<Caissier>& caissiers() const { return caissiers_; }

    // Reads the merchant's cashiers (none without a signed-in merchant).
    void load();
    // A tap on a cashier: asks the code until a right one (the cashier becomes active) or the dialog
    // is closed.
    QCoro::Task<void> selectCaissier(QString nom);
    // One complete code typed on the pad for `nom`, in the session the pad was opened in: nothing when
    // it is right (that cashier is now the active one), else the text the pad shows.
    std::optional<QString> checkCode(const QString& nom, const QString& code, const SessionStamp& session);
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
    bool chosen_ = false;
    std::vector<Caissier> caissiers_;
};
