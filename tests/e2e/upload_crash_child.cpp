// The victim of the crash soak: a till that records sales, keeps a table order and uploads its sales,
// over and over, until it is killed. It says on standard output what it has done, once it is done:
//   RECORDED <sale id> <number of lines>    the sale and its lines are committed
//   UPLOAD <begin|end>                      around each sales upload
// Usage: upload_crash_child <home> <site root> <run number> [--drain]
// With --drain it uploads until nothing is pending and exits (0 when everything went).

#include "database/db_helper.h"
#include "platform/sqlite_access.h"
#include "platform/platform.h"
#include "platform/secret_box_protection.h"
#include "services/table_draft_service.h"
#include "services/upload_service.h"

#include <QCoreApplication>
#include <QDir>
#include <QTimer>

#include <cstdio>

namespace {

// The one user id used for the database, every sale, every sale line and the table order.
constexpr qint64 kMerchant = 1;

// Flushing after every line lets a parent reading the pipe see each line at once, and keeps a line
// written just before a kill from being lost in a buffer.
void say(const QString& line)
{
    std::fputs((line + QLatin1Char('\n')).toUtf8().constData(), stdout);
    std::fflush(stdout);
}

// Always reports Online and ignores any listener, since that state never changes.
class AlwaysOnline final : public ConnectivityMonitor {
public:
    Connectivity current() const override { return Connectivity::Online; }
    void setListener(std::function<void(Connectivity)>) override {}
};

// Real services rooted under `home`, with the site root replaced by the test's server. The
// connectivity monitor is only pointed to, so main's object must outlive the event loop, which it
// does.
void installPlatform(const QString& home, const QString& siteRoot, ConnectivityMonitor* connectivity)
{
    PlatformServices services;
    services.folders = std::make_shared<FoldersUnder>(home);
    services.preferences = std::make_shared<PreferencesStore>(QDir(home).filePath(QStringLiteral("support/preferences.json")));
    services.sqlite = std::make_shared<SqliteAccess>();
    services.clock = std::make_shared<SystemClock>();
    services.channels = std::make_shared<NativeChannels>();
    services.backOffice = std::make_shared<BackOfficeClient>();
    services.secrets = std::make_shared<SecretBoxProtection>(
        std::make_shared<KeyFileStore>(QDir(home).filePath(QStringLiteral("support/session.key"))));
    services.deviceInfo = std::make_shared<SystemDeviceInfo>();
    services.connectivity = connectivity;
    services.deployment = DeploymentSettings::buildDefaults();
    services.deployment.siteRoot = siteRoot;
    platform::install(std::move(services));
}

// A cash sale in CDF where the amount received equals the total, with no change and no VAT. Synced
// is 0, so it counts as pending upload.
SqlRow saleRow(const QString& id, double total, const QString& date)
{
    SqlRow row;
    row.append(QStringLiteral("id"), id);
    row.append(QStringLiteral("activity_id"), SqlValue());
    row.append(QStringLiteral("user_id"), kMerchant);
    row.append(QStringLiteral("caissier_id"), SqlValue());
    row.append(QStringLiteral("caissier_nom"), SqlValue());
    row.append(QStringLiteral("total"), total);
    row.append(QStringLiteral("montant_recu"), total);
    row.append(QStringLiteral("monnaie"), 0.0);
    row.append(QStringLiteral("devise_principale_vente"), QStringLiteral("CDF"));
    row.append(QStringLiteral("devise_paiement"), QStringLiteral("CDF"));
    row.append(QStringLiteral("montant_recu_saisi"), total);
    row.append(QStringLiteral("montant_recu_principal"), total);
    row.append(QStringLiteral("monnaie_devise"), 0.0);
    row.append(QStringLiteral("taux_change_applique"), 0.0);
    row.append(QStringLiteral("mode_paiement"), QStringLiteral("cash"));
    row.append(QStringLiteral("date_vente"), date);
    row.append(QStringLiteral("synced"), 0);
    row.append(QStringLiteral("tva_enabled"), 0);
    row.append(QStringLiteral("tva_rate"), 0.0);
    row.append(QStringLiteral("tva_amount"), 0.0);
    row.append(QStringLiteral("total_ttc"), total);
    return row;
}

// Builds `lineCount` lines at 500 each, for products 1 to lineCount, so the total is 500 ×
// lineCount; for example, 3 lines make 1500. The sale and its lines go to the database in one
// call.
void recordSale(const QString& id, int lineCount)
{
    SqlRows lines;
    std::vector<DraftLine> draftLines;
    for (int l = 1; l <= lineCount; ++l) {
        SqlRow line;
        line.append(QStringLiteral("vente_id"), id);
        line.append(QStringLiteral("user_id"), kMerchant);
        line.append(QStringLiteral("product_id"), l);
        line.append(QStringLiteral("nom_produit"), QStringLiteral("Produit %1").arg(l));
        line.append(QStringLiteral("prix"), 500.0);
        line.append(QStringLiteral("quantite"), 1);
        line.append(QStringLiteral("subtotal"), 500.0);
        lines.push_back(std::move(line));
    }
    const QString now = localIsoText(QDateTime::currentDateTime());
    DBHelper::instance().insertVenteWithItems(saleRow(id, 500.0 * lineCount, now), lines);
}

// Any pause the upload asks for is replaced by 20 ms, so retries follow each other quickly in the
// soak.
UploadHooks quickHooks()
{
    UploadHooks hooks;
    hooks.pause = [](std::chrono::milliseconds) { return UploadService::pauseFor(std::chrono::milliseconds(20)); };
    return hooks;
}

// Runs until the process is killed. For sequence 1, 2, 3, 4 the line counts are 2, 3, 1, 2 and the
// table numbers 2, 3, 4, 1. "RECORDED" is printed only after recordSale returns, so every
// announced sale was already written. Any exception prints "FAILED" and exits with status 3.
QCoro::Task<void> recordAndUpload(int run)
{
    try {
        for (int seq = 1;; ++seq) {
            const QString id = QStringLiteral("crash-%1-%2").arg(run).arg(seq);
            const int lineCount = 1 + seq % 3;
            recordSale(id, lineCount);
            say(QStringLiteral("RECORDED %1 %2").arg(id).arg(lineCount));

            // The table order rewritten at every sale keeps the preferences file busy.
            TableDraft order{1 + seq % 4, QStringLiteral("Serveur %1").arg(run), {{seq, id, 500.0, lineCount}},
                             QDateTime::currentDateTime(), QDateTime::currentDateTime()};
            // Runs after "RECORDED", so a kill here still leaves an announced sale in the
            // database.
            TableDraftService::save(kMerchant, order);

            // Sequences 3, 6, 9 and so on end with a sales upload, bracketed by "UPLOAD begin" and
            // "UPLOAD end".
            if (seq % 3 == 0) {
                say(QStringLiteral("UPLOAD begin"));
                co_await UploadService::syncPendingSales(quickHooks());
                say(QStringLiteral("UPLOAD end"));
            }
        }
    } catch (const std::exception& error) {
        say(QStringLiteral("FAILED %1").arg(QString::fromUtf8(error.what())));
        QCoreApplication::exit(3);
    }
}

// At most 30 upload rounds, stopping as soon as nothing is pending. The exit status is 0 only when
// the unsynced count ends at zero, and 1 otherwise.
QCoro::Task<void> drain()
{
    for (int round = 0; round < 30 && DBHelper::instance().getUnsyncedCount() > 0; ++round)
        co_await UploadService::syncPendingSales(quickHooks());
    QCoreApplication::exit(DBHelper::instance().getUnsyncedCount() == 0 ? 0 : 1);
}

} // namespace

// Exits with 2 unless home, site root and run number are all given. "--drain" is looked for
// anywhere in the arguments, but even then three arguments are required.
int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    const QStringList arguments = application.arguments();
    if (arguments.size() < 4)
        return 2;
    AlwaysOnline connectivity;
    installPlatform(arguments[1], arguments[2], &connectivity);
    DBHelper::instance().initForUser(kMerchant);
    if (arguments.contains(QStringLiteral("--drain")))
        QTimer::singleShot(0, [] { drain(); });
    else
        QTimer::singleShot(0, [run = arguments[3].toInt()] { recordAndUpload(run); });
    return application.exec();
}
