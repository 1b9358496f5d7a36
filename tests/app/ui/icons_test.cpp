// Icons are found by their Material names in the table built from the font's own list.

#include "ui/icons.h"

#include <gtest/gtest.h>

TEST(IconsTest, NamesFindTheirCodePointsAndUnknownNamesFindNothing)
{
    const struct {
        const char* name;
        char32_t code;
    } known[] = {
        {"10k", 0xe951},          // the first of the table
        {"add", 0xe145},          // the start of longer names ("add_alarm"...)
        {"add_alarm", 0xe193},
        {"cancel", 0xe5c9},
        {"zoom_out_map", 0xe56b}, // the last
    };
    for (const auto& icon : known) {
        SCOPED_TRACE(icon.name);
        EXPECT_EQ(icons::glyph(QString::fromLatin1(icon.name)), QString::fromUcs4(&icon.code, 1));
    }
    for (const char* unknown : {"", "ad", "add_", "zzz", "Cancel", "annulé"})
        EXPECT_TRUE(icons::glyph(QString::fromUtf8(unknown)).isEmpty()) << unknown;
}
