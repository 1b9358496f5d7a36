/*
 * Paints product tiles through layered caches, all sized from `tile_`. `paint` builds a key from
 * everything a tile shows and copies a kept pixmap when one matches. Otherwise it takes a shared
 * ground for the tile's look from `groundOf`, and `paintOverGround` then adds the picture, the
 * corner band and, through `paintContent`, the texts, badge and pieces. Elided text lines, small
 * shapes and icons are cached separately so tiles with different keys still share them.
 * `repainted_`, set by the view around a paint, decides whether an unkept tile is drawn straight
 * onto the view the first time.
 */
#include "pos/catalogue/product_tile_delegate.h"

#include "pos/catalogue/product_grid_model.h"
#include "pos/catalogue/tile_pictures.h"
#include "ui/icons.h"
#include "ui/theme.h"

#include <QPainter>
#include <QPainterPath>
#include <QStaticText>

#include <cmath>
#include <memory>

namespace {

// The tile's corner radius; `groundOf` also uses it to size the band of rows that rounds a
// picture's top corners.
constexpr int kRadius = 14;
constexpr int kPadding = 10;
constexpr int kBottomHeight = 92;  // name, price and stock lines under the picture
constexpr int kPlusSide = 26;
constexpr int kBadgeSide = 26;
constexpr int kFocusBleed = 1; // half the focus ring's pen, drawn outside the tile

} // namespace

ProductTileDelegate::ProductTileDelegate(const ProductGridModel* model, TilePictures* pictures, QObject* parent)
    : QStyledItemDelegate(parent), model_(model), pictures_(pictures), nameFont_(theme::font(14, QFont::Medium)),
      priceFont_(theme::font(15, QFont::Bold)), smallFont_(theme::font(12)), badgeFont_(theme::font(12, QFont::Bold))
{
}

QRect ProductTileDelegate::pictureRect() const
{
    // The picture takes what the 92-pixel text block leaves: a 160×229 tile gives a 160×137
    // picture. A tile shorter than 92 gives an empty rect, which `TilePictures::lookup` answers
    // with Failed and `paintPlaceholder` leaves without a glyph.
    return QRect(0, 0, tile_.width(), std::max(tile_.height() - kBottomHeight, 0));
}

QSize ProductTileDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const { return cellSize(); }

const QPixmap& ProductTileDelegate::icon(const QString& name, const QColor& color, int size, qreal ratio) const
{
    // One entry per name, colour (alpha included), size and ratio, so the same glyph on a ratio 1
    // and a ratio 2 screen is rendered twice.
    const QString key = QStringLiteral("%1|%2|%3|%4").arg(name, color.name(QColor::HexArgb)).arg(size).arg(ratio);
    auto it = iconCache_.find(key);
    if (it == iconCache_.end())
        it = iconCache_.insert(key, icons::pixmap(name, color, QSize(size, size), ratio));
    return it.value();
}

struct ProductTileDelegate::Picture {
    TilePictureSource source;
    TilePictures::Lookup found; // Failed when the product has no picture
};

void ProductTileDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    // An index past the model's rows paints nothing rather than reading a product that is not
    // there.
    if (!index.isValid() || index.row() >= model_->rowCount())
        return;
    const int row = index.row();
    // Without a paint device the tile is drawn at ratio 1.
    const qreal ratio = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
    const bool focused = option.state & QStyle::State_HasFocus;
    const QColor behind = option.palette.color(QPalette::Base);
    // Starts as Failed, and `TilePictures` is asked only when the product has a source, so a
    // product without a picture never queues a load.
    Picture picture{model_->pictureAt(row), {TilePictures::State::Failed, {}}};
    if (picture.source.kind != TilePictureSource::Kind::None)
        picture.found = pictures_->lookup(picture.source, pictureRect().size(), ratio);

    const ProductModel& product = model_->productAt(row);
    // Fields are joined with the unit separator, a character unlikely to appear in names or
    // prices, so two different field splits cannot produce the same key.
    const QLatin1Char separator('\x1f');
    QString key;
    key.reserve(128);
    key += product.nom;
    key += separator;
    key += product.categorie.value_or(QString());
    key += separator;
    key += model_->priceTextAt(row);
    key += separator;
    key += QString::number(ProductGridModel::shownStock(product));
    key += separator;
    key += QString::number(model_->quantityAt(row));
    key += separator;
    // The kind and the lookup state each become one digit ('0' plus the enum value), so a picture
    // arriving changes the key and the tile is drawn again.
    key += QChar(u'0' + static_cast<char16_t>(picture.source.kind));
    key += QChar(u'0' + static_cast<char16_t>(picture.found.state));
    key += picture.source.path;
    key += separator;
    // The size, ratio, focus and background part matches `groundKey`: a 160×229 focused tile at
    // ratio 2 gives "160x229@2f" followed by the base colour in hex.
    key += QString::number(tile_.width()) + QLatin1Char('x') + QString::number(tile_.height()) + QLatin1Char('@')
        + QString::number(ratio) + (focused ? QLatin1Char('f') : QLatin1Char('-')) + QString::number(behind.rgba(), 16);

    // Pixmaps are one bleed pixel larger on every side than the tile, so the 2-pixel focus ring,
    // centred on the tile's edge, fits inside them; moving the origin up and left keeps the tile
    // itself on `option.rect`.
    const QPoint origin = option.rect.topLeft() - QPoint(kFocusBleed, kFocusBleed);
    if (const QPixmap* kept = tiles_.object(key)) {
        painter->drawPixmap(origin, *kept);
        return;
    }
    // Only a tile lying wholly inside the region being repainted, and never drawn whole before,
    // skips the cache; `drawnWholeOnce_` holds up to `kMaxLines` such keys at cost 1 each.
    if (QRegion(option.rect).subtracted(repainted_).isEmpty() && !drawnWholeOnce_.contains(key)) {
        drawnWholeOnce_.insert(key, new bool(true));
        // Redrawn whole for the first time: straight on the view, without a new picture's worth of
        // memory to fill. Drawn whole again, it is kept like the others.
        const Ground& ground = groundOf(focused, picture, behind, ratio);
        painter->save();
        painter->translate(origin);
        painter->drawPixmap(0, 0, ground.tile);
        paintOverGround(*painter, ground, row, picture, ratio);
        painter->restore();
        return;
    }
    const QPixmap face = drawTile(row, focused, picture, behind, ratio);
    // A pixmap bigger than the whole cache is not kept (QCache deletes it): the copy drawn here is.
    tiles_.insert(key, new QPixmap(face), std::max<qsizetype>(1, qsizetype(face.width()) * face.height() * 4));
    painter->drawPixmap(origin, face);
}

QPixmap ProductTileDelegate::drawTile(int row, bool focused, const Picture& picture, const QColor& behind, qreal ratio) const
{
    const Ground ground = groundOf(focused, picture, behind, ratio);
    QPixmap face = ground.tile; // painted on a copy: the ground stays as it is for other tiles
    QPainter painter(&face);
    paintOverGround(painter, ground, row, picture, ratio);
    return face;
}

void ProductTileDelegate::paintOverGround(QPainter& painter, const Ground& ground, int row, const Picture& picture,
                                          qreal ratio) const
{
    // Inside a ground pixmap the tile starts at (1, 1), after the bleed.
    const QRect tile(QPoint(kFocusBleed, kFocusBleed), tile_);
    const QRect area = pictureRect().translated(tile.topLeft());
    // For a ready picture the ground holds only the surface, so the picture is drawn here and the
    // corner band laid over its top.
    if (picture.found.state == TilePictures::State::Ready) {
        painter.drawImage(area.topLeft(), picture.found.image);
        // The picture's top corners are rounded like the tile.
        painter.drawPixmap(QPointF(0, 0), ground.corners);
    }
    paintContent(painter, tile, area, row, ratio);
}

QString ProductTileDelegate::groundKey(bool focused, const Picture& picture, const QColor& behind, qreal ratio) const
{
    // One ground per look. 'r' is shared by every ready picture, since the picture is painted over
    // it; 'n' is no picture, 'l' is loading, and a failure is 'f' for a local file or 'w'
    // otherwise, since their placeholder icons differ.
    QChar look = u'r'; // a picture drawn over it
    if (picture.source.kind == TilePictureSource::Kind::None)
        look = u'n';
    else if (picture.found.state == TilePictures::State::Loading)
        look = u'l';
    else if (picture.found.state == TilePictures::State::Failed)
        look = picture.source.kind == TilePictureSource::Kind::LocalFile ? u'f' : u'w';
    return QString::number(tile_.width()) + QLatin1Char('x') + QString::number(tile_.height()) + QLatin1Char('@')
        + QString::number(ratio) + (focused ? QLatin1Char('f') : QLatin1Char('-')) + QString::number(behind.rgba(), 16)
        + look;
}

