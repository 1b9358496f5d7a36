#pragma once
// A modal layer over the window: a dimmed backdrop and one panel, either a centred dialog card or a
// sheet along the bottom edge. A tap on the backdrop or Escape dismisses it with a null value; the
// panel's content closes it with a value through closeWith. It deletes itself once finished.

#include <QVariant>
#include <QWidget>

class ModalOverlay : public QWidget {
    Q_OBJECT
public:
    enum class Placement { CenteredCard, BottomSheet };

    ModalOverlay(QWidget* area, QWidget* content, Placement placement, double maxHeightFraction = 0.8);
    ~ModalOverlay() override;

    // Closes the overlay that holds `widget`, with `result`. Does nothing outside an overlay.
    static void closeWith(QWidget* widget, const QVariant& result);

    void finish(const QVariant& result);
    QWidget* panel() const { return panel_; }

signals:
    void finished(const QVariant& result);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void placePanel();

    QWidget* area_;
    QWidget* panel_;
    Placement placement_;
    double maxHeightFraction_;
    bool finished_ = false;
};
