#pragma once
// Images for the receipt printer, as one GS v 0 raster command each (services/printer/escpos_raster.h).
//
// Image files are decoded by their content, never by their name: PNG, JPEG, GIF, WebP and the other
// formats Qt's image plug-ins read. A pixel prints black when its luminance
// round(0.299 R + 0.587 G + 0.114 B) is below 128. Resizing samples the nearest source pixel after
// turning the image upright as its EXIF orientation says.
//
// Every function fails with AppError "Image invalide" when the content is not an image it can print;
// a file that cannot be read fails with the file system's own message.

#include <QByteArray>
#include <QString>

// The logo of receipts, table orders and the activity report: blank rows above and below the drawing
// are trimmed (a row is blank when no pixel's luminance is below 250), the rest is resized to
// `targetWidth` dots, laid on white with a 5-dot margin (transparent parts come out white) and framed
// by a 1-dot black line: the raster is targetWidth + 10 dots wide.
QByteArray generateLogoBytes(const QString& filePath, int targetWidth);

// The logo of duplicates and of the daily report: resized to `targetWidth`, nothing else. Alpha plays
// no part, so a transparent pixel prints by its stored colour.
QByteArray generateReportLogoBytes(const QString& filePath, int targetWidth);
QByteArray generateLogoBytesFromMemory(const QByteArray& imageBytes, int targetWidth);

// A WhatsApp click-to-chat link to `phone` (its digits only) with a greeting already typed.
QString generateWhatsAppLink(const QString& phone);

// `link` as a QR Code symbol (byte mode, error correction L, version 4 or the smallest larger one that
// holds it), 6 dots a module with a 24-dot quiet zone, resized to `targetWidth` square.
QByteArray generateQrCodeBytes(const QString& link, int targetWidth);
