/*
 * Wraps the SQLite C API: a connection, prepared statements and a scoped transaction. A statement
 * binds values by their exact storage class and turns each result column back into a SqlValue from
 * the storage class of that row's value. Every run ends with a reset, so a prepared statement can
 * be bound and run again. The database's helpers prepare a fresh statement per call, bind, run and
 * finalize it when it leaves scope. SqliteTransaction issues BEGIN IMMEDIATE and rolls back in its
 * destructor unless commit succeeded.
 */
#include "platform/sqlite_database.h"

#include "platform/console.h"

#include <sqlite3.h>

namespace {

// The message for the most recent failure on this connection, so it must be read before another
// call on the same connection.
QString lastError(sqlite3* db) { return QString::fromUtf8(sqlite3_errmsg(db)); }

// The result code comes back through `rc` because the visitor returns nothing; the caller checks
// it after each parameter.
void bindOne(sqlite3_stmt* statement, int index, const SqlValue& value, int& rc)
{
    std::visit(
        [&](const auto& v) {
            using T = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<T, std::nullptr_t>) {
                rc = sqlite3_bind_null(statement, index);
            } else if constexpr (std::is_same_v<T, qint64>) {
                rc = sqlite3_bind_int64(statement, index, v);
            } else if constexpr (std::is_same_v<T, double>) {
                rc = sqlite3_bind_double(statement, index, v);
            } else if constexpr (std::is_same_v<T, QString>) {
                // The UTF-8 copy is a temporary; SQLITE_TRANSIENT makes SQLite copy the bytes
                // before the call returns.
                const QByteArray utf8 = v.toUtf8();
                rc = sqlite3_bind_text(statement, index, utf8.constData(), static_cast<int>(utf8.size()),
                                       SQLITE_TRANSIENT);
            } else {
                rc = sqlite3_bind_blob(statement, index, v.constData(), static_cast<int>(v.size()),
                                       SQLITE_TRANSIENT);
            }
        },
        value.storage());
}

SqlValue columnValue(sqlite3_stmt* statement, int column)
{
    // Dispatches on the storage class of this row's value, not the column's declared type;
    // SQLITE_NULL falls to the default and gives a null value.
    switch (sqlite3_column_type(statement, column)) {
    case SQLITE_INTEGER:
        return SqlValue(static_cast<qint64>(sqlite3_column_int64(statement, column)));
    case SQLITE_FLOAT:
        return SqlValue(sqlite3_column_double(statement, column));
    case SQLITE_TEXT: {
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, column));
        // The length comes from sqlite3_column_bytes, read after the text, so embedded NUL bytes
        // are kept.
        return SqlValue(QString::fromUtf8(text, sqlite3_column_bytes(statement, column)));
    }
    case SQLITE_BLOB: {
        const auto* data = static_cast<const char*>(sqlite3_column_blob(statement, column));
        // A zero-length blob gives a null pointer with size 0, which makes an empty array.
        return SqlValue(QByteArray(data, sqlite3_column_bytes(statement, column)));
    }
    default:
        return SqlValue();
    }
}

} // namespace

SqliteStatement::SqliteStatement(sqlite3* db, const QString& sql) : db_(db), sql_(sql)
{
    const QByteArray utf8 = sql.toUtf8();
    // Only the first statement in `sql` is prepared, since the tail pointer is not requested.
    if (sqlite3_prepare_v2(db_, utf8.constData(), static_cast<int>(utf8.size()), &statement_, nullptr) != SQLITE_OK)
        fail("prepare");
}

// sqlite3_finalize accepts a null statement and does nothing.
SqliteStatement::~SqliteStatement() { sqlite3_finalize(statement_); }

void SqliteStatement::fail(const char* step) const
{
    // For example "SQLite bind : <message> [<sql>]"; the SQL text is kept so the failing statement
    // can be recognised.
    throw SqliteError(QStringLiteral("SQLite %1 : %2 [%3]").arg(QLatin1String(step), lastError(db_), sql_));
}

