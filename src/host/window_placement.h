#pragma once
// Where the till's window opens: at its usual place and size, moved and then shrunk as needed so that
// the whole window lies inside the part of the screen left to windows (the screen without its task
// bar). A 1280 × 720 window then stays above the task bar of a 1366 × 768 screen, and fits an
// 800 × 600 one whole. Plain C++, for any host's window code.

struct ScreenRect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;

    friend bool operator==(const ScreenRect&, const ScreenRect&) = default;
};

// `wanted` and `available` in the same coordinates, `wanted` being the whole window (frame included).
// An empty `available` (no screen known) leaves `wanted` as it is.
ScreenRect placeInside(ScreenRect wanted, ScreenRect available);
