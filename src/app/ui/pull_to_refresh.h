#pragma once
// The pull-down-to-refresh gesture of a scrolling list: dragging the list down (mouse or finger) while
// it shows its top pulls a round indicator in; letting go past the threshold asks for a refresh, and the
// indicator spins until setRefreshing(false). A drag that pulled is not a tap on the item under it.
// Where asked, turning the wheel upwards while the list shows its top pulls it too.

#include <QObject>
#include <QPointF>

#include <optional>

class QAbstractScrollArea;
class QWheelEvent;
class QWidget;

class PullToRefresh : public QObject {
    Q_OBJECT
public:
    static constexpr int kThreshold = 80;  // logical pixels of drag that ask for a refresh
    static constexpr int kStartsAfter = 10; // a smaller move is still a tap

    explicit PullToRefresh(QAbstractScrollArea* area);

    void setEnabled(bool enabled);
    void setWheelPulls(bool wheelPulls) { wheelPulls_ = wheelPulls; }
    void setRefreshing(bool refreshing);
    bool isRefreshing() const { return refreshing_; }
    QWidget* indicator() const { return indicator_; }

signals:
    void refreshRequested();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void placeIndicator(int pulled);
    bool atTop() const;
    bool wheeled(const QWheelEvent* wheel);

    QAbstractScrollArea* area_;
    QWidget* indicator_;
    bool enabled_ = true;
    bool wheelPulls_ = false;
    bool refreshing_ = false;
    bool pulling_ = false;
    int pulled_ = 0;
    int wheelPull_ = 0;
    std::optional<QPointF> pressedAt_;
};
