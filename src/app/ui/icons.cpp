#include "ui/icons.h"

#include "platform/console.h"

#include <QFile>
#include <QIconEngine>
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

namespace {

void drawGlyph(QPainter& painter, const QRect& rect, const QString& text, const QColor& color, QIcon::Mode mode)
{
    // The glyph fills the square; the font's own metrics centre it.
    const int side = std::min(rect.width(), rect.height());
    painter.save();
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setFont(font(side));
    painter.setPen(color);
    if (mode == QIcon::Disabled)
        painter.setOpacity(painter.opacity() * 0.35);
    painter.drawText(rect, Qt::AlignCenter, text);
    painter.restore();
}

class GlyphIconEngine final : public QIconEngine {
public:
    GlyphIconEngine(QString name, QColor color) : name_(std::move(name)), text_(glyph(name_)), color_(color) {}

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State) override
    {
        drawGlyph(*painter, rect, text_, color_, mode);
    }

    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override
    {
        return scaledPixmap(size, mode, state, 1.0);
    }

    QPixmap scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State, qreal scale) override
    {
        return icons::pixmap(name_, color_, size, scale, mode);
    }

    QSize actualSize(const QSize& size, QIcon::Mode, QIcon::State) override { return size; }
    QIconEngine* clone() const override { return new GlyphIconEngine(name_, color_); }
    QString key() const override { return QStringLiteral("brindovel-glyph"); }
    QString iconName() override { return name_; }
    bool isNull() override { return text_.isEmpty(); }

private:
    QString name_;
    QString text_;
    QColor color_;
};

} // namespace

QIcon icon(const QString& name, const QColor& color, int)
{
    return QIcon(new GlyphIconEngine(name, color));
}

QPixmap pixmap(const QString& name, const QColor& color, QSize logicalSize, qreal devicePixelRatio, QIcon::Mode mode)
{
    const QSize physical = (QSizeF(logicalSize) * devicePixelRatio).toSize();
    QPixmap result(physical);
    result.fill(Qt::transparent);
    if (physical.isEmpty())
        return result;
    QPainter painter(&result);
    // Drawn in physical pixels, so the glyph is rasterised once, at the ratio it is shown at.
    drawGlyph(painter, QRect(QPoint(0, 0), physical), glyph(name), color, mode);
    painter.end();
    result.setDevicePixelRatio(devicePixelRatio);
    return result;
}

} // namespace icons
