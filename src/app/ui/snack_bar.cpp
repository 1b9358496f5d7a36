/*
 * A message bar that lives as a direct child of one screen: of() reuses or creates it, and
 * present() fills it from a request, places it at the bottom centre of the screen's message area
 * and starts a single-shot hide timer. An event filter on the screen re-places a showing bar after
 * a resize. Mouse press, move and release drag it sideways through swipeOffset_, which place()
 * adds to its x position. runAction() takes the stored action, closes the bar, then runs the
 * action guarded and shows any failure on the same bar.
 */
#include "ui/snack_bar.h"

#include "ui/covering_layer.h"
#include "ui/guarded_call.h"
#include "ui/icons.h"
#include "ui/message_area.h"
#include "ui/theme.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QToolButton>

namespace {

constexpr int kSwipeDistance = 80; // a drag this far sideways dismisses the bar

} // namespace

// Only direct children are searched, so each screen has at most one bar; a new one starts hidden
// because the constructor ends with hide().
SnackBar* SnackBar::of(QWidget* screen)
{
    if (auto* bar = screen->findChild<SnackBar*>(QString(), Qt::FindDirectChildrenOnly))
        return bar;
    return new SnackBar(screen);
}

SnackBar::SnackBar(QWidget* screen)
    : QWidget(screen), screen_(screen), text_(new QLabel(this)), action_(new QPushButton(this)),
      close_(new QToolButton(this))
{
    setObjectName(QStringLiteral("snackBar"));
    text_->setObjectName(QStringLiteral("snackBarText"));
    text_->setTextFormat(Qt::PlainText);
    text_->setWordWrap(true);
    text_->setFont(theme::font(15));
    action_->setObjectName(QStringLiteral("snackBarAction"));
    action_->setProperty("flat", true);
    action_->setCursor(Qt::PointingHandCursor);
    close_->setObjectName(QStringLiteral("snackBarClose"));
    close_->setIcon(icons::icon(QStringLiteral("close"), Qt::white, 20));
    close_->setToolTip(QStringLiteral("Fermer"));
    close_->setCursor(Qt::PointingHandCursor);

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(16, 4, 4, 4);
    layout->setSpacing(4);
    layout->addWidget(text_, 1);
    layout->addWidget(action_);
    layout->addWidget(close_);

    hideTimer_.setSingleShot(true);
    connect(&hideTimer_, &QTimer::timeout, this, &SnackBar::dismiss);
    connect(action_, &QPushButton::clicked, this, &SnackBar::runAction);
    connect(close_, &QToolButton::clicked, this, &SnackBar::dismiss);
    screen_->installEventFilter(this);
    hide();
}

void SnackBar::present(const SnackBarRequest& request)
{
    text_->setText(request.text);
    background_ = request.background;
    onAction_ = request.action;
    action_->setText(request.actionLabel);
    action_->setVisible(!request.actionLabel.isEmpty());
    hideTimer_.stop();
    // Stopping first keeps an earlier message's timer from hiding this one; with untilDismissed no
    // timer runs, so only the close button, a swipe or dismiss() hide it.
    if (!request.untilDismissed)
        hideTimer_.start(request.duration);
    swipeStartX_.reset();
    swipeOffset_ = 0;
    place();
    show();
    // Over the screen, under any dialog or sheet open on it.
    raise();
    // The bar goes under the first visible covering layer among the screen's direct children; the
    // break stops at that one.
    const QList<CoveringLayer*> layers = screen_->findChildren<CoveringLayer*>(QString(), Qt::FindDirectChildrenOnly);
    for (CoveringLayer* layer : layers) {
        if (!layer->isHidden()) {
            stackUnder(layer);
            break;
        }
    }
    update();
}

void SnackBar::dismiss()
{
    hideTimer_.stop();
    onAction_ = nullptr;
    hide();
}

QString SnackBar::text() const { return text_->text(); }

void SnackBar::runAction()
{
    // Moved out before dismiss() clears onAction_, so the action can run, and can even call
    // present() on this bar, without being replaced while it executes.
    auto action = std::move(onAction_);
    dismiss();
    if (!action)
        return;
    // When runGuarded reports a failure text, the bar shows it on the danger colour with no action
    // and the request's other fields at their defaults.
    const std::optional<QString> failure = runGuarded(QStringLiteral("Action du message"), action);
    if (failure) {
        SnackBarRequest error;
        error.text = *failure;
        error.background = theme::danger;
        present(error);
    }
}

bool SnackBar::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == screen_ && event->type() == QEvent::Resize && isShowing())
        place();
    return QWidget::eventFilter(watched, event);
}

void SnackBar::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(background_);
    painter.drawRoundedRect(rect(), 8, 8);
}

void SnackBar::mousePressEvent(QMouseEvent* event)
{
    swipeStartX_ = qRound(event->globalPosition().x());
    event->accept();
}

void SnackBar::mouseMoveEvent(QMouseEvent* event)
{
    if (!swipeStartX_)
        return;
    swipeOffset_ = qRound(event->globalPosition().x()) - *swipeStartX_;
    place();
}

void SnackBar::mouseReleaseEvent(QMouseEvent* event)
{
    if (!swipeStartX_)
        return;
    // Press at x 500 and release at 415: travelled is -85, at least kSwipeDistance, so the bar
    // closes; a shorter drag puts it back at the centre.
    const int travelled = qRound(event->globalPosition().x()) - *swipeStartX_;
    swipeStartX_.reset();
    swipeOffset_ = 0;
    if (std::abs(travelled) >= kSwipeDistance)
        dismiss();
    else
        place();
}

void SnackBar::place()
{
    const auto* kept = dynamic_cast<const MessageArea*>(screen_);
    const QRect area = kept ? kept->messageArea() : screen_->rect();
    const int margin = theme::kSpacing;
    // Area width minus both margins, capped at 640 and never below 200: area 1000 gives 640, area
    // 300 gives 268, area 200 gives 200.
    const int barWidth = std::max(std::min(area.width() - 2 * margin, 640), 200);
    setFixedWidth(barWidth);
    setMinimumHeight(48);
    adjustSize();
    // adjustSize() has just fixed the height used here; the bottom edge sits one margin above the
    // area's bottom, and the swipe offset shifts x.
    move(area.x() + (area.width() - barWidth) / 2 + swipeOffset_, area.y() + area.height() - height() - margin);
}
