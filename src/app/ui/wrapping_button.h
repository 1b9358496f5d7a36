#pragma once
// A push button whose text wraps onto more lines when the button is narrower than the text, instead
// of pushing its screen wider than the window. On one line while there is room, as a plain button.

#include <QPushButton>

class WrappingButton : public QPushButton {
    Q_OBJECT
public:
    WrappingButton(const QIcon& icon, const QString& text, QWidget* parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int iconRoom() const;
    int textWidthFor(int buttonWidth) const;
};
