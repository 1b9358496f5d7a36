// Stored table orders: their written form, numbering, server names, and reading what a damaged
// preferences value still holds.

#include "services/table_draft_service.h"
#include "support/test_platform.h"

#include <gtest/gtest.h>

namespace {

constexpr qint64 kUser = 7;

// The time carries seconds and milliseconds (19:05:03.120) so the round trip shows they survive,
// written as "2025-03-05T19:05:03.120".
QDateTime at(int hour, int minute) { return QDateTime(QDate(2025, 3, 5), QTime(hour, minute, 3, 120)); }

// Every draft built here has the same times: created at 19:05 and updated at 19:40 on the fixed
// date.
TableDraft draft(qint64 number, std::optional<QString> server = std::nullopt, std::vector<DraftLine> lines = {})
{
    return TableDraft{number, std::move(server), std::move(lines), at(19, 5), at(19, 40)};
}

// A missing key gives the text "<absent>" rather than an empty string, so a failed write shows up
// plainly in the comparison.
QString stored(TestPlatform& platform)
{
    return platform.preferences().getString(table_keys::drafts(kUser)).value_or(QStringLiteral("<absent>"));
}

std::vector<qint64> numbersOf(const std::vector<TableDraft>& drafts)
{
    std::vector<qint64> numbers;
    for (const TableDraft& d : drafts)
        numbers.push_back(d.number);
    return numbers;
}

} // namespace

TEST(TableDraftTest, WrittenFormHasItsKeysInOrderAndReadsBackTheSame)
{
    TestPlatform platform;
    const TableDraft order = draft(2, QStringLiteral("Odiline"),
                                   {{12, QStringLiteral("Primus 72cl"), 2500.0, 3}, {4, QStringLiteral("Brochettes"), 1500.5, 1}});
    TableDraftService::save(kUser, order);

    // The keys are expected in the order number, server_name, lines, created_at, updated_at, and
    // each line's keys in the order product_id, name, unit_price, quantity; the whole price 2500
    // is written as 2500.0.
    EXPECT_EQ(stored(platform),
              R"([{"number":2,"server_name":"Odiline","lines":[)"
              R"({"product_id":12,"name":"Primus 72cl","unit_price":2500.0,"quantity":3},)"
              R"({"product_id":4,"name":"Brochettes","unit_price":1500.5,"quantity":1}],)"
              R"("created_at":"2025-03-05T19:05:03.120","updated_at":"2025-03-05T19:40:03.120"}])");

    // Reading back after the preferences are reopened checks the stored text, not only the value
    // just saved.
    platform.reopenPreferences();
    const std::vector<TableDraft> back = TableDraftService::getAll(kUser);
    ASSERT_EQ(back.size(), 1u);
    EXPECT_EQ(back[0].label(), QStringLiteral("Table 2 – Odiline"));
    EXPECT_EQ(back[0].lines, order.lines);
    EXPECT_EQ(back[0].createdAt, order.createdAt);
    EXPECT_EQ(back[0].updatedAt, order.updatedAt);
    // The total is unit price times quantity summed over the lines: 2500×3 + 1500.5×1 = 9000.5.
    // The item count sums the quantities: 3 + 1 = 4.
    EXPECT_DOUBLE_EQ(back[0].total(), 9000.5);
    EXPECT_EQ(back[0].itemCount(), 4);
}

TEST(TableDraftTest, LabelUsesTheTrimmedServerNameOnlyWhenThereIsOne)
{
    EXPECT_EQ(TableDraft::labelFor(2, QStringLiteral("  Odiline ")), QStringLiteral("Table 2 – Odiline"));
    EXPECT_EQ(TableDraft::labelFor(2, QStringLiteral("   ")), QStringLiteral("Table 2"));
    EXPECT_EQ(TableDraft::labelFor(2, std::nullopt), QStringLiteral("Table 2"));
    // Without a server the written server_name is JSON null, not an empty string.
    EXPECT_EQ(draft(2).toJson()["server_name"], nullptr);
}

TEST(TableDraftServiceTest, NumbersReplacementAndDeletion)
{
    TestPlatform platform;
    EXPECT_EQ(TableDraftService::nextFreeNumber(kUser), 1);
    for (qint64 number : {4, 1, 2})
        TableDraftService::save(kUser, draft(number));
    // Drafts saved as 4, 1, 2 come back sorted by number.
    EXPECT_EQ(numbersOf(TableDraftService::getAll(kUser)), (std::vector<qint64>{1, 2, 4}));
    // The next number is the lowest unused one, so 3 fills the gap rather than 5 following the
    // highest.
    EXPECT_EQ(TableDraftService::nextFreeNumber(kUser), 3);

    TableDraftService::save(kUser, draft(2, QStringLiteral("Jean")));
    EXPECT_EQ(TableDraftService::getAll(kUser).size(), 3u) << "same number: replaced, not added";
    // Index 1 is number 2 because getAll sorts by number.
    EXPECT_EQ(TableDraftService::getAll(kUser)[1].serverName, QStringLiteral("Jean"));

    // Two stored orders sharing a number (written by hand) both go.
    platform.preferences().setString(table_keys::drafts(kUser),
                                     QString::fromStdString(nlohmann::ordered_json::array({draft(5).toJson(), draft(5).toJson(),
                                                                                          draft(6).toJson()}).dump()));
    // Removal deletes every stored draft with that number, not just the first.
    TableDraftService::remove(kUser, 5);
    EXPECT_EQ(numbersOf(TableDraftService::getAll(kUser)), (std::vector<qint64>{6}));
    EXPECT_TRUE(TableDraftService::getAll(kUser + 1).empty()) << "orders belong to one merchant";
}

