#pragma once
// A drop-down list whose arrow is drawn with the till's icon font.
//
// A style sheet that shapes a QComboBox's box (rounded border, background) leaves Qt drawing the
// arrow's button as a square with a frame of its own, over the box's rounded corner; styling that
// button instead makes Qt draw no arrow at all unless it is given a picture file. This box keeps the
// button flat and inside its border (the theme's rule for boxes marked "glyphArrow") and draws the
// arrow itself, in the box's text colour, dimmed while disabled.

#include <QComboBox>
#include <QPixmap>

namespace ui {

class DropDownBox : public QComboBox {
public:
    explicit DropDownBox(QWidget* parent = nullptr);

    // Where the arrow is drawn, in the box's coordinates.
    QRect arrowRect() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    // The arrow as last drawn, and what it was drawn for (colour, enabled, pixel ratio): a repaint
    // with the same ones copies it instead of drawing the glyph again.
    QPixmap arrow_;
    QString arrowKey_;
};

} // namespace ui
