#pragma once
// A screen that keeps part of itself clear of message bars (the till keeps its pay button in view):
// its bars sit at the bottom of the rectangle it gives, in its own coordinates. Other screens show
// them at the bottom of their whole area.

#include <QRect>

class MessageArea {
public:
    virtual ~MessageArea() = default;
    virtual QRect messageArea() const = 0;
};
