#pragma once
// The till's look: a dark navy family around 0xFF0A2647, white text, touch-friendly sizes (every tap
// target at least 48 logical pixels), Roboto for text and the Material icon font for icons.

#include <QColor>
#include <QFont>

class QApplication;

namespace theme {

inline const QColor navy{0x0A, 0x26, 0x47};        // 0xFF0A2647: app bars, the session gate
inline const QColor navyDeep{0x06, 0x1A, 0x33};    // page backgrounds
inline const QColor navyRaised{0x14, 0x42, 0x72};  // cards, raised surfaces
inline const QColor blue{0x20, 0x52, 0x95};        // primary buttons
inline const QColor sky{0x2C, 0x74, 0xB3};         // accents, focus
inline const QColor link{0x8F, 0xC7, 0xF5};        // text links on navy: readable (contrast above 4.5:1)
inline const QColor divider{0xFF, 0xFF, 0xFF, 0x22};
inline const QColor textPrimary{Qt::white};
inline const QColor textSecondary{0xB8, 0xC7, 0xD9};
inline const QColor success{0x2E, 0x7D, 0x32};
inline const QColor warning{0xEF, 0x6C, 0x00};
inline const QColor danger{0xC6, 0x28, 0x28};
inline const QColor errorText{0xFF, 0x8A, 0x80};    // error messages written on navy
inline const QColor snackBar{0x32, 0x32, 0x32};
inline const QColor scrim{0, 0, 0, 138};            // behind dialogs, sheets and the drawer
inline const QColor focusRing{0xFF, 0xD5, 0x4F};   // keyboard focus on buttons
inline const QColor online{0x43, 0xA0, 0x47};
inline const QColor offline{0xE5, 0x39, 0x35};
inline const QColor orange{0xFF, 0x98, 0x00};       // quantity badges, current table
inline const QColor stockLow{0xFF, 0xB5, 0x47};     // stock below 1
inline const QColor stockOk{0x70, 0xE9, 0x9B};
inline const QColor tileSurface{0x10, 0x35, 0x60};
inline const QColor pictureBackground{0xEC, 0xEF, 0xF3};
inline const QColor placeholder{0x1C, 0x2E, 0x45};

constexpr int kTouchTarget = 48;   // minimum height and width of anything tapped
constexpr int kAppBarHeight = 56;
constexpr int kRadius = 12;
constexpr int kSpacing = 16;
constexpr int kSheetMaxWidth = 640; // a bottom sheet on a wide window stays readable

// Fonts and the application-wide style; call once after the QApplication exists.
void apply(QApplication& application);

QFont font(int pixelSize, QFont::Weight weight = QFont::Normal);
QFont monospace(double pixelSize);

} // namespace theme
