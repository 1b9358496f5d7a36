#pragma once
// The building blocks the activity screens share: cards, badges, section titles, notes and label-value
// rows. Their look lives in one style sheet (activityStyleSheet), set once on each screen's root, that
// picks widgets by their "role" and "tone" properties; colours come from ui/theme.

#include "pages/tone.h"

#include <QFont>
#include <QString>

class QFrame;
class QLabel;
class QWidget;
class QVBoxLayout;

namespace activity_widgets {

QString activityStyleSheet();

// A rounded panel; `layout` receives its vertical layout.
QFrame* card(QVBoxLayout** layout, const QString& objectName = {});
// A label that wraps, in the given size and weight.
QLabel* text(const QString& value, int pixelSize, QFont::Weight weight = QFont::Normal, const QString& objectName = {});
// A small rounded label in the colour of its tone.
QLabel* badge(const QString& text, Tone tone, const QString& objectName = {});
void setBadge(QLabel* badge, const QString& text, Tone tone);
// Small capitals above a section.
QLabel* sectionTitle(const QString& text);
// A secondary text that wraps.
QLabel* note(const QString& text);
// A label on the left, a value on the right (the value's label is returned; `objectName` names it).
QWidget* labelValueRow(const QString& label, const QString& value, QLabel** valueLabel = nullptr,
                       const QString& objectName = {});
// Sets a label's tone (its text colour) and re-applies the style sheet.
void setTone(QWidget* widget, Tone tone);

} // namespace activity_widgets
