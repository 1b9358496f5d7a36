// What the back office reads from a body: numbers within range, nesting within bounds.

#include "api/json_reading.h"

#include <gtest/gtest.h>

#include <limits>
#include <optional>

TEST(JsonReadingTest, OnlyNumbersThatAre64BitIntegersReadAsIntegers)
{
    // Strings are read after trimming, as "  42 " shows, while non-integral, out-of-range and null
    // values give no integer. -2^63 is exactly the smallest qint64, so it reads, while +2^63 does
    // not.
    const std::pair<Json, std::optional<qint64>> cases[] = {
        {Json(12), 12},
        {Json(12.0), 12},
        {Json(12.5), std::nullopt},
        {Json("  42 "), 42},
        {Json(1e300), std::nullopt},
        {Json(-1e300), std::nullopt},
        {Json(9223372036854775808.0), std::nullopt}, // 2^63: one past the largest
        {Json(-9223372036854775808.0), std::numeric_limits<qint64>::min()},
        {Json("1e300"), std::nullopt},
        {Json(nullptr), std::nullopt},
    };
    for (const auto& [value, expected] : cases)
        EXPECT_EQ(json_reading::integer(value), expected) << value.dump();
}

TEST(JsonReadingTest, BodiesNestedTooDeepAreNotParsed)
{
    // Builds `depth` opening brackets and then as many closing ones, so nested(3) is "[[[]]]".
    const auto nested = [](int depth) { return QByteArray(depth, '[') + QByteArray(depth, ']'); };
    EXPECT_TRUE(json_reading::parseBody(nested(json_reading::kMaxDepth)).is_array());
    // One level past kMaxDepth is refused, and so is a far deeper body.
    EXPECT_TRUE(json_reading::parseBody(nested(json_reading::kMaxDepth + 1)).is_discarded());
    EXPECT_TRUE(json_reading::parseBody(nested(100000)).is_discarded());
    EXPECT_EQ(json_reading::parseBody("{\"t\": \"[[[[\\\"\"}")["t"], "[[[[\"") << "brackets in a text do not count";
    EXPECT_TRUE(json_reading::parseBody("{\"t\": ").is_discarded());
}
