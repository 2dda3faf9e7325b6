#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "support/support.h"

// Literals are made at compile time and usable in constant tables.
constexpr const char* leftarmik = "左腕ＩＫ"_sj;
static_assert(leftarmik[0] == '\x8D');

TEST(SjisLiteral, GivesShiftJisBytes)
{
    struct Row {
        const char* literal;
        std::string bytes;
    };
    const Row rows[] = {
        {"左腕ＩＫ"_sj, "\x8D\xB6\x98\x72\x82\x68\x82\x6A"},
        {"左足IK親"_sj, "\x8D\xB6\x91\xAB\x49\x4B\x90\x65"},
        {"センター"_sj, "\x83\x5A\x83\x93\x83\x5E\x81\x5B"},
        {"～－"_sj, "\x81\x60\x81\x7C"},  // code-page-932 meanings, as a Japanese editor saves them
        {"〜"_sj, "\x81\x60"},
        {"%s\\n ｱ"_sj, "%s\\n \xB1"},       // ASCII stays, backslash included
        {"é"_sj, "\x85\x7E"},
        {""_sj, ""},
    };
    for (const Row& row : rows) EXPECT_EQ(std::string(row.literal), row.bytes);
    EXPECT_EQ(std::strlen(leftarmik), 8u);
}