const ProductTileDelegate::Ground& ProductTileDelegate::groundOf(bool focused, const Picture& picture, const QColor& behind,
                                                                 qreal ratio) const
{
    const QString key = groundKey(focused, picture, behind, ratio);
    if (const Ground* kept = grounds_.object(key))
        return *kept;
    const bool underPicture = picture.found.state == TilePictures::State::Ready;

    auto ground = std::make_unique<Ground>();
    // The physical size is rounded: a 160×229 tile at ratio 1.5 gives 162×231 logical and 243×347
    // physical pixels.
    const QSize logical = tile_ + QSize(2 * kFocusBleed, 2 * kFocusBleed);
    ground->tile = QPixmap((QSizeF(logical) * ratio).toSize());
    ground->tile.setDevicePixelRatio(ratio);
    // Around the rounded shape the pixmap shows the view's base colour, which keeps it opaque.
    ground->tile.fill(behind);
    const QRect tile(QPoint(kFocusBleed, kFocusBleed), tile_);
    const QRect area = pictureRect().translated(tile.topLeft());
    QPainterPath shape;
    shape.addRoundedRect(QRectF(tile), kRadius, kRadius);
    {
        QPainter painter(&ground->tile);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.fillPath(shape, theme::tileSurface);
        // The focus ring straddles the shape's edge: half of the 2-pixel pen falls in the bleed.
        if (focused) {
            painter.setPen(QPen(theme::focusRing, 2));
            painter.drawPath(shape);
        }
        if (!underPicture) {
            // The placeholder, clipped to the tile's rounded top.
            painter.setClipPath(shape);
            paintPicture(painter, area, picture, ratio);
        }
    }
    if (underPicture) {
        // What the ground shows through where the rounded shape cuts a picture's corners: the band
        // along the top, see-through where the picture shows, as a clip to the shape would let it.
        const int band = std::min(static_cast<int>(std::ceil((kFocusBleed + kRadius + 1) * ratio)), ground->tile.height());
        QImage corners = ground->tile.toImage().copy(0, 0, ground->tile.width(), band).convertToFormat(QImage::Format_ARGB32_Premultiplied);
        corners.setDevicePixelRatio(ratio);
        QPainter painter(&corners);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setClipPath(shape);
        // Source mode writes transparency instead of blending it. Inside the clipped shape the
        // picture area becomes see-through, so only the ground outside the rounded corners covers
        // the picture.
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.fillRect(area, Qt::transparent);
        painter.end();
        ground->corners = QPixmap::fromImage(std::move(corners));
    }
    // Both pixmaps count, in physical pixels at 4 bytes each.
    const qsizetype bytes = qsizetype(ground->tile.width()) * ground->tile.height() * 4
        + qsizetype(ground->corners.width()) * ground->corners.height() * 4;
    // `lastGround_` keeps an oversized ground alive for the caller, and an earlier reference to it
    // ends when the next oversized ground takes its place.
    if (bytes > grounds_.maxCost()) {
        // Bigger than the whole cache (QCache would delete it at once): kept only until the next one.
        lastGround_ = std::move(ground);
        return *lastGround_;
    }
    const Ground* kept = ground.get();
    grounds_.insert(key, ground.release(), bytes);
    return *kept;
}