void SqliteStatement::failStep()
{
    // The message must be read before the reset, which may replace it.
    const QString message = lastError(db_);
    // Reset so the statement can be bound and run again after the error.
    sqlite3_reset(statement_);
    throw SqliteError(QStringLiteral("SQLite step : %1 [%2]").arg(message, sql_));
}

void SqliteStatement::bind(const SqlParams& params)
{
    // Reset first, because SQLite refuses new bindings on a statement that is mid-run.
    sqlite3_reset(statement_);
    sqlite3_clear_bindings(statement_);
    // A count mismatch throws before anything is bound; two values for "?1, ?2, ?3" raises "2
    // valeurs pour 3 paramètres".
    if (static_cast<int>(params.size()) != sqlite3_bind_parameter_count(statement_)) {
        throw SqliteError(QStringLiteral("SQLite bind : %1 valeurs pour %2 paramètres [%3]")
                              .arg(params.size())
                              .arg(sqlite3_bind_parameter_count(statement_))
                              .arg(sql_));
    }
    for (size_t i = 0; i < params.size(); ++i) {
        int rc = SQLITE_OK;
        // SQLite parameter indices start at 1.
        bindOne(statement_, static_cast<int>(i) + 1, params[i], rc);
        if (rc != SQLITE_OK)
            fail("bind");
    }
}

SqlRows SqliteStatement::query()
{
    SqlRows rows;
    // Collects through forEachRow so the reset and error handling are shared.
    forEachRow([&rows](SqlRow&& row) { rows.push_back(std::move(row)); });
    return rows;
}

void SqliteStatement::forEachRow(const std::function<void(SqlRow&& row)>& visit)
{
    // The guard resets the statement on every exit, including a throw from `visit` or from
    // failStep.
    struct ResetAtEnd {
        sqlite3_stmt* statement;
        ~ResetAtEnd() { sqlite3_reset(statement); }
    } resetAtEnd{statement_};
    const int columnCount = sqlite3_column_count(statement_);
    // Read once and shared by every row (implicit sharing): a wide read of thousands of rows would
    // otherwise spend most of its time allocating the same names again.
    std::vector<QString> names;
    names.reserve(static_cast<size_t>(columnCount));
    for (int c = 0; c < columnCount; ++c)
        names.push_back(QString::fromUtf8(sqlite3_column_name(statement_, c)));
    for (;;) {
        const int rc = sqlite3_step(statement_);
        if (rc == SQLITE_DONE)
            break;
        // Any code other than ROW or DONE throws, for example SQLITE_BUSY once the busy timeout
        // has run out.
        if (rc != SQLITE_ROW)
            failStep();
        SqlRow row;
        row.reserve(names.size());
        for (int c = 0; c < columnCount; ++c)
            row.append(names[static_cast<size_t>(c)], columnValue(statement_, c));
        // The row is moved, so `visit` may keep it without copying.
        visit(std::move(row));
    }
}

void SqliteStatement::execute()
{
    for (;;) {
        const int rc = sqlite3_step(statement_);
        if (rc == SQLITE_DONE)
            break;
        if (rc != SQLITE_ROW)
            failStep();
    }
    // Only the success path reaches this reset; failStep resets before throwing.
    sqlite3_reset(statement_);
}

SqliteDatabase::SqliteDatabase(const QString& path) : path_(path)
{
    const QByteArray utf8 = path.toUtf8();
    // FULLMUTEX opens the connection in serialized mode, so SQLite locks each call on it.
    const int rc = sqlite3_open_v2(utf8.constData(), &db_,
                                   SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX, nullptr);
    if (rc != SQLITE_OK) {
        // SQLite can return a handle even when the open fails; its message is read, then it is
        // closed. Without a handle only the result code can be described.
        const QString message = db_ ? lastError(db_) : QString::fromUtf8(sqlite3_errstr(rc));
        sqlite3_close(db_);
        db_ = nullptr;
        throw SqliteError(QStringLiteral("SQLite open : %1 [%2]").arg(message, path));
    }
    // Another connection (another till process on the same file) may hold the write lock briefly.
    sqlite3_busy_timeout(db_, 5000);
}

