#pragma once
// Column widths of a receipt for one paper width. Name + 1 + quantity + 1 + amount fills the line.

inline constexpr int kWidePaperMillimetres = 80;

// Below 80 mm a paper roll counts as narrow, from 80 mm up as wide; every width choice follows this.
inline constexpr bool isWidePaper(int millimetres) { return millimetres >= kWidePaperMillimetres; }

struct TicketLayout {
    int lineChars;
    int nameChars;
    int qtyChars;
    int amountChars;

    static constexpr TicketLayout forPaperWidth(int millimetres);
};

inline constexpr TicketLayout kNarrowTicketLayout{32, 13, 3, 14}; // 58 mm paper
inline constexpr TicketLayout kWideTicketLayout{48, 21, 4, 21};   // 80 mm paper

constexpr TicketLayout TicketLayout::forPaperWidth(int millimetres)
{
    return isWidePaper(millimetres) ? kWideTicketLayout : kNarrowTicketLayout;
}
