/*
 * Reads the stored log and reverses the order DebugLogService::getLogs gives, so the newest entry
 * is shown first. copyAll joins the shown entries, not a fresh read. clearAll empties the store
 * and then reloads, which emits changed so the screen shows its empty page.
 */
#include "pages/debug_log_page_state.h"

#include "platform/platform.h"
#include "services/debug_log_service.h"
#include "ui/ui_services.h"

#include <algorithm>

DebugLogPageState::DebugLogPageState(QObject* parent) : QObject(parent) {}

void DebugLogPageState::load()
{
    QStringList newestFirst = DebugLogService::getLogs();
    std::reverse(newestFirst.begin(), newestFirst.end());
    entries_ = newestFirst;
    loading_ = false;
    emit changed();
}

void DebugLogPageState::copyAll()
{
    platform::clipboard().setText(entries_.join(QLatin1Char('\n')));
    ui::messages().showMessage(QStringLiteral("Journal copié dans le presse-papiers"));
}

void DebugLogPageState::clearAll()
{
    DebugLogService::clear();
    load();
}
