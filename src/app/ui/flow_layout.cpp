/*
 * Owns its items and places them in rows by their size hints, starting a new row when the next
 * item would pass the right edge. One arrange pass measures for heightForWidth and places for
 * setGeometry, so both always agree on the height.
 */
#include "ui/flow_layout.h"

#include <QWidget>

#include <algorithm>

FlowLayout::FlowLayout(QWidget* parent, int spacing, int lineSpacing)
    : QLayout(parent), gap_(spacing), lineGap_(lineSpacing < 0 ? spacing : lineSpacing)
{
    setContentsMargins(0, 0, 0, 0);
}

void FlowLayout::addItem(QLayoutItem* item) { items_.emplace_back(item); }

QLayoutItem* FlowLayout::itemAt(int index) const
{
    // An index out of range gives null, which ends QLayout's walks over the items.
    return index >= 0 && index < count() ? items_[static_cast<size_t>(index)].get() : nullptr;
}

QLayoutItem* FlowLayout::takeAt(int index)
{
    if (index < 0 || index >= count())
        return nullptr;
    // release hands ownership to the caller before erase, so erasing the slot does not delete the
    // item.
    QLayoutItem* item = items_[static_cast<size_t>(index)].release();
    items_.erase(items_.begin() + index);
    return item;
}

QSize FlowLayout::minimumSize() const
{
    QSize size;
    for (const auto& item : items_)
        size = size.expandedTo(item->minimumSize());
    const QMargins margins = contentsMargins();
    return size + QSize(margins.left() + margins.right(), margins.top() + margins.bottom());
}

void FlowLayout::setGeometry(const QRect& rect)
{
    QLayout::setGeometry(rect);
    arrange(rect, true);
}

int FlowLayout::arrange(const QRect& rect, bool place) const
{
    const QRect area = rect.marginsRemoved(contentsMargins());
    int x = area.x();
    int y = area.y();
    int lineHeight = 0;
    for (const auto& item : items_) {
        const QSize hint = item->sizeHint();
        // right() + 1 is the area's end: at width 100 with a gap of 8, items 40 wide go at 0 and
        // 48, and the third wraps since 96 + 40 > 100. lineHeight > 0 keeps an item wider than the
        // area on its current line instead of wrapping before anything is on it.
        if (x + hint.width() > area.right() + 1 && lineHeight > 0) {
            x = area.x();
            y += lineHeight + lineGap_;
            lineHeight = 0;
        }
        if (place)
            item->setGeometry(QRect(QPoint(x, y), hint));
        x += hint.width() + gap_;
        lineHeight = std::max(lineHeight, hint.height());
    }
    // The height counts from the rectangle's top, so the top margin is already in y, and the
    // bottom margin is added.
    return y + lineHeight - rect.y() + contentsMargins().bottom();
}
