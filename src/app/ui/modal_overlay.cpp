/*
 * Shows a content widget on a raised panel over a scrim covering the owner screen, either as a
 * centred card or as a bottom sheet. The content is borrowed: its place in its former parent's box
 * layout is recorded and it is put back there when the overlay finishes. The awaited answer is
 * resolved through answer_ by finish (from closeWith, Escape, a scrim press or the owner leaving)
 * or, failing that, by the destructor. The panel's size is recomputed when the owner resizes and
 * when the content's layout asks for it.
 */
#include "ui/modal_overlay.h"

#include "ui/theme.h"

#include <QAbstractButton>
#include <QApplication>
#include <QBoxLayout>
#include <QKeyEvent>
#include <QPainter>
#include <QPushButton>

#include <algorithm>

namespace {

// The sheet's panel: a raised surface with rounded top corners (or all corners for a card), painted
// here rather than by a style sheet.
class OverlayPanel : public QWidget {
public:
    // roundBottom is true for a card, so all four corners are rounded; a sheet rounds only its top
    // corners.
    OverlayPanel(bool roundBottom, QWidget* parent) : QWidget(parent), roundBottom_(roundBottom) {}

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(theme::navyRaised);
        const qreal radius = 16;
        QRectF shape = rect();
        // For a sheet the shape reaches one radius below the widget, so the bottom corners fall
        // outside it and only the top corners show as round.
        if (!roundBottom_)
            shape.adjust(0, 0, 0, radius);
        painter.drawRoundedRect(shape, radius, radius);
    }

private:
    bool roundBottom_;
};

// Gives -1 when the parent has no box layout or the content is not in it.
int boxLayoutIndex(QBoxLayout* layout, QWidget* widget) { return layout ? layout->indexOf(widget) : -1; }

} // namespace

ModalOverlay::ModalOverlay(QWidget* owner, QWidget* content, Placement placement, const SheetOptions& options)
    : CoveringLayer(owner), panel_(new OverlayPanel(placement == Placement::CenteredCard, this)), content_(content),
      placement_(placement), options_(options)
{
    setObjectName(placement == Placement::BottomSheet ? QStringLiteral("bottomSheet") : QStringLiteral("dialog"));
    panel_->setObjectName(QStringLiteral("modalPanel"));

    // The content's place is read before addWidget reparents it to the panel, after which its
    // former parent is no longer known.
    if (QWidget* home = content->parentWidget()) {
        BorrowedPlace place;
        place.parent = home;
        place.layout = qobject_cast<QBoxLayout*>(home->layout());
        place.index = boxLayoutIndex(place.layout, content);
        // The stretch is read only when the content was found in the layout.
        if (place.index >= 0)
            place.stretch = place.layout->stretch(place.index);
        borrowed_ = place;
    }
    auto* layout = new QVBoxLayout(panel_);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(content);
    content->show();
    // The panel is watched so a layout request from the content re-places it.
    panel_->installEventFilter(this);

    // cover comes last, once the content sits in the panel and its focus target can be found.
    cover(initialFocus());
}

ModalOverlay::~ModalOverlay()
{
    // Whoever awaits the answer always gets one.
    answer_->resolve(QVariant());
}

bool ModalOverlay::closeWith(QWidget* widget, const QVariant& result)
{
    // Walks up from widget to the nearest ModalOverlay, so a button deep inside the content closes
    // its own dialog; with nested overlays the innermost one is closed.
    for (QWidget* w = widget; w; w = w->parentWidget()) {
        if (auto* overlay = qobject_cast<ModalOverlay*>(w)) {
            overlay->finish(result);
            return true;
        }
    }
    return false;
}

void ModalOverlay::finish(const QVariant& result)
{
    // The guard makes finish act once; a later call, such as Escape after a close, does nothing.
    if (answer_->isResolved())
        return;
    answer_->resolve(result);
    // The content is given back before deleteLater, because deleting the overlay also deletes the
    // panel and any child still in it.
    giveContentBack();
    uncover();
    deleteLater();
}

void ModalOverlay::ownerLeaving() { finish(QVariant()); }

void ModalOverlay::giveContentBack()
{
    if (!borrowed_ || !content_)
        return;
    // borrowed_ is cleared first, so the content is given back at most once.
    BorrowedPlace place = *borrowed_;
    borrowed_.reset();
    // When the former parent is gone, the content stays in the panel.
    if (!place.parent)
        return;
    content_->hide();
    // The index is clamped: content recorded at 3 in a layout that now holds 2 items goes in at 2,
    // the end.
    if (place.layout && place.index >= 0)
        place.layout->insertWidget(std::min(place.index, static_cast<int>(place.layout->count())), content_,
                                   place.stretch);
    else
        content_->setParent(place.parent);
}

