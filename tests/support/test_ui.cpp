/*
 * Implements the recording navigator, the scripted dialog host and the TestUi holder that installs
 * them. The navigator keeps a stack of entries, each with a PendingAnswer; pushForResult awaits
 * that answer, and finish, pop, replaceAll, resetToRoot and destruction are what resolve it. The
 * dialog host logs each request, then answers from its deques in order, or hands the content to a
 * real WindowDialogHost over liveScreen when the script is empty.
 */
#include "support/test_ui.h"

#include "ui/modal_overlay.h"

RecordingNavigator::~RecordingNavigator()
{
    // Every waiting coroutine is resolved with an empty answer before its screen is deleted, so
    // none stays suspended after the navigator is gone.
    for (Entry& entry : stack) {
        if (entry.answer)
            entry.answer->resolve(QVariant());
        delete entry.screen.data();
    }
}

void RecordingNavigator::push(QWidget* screen, PushOptions options)
{
    stack.push_back({screen, options, PendingAnswer::create()});
    pushed.emplace_back(screen, options);
}

QCoro::Task<QVariant> RecordingNavigator::pushForResult(QWidget* screen, PushOptions options)
{
    push(screen, options);
    // Taken before the scripted finish below, which pops the entry; the shared pointer keeps the
    // answer alive for the co_await.
    std::shared_ptr<PendingAnswer> answer = stack.back().answer;
    if (!pushAnswers.empty()) {
        const QVariant scripted = pushAnswers.front();
        pushAnswers.pop_front();
        finish(screen, scripted);
    }
    co_return co_await *answer;
}

bool RecordingNavigator::pop(QWidget* screen) { return finish(screen, QVariant()); }

bool RecordingNavigator::finish(QWidget* screen, QVariant result)
{
    // The root entry can never be finished: with one entry or fewer nothing is popped, and a
    // screen that is not on top is refused too.
    if (!screen || stack.size() <= 1 || stack.back().screen != screen)
        return false;
    Entry leaving = stack.back();
    stack.pop_back();
    leaving.answer->resolve(result);
    discard(leaving);
    return true;
}

void RecordingNavigator::discard(Entry entry)
{
    entry.answer->resolve(QVariant());
    if (entry.screen)
        entry.screen->deleteLater();
}

void RecordingNavigator::replaceAll(QWidget* screen)
{
    std::vector<Entry> old;
    // The old stack is swapped out first, so the new screen becomes the only entry and only the
    // old ones are discarded.
    old.swap(stack);
    push(screen);
    for (Entry& entry : old)
        discard(entry);
}

void RecordingNavigator::resetToRoot()
{
    ++rootResets;
    std::vector<Entry> old;
    old.swap(stack);
    for (Entry& entry : old)
        discard(entry);
}

// The live host looks up its parent through this lambda at each call, so liveScreen may be set or
// changed after construction.
ScriptedDialogHost::ScriptedDialogHost() : live_([this]() -> QWidget* { return liveScreen.data(); }) {}

QCoro::Task<bool> ScriptedDialogHost::confirm(ConfirmRequest request)
{
    confirmations.push_back(request);
    bool answer = false;
    // An empty script answers false.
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

namespace {

// The next scripted answer; a content nobody else owns is dropped, as a closed dialog's would be.
QVariant answerFromScript(QWidget* content, std::deque<QVariant>& script)
{
    if (!content->parentWidget())
        content->deleteLater();
    QVariant answer;
    if (!script.empty()) {
        answer = script.front();
        script.pop_front();
    }
    return answer;
}

} // namespace

QCoro::Task<QVariant> ScriptedDialogHost::showDialog(QWidget* content, OverlayOptions options)
{
    dialogContents.push_back(content->objectName());
    dialogOptions.push_back(options);
    // The object name and options are logged before either path, so a test can check a dialog
    // whether it was scripted or opened for real.
    if (dialogAnswers.empty() && liveScreen)
        co_return co_await live_.showDialog(content, options);
    co_return answerFromScript(content, dialogAnswers);
}

QCoro::Task<QVariant> ScriptedDialogHost::showBottomSheet(QWidget* content, SheetOptions options)
{
    sheetOptions.push_back(options);
    if (sheetAnswers.empty() && liveScreen)
        co_return co_await live_.showBottomSheet(content, options);
    co_return answerFromScript(content, sheetAnswers);
}

bool ScriptedDialogHost::close(QWidget* content, QVariant result) { return live_.close(content, result); }

// The three hosts are declared before previous_, so they exist when their addresses are installed;
// the services in place before are kept for the destructor.
TestUi::TestUi() : previous_(ui::install({&navigator, &messages, &dialogs})) {}

TestUi::~TestUi() { ui::install(previous_); }
