// Printing: a 30-line receipt with its 450-dot logo converted from a 1,000 × 1,000 PNG, the same
// receipt without logo, a daily report, and, for scale, the work no conversion can avoid: decoding
// that PNG and scaling it to 450 dots with QImage alone.

#include "platform/platform.h"
#include "services/printer/ticket_builder.h"
#include "services/printer_utils.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

// The scratch folder for the generated logo. As a function-local static it is created on first use
// and kept until exit, so logo.png stays on disk for every benchmark.
QTemporaryDir& workFolder()
{
    static QTemporaryDir folder;
    return folder;
}

// A logo as merchants send them: a transparent background with white margins around a drawing of
// smooth shapes and gradients, 1,000 × 1,000 RGBA.
const QString& logoPath()
{
    // The logo is drawn and saved only on the first call, and later calls return the same path, so
    // no timed iteration pays for painting or PNG encoding.
    static const QString path = [] {
        QImage logo(1000, 1000, QImage::Format_ARGB32);
        logo.fill(Qt::transparent);
        QPainter painter(&logo);
        painter.setRenderHint(QPainter::Antialiasing);
        QRadialGradient gradient(500, 420, 300);
        gradient.setColorAt(0, QColor(230, 120, 20));
        gradient.setColorAt(1, QColor(120, 30, 10));
        painter.setBrush(gradient);
        painter.setPen(QPen(Qt::black, 18));
        painter.drawEllipse(QPointF(500, 420), 300, 300);
        painter.setBrush(QColor(20, 90, 160));
        painter.drawRoundedRect(QRectF(180, 760, 640, 110), 40, 40);
        // Painting ends before the save so the image holds the finished drawing.
        painter.end();
        const QString file = workFolder().filePath("logo.png");
        logo.save(file);
        return file;
    }();
    return path;
}

ReceiptInputs thirtyLineSale()
{
    ReceiptInputs inputs;
    inputs.title = QStringLiteral("Snack Le Palmier");
    inputs.companyAddress = QStringLiteral("12, avenue du Commerce, Gombe, Kinshasa");
    inputs.phone = QStringLiteral("+243 81 234 5678");
    inputs.ticketNo = QStringLiteral("TKT-1A2B3C4D");
    for (int line = 1; line <= 30; ++line)
        inputs.itemsText += QStringLiteral("Brochettes de chèvre n°%1|%2|%3 500\n").arg(line).arg(line % 4 + 1).arg(line);
    inputs.mainCurrency = QStringLiteral("CDF");
    inputs.paymentCurrency = QStringLiteral("USD");
    inputs.equivCurrency = QStringLiteral("USD");
    inputs.vatEnabled = true;
    inputs.vatRate = QStringLiteral("16");
    inputs.subtotalText = QStringLiteral("1 234 500");
    inputs.vatAmountText = QStringLiteral("197 520");
    inputs.totalText = QStringLiteral("1 432 020");
    inputs.receivedText = QStringLiteral("600");
    inputs.changeText = QStringLiteral("67 980");
    inputs.equivText = QStringLiteral("27,19");
    return inputs;
}

// The report is laid out in 32-character separators of '=' and '-' around 30 product lines and the
// totals.
QString dailyReport()
{
    QString report = QStringLiteral("Snack Le Palmier\nRAPPORT DU JOUR\n12/03/2025 18:40\n243812345678\n")
                     + QString(32, u'=') + QStringLiteral("\nPRODUITS VENDUS\n") + QString(32, u'-') + u'\n';
    for (int line = 1; line <= 30; ++line)
        report += QStringLiteral("Brochettes de chèvre %1 x %2\n").arg(line).arg(line * 3);
    report += QString(32, u'-') + QStringLiteral("\nNOMBRE DE TICKETS :          128\nTOTAL FC :     1234567,50 FC\n"
                                                 "TOTAL USD :          842,00 $\n")
              + QString(32, u'=') + u'\n';
    return report;
}

void receiptWithLogo(benchmark::State& state)
{
    // The inputs are built once, outside the timed loop.
    ReceiptInputs inputs = thirtyLineSale();
    for (auto _ : state) {
        // The logo is converted inside the loop, so each iteration times decoding the PNG,
        // converting it to 450 dots and building the receipt.
        inputs.logo = generateLogoBytes(logoPath(), 450);
        benchmark::DoNotOptimize(TicketBuilder::buildReceipt(inputs, kWideTicketLayout));
    }
}
BENCHMARK(receiptWithLogo)->Unit(benchmark::kMillisecond);

void decodeAndScaleLogoWithQImage(benchmark::State& state)
{
    for (auto _ : state) {
        // This is the floor that any conversion pays: a decode, then a nearest-neighbour scale to
        // 450 × 450. IgnoreAspectRatio costs nothing here because the source is square.
        const QImage logo(logoPath());
        benchmark::DoNotOptimize(logo.scaled(450, 450, Qt::IgnoreAspectRatio, Qt::FastTransformation));
    }
}
BENCHMARK(decodeAndScaleLogoWithQImage)->Unit(benchmark::kMillisecond);

void receiptWithoutLogo(benchmark::State& state)
{
    // These are the same inputs with no logo set, so only the receipt building is timed, in
    // microseconds.
    const ReceiptInputs inputs = thirtyLineSale();
    for (auto _ : state)
        benchmark::DoNotOptimize(TicketBuilder::buildReceipt(inputs, kWideTicketLayout));
}
BENCHMARK(receiptWithoutLogo)->Unit(benchmark::kMicrosecond);

void dailyReportBytes(benchmark::State& state)
{
    // The report text is built outside the loop, and no optional first argument is passed, so only
    // buildDailyReport is timed.
    const QString report = dailyReport();
    for (auto _ : state)
        benchmark::DoNotOptimize(TicketBuilder::buildDailyReport(std::nullopt, report));
}
BENCHMARK(dailyReportBytes)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    // The offscreen platform is used unless the caller chose one, so the benchmark runs without a
    // display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication application(argc, argv);
    // The clock and default deployment settings are installed as platform services before any
    // benchmark runs.
    PlatformServices services;
    services.clock = std::make_shared<SystemClock>();
    services.deployment = DeploymentSettings::buildDefaults();
    platform::install(std::move(services));

    // Initialize reads the benchmark flags from the arguments after QGuiApplication has been
    // constructed with them.
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
