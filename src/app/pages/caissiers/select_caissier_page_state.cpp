#include "pages/caissiers/select_caissier_page_state.h"

#include "pages/caissiers/session_stamp.h"
#include "platform/console.h"
#include "platform/platform.h"
#include "services/caissier_service.h"
#include "ui/theme.h"
#include "ui/ui_services.h"

#include <QPointer>

namespace {

void showRedBar(const QString& text)
{
    SnackBarRequest request;
    request.text = text;
    request.background = theme::danger;
    ui::messages().showSnackBar(request);
}

} // namespace

SelectCaissierPageState::SelectCaissierPageState(bool canClose, CodeDialogFactory codeDialog, QObject* parent)
    : QObject(parent), canClose_(canClose), codeDialog_(std::move(codeDialog))
{
}

void SelectCaissierPageState::load()
{
    caissiers_.clear();
    try {
        if (const std::optional<qint64> userId = platform::preferences().getInt(QStringLiteral("user_id"))) {
            for (const SqlRow& row : CaissierService::getCaissiers(*userId))
                caissiers_.push_back({row[QStringLiteral("id")].integer(), row[QStringLiteral("nom")].text().value_or(QString())});
        }
    } catch (const std::exception& error) {
        console::line(QStringLiteral("❌ Liste des caissiers illisible : ") + QString::fromUtf8(error.what()));
        showRedBar(QStringLiteral("Impossible de lire la liste des caissiers."));
    }
    loading_ = false;
    emit changed();
}

QCoro::Task<void> SelectCaissierPageState::selectCaissier(QString nom)
{
    // One code dialog at a time: a second tap while it opens does nothing.
    if (choosing_)
        co_return;
    choosing_ = true;
    QPointer<SelectCaissierPageState> self(this);
    const SessionStamp session = SessionStamp::current();
    QVariant answer;
    try {
        answer = co_await ui::dialogs().showDialog(codeDialog_(nom), true);
    } catch (const std::exception& error) {
        console::line(QStringLiteral("❌ Dialogue du code : ") + QString::fromUtf8(error.what()));
    }
    if (!self)
        co_return;
    choosing_ = false;
    const QString code = answer.toString();
    if (code.size() != 4)
        co_return;
    if (!session.isStillCurrent() || !session.userId) {
        console::line(QStringLiteral("⚠️ Choix du caissier abandonné : la session a changé"));
        co_return;
    }
    try {
        const std::optional<SqlRow> caissier = CaissierService::verifyPin(nom, code, *session.userId);
        if (!caissier) {
            showRedBar(QStringLiteral("Code incorrect"));
            co_return;
        }
        const std::optional<qint64> id = (*caissier)[QStringLiteral("id")].integer();
        if (!id) {
            showRedBar(QStringLiteral("Code incorrect"));
            co_return;
        }
        CaissierService::setActiveCaissier(*id, nom);
    } catch (const std::exception& error) {
        console::line(QStringLiteral("❌ Vérification du code : ") + QString::fromUtf8(error.what()));
        showRedBar(QStringLiteral("Impossible de vérifier le code. Réessayez."));
        co_return;
    }
    emit finished(true);
}

void SelectCaissierPageState::close()
{
    if (canClose_)
        emit finished(false);
}
