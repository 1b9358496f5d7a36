#pragma once
// Colours compared as a screenshot shows them: give or take a little, for antialiasing and blending.

#include <QColor>

#include <cstdlib>

inline bool nearColour(const QColor& a, const QColor& b, int tolerance = 12)
{
    return std::abs(a.red() - b.red()) < tolerance && std::abs(a.green() - b.green()) < tolerance
        && std::abs(a.blue() - b.blue()) < tolerance;
}
