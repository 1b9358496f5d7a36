#pragma once
// The little cross at the end of a text field that empties it, drawn with the till's icon font.
//
// QLineEdit's own clear button takes its picture from the style, whose first use makes Qt open every
// image format plug-in on disk to read one PNG: tens of milliseconds while the till's first screen is
// built. This one behaves the same way: shown only while the field holds text, and emptying the field
// as typing would, so that handlers of textEdited hear it. While it shows, a tap anywhere on the last
// touch target's width of the field is a tap on it; the text stops before that end.

class QAction;
class QLineEdit;

namespace ui {

QAction* addClearButton(QLineEdit* field);

} // namespace ui