void ProductTileDelegate::paintContent(QPainter& painter, const QRect& tile, const QRect& area, int row, qreal ratio) const
{
    const ProductModel& product = model_->productAt(row);
    painter.setRenderHint(QPainter::Antialiasing);

    // Over the picture: the category on the left, the quantity in the cart on the right.
    const QString category = product.categorie ? product.categorie->trimmed() : QString();
    if (!category.isEmpty()) {
        // The text may use 89 pixels, and the label adds 8 on each side. Its height is the font's
        // height plus 6, and the pill is rounded by half that height.
        const Line& shown = lineOf(smallFont_, TextRole::Small, category, kCategoryMaxWidth - 16);
        const QFontMetrics metrics(smallFont_);
        const QRect label(area.left() + 8, area.top() + 8, shown.advance + 16, metrics.height() + 6);
        // Labels of different widths are separate pieces, since `pieceOf` keys on size.
        painter.drawPixmap(label.topLeft(), pieceOf(QStringLiteral("label"), label.size(), ratio, [](QPainter& piece, const QRect& all) {
            piece.setPen(Qt::NoPen);
            piece.setBrush(QColor(0, 0, 0, 150));
            piece.drawRoundedRect(all, all.height() / 2.0, all.height() / 2.0);
        }));
        painter.setPen(Qt::white);
        drawLine(painter, smallFont_, shown, label, Qt::AlignCenter);
    }
    const int quantity = model_->quantityAt(row);
    // The badge appears only for a positive quantity, 8 pixels in from the picture's top right
    // corner.
    if (quantity > 0) {
        const QRect badge(area.right() - 8 - kBadgeSide, area.top() + 8, kBadgeSide, kBadgeSide);
        painter.setPen(Qt::NoPen);
        painter.setBrush(theme::orange);
        painter.drawEllipse(badge);
        painter.setPen(Qt::white);
        painter.setFont(badgeFont_);
        painter.drawText(badge, Qt::AlignCenter, QString::number(quantity));
    }

    // Under the picture: name, price, stock and the plus square.
    const int left = tile.left() + kPadding;
    const int width = tile.width() - 2 * kPadding;
    // `area.bottom() + 1` is the first row under the picture, and the name starts 8 pixels below
    // it.
    int y = area.bottom() + 1 + 8;
    painter.setPen(theme::textPrimary);
    painter.setFont(nameFont_);
    const QFontMetrics nameMetrics(nameFont_);
    painter.drawText(QRect(left, y, width, nameMetrics.height()), Qt::AlignLeft | Qt::AlignVCenter,
                     nameMetrics.elidedText(product.nom, Qt::ElideRight, width));
    y += nameMetrics.height() + 2;

    const QFontMetrics priceMetrics(priceFont_);
    drawLine(painter, priceFont_, lineOf(priceFont_, TextRole::Price, model_->priceTextAt(row), width),
             QRect(left, y, width, priceMetrics.height()), Qt::AlignLeft | Qt::AlignVCenter);
    y += priceMetrics.height() + 6;

    const qint64 stock = ProductGridModel::shownStock(product);
    // Zero and negative stock both take the low-stock colour.
    const QColor stockColor = stock < 1 ? theme::stockLow : theme::stockOk;
    // `QRect::right()` is `left + width - 1`, so the +1 puts the square's right edge exactly
    // `kPadding` inside the tile.
    const QRect plus(tile.right() - kPadding - kPlusSide + 1, y, kPlusSide, kPlusSide);
    painter.drawPixmap(QPoint(left, y + (kPlusSide - 14) / 2), icon(QStringLiteral("inventory_2"), stockColor, 14, ratio));
    painter.setPen(stockColor);
    // The stock text starts 18 pixels in (the 14-pixel icon and a 4-pixel gap) and stops 6 pixels
    // before the plus square. A tile too narrow for it gives a width of 0 and an empty text.
    const int stockWidth = std::max(plus.left() - 6 - (left + 18), 0);
    drawLine(painter, smallFont_, lineOf(smallFont_, TextRole::Small, QStringLiteral("Stock : %1").arg(stock), stockWidth),
             QRect(left + 18, y, stockWidth, kPlusSide), Qt::AlignLeft | Qt::AlignVCenter);

    painter.drawPixmap(plus.topLeft(), pieceOf(QStringLiteral("plus"), plus.size(), ratio, [this, ratio](QPainter& piece, const QRect& all) {
        piece.setPen(Qt::NoPen);
        piece.setBrush(theme::online);
        piece.drawRoundedRect(all, 6, 6);
        piece.drawPixmap(QPoint(3, 3), icon(QStringLiteral("add"), Qt::white, 20, ratio));
    }));
}

