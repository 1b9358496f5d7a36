/*
 * Drives the reports screen from back-office answers. loadSales fetches the last sales and turns
 * each record into a RecentSale, dropping any without an id; cancelSale confirms, asks the back
 * office and reloads on success; printDuplicate and printDailyReport fetch data, compose the
 * ticket through the static helpers and send it to the printer. Each coroutine holds a QPointer to
 * the state and stops after an await once the state is destroyed. The three actions turn
 * exceptions into a console line and, while the state lives, a message bar.
 */
#include "pages/reports/report_page_state.h"

#include "models/json_values.h"
#include "platform/app_error.h"
#include "platform/back_office_client.h"
#include "platform/console.h"
#include "platform/platform.h"
#include "services/caissier_service.h"
#include "services/daily_report_service.h"
#include "services/printer_service.h"
#include "services/report_service.h"
#include "services/sale_details_service.h"
#include "ui/theme.h"
#include "ui/screen_messages.h"
#include "ui/ui_services.h"

#include <QPointer>

namespace {

QString errorText(const std::exception& error)
{
    // Checked first, so either connection failure gets the connection message whatever other type
    // it also has.
    if (dynamic_cast<const BackOfficeUnreachable*>(&error) || dynamic_cast<const BackOfficeTimeout*>(&error))
        return QStringLiteral("Serveur injoignable : vérifiez la connexion internet.");
    if (const auto* appError = dynamic_cast<const AppError*>(&error))
        return appError->message();
    // Any other exception shows its own what() text.
    return QStringLiteral("Erreur inattendue : ") + QString::fromUtf8(error.what());
}

bool isSuccess(const nlohmann::json& answer)
{
    // Only the string "success" counts; a missing field, other text or a non-string gives false.
    const nlohmann::json& status = json_values::field(answer, "status");
    return status.is_string() && status.get<std::string>() == "success";
}

QString messageOf(const nlohmann::json& answer)
{
    const nlohmann::json& message = json_values::field(answer, "message");
    // Trimmed; empty when absent or not a string, and callers then fall back to their own text.
    return message.is_string() ? QString::fromStdString(message.get<std::string>()).trimmed() : QString();
}

RecentSale recentSaleOf(const nlohmann::json& record)
{
    RecentSale sale;
    sale.idLocal = json_values::text(json_values::field(record, "id_local"));
    sale.totalTtc = ReportPageState::number(json_values::field(record, "total_ttc"));
    sale.currency = ReportPageState::currency(json_values::field(record, "devise_principale_vente"));
    return sale;
}

} // namespace

QString RecentSale::reference() const
{
    const QString upper = idLocal.toUpper();
    // For example "3f9a1c2e-77" gives "3F9A1C2E"; an id shorter than 8 is kept whole, upper-cased.
    return upper.size() >= 8 ? upper.left(8) : upper;
}

ReportPageState::ReportPageState(QObject* parent) : QObject(parent) {}

QCoro::Task<void> ReportPageState::loadSales()
{
    QPointer<ReportPageState> self(this);
    // Stays empty when the fetch throws, which keeps the current sales_; since it is filled after
    // the await, a successful empty answer clears the list.
    std::optional<std::vector<RecentSale>> loaded;
    try {
        const std::vector<nlohmann::json> records = co_await ReportService::getLastSales();
        loaded.emplace();
        for (const nlohmann::json& record : records) {
            RecentSale sale = recentSaleOf(record);
            // Records without id_local are skipped, since both card buttons need it.
            if (sale.idLocal.isEmpty())
                console::line(QStringLiteral("⚠️ Vente sans « id_local » ignorée dans les dernières ventes"));
            else
                loaded->push_back(std::move(sale));
        }
    } catch (const std::exception& error) {
        console::line(QStringLiteral("❌ Dernières ventes non chargées : ") + QString::fromUtf8(error.what()));
    }
    if (!self)
        co_return;
    if (loaded)
        sales_ = std::move(*loaded);
    // Set even after a failure, so the spinner always gives way to the list.
    loading_ = false;
    emit changed();
}