TEST(TableDraftServiceTest, ServerNamesAreTrimmedKeptOnceIgnoringCaseAndSortedByLowerCase)
{
    TestPlatform platform;
    // Each name is trimmed first; "" and "   " are dropped, and "ODILINE" is dropped as a
    // case-blind repeat, so the first spelling "odiline" is the one kept.
    for (const char* name : {"  odiline ", "Bertrand", "ODILINE", "", "   ", "awa"})
        TableDraftService::addServer(kUser, QString::fromUtf8(name));
    EXPECT_EQ(platform.preferences().getStringList(table_keys::servers(kUser)),
              (QStringList{"odiline", "Bertrand", "awa"}))
        << "stored in entry order";
    // Sorting on lower case puts "awa" before "Bertrand"; a plain comparison would put the capital
    // B first.
    EXPECT_EQ(TableDraftService::getServers(kUser), (QStringList{"awa", "Bertrand", "odiline"}));
}

TEST(TableDraftServiceTest, UnreadableOrdersAreSkippedOneByOneAndTheRestIsKept)
{
    struct Case {
        const char* name;
        const char* storedText;
        std::vector<qint64> readable;
        const char* consoleLine;
    };
    // A valid draft numbered 3 with a null server, pasted wherever a case says GOOD.
    const char* good = R"({"number":3,"server_name":null,"lines":[],"created_at":"2025-03-05T19:05:03.120","updated_at":"2025-03-05T19:40:03.120"})";
    // Failures of the whole text (not JSON, not an array) give no drafts and the read-error line.
    // A bad element skips only itself, keeping number 3 and logging the ignored line. In the date
    // case GOOD comes first, so position does not matter.
    const std::vector<Case> cases = {
        {"not JSON", "{[ broken", {}, "Erreur lecture brouillons : "},
        {"not an array", R"({"number":1})", {}, "Erreur lecture brouillons : "},
        {"an element that is no object", "[42, GOOD]", {3}, "Brouillon ignoré (illisible) : "},
        {"number as text", R"([{"number":"1","lines":[],"created_at":"2025-03-05T19:05:03","updated_at":"2025-03-05T19:05:03"}, GOOD])", {3}, "Brouillon ignoré (illisible) : "},
        {"line without numeric price", R"([{"number":1,"lines":[{"product_id":1,"unit_price":"x","quantity":1}],"created_at":"2025-03-05T19:05:03","updated_at":"2025-03-05T19:05:03"}, GOOD])", {3}, "Brouillon ignoré (illisible) : "},
        {"date that is no date", R"([GOOD, {"number":1,"lines":[],"created_at":"hier","updated_at":"2025-03-05T19:05:03"}])", {3}, "Brouillon ignoré (illisible) : "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestPlatform platform;
        // Each case gets its own platform, so no stored text carries over between cases.
        platform.preferences().setString(table_keys::drafts(kUser), QString::fromUtf8(c.storedText).replace("GOOD", good));
        ::testing::internal::CaptureStdout();
        const std::vector<TableDraft> drafts = TableDraftService::getAll(kUser);
        const std::string console = ::testing::internal::GetCapturedStdout();
        EXPECT_EQ(numbersOf(drafts), c.readable);
        EXPECT_NE(console.find(c.consoleLine), std::string::npos) << console;
    }
}

TEST(TableDraftServiceTest, LenientReadingDropsFractionsAndFillsAMissingName)
{
    TestPlatform platform;
    platform.preferences().setString(
        table_keys::drafts(kUser),
        R"([{"number":2.9,"server_name":17,"lines":[{"product_id":5.5,"unit_price":1200,"quantity":2.7}],)"
        R"("created_at":"2025-03-05T19:05:03","updated_at":"2025-03-05T19:06:03"}])");
    const std::vector<TableDraft> drafts = TableDraftService::getAll(kUser);
    ASSERT_EQ(drafts.size(), 1u);
    // 2.9 becomes 2: fractions are cut off, not rounded.
    EXPECT_EQ(drafts[0].number, 2);
    EXPECT_EQ(drafts[0].serverName, QStringLiteral("17"));
    // The product id 5.5 becomes 5 and the quantity 2.7 becomes 2. The missing name becomes an
    // empty string and the whole price 1200 reads as 1200.0.
    EXPECT_EQ(drafts[0].lines, (std::vector<DraftLine>{{5, QString(), 1200.0, 2}}));
}

TEST(TableDraftServiceTest, SavingOverAnUnreadableTextWritesAValidArrayOfThatOrderOnly)
{
    TestPlatform platform;
    // Unreadable text counts as no drafts, so the next number is 1. Saving then replaces the text
    // with an array holding only the new order.
    platform.preferences().setString(table_keys::drafts(kUser), QStringLiteral("not json at all"));
    EXPECT_TRUE(TableDraftService::getAll(kUser).empty());
    EXPECT_EQ(TableDraftService::nextFreeNumber(kUser), 1);

    TableDraftService::save(kUser, draft(1, QStringLiteral("Awa")));

    const nlohmann::json written = nlohmann::json::parse(stored(platform).toStdString());
    ASSERT_TRUE(written.is_array());
    ASSERT_EQ(written.size(), 1u);
    EXPECT_EQ(written[0]["server_name"], "Awa");
}
