#pragma once
// The code pad shared by the cashier picker's dialog and the lock screen: four rows of keys "1" "2"
// "3" / "4" "5" "6" / "7" "8" "9" / blank, "0", backspace, each at least 64 pixels, and the row of four
// circles that fills as digits are typed. The keys do not take the keyboard focus: the screen or the
// dialog around them reads the keyboard's digits itself.

#include <QWidget>

class PinKeypad : public QWidget {
    Q_OBJECT
public:
    explicit PinKeypad(QWidget* parent = nullptr);

signals:
    void digitPressed(QChar digit);
    void backspacePressed();
};

class PinDots : public QWidget {
    Q_OBJECT
public:
    explicit PinDots(QWidget* parent = nullptr);

    void setFilled(int count);
    int filled() const { return filled_; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int filled_ = 0;
};
