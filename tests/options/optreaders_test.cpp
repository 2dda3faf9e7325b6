/*
 * Table-driven checks of the low-level option readers: integers, single digits, '=' skipping,
 * floats with their start and range tests, comma-separated frame lists and names. Each case builds
 * a fresh context with at(), calls one reader, then checks both the value returned and how far
 * ctx.cur moved from the start of the text. Cursor movement is checked as closely as the value,
 * because the next reader starts where this one stopped.
 */
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "options/optparse.h"

namespace {

optctx at(const char* text)
{
    // Every case starts the cursor on the first byte of text, in command-line mode, so ctx.cur -
    // text is the number of bytes consumed.
    return optctx{text, optreader::cmdline, 255};
}

}  // namespace

TEST(optreaders, IntegersAreClampedToInt32)
{
    struct Row {
        const char* text;
        std::int32_t value;
        int consumed;
    };
    const Row rows[] = {
        {"42x", 42, 2},
        {"99999999999", INT32_MAX, 11},
        {"-99999999999", INT32_MIN, 12},
        {" 7", 7, 2},   // strtol skips leading white space
        {"x", 0, 0},    // no number: 0, nothing consumed
        {"-", 0, 0},
    };
    for (const Row& row : rows) {
        optctx ctx = at(row.text);
        EXPECT_EQ(optreadint(ctx), row.value) << row.text;
        EXPECT_EQ(ctx.cur - row.text, row.consumed) << row.text;
    }
    optctx ctx = at("99999999999");
    // The clamped INT32_MAX is 0x7FFFFFFF, so its low byte is 0xFF; 300 is 256 + 44, so a byte
    // keeps 44.
    EXPECT_EQ(static_cast<std::uint8_t>(optreadint(ctx)), 0xFF);  // a byte setting keeps the low 8 bits
    ctx = at("300");
    EXPECT_EQ(static_cast<std::uint8_t>(optreadint(ctx)), 44);
}

TEST(optreaders, DigitsWithAbsentValueAndSecondEquals)
{
    struct Row {
        const char* text;
        int absent;
        bool secondeq;
        int value;
        int consumed;
    };
    // The row {"=", 1, true} consumes the '=' and returns the absent value; with secondeq false
    // the '=' is left alone. The row {"12"} shows that only one digit is read.
    const Row rows[] = {
        {"7", 255, false, 7, 1}, {"x", 255, false, 255, 0}, {"=", 1, true, 1, 1},
        {"=", 1, false, 1, 0},   {"", 3, true, 3, 0},       {"12", 2, false, 1, 1},
    };
    for (const Row& row : rows) {
        optctx ctx = at(row.text);
        EXPECT_EQ(optreaddigit(ctx, row.absent, row.secondeq), row.value) << row.text;
        EXPECT_EQ(ctx.cur - row.text, row.consumed) << row.text;
    }
    optctx ctx = at("=x");
    // Only one '=' is skipped, and a second call with no '=' under the cursor moves nothing.
    optskipeq(ctx);
    EXPECT_EQ(*ctx.cur, 'x');
    optskipeq(ctx);
    EXPECT_EQ(*ctx.cur, 'x');
}

