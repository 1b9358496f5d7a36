#pragma once
// Where the open table orders and the known server names of each merchant are kept: the preferences
// store, under keys that end with the merchant's user id, so that they survive sign-out and come back
// when that merchant signs in again. The till is the only caller; its actions come one at a time.
//
// Every write reads the stored list again, changes it and writes it whole. Reading is lenient: an order
// that cannot be read is left out (and reported on the console), and a stored text that is no JSON array
// reads as the orders read so far; the next write then replaces what could not be read.

#include "models/table_draft.h"

#include <QString>
#include <QStringList>

#include <vector>

namespace table_keys {
// The three per-merchant keys that sign-out keeps; the user id in decimal follows each prefix.
inline const QString draftsPrefix = QStringLiteral("table_drafts_");
inline const QString serversPrefix = QStringLiteral("table_servers_");
inline const QString tablesModePrefix = QStringLiteral("tables_mode_enabled_");

inline QString drafts(qint64 userId) { return draftsPrefix + QString::number(userId); }
inline QString servers(qint64 userId) { return serversPrefix + QString::number(userId); }
inline QString tablesMode(qint64 userId) { return tablesModePrefix + QString::number(userId); }
} // namespace table_keys

class TableDraftService {
public:
    // The stored orders, by table number.
    static std::vector<TableDraft> getAll(qint64 userId);
    // Replaces the stored order with the same number, or adds it.
    static void save(qint64 userId, const TableDraft& draft);
    // Removes every stored order with this number.
    static void remove(qint64 userId, qint64 number);
    // The smallest number from 1 up that no stored order uses.
    static qint64 nextFreeNumber(qint64 userId);

    // The server names entered so far, sorted by their lower-cased form.
    static QStringList getServers(qint64 userId);
    // Adds the trimmed name unless it is empty or already known (ignoring case).
    static void addServer(qint64 userId, const QString& name);

private:
    static void saveAll(qint64 userId, const std::vector<TableDraft>& drafts);
};
