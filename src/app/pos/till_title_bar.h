#pragma once
// The till's title bar: the menu button, the shop name (one line, elided), the lock button, the
// connectivity chip and the pending-sales indicator, drawn from the till's state.

#include <QWidget>

class POSHomePageState;
class QLabel;
class QToolButton;
class QPushButton;
class ProgressSpinner;

class TillTitleBar : public QWidget {
    Q_OBJECT
public:
    static constexpr int kWideIndicatorWidth = 500;

    explicit TillTitleBar(POSHomePageState& state, QWidget* parent = nullptr);

    QToolButton* menuButton() const { return menu_; }

signals:
    void lockRequested();
    void syncRequested();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void render();

    POSHomePageState& state_;
    QToolButton* menu_;
    QLabel* title_;
    QToolButton* lock_;
    QToolButton* connectivity_;
    QPushButton* syncIndicator_;
    ProgressSpinner* syncSpinner_;
};
