/*
 * Takes and checks session tickets, ends a session by emptying the preferences store while keeping
 * chosen keys, holds the one pending end notice, and stores the API token in protected form. A
 * ticket copies the raw stored user id and token; checking reads both keys again and compares, so
 * any change to either stored value makes the ticket stale. The notice lives in a function-local
 * static: noteEnded overwrites it and takeEndNotice empties it, so it is handed out at most once.
 */
#include "platform/session.h"

#include "platform/platform.h"

#include <utility>

namespace session {

Ticket current()
{
    const PreferencesStore& preferences = platform::preferences();
    Ticket ticket;
    // The raw stored values are kept only for the comparison in isCurrent; the user id is also
    // read as an integer so userId() needs no later lookup.
    ticket.storedUserId_ = preferences.get(kUserIdKey);
    ticket.storedToken_ = preferences.get(kApiTokenKey);
    ticket.userId_ = preferences.getInt(kUserIdKey);
    return ticket;
}

bool Ticket::isCurrent() const
{
    const PreferencesStore& preferences = platform::preferences();
    // Optionals compare equal when both are empty, so a ticket taken with no session stored stays
    // current until one is stored.
    return preferences.get(kUserIdKey) == storedUserId_ && preferences.get(kApiTokenKey) == storedToken_;
}

void Ticket::ensureCurrent() const
{
    if (!isCurrent())
        throw SessionChanged();
}

namespace {

std::optional<QString>& endNotice()
{
    static std::optional<QString> notice;
    return notice;
}

} // namespace

bool isMachineSetting(const QString& key)
{
    return key == QLatin1String("usb_printer_name") || key == QLatin1String("usb_printer_width_mm")
        || key == QLatin1String("printer_mac");
}

void clearKeepingTableOrders()
{
    // The predicate names the keys to keep; the prefixes are matched for any user id that follows
    // them.
    platform::preferences().clearExcept([](const QString& key) {
        return key.startsWith(QLatin1String("table_drafts_")) || key.startsWith(QLatin1String("table_servers_"))
            || key.startsWith(QLatin1String("tables_mode_enabled_")) || isMachineSetting(key);
    });
}

void clearKeepingMachineSettings() { platform::preferences().clearExcept(isMachineSetting); }

void noteEnded(const QString& notice) { endNotice() = notice; }

// Returns the notice and leaves nothing behind, so a second call returns nothing.
std::optional<QString> takeEndNotice() { return std::exchange(endNotice(), std::nullopt); }

QString protectedToken(const QString& token)
{
    // An empty token is stored as it is, and apiToken then returns it without trying to open it.
    return token.isEmpty() ? token : platform::secrets().protect(token);
}

void storeApiToken(const QString& token)
{
    platform::preferences().setString(kApiTokenKey, protectedToken(token));
}

std::optional<QString> apiToken()
{
    const std::optional<QString> stored = platform::preferences().getString(kApiTokenKey);
    // An absent or empty stored value is returned as is; only a non-empty one goes through
    // unprotect, whose result the caller gets.
    if (!stored || stored->isEmpty())
        return stored;
    return platform::secrets().unprotect(*stored);
}

} // namespace session
