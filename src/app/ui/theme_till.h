#pragma once
// The selling screen's own colours, beside the shared theme (ui/theme.h).

#include <QColor>

namespace theme {

inline const QColor stockLow{0xFF, 0xB5, 0x47};     // amber: nothing left in stock
inline const QColor stockOk{0x70, 0xE9, 0x9B};      // green: in stock
inline const QColor online{0x66, 0xBB, 0x6A};
inline const QColor offline{0xEF, 0x53, 0x50};
inline const QColor syncing{0xFF, 0xA7, 0x26};
inline const QColor cartBadge{0xFF, 0x8F, 0x00};    // the orange quantity badge on a tile
inline const QColor tableOrange{0xFF, 0xB7, 0x4D};
inline const QColor totalGreen{0x69, 0xF0, 0xAE};   // "TOTAL" on the cart panel
inline const QColor chipBlueTop{0x2C, 0x74, 0xB3};
inline const QColor chipBlueBottom{0x14, 0x42, 0x72};
inline const QColor tile{0x0F, 0x30, 0x56};
inline const QColor tilePicture{0xE8, 0xEE, 0xF5};  // light background behind a product picture
inline const QColor placeholder{0x1B, 0x3A, 0x5E};

} // namespace theme
