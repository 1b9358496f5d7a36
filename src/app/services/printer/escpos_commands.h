#pragma once
// The ESC/POS commands the till's tickets are made of. Each is a fixed byte sequence appended whole;
// no code page is ever selected, because every text byte is 7-bit ASCII.

#include <QByteArrayView>

namespace escpos {

inline constexpr QByteArrayView reset{"\x1B\x40", 2};             // ESC @
inline constexpr QByteArrayView alignLeft{"\x1B\x61\x00", 3};     // ESC a 0
inline constexpr QByteArrayView alignCenter{"\x1B\x61\x01", 3};   // ESC a 1
inline constexpr QByteArrayView boldOn{"\x1B\x45\x01", 3};        // ESC E 1
inline constexpr QByteArrayView boldOff{"\x1B\x45\x00", 3};       // ESC E 0
inline constexpr QByteArrayView normalText{"\x1D\x21\x00", 3};    // GS ! 0
inline constexpr QByteArrayView bigText{"\x1D\x21\x11", 3};       // GS ! 0x11: double width and height
inline constexpr QByteArrayView doubleHeight{"\x1D\x21\x01", 3};  // GS ! 1: double height only
inline constexpr QByteArrayView cutPaper{"\x1D\x56\x42\x00", 4};  // GS V 66 0: feed, then partial cut

} // namespace escpos
