// The demo and test back office: see `backoffice --help`.

#include "server/backoffice.h"
#include "server/backoffice_options.h"
#include "server/termination_signals.h"

#include "platform/console.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QSaveFile>
#include <QTemporaryDir>

#include <cstdio>
#include <memory>

namespace {

void printError(const QString& message)
{
    std::fprintf(stderr, "backoffice: %s\n", message.toLocal8Bit().constData());
}

// QSaveFile writes to a temporary file and replaces `path` only on commit, so a reader polling the
// port file never sees it half written.
bool writePortFile(const QString& path, quint16 port)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    const QByteArray text = QByteArray::number(port) + '\n';
    // The checks short-circuit: commit is not attempted once the write or the flush fails, and an
    // uncommitted QSaveFile discards its temporary file.
    return file.write(text) == text.size() && file.flush() && file.commit();
}

void printBanner(Backoffice& backoffice, quint16 port, const QString& dataFolder)
{
    const SeedOptions& seed = backoffice.seedOptions();
    const QString root = QStringLiteral("http://127.0.0.1:%1").arg(port);
    console::line(QStringLiteral("Demo back office listening on %1 (API base %1/api)").arg(root));
    // One banner line per merchant account, in the order ids() gives them.
    for (const qint64 id : backoffice.services().accounts.ids()) {
        const std::optional<MerchantSettings> merchant = backoffice.services().accounts.find(id);
        console::line(QStringLiteral("  Merchant %1 \"%2\": %3 / %4  (%5 at %6, VAT %7, activity mode %8)")
                          .arg(id)
                          .arg(merchant->companyName, merchant->email, seed.demoPassword, merchant->currencyCode)
                          .arg(merchant->usdExchangeRate)
                          .arg(merchant->tvaEnabled ? QStringLiteral("%1 %").arg(merchant->tvaRate) : QStringLiteral("off"),
                               merchant->modeActivite));
    }
    QStringList cashiers;
    for (int i = 0; i < demo_seed::demoCashierNames.size(); ++i)
        cashiers << QStringLiteral("%1 %2").arg(demo_seed::demoCashierNames[i], seed.cashierCodes.value(i));
    console::line(QStringLiteral("  Cashier codes of merchant 1: %1 (Patrice is inactive)").arg(cashiers.join(QStringLiteral(", "))));
    console::line(QStringLiteral("  Data: %1").arg(dataFolder));
    console::line(QStringLiteral("  Admin: %1/__admin/ (routes listed by GET %1/__admin/ and --help)").arg(root));
}

} // namespace

int main(int argc, char* argv[])
{
    // Pictures are drawn with fonts, which need a GUI application, but never on a screen.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication application(argc, argv);
    QGuiApplication::setApplicationName(QStringLiteral("backoffice"));

    // The result holds exactly one of help text, an error message, or the options.
    const auto parsed = parseBackofficeOptions(QGuiApplication::arguments());
    if (const auto* help = std::get_if<HelpRequested>(&parsed)) {
        std::fputs(help->text.toLocal8Bit().constData(), stdout);
        return 0;
    }
    if (const auto* error = std::get_if<QString>(&parsed)) {
        printError(*error + QStringLiteral(" (see --help)"));
        // Exit status 2 means bad usage, 1 means a run-time failure, and 0 follows printing the
        // help.
        return 2;
    }
    const BackofficeOptions& options = std::get<BackofficeOptions>(parsed);

    // The temporary folder lives until main returns and is then removed with all its data; a
    // folder given with --data is kept.
    std::unique_ptr<QTemporaryDir> temporaryFolder;
    QString dataFolder = options.dataFolder;
    if (dataFolder.isEmpty()) {
        temporaryFolder = std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/backoffice-XXXXXX"));
        dataFolder = temporaryFolder->path();
    }
    // mkpath also succeeds when the folder already exists.
    if (!QDir().mkpath(dataFolder)) {
        printError(QStringLiteral("cannot create the data folder %1").arg(dataFolder));
        return 1;
    }

    // Before anything is announced: whoever reads the banner may stop the server at once.
    TerminationSignals terminationSignals;
    // The lambda only quits the event loop, so exec() returns and the port file is removed and the
    // closing line printed.
    QObject::connect(&terminationSignals, &TerminationSignals::terminationRequested, &application, [](int signalNumber) {
        console::line(QStringLiteral("Signal %1 received, stopping.").arg(signalNumber));
        QCoreApplication::quit();
    });

    try {
        // Any std::exception thrown while opening or seeding the data, or later while running,
        // ends the program with status 1.
        Backoffice backoffice(dataFolder, options.seed, options.faults, options.quiet);
        const quint16 port = backoffice.listen(options.port);
        if (port == 0) {
            printError(QStringLiteral("cannot listen on 127.0.0.1:%1").arg(options.port));
            return 1;
        }
        // The port file is written only after listening succeeds, so its presence means
        // connections are being accepted.
        if (!options.portFile.isEmpty() && !writePortFile(options.portFile, port)) {
            printError(QStringLiteral("cannot write the port file %1").arg(options.portFile));
            return 1;
        }
        printBanner(backoffice, port, dataFolder);

        // Blocks in the event loop until a termination signal calls quit().
        const int status = QGuiApplication::exec();
        if (!options.portFile.isEmpty())
            QFile::remove(options.portFile);
        console::line(QStringLiteral("Demo back office stopped."));
        return status;
    } catch (const std::exception& error) {
        printError(QString::fromUtf8(error.what()));
        return 1;
    }
}
