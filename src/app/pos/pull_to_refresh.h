#pragma once
// The pull-down-to-refresh gesture of a scrolling list: dragging the list down (mouse or finger) while
// it shows its top pulls a round indicator in; letting go past the threshold asks for a refresh, and the
// indicator spins until setRefreshing(false). A drag that pulled is not a tap on the item under it.

#include <QObject>
#include <QPointF>

#include <optional>

class QAbstractScrollArea;
class QWidget;

class PullToRefresh : public QObject {
    Q_OBJECT
public:
    static constexpr int kThreshold = 80;  // logical pixels of drag that ask for a refresh
    static constexpr int kStartsAfter = 10; // a smaller move is still a tap

    explicit PullToRefresh(QAbstractScrollArea* area);

    void setEnabled(bool enabled);
    void setRefreshing(bool refreshing);
    bool isRefreshing() const { return refreshing_; }
    QWidget* indicator() const { return indicator_; }

signals:
    void refreshRequested();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void placeIndicator(int pulled);

    QAbstractScrollArea* area_;
    QWidget* indicator_;
    bool enabled_ = true;
    bool refreshing_ = false;
    bool pulling_ = false;
    int pulled_ = 0;
    std::optional<QPointF> pressedAt_;
};
