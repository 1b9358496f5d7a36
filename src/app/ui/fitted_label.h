#pragma once
// A one-line text that shrinks its font, down to a floor, until it fits the width it is given; below
// the floor it is cut with an ellipsis. For figures that must stay on one line in a narrow card.

#include <QFont>
#include <QString>
#include <QWidget>

class FittedLabel : public QWidget {
    Q_OBJECT
public:
    explicit FittedLabel(const QFont& font, int minimumPixelSize = 11, QWidget* parent = nullptr);

    void setText(const QString& text);
    QString text() const { return text_; }
    // The font the text is drawn with at the current width.
    QFont fittedFont() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QFont font_;
    int minimumPixelSize_;
    QString text_;
};
