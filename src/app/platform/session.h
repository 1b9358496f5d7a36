#pragma once
// The stored session: the merchant's "user_id" and the back-office token "api_token". The token is a
// credential: it is kept in protected form and comes out in clear only to be put in a request header.
//
// Session guard. A sign-out and a sign-in as another merchant can happen during any wait, so an
// operation that writes merchant data (database, preferences, cached files) after a co_await takes a
// ticket before its first wait and checks it after each one:
//
//     const session::Ticket ticket = session::current();
//     BackOfficeReply reply = co_await platform::backOffice().send(request);
//     ticket.ensureCurrent();   // SessionChanged when another session took over meanwhile
//     ...write...               // no wait between the check and the writes
//
// A ticket is the stored user id and the stored (protected) token as they were when it was taken: any
// sign-out, sign-in (even the same merchant's again: a new token is stored) or emptying of the
// preferences makes it stale. Checking is a lookup in memory.

#include "platform/app_error.h"
#include "platform/preferences_store.h"

#include <QString>

#include <optional>

namespace session {

inline const QString kUserIdKey = QStringLiteral("user_id");
inline const QString kApiTokenKey = QStringLiteral("api_token");

// The session an operation started with is no longer the current one; nothing was written after that.
class SessionChanged : public AppError {
public:
    SessionChanged() : AppError(QStringLiteral("Session changée pendant l'opération.")) {}
};

class Ticket {
public:
    // True while the stored session is still the one this ticket was taken from.
    bool isCurrent() const;
    // Raises SessionChanged otherwise.
    void ensureCurrent() const;
    // The merchant of the session the ticket was taken from; nothing when there was none.
    std::optional<qint64> userId() const { return userId_; }

private:
    friend Ticket current();
    std::optional<PreferenceValue> storedUserId_;
    std::optional<PreferenceValue> storedToken_;
    std::optional<qint64> userId_;
};

// A ticket for the session stored now (possibly none: then it stays current until one is stored).
Ticket current();

// The settings of the machine rather than of the merchant signed in: the receipt printer, its paper
// width and the Bluetooth printer's address. Nothing of the session ends with them: without them every
// sale after the next sign-in would be refused until someone chose the printer again.
bool isMachineSetting(const QString& key);

// Empties the preferences store except each merchant's table orders ("table_drafts_", "table_servers_"
// and "tables_mode_enabled_" followed by a user id) and the machine's settings: what signing out does
// to it.
void clearKeepingTableOrders();
// Empties the preferences store except the machine's settings: what a session refused by the back
// office does to it.
void clearKeepingMachineSettings();

// Why the session ended, when the till ended it itself (the back office refused the token, or the
// stored token cannot be opened here): the sign-in screen shows it once.
inline const QString kInvalidSessionNotice = QStringLiteral("Session invalide, reconnectez-vous.");
void noteEnded(const QString& notice);
std::optional<QString> takeEndNotice();

// The form in which `token` is stored: protected (an empty token stays empty: nothing to protect).
// Raises AppError when the system cannot protect it.
QString protectedToken(const QString& token);
void storeApiToken(const QString& token);

// The token in clear; nothing when absent or when its protected form cannot be opened here.
std::optional<QString> apiToken();

} // namespace session
