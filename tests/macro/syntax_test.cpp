// The shared line syntax: name tokens, raw echo, ranges, numbers, wildcard and key
// name compares, and the conversion of syntax messages.
#include <cfloat>
#include <climits>
#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "macro/macrosyntax.h"
#include "macrotest.h"

namespace {

using macrotest::printed;
using macrotest::scriptline;

// macrogetname signals failure by returning 0; the table uses this marker, and the loop maps it
// back to 0.
constexpr int fails = -1;

struct tokencase {
    std::string text;     // the line from position 0
    std::string token;    // decoded
    int end;              // position after the token, or fails
    std::string message;  // what the reader printed
};

// The worked cases show the limits: 127 unquoted bytes are accepted and end at 127, and 128 fail.
// A quoted 127 ends at 129 because of the two quotes. 125 x's plus "%41" fail, because the three
// source bytes count even though they decode to one.
TEST(macrogetname, DecodesEscapesAndStopsWhereTheTokenEnds)
{
    const std::string x127(127, 'x');
    const tokencase cases[] = {
        {"A%42C rest", "ABC", 5, ""},
        {"%8d%B6", "\x8D\xB6", 6, ""},  // either case of hex digit
        {"%%41", "%41", 4, ""},
        {"A%0AB", "AB", 5, " -- illegal string code 0A. \n"},
        {"%4G", "4G", 3, " -- syntax string code 4G (34 47). \n"},
        {"%\x82\xA0", "\x82\xA0", 3, " -- syntax string code \x82\xA0 (82 A0). \n"},  // codes printed unsigned
        {"ab%", "ab", 3, std::string(" -- syntax string code \0\0 (00 00). \n", 36)},  // NULs after the line
        {"ab/cd", "ab", 2, ""},
        {"ab\tcd", "ab", 2, ""},
        {"\"a b/c\"d", "a b/c", 7, ""},
        {"\"\" x", "", 2, ""},  // empty, not a failure
        {"\"abc", "abc", 4, ""},  // the line's end closes a quoted token
        {"\"", "", fails, ""},
        {"", "", fails, ""},
        {" x", "", fails, ""},
        {"/ND", "", fails, ""},
        {x127 + " y", x127, 127, ""},
        {x127 + "x", "", fails, ""},
        {"\"" + x127 + "\"", x127, 129, ""},
        {"\"" + x127 + "x\"", "", fails, ""},
        {std::string(125, 'x') + "%41", "", fails, ""},  // the escape's source bytes count
    };
    for (const tokencase& c : cases) {
        const scriptline line(c.text);
        char token[macrotokensize];
        // The buffer is filled with '#' first, so the checks only see bytes the reader really
        // wrote.
        std::memset(token, '#', sizeof token);
        int end = 0;
        // printed captures the warnings the reader prints for bad escape codes, so they can be
        // compared with the message column.
        const std::string out = printed([&] { end = macrogetname(token, line.c_str(), 0); });
        EXPECT_EQ(end, c.end == fails ? 0 : c.end) << c.text;
        EXPECT_EQ(std::string(token), c.token) << c.text;
        // The reader stores two NULs after the token, and this checks the second one.
        EXPECT_EQ(token[std::strlen(token) + 1], '\0') << c.text;  // two NULs
        EXPECT_EQ(out, c.message) << c.text;
    }
}

// The source text in parentheses is echoed only when the token contains an escape and its source
// span, quotes included, is at most 127 bytes. "A B" is not echoed, because quoting alone is not
// decoding.
TEST(macroechotoken, ShowsTheSourceOnlyWhenTheTokenWasDecodedAndShort)
{
    const struct {
        std::string text;
        std::string echo;
    } cases[] = {
        {"A%42C", "(A%42C)"},
        {"ABC", ""},
        {"\"A%42C\"", "(\"A%42C\")"},
        {"\"A B\"", ""},
        {"\"A%0AB", "(\"A%0AB)"},  // unclosed: through the last byte read
        {std::string(124, 'x') + "%41", "(" + std::string(124, 'x') + "%41)"},  // 127 bytes
        {"\"" + std::string(122, 'x') + "%41\"", "(\"" + std::string(122, 'x') + "%41\")"},
        {"\"" + std::string(123, 'x') + "%41\"", ""},  // 128 bytes with the quotes
    };
    for (const auto& c : cases) {
        const scriptline line(c.text);
        char token[macrotokensize];
        const std::string out = printed([&] {
            const int end = macrogetname(token, line.c_str(), 0);
            // A fatal assertion inside the lambda only leaves the lambda, so macroechotoken is
            // skipped for a token that failed to parse.
            ASSERT_GT(end, 0) << c.text;
            macroechotoken(line.c_str(), 0, end, token);
        });
        // Only the text from the first '(' onward is compared; with no '(' the compared text is
        // empty.
        EXPECT_EQ(out.substr(out.find('(') == std::string::npos ? out.size() : out.find('(')), c.echo) << c.text;
    }
}

// from and to are preset to -1 and 999999 and keep those values when no range word is read. Only
// lower-case words are recognized, and "fr" alone is enough. A missing number reads as 0, a later
// word overrides an earlier one, and an overflowing number is clamped to INT32_MAX. stop is the
// position after the last byte consumed, and every word read is echoed.
TEST(macrogetrange, ReadsLowerCaseRangeWordsInAnyOrder)
{
    const struct {
        std::string text;
        std::int32_t from, to;
        int stop;
        std::string echo;
    } cases[] = {
        {"from 10 to 20 fast", 10, 20, 14, "from 10 to 20 "},
        {"fr10", 10, 999999, 4, "from 10 "},
        {"to", -1, 0, 2, "to 0 "},
        {"to 5 from 9", 9, 5, 11, "to 5 from 9 "},
        {"FROM 10", -1, 999999, 0, ""},
        {"frX 10", 0, 999999, 2, "from 0 "},
        {"  from -5\tfrom +7 x", 7, 999999, 18, "from -5 from 7 "},
        {"from 99999999999", INT32_MAX, 999999, 16, "from 2147483647 "},
    };
    for (const auto& c : cases) {
        const scriptline line(c.text);
        std::int32_t from = -1;
        std::int32_t to = 999999;
        int stop = 0;
        const std::string out = printed([&] { stop = macrogetrange(&from, &to, line.c_str(), 0); });
        EXPECT_EQ(from, c.from) << c.text;
        EXPECT_EQ(to, c.to) << c.text;
        EXPECT_EQ(stop, c.stop) << c.text;
        EXPECT_EQ(out, c.echo) << c.text;
    }
}

// The integer reader accepts only decimal digits: "0x10" reads 0 and stops at 1. When no digits
// follow, the value is set to 0 and 0 is returned. Overflow clamps to INT32_MIN or INT32_MAX, and
// the end still covers every digit.
TEST(macrogetnumber, ReadsDecimalNumbersOnlyAndLeavesThePositionOnNone)
{
    const struct {
        std::string text;
        std::int32_t value;
        int end;
    } ints[] = {
        {"42", 42, 2},           {" \t-7x", -7, 4},  {"+3", 3, 2},          {"1.9", 1, 1},
        {"0x10", 0, 1},          {"x", 0, 0},        {"-", 0, 0},           {" ", 0, 0},
        {"99999999999", INT32_MAX, 11},               {"-99999999999", INT32_MIN, 12},
    };
    for (const auto& c : ints) {
        const scriptline line(c.text);
        std::int32_t v = 99;
        EXPECT_EQ(macrogetint(line.c_str(), 0, &v), c.end) << c.text;
        EXPECT_EQ(v, c.value) << c.text;
    }
    // Doubles reject nan, inf, hex forms and overflow such as 1e400, returning 0 with the value
    // set to 0. Underflow such as 1e-400 is accepted as 0.0 and consumes all six bytes. A bare
    // exponent "1e" stops after the 1.
    const struct {
        std::string text;
        double value;
        int end;
    } doubles[] = {
        {"1.5", 1.5, 3},     {".5", 0.5, 2},    {"1.", 1.0, 2},       {"1e3", 1000.0, 3}, {"1e", 1.0, 1},
        {"-2.5e-1x", -0.25, 7}, {" 3 4", 3.0, 2}, {"1e-400", 0.0, 6}, {"nan", 0.0, 0},    {"inf", 0.0, 0},
        {"-inf", 0.0, 0},    {"1e400", 0.0, 0}, {".", 0.0, 0},        {"0x1p3", 0.0, 1},
    };
    for (const auto& c : doubles) {
        const scriptline line(c.text);
        double v = 99.0;
        EXPECT_EQ(macrogetdouble(line.c_str(), 0, &v), c.end) << c.text;
        EXPECT_EQ(v, c.value) << c.text;
    }
    // Float values beyond the float range are rejected the same way, even though they would fit in
    // a double.
    const struct {
        std::string text;
        float value;
        int end;
    } floats[] = {
        {"3e38", 3e38f, 4}, {"-3e38", -3e38f, 5}, {"1e39", 0.0f, 0}, {"-1e39", 0.0f, 0}, {"0.1", 0.1f, 3},
    };
    for (const auto& c : floats) {
        const scriptline line(c.text);
        float v = 99.0f;
        EXPECT_EQ(macrogetfloat(line.c_str(), 0, &v), c.end) << c.text;
        EXPECT_EQ(v, c.value) << c.text;
    }
}

TEST(namewildcmp, MatchesBytesWithStarQuestionMarkAndFullWidthQuestionMark)
{
    const struct {
        const char* name;
        const char* pattern;
        int result;
    } cases[] = {
        {"dance", "dance*", 0},
        {"dance2", "dance*", 0},
        {"xdance", "dance*", -1},
        {"", "*", 0},
        {"", "?", 3},
        {"\x82\xA0", "??", 0},          // あ: '?' counts bytes
        {"\x82\xA0", "\x81\x48", 0},    // ？ takes the whole character
        {"\x82\xA0", "?", -1},
        {"\x82\xA0", "???", 3},
        {"a", "\x81\x48", -1},          // not a lead byte: compared as a byte
        {"a", "A", -1},
        {"abc", "abc", 0},
        {"abc", "ab", -1},
        {"ab", "abc", -1},
        {"a*c", "a*", 0},
    };
    for (const auto& c : cases) EXPECT_EQ(namewildcmp(c.name, c.pattern), c.result) << c.name << " ~ " << c.pattern;
}

// Only the first 15 bytes of the 16-byte field count, so a name that fills all 16 does not match
// itself in full, and a 14-byte prefix does not match either.
TEST(macronamecmp, ComparesTheFirstFifteenBytesOfTheField)
{
    char field[16];
    std::memcpy(field, "123456789012345X", 16);  // a full field without NUL
    EXPECT_EQ(macronamecmp(field, "123456789012345"), 0);
    EXPECT_NE(macronamecmp(field, "123456789012345X"), 0);
    EXPECT_NE(macronamecmp(field, "12345678901234"), 0);
    char shortname[16] = "eye";
    EXPECT_EQ(macronamecmp(shortname, "eye"), 0);
}

// The code page alone decides the output. 0, meaning the console is not set up yet, and 932 keep
// the Shift-JIS bytes; any other page gets UTF-8, whatever japaneseuser and sjisconsole hold.
TEST(macrosyntaxmsg, ConvertsToUtf8UnlessTheConsoleIsShiftJis)
{
    const std::string sjis = "Syntax: \x8D\xB6\x96\xDA \n";  // 左目
    const std::string utf8 = "Syntax: 左目 \n";
    const struct {
        std::uint8_t japanese, sjisconsole;
        int codepage;
        std::string out;
    } cases[] = {
        {0, 0, 0, sjis},  // the console not set up yet
        {0, 0, 437, utf8},
        {0, 0, 65001, utf8},
        {0, 0, 932, sjis},
        {0xFF, 0xFF, 932, sjis},
        {0xFF, 0xFF, 65001, utf8},  // the code page decides, not the language
        {0xFF, 0, 65001, utf8},
    };
    for (const auto& c : cases) {
        japaneseuser = c.japanese;
        sjisconsole = c.sjisconsole;
        consoleoutcp = c.codepage;
        EXPECT_EQ(printed([] { macrosyntaxmsg("Syntax: %s \n", "\x8D\xB6\x96\xDA"); }), c.out) << c.codepage;
    }
    // These globals are not reset by a fixture, so the test clears them itself to keep later tests
    // on the default output.
    japaneseuser = 0;
    sjisconsole = 0;
    consoleoutcp = 0;
}

// Blank skipping stops at position 255 even though the line continues with spaces. A start past
// 255 is returned unchanged, as the call with 260 shows.
TEST(macroskipblanks, StopsAtPosition255)
{
    const std::string blanks(300, ' ');
    // The array is zero-filled, so the 300 spaces are followed by NULs.
    std::array<char, 512> line{};
    blanks.copy(line.data(), blanks.size());
    EXPECT_EQ(macroskipblanks(line.data(), 0), 255);
    EXPECT_EQ(macroskipblanks(line.data(), 260), 260);
}

}  // namespace
