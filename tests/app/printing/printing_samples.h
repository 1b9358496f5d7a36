#pragma once
// Shared material of the printing tests: a sale as the till hands it to the receipt builder, the
// printed lines of a job read back with escpos-render, and small images written to files.

#include "escpos_document.h"
#include "escpos_text.h"
#include "platform/platform.h"
#include "services/printer/ticket_builder.h"

#include <QImage>
#include <QString>
#include <QStringList>

namespace printing_samples {

inline constexpr const char* kQrLink = "https://www.brindovel.com/pos";

// The receipt QR link of these tests, whatever the build's default is.
inline void useSampleQrLink()
{
    PlatformServices services = platform::services();
    services.deployment.receiptQrLink = QString::fromLatin1(kQrLink);
    platform::install(std::move(services));
}

// A cash sale in francs, two products, no VAT.
inline ReceiptInputs sale()
{
    ReceiptInputs inputs;
    inputs.title = QStringLiteral("Snack Le Palmier");
    inputs.companyAddress = QStringLiteral("12, avenue du Commerce, Gombe, Kinshasa");
    inputs.phone = QStringLiteral("+243 81 234 5678");
    inputs.ticketNo = QStringLiteral("TKT-1A2B3C4D");
    inputs.itemsText = QStringLiteral("Coca Cola|2|3 000\nBrochettes de chèvre|1|7 500\n");
    inputs.mainCurrency = QStringLiteral("CDF");
    inputs.paymentCurrency = QStringLiteral("CDF");
    inputs.equivCurrency = QStringLiteral("USD");
    inputs.subtotalText = QStringLiteral("10 500");
    inputs.totalText = QStringLiteral("10 500");
    inputs.vatAmountText = QStringLiteral("0");
    inputs.vatRate = QStringLiteral("16");
    inputs.receivedText = QStringLiteral("20 000");
    inputs.changeText = QStringLiteral("9 500");
    inputs.equivText = QStringLiteral("0");
    return inputs;
}

inline QStringList printedLines(const QByteArray& job, int charsPerLine)
{
    return escpos_render::renderText(escpos_render::parseEscPos(job, charsPerLine)).split(u'\n');
}

// A picture with a dark border on every side (so nothing is trimmed) and a diagonal inside.
inline QImage framedPicture(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::white);
    for (int x = 0; x < width; ++x) {
        image.setPixel(x, 0, qRgb(0, 0, 0));
        image.setPixel(x, height - 1, qRgb(0, 0, 0));
    }
    for (int y = 0; y < height; ++y) {
        image.setPixel(0, y, qRgb(0, 0, 0));
        image.setPixel(width - 1, y, qRgb(0, 0, 0));
        image.setPixel(y * (width - 1) / std::max(1, height - 1), y, qRgb(0, 0, 0));
    }
    return image;
}

} // namespace printing_samples
