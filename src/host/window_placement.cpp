/*
 * Caps each side of the window at the area's size, then clamps its position so that its far edges
 * stay inside the area.
 */
#include "window_placement.h"

#include <algorithm>

ScreenRect placeInside(ScreenRect wanted, ScreenRect available)
{
    if (available.width <= 0 || available.height <= 0)
        return wanted;
    ScreenRect placed;
    placed.width = std::min(wanted.width, available.width);
    placed.height = std::min(wanted.height, available.height);
    // For example, an area at y 0 that is 728 high and a window 720 high at y 100 give an upper
    // bound of 0 + 728 − 720 = 8, so y becomes 8.
    placed.x = std::clamp(wanted.x, available.x, available.x + available.width - placed.width);
    placed.y = std::clamp(wanted.y, available.y, available.y + available.height - placed.height);
    return placed;
}
