#pragma once
// A scrolling area that asks for a refresh when it is pulled down from its top: a drag with the mouse
// or a finger past a threshold, or the wheel turned upwards while already at the top. A small spinner
// shows above the content while the owner says it is refreshing.

#include <QScrollArea>

class ProgressSpinner;

class PullToRefreshArea : public QScrollArea {
    Q_OBJECT
public:
    static constexpr int kPullThreshold = 80; // logical pixels of pull that ask for a refresh

    explicit PullToRefreshArea(QWidget* parent = nullptr);

    void setRefreshing(bool refreshing);
    bool isRefreshing() const { return refreshing_; }

signals:
    void refreshRequested();

protected:
    bool viewportEvent(QEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    bool atTop() const;
    void pulled(int distance);

    ProgressSpinner* spinner_;
    bool refreshing_ = false;
    bool dragging_ = false;
    int dragStartY_ = 0;
    int wheelPull_ = 0;
};
