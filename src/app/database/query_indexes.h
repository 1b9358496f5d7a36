#pragma once
// Indexes for the till's frequent reads on a large file. They are created, when missing, every time a
// file is opened, so a file from an earlier installation gains them without a new schema version.
// They change no result: only how fast the rows are found.

class SqliteDatabase;

namespace schema {

void createQueryIndexes(SqliteDatabase& db);

} // namespace schema
