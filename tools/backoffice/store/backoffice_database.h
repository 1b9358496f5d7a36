#pragma once
// The back office's own SQLite file: merchants and their sessions, catalogues, cashiers, and every sale
// and activity received from tills. Uploaded records are kept as the JSON text received, beside the few
// columns the reports query.

#include "platform/sqlite_database.h"

#include <QString>

class BackofficeDatabase {
public:
    // Opens (creating) "backoffice.sqlite" in `folder` and makes sure every table exists.
    explicit BackofficeDatabase(const QString& folder);

    SqliteDatabase& sql() { return database_; }

    // Whether no merchant exists yet: a new file that needs its seed.
    bool isEmpty();
    // Removes every row of every table (one transaction); the caller seeds again.
    void wipe();

private:
    SqliteDatabase database_;
};
