/*
 * Builds the bar's row from leading to trailing: the back button, the title column, the trailing
 * widgets, then the icon actions. The menu button and the subtitle are made only on first request
 * and slotted into that row and column. showEvent and goBack each find the bar's own screen and
 * its stack through NavigationStack::of: the first decides whether the back button shows, the
 * second asks the stack before popping. The navy background is painted, not styled.
 */
#include "ui/app_bar.h"

#include "ui/elided_label.h"
#include "ui/icon_button.h"
#include "ui/icons.h"
#include "ui/navigation_stack.h"
#include "ui/theme.h"

#include <QHBoxLayout>
#include <QVBoxLayout>
#include <QPainter>
#include <QToolButton>

AppBar::AppBar(const QString& title, QWidget* parent)
    : QWidget(parent), back_(ui::iconButton(QStringLiteral("backButton"), QStringLiteral("arrow_back"), QStringLiteral("Retour"))),
      title_(new ElidedLabel(title)), titles_(new QVBoxLayout), layout_(new QHBoxLayout(this)), trailing_(new QHBoxLayout),
      actions_(new QHBoxLayout)
{
    setObjectName(QStringLiteral("appBar"));
    setFixedHeight(theme::kAppBarHeight);

    title_->setObjectName(QStringLiteral("appBarTitle"));
    title_->setFont(theme::font(20, QFont::Medium));

    trailing_->setSpacing(8);
    actions_->setSpacing(4);
    layout_->setContentsMargins(4, 0, 8, 0);
    layout_->setSpacing(4);
    layout_->addWidget(back_);
    layout_->addSpacing(8);
    titles_->setContentsMargins(0, 0, 0, 0);
    titles_->setSpacing(0);
    // Stretches above and below keep the title, and later the subtitle, centred down the bar's
    // fixed height.
    titles_->addStretch();
    titles_->addWidget(title_);
    titles_->addStretch();
    layout_->addLayout(titles_, 1);
    layout_->addLayout(trailing_);
    layout_->addLayout(actions_);

    // Hidden until showEvent, when the stack can say whether this screen may be dismissed.
    back_->hide();
    connect(back_, &QToolButton::clicked, this, &AppBar::goBack);
}

void AppBar::layOutScreen(QWidget* screen, AppBar* bar, QLayout* body)
{
    auto* layout = new QVBoxLayout(screen);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(bar);
    layout->addLayout(body, 1);
}

QToolButton* AppBar::addAction(const QString& objectName, const QString& iconName, const QString& tooltip)
{
    QToolButton* button = ui::iconButton(objectName, iconName, tooltip);
    actions_->addWidget(button);
    return button;
}

void AppBar::addTrailingWidget(QWidget* widget) { trailing_->addWidget(widget); }

QToolButton* AppBar::menuButton()
{
    if (!menu_) {
        menu_ = ui::iconButton(QStringLiteral("menuButton"), QStringLiteral("menu"), QStringLiteral("Menu"));
        // Index 0 puts it ahead of the back button, which showEvent then keeps hidden; later calls
        // return this same button.
        layout_->insertWidget(0, menu_);
    }
    return menu_;
}

void AppBar::setTitle(const QString& title) { title_->setFullText(title); }

QString AppBar::title() const { return title_->fullText(); }

void AppBar::setSubtitle(const QString& subtitle)
{
    if (!subtitle_) {
        subtitle_ = new ElidedLabel;
        subtitle_->setObjectName(QStringLiteral("appBarSubtitle"));
        subtitle_->setFont(theme::font(13));
        // Index 2 falls after the top stretch and the title, so the subtitle sits under the title
        // and both stay centred together.
        titles_->insertWidget(2, subtitle_);
    }
    subtitle_->setFullText(subtitle);
    subtitle_->setVisible(!subtitle.isEmpty());
}

void AppBar::goBack()
{
    QWidget* screen = nullptr;
    NavigationStack* stack = NavigationStack::of(this, &screen);
    // With no stack found, the signal is still emitted but nothing is popped.
    if (stack && !stack->canGoBack(screen))
        return; // a screen busy with a job of its own stays
    emit backRequested();
    if (stack)
        stack->pop(screen);
}

void AppBar::setBackEnabled(bool enabled) { back_->setEnabled(enabled); }

void AppBar::showEvent(QShowEvent* event)
{
    QWidget* screen = nullptr;
    NavigationStack* stack = NavigationStack::of(this, &screen);
    // Decided at every show: a menu button, a missing stack or a screen the stack won't let go
    // each hide it.
    back_->setVisible(!menu_ && stack && stack->isDismissible(screen));
    QWidget::showEvent(event);
}

void AppBar::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), theme::navy);
}
