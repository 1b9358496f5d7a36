/*
 * Builds the sideways-scrolling row of checkable category chips and keeps it in step with the
 * till's category list. The constructor sets up the scroll area. Its resizable inner widget holds
 * a horizontal layout that ends in a stretch, and a fade overlay sits over it as a child of the
 * scroll area itself. setCategories rebuilds the chips only when the list changes or no chip
 * exists yet, inserting each one before the stretch, and then checks the chip that matches the
 * selection. A chip's click emits categoryChosen with its own category, or nullopt for the first
 * chip, while resizeEvent keeps the fade pinned over the viewport's right edge.
 */
#include "pos/category_strip.h"

#include "ui/safe_slot.h"
#include "ui/tab_order.h"
#include "ui/theme.h"
#include "ui/theme_till.h"

#include <QHBoxLayout>
#include <QLinearGradient>
#include <QPainter>
#include <QPushButton>
#include <QScrollBar>
#include <QWheelEvent>

namespace {

// The strip's right edge fading into the page: drawn over the chips, transparent to the mouse.
class FadeEdge : public QWidget {
public:
    // Letting the mouse through keeps the chips under the fade clickable.
    explicit FadeEdge(QWidget* parent) : QWidget(parent) { setAttribute(Qt::WA_TransparentForMouseEvents); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        // The gradient runs left to right, from a fully transparent navyDeep to an opaque one, so
        // the chips blend into the page colour.
        QLinearGradient gradient(0, 0, width(), 0);
        QColor clear = theme::navyDeep;
        clear.setAlpha(0);
        gradient.setColorAt(0, clear);
        gradient.setColorAt(1, theme::navyDeep);
        painter.fillRect(rect(), gradient);
    }
};

// Also used as the layout's right margin, so at the end of the scroll the last chip stops clear of
// the fade.
constexpr int kFadeWidth = 36;

} // namespace

CategoryStrip::CategoryStrip(QWidget* parent)
    : QScrollArea(parent), chips_(new QWidget), layout_(new QHBoxLayout(chips_)), fade_(new FadeEdge(this))
{
    setObjectName(QStringLiteral("categoryStrip"));
    setFixedHeight(kHeight);
    // The inner widget stretches to the viewport when the chips are narrower than it, and the
    // trailing stretch takes the spare room so the chips stay on the left.
    setWidgetResizable(true);
    setFrameShape(QFrame::NoFrame);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setStyleSheet(QStringLiteral(
        "QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; }"
        "QScrollBar:horizontal { height: 6px; background: transparent; }"
        "QScrollBar::handle:horizontal { background: rgba(255,255,255,0.28); border-radius: 3px; min-width: 40px; }"
        "QScrollBar::add-line:horizontal, QScrollBar::sub-line:horizontal { width: 0; }"
        "QPushButton { min-height: 36px; max-height: 36px; padding: 0 16px; border-radius: 18px; font-weight: 400;"
        "  background: %1; border: 1px solid rgba(255,255,255,0.22); color: %2; }"
        "QPushButton:checked { border: none; color: white; font-weight: bold;"
        "  background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 %3, stop:1 %4); }")
                      .arg(theme::tileSurface.name(), theme::textSecondary.name(), theme::chipBlueTop.name(),
                           theme::chipBlueBottom.name()));
    chips_->setObjectName(QStringLiteral("categoryChips"));
    // The right margin equals the fade width, so scrolling fully right brings the last chip out
    // from under the fade.
    layout_->setContentsMargins(14, 4, kFadeWidth, 4);
    layout_->setSpacing(8);
    // The stretch is added first, and the chips are later inserted at indexes 0..n, which always
    // puts them before it.
    layout_->addStretch();
    setWidget(chips_);
    // The fade is a sibling of the viewport, so it must be raised to paint over the chips.
    fade_->raise();
    // Stays hidden until setCategories receives a non-empty list.
    setVisible(false);
}

QPushButton* CategoryStrip::chip(const QString& label, const std::optional<QString>& category)
{
    auto* button = new QPushButton(label);
    // The object name tells the "all" chip apart from the category chips.
    button->setObjectName(category ? QStringLiteral("categoryChip") : QStringLiteral("categoryChipAll"));
    button->setCheckable(true);
    button->setCursor(Qt::PointingHandCursor);
    // With tab focus only, a click on a chip does not take focus away from a field such as the
    // search box.
    button->setFocusPolicy(Qt::TabFocus);
    ui::connectSafely(button, &QPushButton::clicked, this, QStringLiteral("Choix de la catégorie"),
                      [this, category] { emit categoryChosen(category); });
    return button;
}

void CategoryStrip::setCategories(const QStringList& categories, const std::optional<QString>& selected)
{
    setVisible(!categories.isEmpty());
    // The empty check covers the first call with an empty list. In that case categories equals the
    // still-empty categories_, yet the "all" chip must still be made.
    if (categories != categories_ || buttons_.empty()) {
        for (auto& [button, category] : buttons_)
            button->deleteLater();
        buttons_.clear();
        categories_ = categories;
        // The "all" chip is always first, and its category is nullopt.
        buttons_.emplace_back(chip(kAllLabel, std::nullopt), std::nullopt);
        for (const QString& category : categories)
            buttons_.emplace_back(chip(category, category), category);
        QList<QWidget*> chips;
        for (size_t i = 0; i < buttons_.size(); ++i) {
            layout_->insertWidget(static_cast<int>(i), buttons_[i].first);
            chips << buttons_[i].first;
        }
        ui::chainTabOrder(this, chips); // made after the grid and the cart: Tab reads them where they show
    }
    // Each chip is checked only if its category equals `selected`. A nullopt selection checks the
    // "all" chip, and a selection missing from the list leaves every chip unchecked.
    for (auto& [button, category] : buttons_)
        button->setChecked(category == selected);
}

void CategoryStrip::wheelEvent(QWheelEvent* event)
{
    // A vertical wheel turn over the strip moves it sideways; the scroll bar clamps to its range.
    QScrollBar* bar = horizontalScrollBar();
    // A vertical wheel delta is used when present; otherwise the horizontal one, from a sideways
    // wheel or a trackpad, is used. For example, a notch down gives y = -120, so the bar value
    // rises by 120 and the chips move left.
    const int delta = event->angleDelta().y() != 0 ? event->angleDelta().y() : event->angleDelta().x();
    bar->setValue(bar->value() - delta);
    // The event is accepted so that it does not travel up to the parent widgets.
    event->accept();
}

void CategoryStrip::resizeEvent(QResizeEvent* event)
{
    QScrollArea::resizeEvent(event);
    // right() is x + width - 1, hence the +1. For a viewport at x 0 that is 400 wide, right is 399
    // and the fade covers 364..399 at the viewport's height, leaving the scroll bar below it
    // uncovered.
    fade_->setGeometry(viewport()->geometry().right() - kFadeWidth + 1, viewport()->y(), kFadeWidth,
                       viewport()->height());
    // Raised again because a resize can change the stacking of the viewport and the fade.
    fade_->raise();
}
