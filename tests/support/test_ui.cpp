#include "support/test_ui.h"

RecordingNavigator::~RecordingNavigator()
{
    for (auto& screen : stack)
        delete screen.data();
}

void RecordingNavigator::push(QWidget* screen) { stack.emplace_back(screen); }

void RecordingNavigator::pop()
{
    if (stack.size() <= 1)
        return;
    delete stack.back().data();
    stack.pop_back();
}

void RecordingNavigator::replaceAll(QWidget* screen)
{
    for (auto& old : stack)
        if (old)
            old->deleteLater();
    stack.clear();
    stack.emplace_back(screen);
}

void RecordingNavigator::resetToRoot()
{
    ++rootResets;
    for (auto& old : stack)
        if (old)
            old->deleteLater();
    stack.clear();
}

QCoro::Task<bool> ScriptedDialogHost::confirm(ConfirmRequest request)
{
    confirmations.push_back(request);
    bool answer = false;
    if (!confirmAnswers.empty()) {
        answer = confirmAnswers.front();
        confirmAnswers.pop_front();
    }
    co_return answer;
}

QCoro::Task<void> ScriptedDialogHost::inform(QString title, QString message, QString)
{
    informations.push_back(title + QLatin1Char('|') + message);
    co_return;
}

QCoro::Task<QVariant> ScriptedDialogHost::showBottomSheet(QWidget* content, double)
{
    delete content;
    QVariant answer;
    if (!sheetAnswers.empty()) {
        answer = sheetAnswers.front();
        sheetAnswers.pop_front();
    }
    co_return answer;
}

TestUi::TestUi() : previous_(ui::install({&navigator, &messages, &dialogs})) {}

TestUi::~TestUi() { ui::install(previous_); }
