#pragma once
// A plain-text label that wraps and remembers the heights it measured. Qt lays a wrapping label's text
// out again at every height-for-width question, and the nested layouts of a screen ask the same label
// the same question several times per pass: on the activity screens that was a third of opening them.
// The remembered heights hold for one text, font, frame, indent and margins; any change measures again.

#include <QFont>
#include <QLabel>
#include <QMargins>
#include <QString>

#include <array>

class WrappingLabel : public QLabel {
    Q_OBJECT
public:
    explicit WrappingLabel(const QString& text = {}, QWidget* parent = nullptr);

    int heightForWidth(int width) const override;

protected:
    void changeEvent(QEvent* event) override;

private:
    struct Measured {
        int width = -1;
        int height = 0;
    };

    // What the heights depend on beyond the width; setText and the other setters are not virtual, so
    // the label checks them at each question instead of being told.
    bool sameLayoutInputs() const;

    mutable QString measuredText_;
    mutable QFont measuredFont_;
    mutable QMargins measuredMargins_;
    mutable int measuredFrame_ = 0;
    mutable int measuredIndent_ = -1;
    mutable int measuredMargin_ = 0;
    mutable std::array<Measured, 4> heights_{};
    mutable size_t next_ = 0;
};
