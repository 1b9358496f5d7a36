// The SQLite wrapper: exact storage classes in rows, bound values, transactions that roll back when an
// exception leaves them, and rows written straight as JSON text.

#include "platform/sql_json.h"
#include "platform/sqlite_database.h"

#include <gtest/gtest.h>

#include <limits>

#include "support/qt_printers.h"

namespace {

class SqliteDatabaseTest : public ::testing::Test {
protected:
    void SetUp() override { db.execute("CREATE TABLE t (i INTEGER, r REAL, s TEXT, n TEXT)"); }
    qint64 count() { return *db.queryValue("SELECT COUNT(*) FROM t").integer(); }

    SqliteDatabase db{QStringLiteral(":memory:")};
};

} // namespace

TEST_F(SqliteDatabaseTest, RowsKeepExactTypesAndColumnOrder)
{
    db.execute("INSERT INTO t VALUES (?, ?, ?, ?)", {qint64(5), 5.0, QStringLiteral("é'\"; DROP TABLE t;--"), nullptr});
    const SqlRows rows = db.query("SELECT * FROM t");
    ASSERT_EQ(rows.size(), 1u);
    const SqlRow& row = rows.front();
    EXPECT_EQ(row["i"].integer(), 5);
    EXPECT_FALSE(row["r"].integer().has_value());
    EXPECT_EQ(row["r"].real(), 5.0);
    EXPECT_EQ(row["s"].text(), QStringLiteral("é'\"; DROP TABLE t;--"));
    EXPECT_TRUE(row["n"].isNull());
    EXPECT_TRUE(row["missing"].isNull());
    // Integers stay integers and reals keep their fraction on the wire.
    EXPECT_EQ(row.toJson().dump(), R"({"i":5,"r":5.0,"s":"é'\"; DROP TABLE t;--","n":null})");
}

TEST_F(SqliteDatabaseTest, ExceptionInsideATransactionRollsEverythingBack)
{
    EXPECT_THROW(inTransaction(db,
                               [&] {
                                   db.execute("INSERT INTO t (i) VALUES (1)");
                                   db.execute("INSERT INTO no_such_table VALUES (1)");
                               }),
                 SqliteError);
    EXPECT_EQ(count(), 0);
    EXPECT_FALSE(db.inTransaction());

    inTransaction(db, [&] { db.execute("INSERT INTO t (i) VALUES (1)"); });
    EXPECT_EQ(count(), 1);
}

TEST_F(SqliteDatabaseTest, PreparedStatementRunsAgainWithNewValuesAndChecksTheirNumber)
{
    auto insert = db.prepare("INSERT INTO t (i, s) VALUES (?1, ?2)");
    for (int i = 0; i < 3; ++i) {
        insert->bind({i, QString::number(i)});
        insert->execute();
    }
    EXPECT_EQ(count(), 3);
    EXPECT_THROW(insert->bind({1}), SqliteError);
    EXPECT_THROW(db.execute("SELECT nonsense FROM"), SqliteError);
}

TEST_F(SqliteDatabaseTest, RowsHandedOneByOneComeInOrderAndAThrowingReaderLeavesTheStatementReusable)
{
    for (int i = 1; i <= 3; ++i)
        db.execute("INSERT INTO t (i, s) VALUES (?, ?)", {i, QString::number(i)});
    auto select = db.prepare("SELECT i, s FROM t ORDER BY i DESC");
    const auto readAll = [&] {
        std::vector<qint64> seen;
        select->forEachRow([&](SqlRow&& row) {
            EXPECT_EQ(row[QLatin1StringView("s")].text(), QString::number(*row["i"].integer()));
            seen.push_back(*row["i"].integer());
        });
        return seen;
    };
    EXPECT_EQ(readAll(), (std::vector<qint64>{3, 2, 1}));

    // A reader that gives up half-way (a product it cannot read) must not leave the statement where it
    // stopped: the next run starts from the first row again.
    EXPECT_THROW(select->forEachRow([](SqlRow&& row) {
        if (row["i"].integer() == 2)
            throw SqliteError(QStringLiteral("unreadable"));
    }),
                 SqliteError);
    EXPECT_EQ(readAll(), (std::vector<qint64>{3, 2, 1}));
}

// The upload writes rows as text itself: the bytes must be those of the JSON library's dump, or the
// back office would read other figures than the till stored.
TEST(SqlJsonTest, RowsAreWrittenAsTheJsonLibraryDumpsThem)
{
    const double infinity = std::numeric_limits<double>::infinity();
    const std::vector<SqlValue> values = {
        SqlValue(), qint64(0), qint64(-1), std::numeric_limits<qint64>::min(), std::numeric_limits<qint64>::max(),
        5.0, -0.0, 0.1, 4500.5, 1e16, 1.5e-7, 123456789.123, 5e-324, 1.7976931348623157e308, 1e21, 1e-5,
        std::numeric_limits<double>::quiet_NaN(), infinity, -infinity,
        QString(), QStringLiteral("Primus 72cl n°1 é 中 😀"), QStringLiteral("a\"b\\c/d"),
        QStringLiteral("\b\t\n\f\r\x01\x1f\x7f end"), QString(QChar(0x2028)), QString(QChar(0xD800)),
        QByteArray("\x00\xff\x10" "blob", 7),
    };
    SqlRow row;
    for (size_t i = 0; i < values.size(); ++i) {
        SCOPED_TRACE(i);
        QByteArray written;
        appendJson(written, values[i]);
        EXPECT_EQ(written.toStdString(), values[i].toJson().dump());
        row.append(QStringLiteral("c%1").arg(i), values[i]);
    }
    row.append(QStringLiteral("nom \"produit\""), QStringLiteral("x"));
    QByteArray written;
    appendJson(written, row);
    EXPECT_EQ(written.toStdString(), row.toJson().dump());
    QByteArray empty;
    appendJson(empty, SqlRow());
    EXPECT_EQ(empty, "{}");
}
