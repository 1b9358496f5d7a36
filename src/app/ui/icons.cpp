#include "ui/icons.h"

#include "platform/console.h"

#include <QFile>
#include <QFontDatabase>
#include <QHash>
#include <QPainter>
#include <QPixmap>
#include <QSet>

namespace icons {
namespace {

// name → code point, read once from the table generated at build time from the font's own list.
const QHash<QString, char32_t>& codePoints()
{
    static const QHash<QString, char32_t> table = [] {
        QHash<QString, char32_t> result;
        QFile file(QStringLiteral(":/fonts/material_codepoints.txt"));
        if (!file.open(QIODevice::ReadOnly)) {
            console::line(QStringLiteral("❌ Table des icônes introuvable"));
            return result;
        }
        while (!file.atEnd()) {
            const QList<QByteArray> fields = file.readLine().trimmed().split(' ');
            bool ok = false;
            if (fields.size() == 2) {
                const uint code = fields[1].toUInt(&ok, 16);
                if (ok)
                    result.insert(QString::fromLatin1(fields[0]), static_cast<char32_t>(code));
            }
        }
        return result;
    }();
    return table;
}

QString family()
{
    static const QString name = [] {
        const int id = QFontDatabase::addApplicationFont(QStringLiteral(":/fonts/MaterialIcons-Regular.ttf"));
        const QStringList families = QFontDatabase::applicationFontFamilies(id);
        return families.isEmpty() ? QStringLiteral("Material Icons") : families.first();
    }();
    return name;
}

} // namespace

QString glyph(const QString& name)
{
    const auto it = codePoints().constFind(name);
    if (it == codePoints().constEnd()) {
        static QSet<QString> reported;
        if (!reported.contains(name)) {
            reported.insert(name);
            console::line(QStringLiteral("⚠️ Icône inconnue : %1").arg(name));
        }
        return {};
    }
    const char32_t code = it.value();
    return QString::fromUcs4(&code, 1);
}

QFont font(int pixelSize)
{
    QFont f(family());
    f.setPixelSize(pixelSize);
    f.setStyleStrategy(QFont::NoFontMerging);
    return f;
}

QIcon icon(const QString& name, const QColor& color, int pixelSize)
{
    QIcon result;
    for (const qreal ratio : {1.0, 2.0}) {
        QPixmap pixmap(QSize(pixelSize, pixelSize) * ratio);
        pixmap.setDevicePixelRatio(ratio);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        painter.setFont(font(pixelSize));
        painter.setPen(color);
        painter.drawText(QRect(0, 0, pixelSize, pixelSize), Qt::AlignCenter, glyph(name));
        painter.end();
        result.addPixmap(pixmap);
        // A disabled action shows the same glyph, faded.
        QPixmap faded(pixmap.size());
        faded.setDevicePixelRatio(ratio);
        faded.fill(Qt::transparent);
        QPainter fader(&faded);
        fader.setOpacity(0.35);
        fader.drawPixmap(0, 0, pixmap);
        fader.end();
        result.addPixmap(faded, QIcon::Disabled);
    }
    return result;
}

} // namespace icons
