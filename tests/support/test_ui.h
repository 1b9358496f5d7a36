#pragma once
// TestUi installs UI services that need no window: a navigator that records screens, message bars
// that are recorded, and dialogs that answer from a script. Restores the previous services after.

#include "ui/ui_services.h"

#include <QPointer>
#include <QWidget>

#include <deque>
#include <memory>
#include <vector>

class RecordingNavigator final : public Navigator {
public:
    ~RecordingNavigator() override;
    void push(QWidget* screen) override;
    void pop() override;
    void replaceAll(QWidget* screen) override;
    void resetToRoot() override;
    int depth() const override { return static_cast<int>(stack.size()); }
    QWidget* top() const override { return stack.empty() ? nullptr : stack.back().data(); }

    std::vector<QPointer<QWidget>> stack;
    int rootResets = 0;
};

class RecordingMessageHost final : public MessageHost {
public:
    void showSnackBar(const SnackBarRequest& request) override { shown.push_back(request); }
    void hideSnackBar() override { ++hidden; }

    QString lastText() const { return shown.empty() ? QString() : shown.back().text; }
    std::vector<SnackBarRequest> shown;
    int hidden = 0;
};

class ScriptedDialogHost final : public DialogHost {
public:
    QCoro::Task<bool> confirm(ConfirmRequest request) override;
    QCoro::Task<void> inform(QString title, QString message, QString closeLabel) override;
    QCoro::Task<QVariant> showBottomSheet(QWidget* content, double maxHeightFraction) override;

    std::deque<bool> confirmAnswers;     // popped in order; an empty script answers "Annuler"
    std::deque<QVariant> sheetAnswers;
    std::vector<ConfirmRequest> confirmations;
    std::vector<QString> informations;
};

class TestUi {
public:
    TestUi();
    ~TestUi();
    TestUi(const TestUi&) = delete;
    TestUi& operator=(const TestUi&) = delete;

    RecordingNavigator navigator;
    RecordingMessageHost messages;
    ScriptedDialogHost dialogs;

private:
    ui::Services previous_;
};
