#pragma once
// The diagnostic log screen: every stored entry, newest first, selectable, with "Tout copier" and
// "Vider" in the bar. Reachable without signing in.

#include <QWidget>

class DebugLogPageState;
class QLabel;
class QStackedLayout;
class QToolButton;
class QVBoxLayout;
class ProgressSpinner;

class DebugLogPage : public QWidget {
    Q_OBJECT
public:
    explicit DebugLogPage(QWidget* parent = nullptr);

    DebugLogPageState& state() const { return *state_; }

private:
    void render();
    void fillEntries();

    DebugLogPageState* state_;
    QToolButton* copyButton_;
    QToolButton* clearButton_;
    QStackedLayout* body_;
    ProgressSpinner* spinner_;
    QLabel* emptyText_;
    QWidget* listPage_;
    QVBoxLayout* list_;
};
