/*
 * A frame, styled through its object name, holds an icon label, the line edit and, once added, a
 * trailing button in one horizontal row. The frame watches the edit's focus events and sets a
 * "focused" property. The style sheet reads that property to draw the thicker sky-coloured border.
 */
#include "ui/icon_text_field.h"

#include "ui/icons.h"
#include "ui/theme.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QStyle>
#include <QToolButton>

IconTextField::IconTextField(const QString& iconName, const QString& hint, QWidget* parent)
    : QFrame(parent), edit_(new QLineEdit)
{
    setObjectName(QStringLiteral("iconTextField"));
    setFixedHeight(theme::kTouchTarget + 4);
    // The inner QLineEdit loses its background, border and padding, so only the frame's rounded
    // box shows; the %1 is filled with the theme's sky colour for the focused border.
    setStyleSheet(QStringLiteral(
        "#iconTextField { background: #0F3056; border: 1px solid #3A5A80; border-radius: 8px; }"
        "#iconTextField[focused=\"true\"] { border: 2px solid %1; }"
        "#iconTextField QLineEdit { background: transparent; border: none; padding: 0; min-height: 0; }")
                      .arg(theme::sky.name()));

    auto* icon = new QLabel;
    icon->setPixmap(icons::icon(iconName, theme::textSecondary, 20).pixmap(20, 20));
    edit_->setPlaceholderText(hint);
    // The frame filters the edit's events to learn when the edit gains or loses focus.
    edit_->installEventFilter(this);

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(14, 0, 6, 0);
    layout->setSpacing(10);
    layout->addWidget(icon);
    layout->addWidget(edit_, 1);
}

QToolButton* IconTextField::addTrailingButton(const QString& objectName)
{
    if (!trailing_) {
        // The button is built only on the first call; later calls return the same button and
        // ignore objectName.
        trailing_ = new QToolButton;
        trailing_->setObjectName(objectName);
        trailing_->setCursor(Qt::PointingHandCursor);
        // NoFocus keeps the focus in the edit when the button is tapped, so the box keeps its
        // focused border.
        trailing_->setFocusPolicy(Qt::NoFocus);
        trailing_->setIconSize(QSize(22, 22));
        trailing_->setStyleSheet(QStringLiteral("QToolButton { min-width: 40px; min-height: 40px; }"));
        // The static_cast holds because the constructor installed a QHBoxLayout; the button goes
        // after the edit.
        static_cast<QHBoxLayout*>(layout())->addWidget(trailing_);
    }
    return trailing_;
}

bool IconTextField::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == edit_ && (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut)) {
        setProperty("focused", event->type() == QEvent::FocusIn);
        // Style sheets do not apply a change of a dynamic property by themselves; unpolish then
        // polish makes the [focused="true"] rule take effect now.
        style()->unpolish(this);
        style()->polish(this);
    }
    // The event is passed on and never consumed, so the edit still handles its own focus changes.
    return QFrame::eventFilter(watched, event);
}