QCoro::Task<void> ReportPageState::cancelSale(QString idLocal)
{
    QPointer<ReportPageState> self(this);
    try {
        ConfirmRequest question;
        question.title = QStringLiteral("Annuler la vente");
        question.message = QStringLiteral("Confirmer l'annulation ?");
        question.confirmLabel = QStringLiteral("Oui");
        question.cancelLabel = QStringLiteral("Non");
        question.destructive = true;
        // The confirm dialog is attached to the screen that owns this state.
        question.owner = ui::screenOf(this);
        const bool confirmed = co_await ui::dialogs().confirm(question);
        // Destroyed meanwhile or answered "Non": nothing is sent.
        if (!self || !confirmed)
            co_return;
        const nlohmann::json answer = co_await ReportService::cancelSale(idLocal);
        if (!self)
            co_return;
        const QString message = messageOf(answer);
        // A refusal shows the server's own message when it gave one, else a default text, and the
        // list is not reloaded.
        if (!isSuccess(answer)) {
            ui::showScreenBar(this, message.isEmpty() ? QStringLiteral("Annulation refusée par le serveur.") : message, theme::danger);
            co_return;
        }
        ui::showScreenBar(this, message.isEmpty() ? QStringLiteral("Vente annulée.") : message, theme::success);
        // The reload happens in place and catches its own errors, so none reach the catch below.
        co_await loadSales();
    } catch (const std::exception& error) {
        console::line(QStringLiteral("❌ Annulation de %1 : %2").arg(idLocal, QString::fromUtf8(error.what())));
        if (self)
            ui::showScreenBar(this, errorText(error), theme::danger);
    }
}

QCoro::Task<void> ReportPageState::printDuplicate(QString idLocal, QString reference)
{
    QPointer<ReportPageState> self(this);
    try {
        // Read before the printer check; both come from local settings, so nothing is fetched when
        // no printer is set up.
        const CompanyIdentity company = CompanyIdentity::fromPreferences();
        if (!PrinterService::isPrinterConfigured()) {
            ui::showScreenBar(this, QStringLiteral("Imprimante non configurée"), theme::warning);
            co_return;
        }
        // The logo is decoded before the sale details are fetched; each wait is followed by a
        // liveness check.
        const std::optional<QByteArray> logo = co_await reportLogo(company.logoPath);
        if (!self)
            co_return;
        const nlohmann::json details = co_await SaleDetailsService::getSaleDetails(idLocal);
        if (!self)
            co_return;
        // A non-success answer is turned into an AppError so it reaches the same catch and bar as
        // any other failure.
        if (!isSuccess(details))
            throw AppError(QStringLiteral("Erreur récupération ticket"));
        // duplicateReceipt throws AppError when "vente" is not an object, which the catch below
        // reports.
        co_await PrinterService::printReceipt(duplicateReceipt(details, company, reference, logo));
    } catch (const std::exception& error) {
        console::line(QStringLiteral("❌ Duplicata de %1 : %2").arg(idLocal, QString::fromUtf8(error.what())));
        if (self)
            ui::showScreenBar(this, QStringLiteral("Erreur impression ticket"), theme::danger);
    }
}

QCoro::Task<void> ReportPageState::printDailyReport()
{
    QPointer<ReportPageState> self(this);
    try {
        const CompanyIdentity company = CompanyIdentity::fromPreferences();
        if (!PrinterService::isPrinterConfigured()) {
            ui::showScreenBar(this, QStringLiteral("Imprimante non configurée"), theme::warning);
            co_return;
        }
        const nlohmann::json report = co_await DailyReportService::getReport();
        if (!self)
            co_return;
        if (!isSuccess(report))
            throw AppError(QStringLiteral("Erreur récupération rapport"));
        // An answer without products (manual mode with no open activity) has nothing to print: its own
        // message says why.
        if (!json_values::field(report, "products").is_array() && !messageOf(report).isEmpty()) {
            ui::showScreenBar(this, messageOf(report), theme::warning);
            co_return;
        }
        // Without an active cashier the report is printed without its cashier line.
        const std::optional<ActiveCaissier> cashier = CaissierService::getActiveCaissier();
        // The report is stamped with the clock at print time, not the time of the answer.
        const QString text = composeDailyReport(report, company, platform::clock().now(),
                                                cashier ? std::optional<QString>(cashier->nom) : std::nullopt);
        const std::optional<QByteArray> logo = co_await reportLogo(company.logoPath);
        if (!self)
            co_return;
        // The logo is decoded after the text is composed, so a report without products fails
        // before any decoding.
        co_await PrinterService::printDailyReport(logo, text);
    } catch (const std::exception& error) {
        console::line(QStringLiteral("ERREUR PRINT: ") + QString::fromUtf8(error.what()));
        if (self)
            ui::showScreenBar(this, QStringLiteral("Erreur impression rapport"), theme::danger);
    }
}
