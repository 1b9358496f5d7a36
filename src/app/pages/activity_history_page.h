#pragma once
// The activity history screen: the merchant's closed activities, read from the local store so it works
// offline. A tap on an activity opens its details sheet. It draws ActivityHistoryPageState.

#include <QString>
#include <QWidget>

class ActivityHistoryPageState;
class QLabel;
class QPushButton;
class QStackedLayout;
class QVBoxLayout;

class ActivityHistoryPage : public QWidget {
    Q_OBJECT
public:
    ActivityHistoryPage(qint64 userId, QString currency, QWidget* parent = nullptr);

    ActivityHistoryPageState& state() const { return *state_; }

private:
    void render();
    void fillList();

    ActivityHistoryPageState* state_;
    QStackedLayout* body_;
    QLabel* errorText_ = nullptr;
    QVBoxLayout* list_ = nullptr;
};
