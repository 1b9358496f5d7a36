/*
 * Searches a widget tree for what a person would see. Each function walks the descendants from
 * findChildren, skips widgets that are not visible, and matches by label or button text, either
 * exactly, by prefix or by containment. The first match in findChildren's order wins, so when two
 * widgets match, the earlier one is returned.
 */
#include "widget_finder.h"

#include <QAbstractButton>
#include <QLabel>

namespace walkthrough {

QAbstractButton* visibleButtonWithText(QWidget* root, const QString& text)
{
    for (QAbstractButton* button : root->findChildren<QAbstractButton*>()) {
        if (!button->isVisible())
            continue;
        if (button->text().contains(text))
            return button;
        // Tiles that draw their caption in child labels, rather than as button text, still match,
        // but only when that label is itself visible.
        for (QLabel* label : button->findChildren<QLabel*>()) {
            if (label->isVisible() && label->text().contains(text))
                return button;
        }
    }
    return nullptr;
}

bool showsText(QWidget* root, const QString& text)
{
    for (QLabel* label : root->findChildren<QLabel*>()) {
        if (label->isVisible() && label->text() == text)
            return true;
    }
    return false;
}

bool showsTextStartingWith(QWidget* root, const QString& text)
{
    for (QLabel* label : root->findChildren<QLabel*>()) {
        if (label->isVisible() && label->text().startsWith(text))
            return true;
    }
    return false;
}

QWidget* visibleWidgetWithLabel(QWidget* root, const QString& text)
{
    for (QLabel* label : root->findChildren<QLabel*>()) {
        // The widget returned is the label's parent, the one that holds it, and not the label
        // itself.
        if (label->isVisible() && label->text() == text)
            return label->parentWidget();
    }
    return nullptr;
}

} // namespace walkthrough
