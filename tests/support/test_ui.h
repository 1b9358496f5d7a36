#pragma once
// TestUi installs UI services that need no window: a navigator that records screens, message bars
// that are recorded, and dialogs that answer from a script. Restores the previous services after.
//
// Screens pushed for a result wait until the test (or the screen's own code) finishes or pops them,
// unless `pushAnswers` holds an answer for them. Dialogs and sheets take the next scripted answer;
// without one they answer "no answer" at once, or, when `liveScreen` is set, open for real over that
// widget so that the test can drive their content with the keyboard and the mouse.

#include "ui/ui_services.h"
#include "ui/pending_answer.h"
#include "ui/window_dialog_host.h"

#include <QPointer>
#include <QWidget>

#include <deque>
#include <functional>
#include <memory>
#include <vector>

class RecordingNavigator final : public Navigator {
public:
    ~RecordingNavigator() override;
    void push(QWidget* screen, PushOptions options = {}) override;
    QCoro::Task<QVariant> pushForResult(QWidget* screen, PushOptions options = {}) override;
    bool pop(QWidget* screen) override;
    bool finish(QWidget* screen, QVariant result) override;
    void replaceAll(QWidget* screen) override;
    void resetToRoot() override;
    int depth() const override { return static_cast<int>(stack.size()); }
    QWidget* top() const override { return stack.empty() ? nullptr : stack.back().screen.data(); }
    QWidget* screenParent() const override { return nullptr; }

    struct Entry {
        QPointer<QWidget> screen;
        PushOptions options;
        std::shared_ptr<PendingAnswer> answer;
    };
    std::vector<Entry> stack;
    // Every screen ever pushed, in order, with its options.
    std::vector<std::pair<QPointer<QWidget>, PushOptions>> pushed;
    // Answers for the next screens pushed for a result: each such screen is finished with one at once.
    std::deque<QVariant> pushAnswers;
    int rootResets = 0;

private:
    void discard(Entry entry);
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
    ScriptedDialogHost();

    using DialogHost::showBottomSheet;
    using DialogHost::showDialog;

    QCoro::Task<bool> confirm(ConfirmRequest request) override;
    QCoro::Task<void> inform(QString title, QString message, QString closeLabel = QStringLiteral("OK")) override;
    QCoro::Task<QVariant> showDialog(QWidget* content, OverlayOptions options) override;
    QCoro::Task<QVariant> showBottomSheet(QWidget* content, SheetOptions options) override;
    bool close(QWidget* content, QVariant result = QVariant()) override;

    std::deque<bool> confirmAnswers;     // popped in order; an empty script answers "Annuler"
    std::deque<QVariant> sheetAnswers;
    std::deque<QVariant> dialogAnswers;
    std::vector<ConfirmRequest> confirmations;
    std::vector<QString> informations;
    std::vector<QString> dialogContents; // object names of the contents shown with showDialog
    std::vector<OverlayOptions> dialogOptions;
    std::vector<SheetOptions> sheetOptions;
    // When set, dialogs and sheets without a scripted answer really open over this widget.
    QPointer<QWidget> liveScreen;

private:
    WindowDialogHost live_;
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
