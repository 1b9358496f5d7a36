#pragma once
// A holder that shows a few widgets one above the other in the middle of its space: the loading,
// empty and error states of the screens.

#include <initializer_list>

class QWidget;

namespace ui {

// `parts` in a column, each centred across, the column centred down.
QWidget* centred(std::initializer_list<QWidget*> parts);

} // namespace ui
