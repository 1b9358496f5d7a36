#pragma once
// How a dialog or a sheet is shown. Plain values, so that states can ask for one without knowing any
// widget.

class QWidget;

struct OverlayOptions {
    // A tap on the backdrop or Escape closes it without an answer; otherwise only its content can.
    bool dismissible = true;
    // The screen it belongs to; by default the screen on top when it opens. It closes with that screen.
    QWidget* owner = nullptr;
};

struct SheetOptions {
    // Height as a fraction of the screen's: at most that much, following the content's own height as
    // it grows and shrinks; or exactly that much when `fixedHeight`.
    double heightFraction = 0.8;
    bool fixedHeight = false;
    // Never lower than this (nor than the screen).
    int minHeight = 0;
    bool dismissible = true;
    QWidget* owner = nullptr;
};
