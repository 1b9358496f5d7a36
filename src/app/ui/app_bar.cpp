#include "ui/app_bar.h"

#include "ui/icons.h"
#include "ui/navigator.h"
#include "ui/theme.h"
#include "ui/ui_services.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>

namespace {

QToolButton* iconButton(const QString& objectName, const QString& iconName, const QString& tooltip)
{
    auto* button = new QToolButton;
    button->setObjectName(objectName);
    button->setIcon(icons::icon(iconName));
    button->setIconSize(QSize(24, 24));
    button->setToolTip(tooltip);
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

} // namespace

AppBar::AppBar(const QString& title, QWidget* parent)
    : QWidget(parent), back_(iconButton(QStringLiteral("backButton"), QStringLiteral("arrow_back"), QStringLiteral("Retour"))),
      title_(new QLabel(title)), actions_(new QHBoxLayout)
{
    setObjectName(QStringLiteral("appBar"));
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("#appBar { background: %1; }").arg(theme::navy.name()));
    setFixedHeight(theme::kAppBarHeight);

    title_->setObjectName(QStringLiteral("appBarTitle"));
    title_->setFont(theme::font(20, QFont::Medium));

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(4, 0, 8, 0);
    layout->setSpacing(4);
    layout->addWidget(back_);
    layout->addSpacing(8);
    layout->addWidget(title_, 1);
    layout->addLayout(actions_);

    connect(back_, &QToolButton::clicked, this, &AppBar::backRequested);
    connect(this, &AppBar::backRequested, this, [] { ui::navigator().pop(); });
}

QToolButton* AppBar::addAction(const QString& objectName, const QString& iconName, const QString& tooltip)
{
    QToolButton* button = iconButton(objectName, iconName, tooltip);
    actions_->addWidget(button);
    return button;
}

void AppBar::setTitle(const QString& title) { title_->setText(title); }

void AppBar::showEvent(QShowEvent* event)
{
    // A screen at the bottom of the stack has nowhere to go back to.
    back_->setVisible(ui::navigator().depth() > 1);
    QWidget::showEvent(event);
}
