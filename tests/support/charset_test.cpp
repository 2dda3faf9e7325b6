/*
 * Checks the conversion between Shift JIS and UTF-16. sjisch2unich maps a one- or two-byte code,
 * with the lead byte high, to a code point, and unich2sjisch maps back. cp932fixups lists codes
 * whose code point in use differs from the tables. sjis2uni, sjis2unicat and uni2sjis convert
 * whole strings and stop before 9,999 units. There are also UTF-16 length, copy and compare
 * helpers, and lead-byte helpers. Exact counts of mapped codes fix the table contents.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/support.h"

namespace {

std::u16string toutf16(const std::string& sjis)
{
    // One unit per byte plus a NUL is enough for every row, because each byte or pair yields at
    // most that many units.
    std::vector<char16_t> buf(sjis.size() + 1);
    sjis2uni(buf.data(), sjis.c_str());
    return buf.data();
}

std::string tosjis(const std::u16string& text)
{
    // Two bytes per unit plus a NUL.
    std::vector<char> buf(text.size() * 2 + 1);
    uni2sjis(buf.data(), text.c_str());
    return buf.data();
}

bool inpairranges(int code)
{
    // Codes whose high byte is 0x80–0x9F or 0xE0–0xFC, the lead ranges.
    return (code >= 0x8000 && code <= 0x9FFF) || (code >= 0xE000 && code <= 0xFCFF);
}

}  // namespace

TEST(SjisTables, ForwardTableFacts)
{
    int mapped = 0, plane2 = 0;
    for (int code = 0x8000; code <= 0xFFFF; code++) {
        int cp = sjisch2unich(code);
        if (!inpairranges(code)) {
            EXPECT_EQ(cp, 0) << std::hex << code;
            continue;
        }
        if (code >> 8 == 0x80) {
            EXPECT_EQ(cp, 0) << std::hex << code;
        }
        if (cp != 0) mapped++;
        if (cp > 0xFFFF) plane2++;
    }
    EXPECT_EQ(mapped, 11208);
    EXPECT_EQ(plane2, 303);
    EXPECT_EQ(sjisch2unich(0x87A0), 0x2000B);
    for (int b : {0x80, 0xA0}) EXPECT_EQ(sjisch2unich(b), 0) << b;
    for (int b = 0xE0; b <= 0xFF; b++) EXPECT_EQ(sjisch2unich(b), 0) << b;
    for (int code = 0x100; code < 0x8000; code++) ASSERT_EQ(sjisch2unich(code), 0) << code;
    EXPECT_EQ(sjisch2unich(0x5C), 0xA5);
    EXPECT_EQ(sjisch2unich(0x7E), 0x203E);
    EXPECT_EQ(sjisch2unich(0xB1), 0xFF71);
    EXPECT_EQ(sjisch2unich(0x815C), 0x2014);
    EXPECT_EQ(sjisch2unich(0x81D4), 0xFF5F);
    EXPECT_EQ(sjisch2unich(0x81D5), 0xFF60);
    // 0x182A0 maps like 0x82A0, because only the low 16 bits count.
    EXPECT_EQ(sjisch2unich(0x182A0), 0x3042);  // the low 16 bits count
}

TEST(SjisTables, InverseTableFacts)
{
    int nonzero = 0, single = 0;
    for (int cp = 0; cp <= 0xFFFF; cp++) {
        int code = unich2sjisch(cp);
        if (code == 0) continue;
        nonzero++;
        // Codes below 0x100 are single bytes.
        if (code < 0x100) single++;
        bool inranges = cp < 0x500 || (cp >= 0x1E00 && cp <= 0x9FFF) || cp >= 0xF900;
        EXPECT_TRUE(inranges) << std::hex << cp;
        EXPECT_EQ(sjisch2unich(code), cp) << std::hex << cp;  // so no code point has two codes
    }
    EXPECT_EQ(nonzero, 11095);
    EXPECT_EQ(single, 190);
    // Every mapped code below U+10000 is found again by the inverse.
    for (int code = 0; code <= 0xFFFF; code++) {
        int cp = sjisch2unich(code);
        if (cp != 0 && cp <= 0xFFFF) {
            ASSERT_EQ(unich2sjisch(cp), code) << std::hex << code;
        }
    }
    const std::pair<int, int> pairs[] = {
        {0x2661, 0x83BB}, {0x2014, 0x815C}, {0x005C, 0x815F}, {0x007E, 0x81B0}, {0x00A5, 0x5C},
        {0x203E, 0x7E},   {0x00E9, 0x857E}, {0xFF5F, 0x81D4}, {0xFF60, 0x81D5}, {0x2015, 0},
        {0x2985, 0},      {0x2986, 0},      {0x13042, 0x82A0},
    };
    // No code maps to 0x2015, 0x2985 or 0x2986. 0x13042 maps like 0x3042.
    for (auto [cp, code] : pairs) EXPECT_EQ(unich2sjisch(cp), code) << std::hex << cp;
}

TEST(SjisTables, Cp932FixupsAgreeWithTheTables)
{
    struct Row {
        int code, used, tablecp, tablecode;
    };
    const Row rows[] = {
        {0x815C, 0x2015, 0x2014, 0},      {0x815F, 0xFF3C, 0x005C, 0},      {0x8160, 0xFF5E, 0x301C, 0},
        {0x8161, 0x2225, 0x2016, 0x81D2}, {0x817C, 0xFF0D, 0x2212, 0x81AF}, {0x8191, 0xFFE0, 0x00A2, 0},
        {0x8192, 0xFFE1, 0x00A3, 0},      {0x81CA, 0xFFE2, 0x00AC, 0},      {0x8790, 0x2252, 0, 0x81E0},
        {0x8791, 0x2261, 0, 0x81DF},      {0x8792, 0x222B, 0, 0x81E7},      {0x8794, 0x2211, 0, 0},
        {0x8795, 0x221A, 0, 0x81E3},      {0x8796, 0x22A5, 0, 0x81DB},      {0x8797, 0x2220, 0, 0x81DA},
        {0x879A, 0x2235, 0, 0x81E6},      {0x879B, 0x2229, 0, 0x81BF},      {0x879C, 0x222A, 0, 0x81BE},
    };
    // The fixup list must hold these 18 rows in this order.
    ASSERT_EQ(cp932fixups.size(), std::size(rows));
    for (std::size_t i = 0; i < std::size(rows); i++) {
        const Row& row = rows[i];
        EXPECT_EQ(cp932fixups[i].code, row.code);
        EXPECT_EQ(cp932fixups[i].codepoint, row.used);
        EXPECT_EQ(sjisch2unich(row.code), row.tablecp) << std::hex << row.code;
        // The tables know a fixed-up code point either under another code or not at all (0).
        EXPECT_EQ(unich2sjisch(row.used), row.tablecode) << std::hex << row.code;
        EXPECT_EQ(cp932fixupcode(row.used), row.code);
        EXPECT_EQ(cp932fixupcodepoint(row.code), row.used);
    }
    EXPECT_EQ(unich2sjisch(0x301C), 0x8160);
    // This code point goes to the same code through the table and through the fixup list.
    EXPECT_EQ(cp932fixupcode(0x301C), 0x8160);
    EXPECT_EQ(cp932fixupcode(0x3042), 0);
}

TEST(SjisToUtf16, ConvertsByTable)
{
    struct Row {
        std::string sjis;
        std::u16string expected;
    };
    const Row rows[] = {
        {"\x82\xA0", u"\u3042"},
        {"\xB1", u"\uFF71"},
        {"\x87\xA0", u"\xD840\xDC0B"},       // U+2000B as a surrogate pair
        {"\x82\xF5", u"?"},                  // a base character with a combining mark
        {"\x81\x5C", u"\u2014"},
        {"A\x5C~", u"A\\~"},                 // bytes below 0x80 stay as they are
        {"\x80", u"\x0080"},                 // no mapping: the byte's own value
        {"\xFD", u"\x00FD"},
        {"ab\x82", u"ab"},                   // a lead byte at the end is dropped
        {"\x8D\xB6\x98\x72", u"\u5DE6\u8155"},  // 左腕
    };
    for (const Row& row : rows) EXPECT_EQ(toutf16(row.sjis), row.expected) << row.sjis;
    char16_t out[4];
    // The result counts the written units plus the NUL: 2 + 1 = 3.
    EXPECT_EQ(sjis2uni(out, "\x82\xA0" "a"), 3);
}

TEST(SjisToUtf16, StopsBeforeThe9999thByte)
{
    std::string text(10000, 'a');
    std::vector<char16_t> out(10001, 0xFFFF);
    // The input stops before the 9,999th byte, leaving 9,998 units, and the result again counts
    // the NUL.
    EXPECT_EQ(sjis2uni(out.data(), text.c_str()), 9999);
    EXPECT_EQ(std::u16string(out.data()).size(), 9998u);
}

TEST(SjisToUtf16, CatAppendsAtTheEnd)
{
    char16_t buf[16] = u"ab";
    EXPECT_EQ(sjis2unicat(buf, "\x82\xA0" "c"), 3);
    EXPECT_EQ(std::u16string(buf), u"ab\u3042c");
    std::vector<char16_t> full(10010, u'x');  // no zero unit in the first 9,999 units
    // The end is sought only within 9,999 units, so the text is written from unit 9,999.
    sjis2unicat(full.data(), "yz");
    EXPECT_EQ(full[9998], u'x');
    EXPECT_EQ(full[9999], u'y');
    EXPECT_EQ(full[10000], u'z');
    EXPECT_EQ(full[10001], 0);
}

TEST(Utf16ToSjis, ConvertsByTable)
{
    struct Row {
        std::u16string text;
        std::string expected;
    };
    const Row rows[] = {
        {u"\u00E9", "\xE9"},           // below 0x100: the unit's own byte
        {u"\u2015", "?"},
        {u"\u2014", "\x81\x5C"},
        {u"\u3042", "\x82\xA0"},
        {u"\uFF71", "\xB1"},
        {u"\u203E", "~"},
        {u"\xD840\xDC0B", "??"},       // surrogates have no code
        {u"\u5DE6\u8155\uFF29\uFF2B", "\x8D\xB6\x98\x72\x82\x68\x82\x6A"},
    };
    for (const Row& row : rows) EXPECT_EQ(tosjis(row.text), row.expected);
    std::u16string longtext(10000, u'a');
    std::vector<char> out(20001, 'x');
    // Same limit as the other direction: 9,998 bytes plus the NUL counted.
    EXPECT_EQ(uni2sjis(out.data(), longtext.c_str()), 9999);
    EXPECT_EQ(std::string(out.data()).size(), 9998u);
}

TEST(Utf16Strings, LengthCopyAndCompare)
{
    std::u16string longtext(6000, u'a');
    // The length is capped at 4,999 units.
    EXPECT_EQ(unistrlen(longtext.c_str()), 4999);
    EXPECT_EQ(unistrlen(u"abc"), 3);
    char16_t buf[16] = {};
    EXPECT_EQ(unistrcpy(buf, u"ab"), 2);
    EXPECT_EQ(unistrcat(buf, u"cde"), 3);
    EXPECT_EQ(std::u16string(buf), u"abcde");

    struct Row {
        const char16_t* a;
        const char16_t* b;
        int result;
    };
    for (Row row : {Row{u"ab", u"a", 3}, Row{u"a", u"ab", -1}, Row{u"ab", u"ab", 0}, Row{u"ab", u"ac", -1},
                    Row{u"", u"", 0}, Row{u"a", u"", 3}})
        EXPECT_EQ(utf16cmp(row.a, row.b), row.result);
}

TEST(SjisLead, FixedRangesAndLastLeadCut)
{
    EXPECT_EQ(issjislead(0x80), -1);
    EXPECT_EQ(issjislead(0x9F), -1);
    EXPECT_EQ(issjislead(0xE0), -1);
    EXPECT_EQ(issjislead(0xFC), -1);
    EXPECT_EQ(issjislead(0x7F), 0);
    EXPECT_EQ(issjislead(0xA0), 0);
    EXPECT_EQ(issjislead(0xFD), 0);
    EXPECT_EQ(issjislead(0x181), -1);  // the low byte counts

    struct Row {
        std::string text;
        int result;
        std::string after;
    };
    const Row rows[] = {
        {"AB\x8C", 1, "AB"},
        {"\x8C\x41", 0, "\x8C\x41"},
        {"\x8C\x8C\x8C", 1, "\x8C\x8C"},  // the third byte is a lead without a trail
        {"\x8C\x8C", 0, "\x8C\x8C"},
        {"", 0, ""},
    };
    for (const Row& row : rows) {
        char buf[8] = {};
        row.text.copy(buf, row.text.size());
        // Bytes are paired from the start, so in "\x8C\x8C\x8C" the first two form a pair and the
        // third is a lone lead that gets cut, with 1 returned.
        EXPECT_EQ(cutlastsjislead(buf), row.result) << row.text;
        EXPECT_EQ(std::string(buf), row.after);
    }
}