TEST(optreaders, FloatsAndTheirStartAndRangeTests)
{
    optctx ctx = at("1.5e1x");
    EXPECT_EQ(optreadfloat(ctx), 15.0);
    EXPECT_EQ(*ctx.cur, 'x');
    ctx = at("abc");
    EXPECT_EQ(optreadfloat(ctx), 0.0);  // no number: 0.0, the cursor stays
    EXPECT_EQ(*ctx.cur, 'a');

    struct Start {
        const char* text;
        bool allowminus;
        bool starts;
    };
    // A value may start with a digit or '.', or with '-' only when allowminus is set; a blank,
    // '+', a letter or an empty string never starts one.
    const Start starts[] = {
        {"5", false, true},   {".5", false, true},  {"-5", false, false}, {"-5", true, true},
        {"nan", true, false}, {"+5", true, false},  {" 5", true, false},  {"", true, false},
    };
    for (const Start& s : starts) EXPECT_EQ(optvaluestarts(at(s.text), s.allowminus), s.starts) << s.text;

    // "-nan" passes the first-byte test and is refused by the range test.
    ctx = at("-nan");
    ASSERT_TRUE(optvaluestarts(ctx, true));
    double v = optreadfloat(ctx);
    EXPECT_TRUE(std::isnan(v));
    EXPECT_FALSE(optinrange(v, -10.0, 10.0));
    // Both bounds are inclusive: the limits themselves pass, while the next double beyond either
    // limit fails, and so does infinity.
    EXPECT_TRUE(optinrange(-19.9, -19.9, 19.9));
    EXPECT_TRUE(optinrange(19.9, -19.9, 19.9));
    EXPECT_FALSE(optinrange(std::nextafter(19.9, 100.0), -19.9, 19.9));
    EXPECT_FALSE(optinrange(std::nextafter(-19.9, -100.0), -19.9, 19.9));
    EXPECT_FALSE(optinrange(INFINITY, -20.0, 199.0));
}

TEST(optreaders, FrameListStopsAtTheFirstOtherByte)
{
    // Empty items between commas are skipped. Reading stops on 'x' without consuming it, so the
    // loop gets exactly three frames.
    optctx ctx = at("10,20,,30x");
    std::vector<std::int32_t> frames;
    std::int32_t frame = 0;
    while (optreadlistitem(ctx, &frame)) frames.push_back(frame);
    EXPECT_EQ(frames, (std::vector<std::int32_t>{10, 20, 30}));
    EXPECT_EQ(*ctx.cur, 'x');

    // The leading comma is consumed, but '-' cannot start an item, so the call fails with the
    // cursor on it.
    ctx = at(",-5");  // no sign is read
    EXPECT_FALSE(optreadlistitem(ctx, &frame));
    EXPECT_EQ(*ctx.cur, '-');
}

TEST(optreaders, NamesAreConsumedWholeAndCutAtCharacters)
{
    struct Row {
        const char* text;
        int bufsize;
        std::string stored;
        std::string rest;
    };
    // A name uses at most bufsize - 1 bytes plus the terminator, yet the cursor always passes the
    // whole word. With bufsize 6 there is room for 5 bytes, so the second three-byte character is
    // dropped. With bufsize 4 there is room for 3 bytes, so only the first pair fits. With bufsize
    // 5 there is room for 4 bytes, so both pairs fit.
    const Row rows[] = {
        {"abc def", 32, "abc", " def"},
        {"'a b'c", 32, "a b", "c"},
        {"\"a b", 32, "a b", ""},            // an unclosed quote runs to the end
        {"'a\"b' x", 32, "a\"b", " x"},
        {"abcdefgh -D1", 5, "abcd", " -D1"},  // the rest of a long value is never read as options
        // UTF-8 「左腕」: a three-byte character is kept whole or not at all.
        {"\xE5\xB7\xA6\xE8\x85\x95 z", 6, "\xE5\xB7\xA6", " z"},
        // Shift-JIS 左腕: pairs stay whole.
        {"\x8D\xB6\x98\x72 z", 4, "\x8D\xB6", " z"},
        {"\x8D\xB6\x98\x72 z", 5, "\x8D\xB6\x98\x72", " z"},
        {"", 8, "", ""},
    };
    for (const Row& row : rows) {
        optctx ctx = at(row.text);
        char buf[64];
        // Filling the buffer with 'Z' first makes any byte the reader leaves unwritten show up in
        // the compared string.
        std::memset(buf, 'Z', sizeof buf);
        int n = optreadname(ctx, buf, row.bufsize);
        EXPECT_EQ(std::string(buf), row.stored) << row.text;
        EXPECT_EQ(n, static_cast<int>(row.stored.size()));
        EXPECT_EQ(std::string(ctx.cur), row.rest) << row.text;
    }
}
