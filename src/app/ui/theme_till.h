#pragma once
// The selling screen's own colours, beside the shared theme (ui/theme.h).

#include <QColor>

namespace theme {

inline const QColor syncing{0xFF, 0xA7, 0x26};      // a synchronisation in progress
inline const QColor totalGreen{0x69, 0xF0, 0xAE};   // "TOTAL" on the cart panel
inline const QColor chipBlueTop{0x2C, 0x74, 0xB3};  // the chosen category chip's gradient
inline const QColor chipBlueBottom{0x14, 0x42, 0x72};

} // namespace theme
