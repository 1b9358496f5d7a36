/*
 * Maps a Material icon name to its code point by binary search in a table built at compile time,
 * then draws that character with the bundled icon font. icon() wraps this in a QIcon engine that
 * draws on demand at whatever size and scale Qt asks for. pixmap() draws at once at a logical size
 * times the ratio. The font family is registered once, on first use.
 */
#include "ui/icons.h"

#include "platform/console.h"
#include "ui/bundled_fonts.h"

#include <QIconEngine>
#include <QHash>
#include <QPainter>
#include <QPixmap>
#include <QSet>

#include <algorithm>
#include <optional>
#include <string_view>

namespace icons {
namespace {

// One entry of the name table, pairing a name with its code point.
struct CodePoint {
    std::string_view name;
    char32_t code;
};

// The font's own list of names, generated at build time and sorted by name.
constexpr CodePoint kCodePoints[] = {
#include "material_codepoints.inc"
};

// lower_bound needs the order, and checking it at compile time makes a misordered table fail the
// build instead of missing names at run time.
static_assert(std::is_sorted(std::begin(kCodePoints), std::end(kCodePoints),
                             [](const CodePoint& a, const CodePoint& b) { return a.name < b.name; }),
              "the icon table must be sorted by name for its lookup");

std::optional<char32_t> codePointOf(const QString& name)
{
    // The name is compared byte by byte with the table's names, as Latin-1.
    const QByteArray key = name.toLatin1();
    const std::string_view wanted(key.constData(), static_cast<size_t>(key.size()));
    const auto it = std::lower_bound(std::begin(kCodePoints), std::end(kCodePoints), wanted,
                                     [](const CodePoint& entry, std::string_view sought) { return entry.name < sought; });
    // lower_bound gives the first entry not before the name; the equality test tells a match from
    // its neighbour.
    if (it == std::end(kCodePoints) || it->name != wanted)
        return std::nullopt;
    return it->code;
}

QString family()
{
    // A static local registers the font once; when registration returns no family, the font's
    // usual family name is used instead.
    static const QString name = [] {
        const QStringList families = bundled_fonts::registered(QStringLiteral(":/fonts/MaterialIcons-Regular.ttf"));
        return families.isEmpty() ? QStringLiteral("Material Icons") : families.first();
    }();
    return name;
}

} // namespace

QString glyph(const QString& name)
{
    const std::optional<char32_t> code = codePointOf(name);
    if (!code) {
        // Each unknown name is logged only the first time; the empty text returned draws nothing.
        static QSet<QString> reported;
        if (!reported.contains(name)) {
            reported.insert(name);
            console::line(QStringLiteral("⚠️ Icône inconnue : %1").arg(name));
        }
        return {};
    }
    // fromUcs4 turns the single code point into UTF-16, which takes two units above U+FFFF.
    return QString::fromUcs4(&*code, 1);
}

QFont font(int pixelSize)
{
    QFont f(family());
    f.setPixelSize(pixelSize);
    // NoFontMerging stops Qt from drawing a missing glyph from another font, so an absent icon
    // draws nothing rather than some stray letter.
    f.setStyleStrategy(QFont::NoFontMerging);
    return f;
}

namespace {

void drawGlyph(QPainter& painter, const QRect& rect, const QString& text, const QColor& color, QIcon::Mode mode)
{
    // The glyph fills the square; the font's own metrics centre it.
    const int side = std::min(rect.width(), rect.height());
    // save and restore leave the painter as the caller gave it, since the engine paints with
    // painters owned by Qt.
    painter.save();
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setFont(font(side));
    painter.setPen(color);
    if (mode == QIcon::Disabled)
        painter.setOpacity(painter.opacity() * 0.35);
    painter.drawText(rect, Qt::AlignCenter, text);
    painter.restore();
}

// The glyph rasterised once at `physical` device pixels, for a screen at `ratio`.
QPixmap devicePixmap(const QString& name, const QColor& color, QSize physical, qreal ratio, QIcon::Mode mode)
{
    // The transparent fill leaves only the glyph opaque; an empty size gives an unpainted pixmap.
    QPixmap result(physical);
    result.fill(Qt::transparent);
    if (!physical.isEmpty()) {
        QPainter painter(&result);
        drawGlyph(painter, QRect(QPoint(0, 0), physical), glyph(name), color, mode);
    }
    // The ratio makes the pixmap report a logical size: 36 device pixels at ratio 1.5 lay out as
    // 24.
    result.setDevicePixelRatio(ratio);
    return result;
}

class GlyphIconEngine final : public QIconEngine {
public:
    // name_ is declared before text_, so it is set first and glyph reads it; reordering the fields
    // would make glyph read name_ before it holds the name.
    GlyphIconEngine(QString name, QColor color) : name_(std::move(name)), text_(glyph(name_)), color_(color) {}

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State) override
    {
        drawGlyph(*painter, rect, text_, color_, mode);
    }

    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override
    {
        // A plain pixmap request is drawn at ratio 1.
        return scaledPixmap(size, mode, state, 1.0);
    }

    // QIcon asks with the size in device pixels already multiplied by `scale`.
    QPixmap scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State, qreal scale) override
    {
        return devicePixmap(name_, color_, size, scale, mode);
    }

    // Any requested size is honoured, since the glyph scales to any square.
    QSize actualSize(const QSize& size, QIcon::Mode, QIcon::State) override { return size; }
    // The clone looks up the glyph again from the name; an unknown name is not logged a second
    // time.
    QIconEngine* clone() const override { return new GlyphIconEngine(name_, color_); }
    QString key() const override { return QStringLiteral("brindovel-glyph"); }
    QString iconName() override { return name_; }
    // An unknown name gives an engine with no text, which QIcon reports as a null icon.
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
    // The logical size is scaled to device pixels and rounded: 24 × 24 at 1.25 gives 30 × 30.
    return devicePixmap(name, color, (QSizeF(logicalSize) * devicePixelRatio).toSize(), devicePixelRatio, mode);
}

} // namespace icons