SqliteDatabase::~SqliteDatabase()
{
    // Close fails while statements on this connection are not finalized; the failure is logged
    // rather than thrown, since this is a destructor.
    if (sqlite3_close(db_) != SQLITE_OK)
        console::line(QStringLiteral("❌ SQLite close : %1 [%2]").arg(lastError(db_), path_));
}

std::unique_ptr<SqliteStatement> SqliteDatabase::prepare(const QString& sql)
{
    // The statement borrows the raw connection, so it must be destroyed before this database.
    return std::make_unique<SqliteStatement>(db_, sql);
}

void SqliteDatabase::execute(const QString& sql, const SqlParams& params)
{
    // Each call prepares its own statement, which is finalized when it goes out of scope.
    SqliteStatement statement(db_, sql);
    statement.bind(params);
    statement.execute();
}

SqlRows SqliteDatabase::query(const QString& sql, const SqlParams& params)
{
    SqliteStatement statement(db_, sql);
    statement.bind(params);
    return statement.query();
}

void SqliteDatabase::forEachRow(const QString& sql, const SqlParams& params,
                                const std::function<void(SqlRow&& row)>& visit)
{
    SqliteStatement statement(db_, sql);
    statement.bind(params);
    statement.forEachRow(visit);
}

SqlValue SqliteDatabase::queryValue(const QString& sql, const SqlParams& params)
{
    const SqlRows rows = query(sql, params);
    // No row, or a row without columns, gives null.
    if (rows.empty() || rows.front().columns().empty())
        return SqlValue();
    return rows.front().columns().front().second;
}

void SqliteDatabase::setStatementObserver(std::function<void(const QString& sql)> observer)
{
    statementObserver_ = std::move(observer);
    if (!statementObserver_) {
        // A mask of 0 removes the trace callback.
        sqlite3_trace_v2(db_, 0, nullptr, nullptr);
        return;
    }
    sqlite3_trace_v2(
        db_, SQLITE_TRACE_STMT,
        [](unsigned, void* context, void*, void* sql) {
            const auto* self = static_cast<const SqliteDatabase*>(context);
            self->statementObserver_(QString::fromUtf8(static_cast<const char*>(sql)));
            return 0;
        },
        this);
}

// Counts only the last INSERT, UPDATE or DELETE that completed on this connection.
int SqliteDatabase::changes() const { return sqlite3_changes(db_); }

// Autocommit is off exactly while a transaction is open.
bool SqliteDatabase::inTransaction() const { return sqlite3_get_autocommit(db_) == 0; }

int SqliteDatabase::userVersion()
{
    // A missing or non-integer result reads as version 0.
    return static_cast<int>(queryValue(QStringLiteral("PRAGMA user_version")).integer().value_or(0));
}

void SqliteDatabase::setUserVersion(int version)
{
    // PRAGMA takes no bound parameter; the value is an integer of ours, never input.
    execute(QStringLiteral("PRAGMA user_version = %1").arg(version));
}

SqliteTransaction::SqliteTransaction(SqliteDatabase& db) : db_(db)
{
    // IMMEDIATE takes the write lock at BEGIN, so a conflicting writer surfaces here, within the
    // busy timeout, and not halfway through the writes.
    db_.execute(QStringLiteral("BEGIN IMMEDIATE"));
}

SqliteTransaction::~SqliteTransaction()
{
    // Committed: nothing to undo.
    if (finished_)
        return;
    // A failing ROLLBACK is logged, not rethrown, because this destructor may run while another
    // exception is unwinding.
    try {
        db_.execute(QStringLiteral("ROLLBACK"));
    } catch (const SqliteError& error) {
        console::line(QStringLiteral("❌ %1").arg(error.message()));
    }
}

void SqliteTransaction::commit()
{
    db_.execute(QStringLiteral("COMMIT"));
    // Set only once COMMIT succeeded; if COMMIT throws, the destructor still tries a rollback.
    finished_ = true;
}
