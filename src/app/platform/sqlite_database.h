#pragma once
// A thin RAII wrapper over one SQLite connection.
//
// Values reach SQL only as bound parameters: a statement's text is fixed by the code, never assembled
// from input. Every failure raises SqliteError with SQLite's own message. A Transaction rolls back
// unless it was committed, so an exception leaving a multi-step write undoes all of it.

#include "platform/sql_value.h"
#include "platform/app_error.h"

#include <QString>

#include <functional>
#include <initializer_list>
#include <memory>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

class SqliteError : public AppError {
public:
    using AppError::AppError;
};

using SqlParams = std::vector<SqlValue>;

class SqliteStatement {
public:
    SqliteStatement(sqlite3* db, const QString& sql);
    ~SqliteStatement();
    SqliteStatement(const SqliteStatement&) = delete;
    SqliteStatement& operator=(const SqliteStatement&) = delete;

    // Clears earlier bindings and binds `params` to ?1, ?2, ... in order.
    void bind(const SqlParams& params);
    // Runs to completion and returns every row. The statement is reset and can run again.
    SqlRows query();
    // Runs to completion and hands each row to `visit` as it is read, keeping none: a read of a
    // hundred thousand rows never holds them all twice. The statement is reset, even when `visit` throws.
    void forEachRow(const std::function<void(SqlRow&& row)>& visit);
    // Runs a statement that returns no rows (or ignores them).
    void execute();

private:
    [[noreturn]] void fail(const char* step) const;
    [[noreturn]] void failStep();

    sqlite3* db_;
    sqlite3_stmt* statement_ = nullptr;
    QString sql_;
};

class SqliteDatabase {
public:
    // Opens (creating when missing) the file at `path`; ":memory:" opens a private in-memory database.
    explicit SqliteDatabase(const QString& path);
    ~SqliteDatabase();
    SqliteDatabase(const SqliteDatabase&) = delete;
    SqliteDatabase& operator=(const SqliteDatabase&) = delete;

    const QString& path() const { return path_; }

    void execute(const QString& sql, const SqlParams& params = {});
    SqlRows query(const QString& sql, const SqlParams& params = {});
    void forEachRow(const QString& sql, const SqlParams& params, const std::function<void(SqlRow&& row)>& visit);
    // The first column of the first row, or null when there is no row.
    SqlValue queryValue(const QString& sql, const SqlParams& params = {});
    // For a statement that runs many times with other values (batches).
    std::unique_ptr<SqliteStatement> prepare(const QString& sql);

    // Rows changed by the last INSERT, UPDATE or DELETE.
    int changes() const;
    bool inTransaction() const;

    int userVersion();
    void setUserVersion(int version);

    // Calls `observer` with the text of every statement as it starts (tests count the lookups of a
    // batch); an empty function stops it.
    void setStatementObserver(std::function<void(const QString& sql)> observer);

private:
    QString path_;
    sqlite3* db_ = nullptr;
    std::function<void(const QString&)> statementObserver_;
};

// BEGIN IMMEDIATE now; ROLLBACK on destruction unless commit() ran.
class SqliteTransaction {
public:
    explicit SqliteTransaction(SqliteDatabase& db);
    ~SqliteTransaction();
    SqliteTransaction(const SqliteTransaction&) = delete;
    SqliteTransaction& operator=(const SqliteTransaction&) = delete;

    void commit();

private:
    SqliteDatabase& db_;
    bool finished_ = false;
};

// Runs `work` in one transaction and returns what it returns; any exception rolls everything back.
template <typename Work>
auto inTransaction(SqliteDatabase& db, Work&& work)
{
    SqliteTransaction transaction(db);
    if constexpr (std::is_void_v<decltype(work())>) {
        work();
        transaction.commit();
    } else {
        auto result = work();
        transaction.commit();
        return result;
    }
}