QAbstractButton* ModalOverlay::defaultButton() const
{
    if (!content_)
        return nullptr;
    // The first push button marked default that is visible and enabled; hidden or disabled
    // defaults are skipped.
    for (QPushButton* button : content_->findChildren<QPushButton*>()) {
        if (button->isDefault() && button->isVisibleTo(content_) && button->isEnabled())
            return button;
    }
    return nullptr;
}

// Focus goes to the content's focus proxy, else its default button, else the first tab-focusable
// visible enabled descendant, else the content itself, else nowhere.
QWidget* ModalOverlay::initialFocus() const
{
    if (!content_)
        return nullptr;
    if (QWidget* proxy = content_->focusProxy())
        return proxy;
    if (QAbstractButton* button = defaultButton())
        return button;
    // The focus chain is a ring; the walk stops when it comes back round to content_.
    for (QWidget* widget = content_->nextInFocusChain(); widget && widget != content_; widget = widget->nextInFocusChain()) {
        if (content_->isAncestorOf(widget) && widget->isVisibleTo(content_) && widget->isEnabled()
            && (widget->focusPolicy() & Qt::TabFocus))
            return widget;
    }
    // A content that reads the keyboard itself (the code pad).
    if (content_->focusPolicy() & Qt::TabFocus)
        return content_;
    return nullptr;
}

bool ModalOverlay::eventFilter(QObject* watched, QEvent* event)
{
    // The content changed its size wishes (a line added to the cart): the panel follows.
    if (watched == panel_ && event->type() == QEvent::LayoutRequest)
        placePanel();
    return CoveringLayer::eventFilter(watched, event);
}

void ModalOverlay::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Escape:
        if (options_.dismissible)
            finish(QVariant());
        break;
    case Qt::Key_Return:
    case Qt::Key_Enter: {
        auto* focused = qobject_cast<QAbstractButton*>(QApplication::focusWidget());
        // A focused button inside this overlay wins; a focused widget elsewhere or one that is not
        // a button falls back to the default button.
        QAbstractButton* target = focused && isAncestorOf(focused) ? focused : defaultButton();
        if (target && target->isEnabled())
            target->click();
        break;
    }
    default:
        break;
    }
    // Every key is accepted, so none reaches the screen behind, even when the dialog cannot be
    // dismissed.
    event->accept();
}

void ModalOverlay::mousePressEvent(QMouseEvent* event)
{
    event->accept();
    // The press position and the panel's geometry are both in the overlay's coordinates.
    if (options_.dismissible && !panel_->geometry().contains(event->position().toPoint()))
        finish(QVariant());
}

void ModalOverlay::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), theme::scrim);
}

void ModalOverlay::ownerResized() { placePanel(); }

void ModalOverlay::placePanel()
{
    const QSize hint = panel_->sizeHint();
    if (placement_ == Placement::BottomSheet) {
        const int panelWidth = std::min(width(), theme::kSheetMaxWidth);
        const int byFraction = static_cast<int>(height() * options_.heightFraction);
        // With an 800-high overlay and fraction 0.8 the limit is 640: a hint of 300 gives 300, 50
        // gives 120, 900 gives 640, and fixedHeight always gives 640. The next line then raises
        // this to minHeight and caps it at the overlay's height.
        int panelHeight = options_.fixedHeight ? byFraction : std::min(std::max(hint.height(), 120), byFraction);
        panelHeight = std::min(std::max(panelHeight, options_.minHeight), height());
        panel_->setGeometry((width() - panelWidth) / 2, height() - panelHeight, panelWidth, panelHeight);
    } else {
        // The width is clamped after the 320 floor: hint 200 in a 1000-wide overlay gives 320, but
        // in a 300-wide one 300 − 48 = 252 wins.
        const int panelWidth = std::min(std::max(hint.width(), 320), std::min(560, width() - 48));
        const int forWidth = panel_->hasHeightForWidth() ? panel_->heightForWidth(panelWidth) : -1;
        // heightForWidth gives wrapped content its real height at the chosen width; the panel
        // stays at least 48 pixels shorter than the overlay and is centred.
        const int panelHeight = std::min(forWidth > 0 ? forWidth : hint.height(), height() - 48);
        panel_->setGeometry((width() - panelWidth) / 2, (height() - panelHeight) / 2, panelWidth, panelHeight);
    }
}
