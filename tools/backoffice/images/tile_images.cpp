/*
 * Draws product tiles and merchant logos with QPainter into QImages and encodes them as PNG bytes.
 * A tile's colour is picked from a fixed palette by hashing the category, or the name when the
 * category is empty, so the same key always yields the same colour. initials() supplies the text
 * drawn on both pictures.
 */
#include "images/tile_images.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QImage>
#include <QPainter>
#include <QStringList>

namespace tile_images {

namespace {

const QColor palette[] = {QColor(0x2e, 0x7d, 0x32), QColor(0x15, 0x65, 0xc0), QColor(0xc6, 0x28, 0x28),
                          QColor(0x6a, 0x1b, 0x9a), QColor(0xef, 0x6c, 0x00), QColor(0x00, 0x83, 0x8f),
                          QColor(0x4e, 0x34, 0x2e), QColor(0x37, 0x47, 0x4f)};

QColor colourOf(const QString& key)
{
    const QByteArray digest = QCryptographicHash::hash(key.toUtf8(), QCryptographicHash::Sha1);
    // The first digest byte is read as unsigned, giving 0 to 255, and reduced modulo the palette
    // size of eight to pick an entry.
    return palette[static_cast<unsigned char>(digest[0]) % std::size(palette)];
}

QByteArray png(const QImage& image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

} // namespace

QString initials(const QString& name)
{
    QString letters;
    // Splitting on single spaces with SkipEmptyParts ignores repeated spaces. A word that starts
    // with a digit or a symbol adds nothing but does not stop the scan.
    for (const QString& word : name.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        if (word.front().isLetter())
            letters += word.front().toUpper();
        // At most two letters are kept: "Bar du port" gives "BD".
        if (letters.size() == 2)
            break;
    }
    return letters.isEmpty() ? QStringLiteral("?") : letters;
}

QByteArray productTile(const QString& name, const QString& category)
{
    constexpr int side = 160;
    QImage image(side, side, QImage::Format_ARGB32);
    // The transparent fill keeps the corners outside the rounded rectangle clear.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(colourOf(category.isEmpty() ? name : category));
    painter.drawRoundedRect(image.rect(), 24, 24);
    QFont font;
    font.setPixelSize(64);
    font.setBold(true);
    painter.setFont(font);
    painter.setPen(Qt::white);
    painter.drawText(image.rect(), Qt::AlignCenter, initials(name));
    painter.end();
    return png(image);
}

QByteArray merchantLogo(const QString& companyName)
{
    QImage image(384, 160, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::black);
    painter.drawEllipse(QRect(16, 16, 128, 128));
    QFont font;
    font.setBold(true);
    font.setPixelSize(56);
    painter.setFont(font);
    painter.setPen(Qt::white);
    painter.drawText(QRect(16, 16, 128, 128), Qt::AlignCenter, initials(companyName));
    font.setPixelSize(26);
    painter.setFont(font);
    painter.setPen(Qt::black);
    // The full company name wraps inside the 212-pixel-wide area to the right of the 128-pixel
    // circle and is centred vertically.
    painter.drawText(QRect(160, 16, 212, 128), Qt::AlignVCenter | Qt::AlignLeft | Qt::TextWordWrap, companyName);
    painter.end();
    return png(image);
}

} // namespace tile_images
