#include "ui/snack_bar_host.h"

#include "ui/theme.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

SnackBarHost::SnackBarHost(QWidget* area)
    : QWidget(area), area_(area), text_(new QLabel(this)), action_(new QPushButton(this))
{
    setObjectName(QStringLiteral("snackBar"));
    setAttribute(Qt::WA_StyledBackground);
    text_->setObjectName(QStringLiteral("snackBarText"));
    text_->setTextFormat(Qt::PlainText);
    text_->setWordWrap(true);
    text_->setFont(theme::font(15));
    action_->setObjectName(QStringLiteral("snackBarAction"));
    action_->setFlat(true);
    action_->setProperty("flat", true);
    action_->setCursor(Qt::PointingHandCursor);

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(16, 6, 8, 6);
    layout->addWidget(text_, 1);
    layout->addWidget(action_);

    hideTimer_.setSingleShot(true);
    connect(&hideTimer_, &QTimer::timeout, this, &SnackBarHost::hideSnackBar);
    connect(action_, &QPushButton::clicked, this, [this] {
        auto action = std::move(onAction_);
        hideSnackBar();
        if (action)
            action();
    });
    area_->installEventFilter(this);
    hide();
}

void SnackBarHost::showSnackBar(const SnackBarRequest& request)
{
    text_->setText(request.text);
    setStyleSheet(QStringLiteral("#snackBar { background: %1; border-radius: 8px; }").arg(request.background.name()));
    onAction_ = request.action;
    action_->setText(request.actionLabel);
    action_->setVisible(!request.actionLabel.isEmpty());
    hideTimer_.stop();
    if (!request.untilDismissed)
        hideTimer_.start(request.duration);
    placeAtBottom();
    show();
    raise();
}

void SnackBarHost::hideSnackBar()
{
    hideTimer_.stop();
    onAction_ = nullptr;
    hide();
}

QString SnackBarHost::currentText() const { return isVisible() ? text_->text() : QString(); }

bool SnackBarHost::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == area_ && event->type() == QEvent::Resize && isVisible())
        placeAtBottom();
    return QWidget::eventFilter(watched, event);
}

void SnackBarHost::placeAtBottom()
{
    const int margin = theme::kSpacing;
    const int width = std::min(area_->width() - 2 * margin, 640);
    setFixedWidth(std::max(width, 200));
    adjustSize();
    move((area_->width() - this->width()) / 2, area_->height() - height() - margin);
}
