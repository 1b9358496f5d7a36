// The QR raster: a click-to-chat link drawn as a QR Code image the printer prints as a bit image.

#include "services/printer_utils.h"

#include "platform/app_error.h"
#include "services/printer/escpos_raster.h"

#include <QUrl>

#include <memory>

#include <qrencode.h>

namespace {

constexpr int kQrVersion = 4;
constexpr int kModuleDots = 6;
constexpr int kQuietZoneDots = 24;

} // namespace

QString generateWhatsAppLink(const QString& phone)
{
    QString digits;
    // Only ASCII digits are kept, so spaces, a leading plus and dashes are dropped.
    for (const QChar character : phone) {
        if (character >= u'0' && character <= u'9')
            digits.append(character);
    }
    const QByteArray greeting = QUrl::toPercentEncoding(QStringLiteral("Bonjour, merci pour votre service"));
    return QStringLiteral("https://wa.me/") + digits + QStringLiteral("?text=") + QString::fromLatin1(greeting);
}

QByteArray generateQrCodeBytes(const QString& link, int targetWidth)
{
    const QByteArray data = link.toUtf8();
    // QRcode_free releases the symbol when the pointer leaves scope, on every path including the
    // throws below. A null result means the link fits no version.
    const std::unique_ptr<QRcode, void (*)(QRcode*)> symbol(
        QRcode_encodeData(static_cast<int>(data.size()), reinterpret_cast<const unsigned char*>(data.constData()),
                          kQrVersion, QR_ECLEVEL_L),
        QRcode_free);
    if (!symbol)
        throw AppError(QStringLiteral("Lien trop long pour un code QR"));
    // The raster's height equals targetWidth, so the square must fit the row limit.
    if (targetWidth < 1 || targetWidth > EscPosRaster::kMaxRows)
        throw AppError(QStringLiteral("Image invalide"));

    // The symbol on its white canvas, sampled at the target size without building the canvas.
    const int modules = symbol->width;
    const int canvasDots = modules * kModuleDots + 2 * kQuietZoneDots;
    const auto moduleAt = [&](int targetDot) {
        // Maps a target dot to a module on the virtual canvas, where -1 marks the leading quiet
        // zone. A version 4 symbol is 33 modules, so the canvas is 33*6 + 48 = 246 dots. At 220
        // target dots, dot 110 lands on canvas dot 123; minus 24 gives 99, which is module 16.
        const int canvasDot = static_cast<int>(qint64(targetDot) * canvasDots / targetWidth) - kQuietZoneDots;
        return canvasDot < 0 ? -1 : canvasDot / kModuleDots;
    };
    EscPosRaster raster(targetWidth, targetWidth);
    for (int y = 0; y < targetWidth; ++y) {
        const int row = moduleAt(y);
        if (row < 0 || row >= modules)
            continue;
        for (int x = 0; x < targetWidth; ++x) {
            const int column = moduleAt(x);
            // Bit 0 of each byte in libqrencode's data marks a dark module.
            if (column >= 0 && column < modules && (symbol->data[row * modules + column] & 1))
                raster.setBlack(x, y);
        }
    }
    return raster.takeCommand();
}
