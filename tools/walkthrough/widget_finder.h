#pragma once
// Finding the till's widgets the way a person sees them: visible ones only, by object name or by the
// text they show. The walk-through lives outside the application library, so it knows the widgets only
// through Qt's own classes.

#include <QString>
#include <QWidget>

#include <functional>

class QAbstractButton;

namespace walkthrough {

// The first visible widget named `objectName` under `root` (of class T), or null.
template <typename T = QWidget>
T* visibleNamed(QWidget* root, const QString& objectName)
{
    for (T* widget : root->findChildren<T*>(objectName)) {
        if (widget->isVisible())
            return widget;
    }
    return nullptr;
}

// The first visible button whose text, or a label inside it, contains `text`.
QAbstractButton* visibleButtonWithText(QWidget* root, const QString& text);
// Whether a visible label under `root` reads exactly `text`.
bool showsText(QWidget* root, const QString& text);
// Whether a visible label under `root` begins with `text` (a message that goes on with a figure).
bool showsTextStartingWith(QWidget* root, const QString& text);
// The first visible widget under `root` that holds a visible label reading exactly `text`, or null.
QWidget* visibleWidgetWithLabel(QWidget* root, const QString& text);

} // namespace walkthrough