const QPixmap& ProductTileDelegate::pieceOf(const QString& name, QSize size, qreal ratio,
                                            const std::function<void(QPainter&, const QRect&)>& draw) const
{
    const QString key = name + QLatin1Char('|') + QString::number(size.width()) + QLatin1Char('x')
        + QString::number(size.height()) + QLatin1Char('@') + QString::number(ratio);
    auto it = pieces_.find(key);
    if (it == pieces_.end()) {
        QPixmap piece((QSizeF(size) * ratio).toSize());
        piece.setDevicePixelRatio(ratio);
        piece.fill(Qt::transparent);
        QPainter painter(&piece);
        painter.setRenderHint(QPainter::Antialiasing);
        draw(painter, QRect(QPoint(0, 0), size));
        painter.end();
        if (pieces_.size() >= kMaxPieces)
            pieces_.clear(); // sizes of a window long resized: drawn again as needed
        it = pieces_.insert(key, piece);
    }
    return it.value();
}

const ProductTileDelegate::Line& ProductTileDelegate::lineOf(const QFont& font, TextRole role, const QString& text,
                                                             int width) const
{
    // The role stands for the font, so the key is the text, the role and the width; a price and a
    // small line with the same text stay apart.
    QString key = text;
    key += QLatin1Char('\x1f');
    key += QString::number(static_cast<int>(role)) + QLatin1Char('|') + QString::number(width);
    if (const Line* kept = lines_.object(key))
        return *kept;
    auto line = std::make_unique<Line>();
    const QFontMetrics metrics(font);
    const QString shown = metrics.elidedText(text, Qt::ElideRight, width);
    line->text.setTextFormat(Qt::PlainText);
    line->text.setText(shown);
    // Laid out once with the font, so each draw only copies the prepared glyphs.
    line->text.prepare(QTransform(), font);
    // The fractional width centres the text in `drawLine`, and the integer advance sizes the
    // category label.
    line->width = QFontMetricsF(font).horizontalAdvance(shown);
    line->advance = metrics.horizontalAdvance(shown);
    const Line* kept = line.get();
    lines_.insert(key, line.release());
    return *kept;
}

void ProductTileDelegate::drawLine(QPainter& painter, const QFont& font, const Line& line, const QRect& rect,
                                   Qt::Alignment alignment) const
{
    // Placed as drawText places one line in a rectangle.
    const QFontMetricsF metrics(font);
    qreal x = rect.left();
    if (alignment & Qt::AlignHCenter)
        x += (rect.width() - line.width) / 2;
    // The text's ascent plus descent is centred in the rect; `drawStaticText` places the top of
    // the text at y.
    const qreal y = rect.top() + (rect.height() - (metrics.ascent() + metrics.descent())) / 2;
    painter.setFont(font);
    painter.drawStaticText(QPointF(x, y), line.text);
}

void ProductTileDelegate::paintPicture(QPainter& painter, const QRect& area, const Picture& picture, qreal ratio) const
{
    if (picture.source.kind == TilePictureSource::Kind::None) {
        paintPlaceholder(painter, area, QStringLiteral("fastfood"), ratio);
        return;
    }
    // Every state returns from its case, so nothing is drawn after the switch.
    switch (picture.found.state) {
    case TilePictures::State::Ready:
        painter.drawImage(area.topLeft(), picture.found.image);
        return;
    case TilePictures::State::Loading:
        painter.fillRect(area, theme::pictureBackground);
        return;
    case TilePictures::State::Failed:
        paintPlaceholder(painter, area,
                         picture.source.kind == TilePictureSource::Kind::LocalFile ? QStringLiteral("broken_image")
                                                                                    : QStringLiteral("image_not_supported"),
                         ratio);
        return;
    }
}

void ProductTileDelegate::paintPlaceholder(QPainter& painter, const QRect& area, const QString& iconName, qreal ratio) const
{
    painter.fillRect(area, theme::placeholder);
    // The glyph is at most 40 pixels and at most half the area's smaller side: a 160×137 area
    // gives 40, and a 60×50 area gives 25.
    const int side = std::min(40, std::min(area.width(), area.height()) / 2);
    if (side <= 0)
        return;
    const QPixmap& glyph = icon(iconName, theme::textSecondary, side, ratio);
    painter.drawPixmap(area.center() - QPoint(side / 2, side / 2), glyph);
}
