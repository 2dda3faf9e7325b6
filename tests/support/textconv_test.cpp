#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/support.h"
#include "tests/testfiles.h"

TEST(Utf16Extras, CompareCatCheckAndLength)
{
    EXPECT_EQ(unistrcmp(u"ab", u"ab"), 0);
    EXPECT_EQ(unistrcmp(u"ab", u"a"), -1);
    EXPECT_EQ(unistrcmp(u"a", u"ab"), -1);
    EXPECT_EQ(unistrcmp(u"", u""), 0);
    EXPECT_EQ(unibytelen(u"\u3042bc"), 6);
    EXPECT_EQ(unibytelen(u""), 0);

    char out[32] = "ab";
    EXPECT_EQ(uni2sjiscat(out, u"\u3042c"), 2);
    EXPECT_EQ(std::string(out), "ab\x82\xA0" "c");
    std::vector<char> full(10010, 'x');  // no NUL within 9,999 bytes: appended at byte 9,999
    uni2sjiscat(full.data(), u"z");
    EXPECT_EQ(full[9999], 'z');
    EXPECT_EQ(full[10000], '\0');

    struct Row {
        std::u16string text;
        int rc;
    };
    const Row rows[] = {
        {u"abc\u00E9", 0},          // below 0x100: taken as bytes
        {u"\u3042\u2014", 0},
        {u"a\u2015", -1},           // no Shift-JIS code
        {u"\xD83D\xDE00", -1},      // surrogates have none
        {std::u16string(9997, u'a') + u"\u2015", -1},
        {std::u16string(9998, u'a') + u"\u2015", 0},  // the 9,999th unit is not looked at
    };
    for (const Row& r : rows) EXPECT_EQ(chkifuni2sjis(r.text.c_str()), r.rc) << r.text.size();
}

TEST(Utf16Extras, Sjis2UniLenEscapesAndStopsAtTheLimit)
{
    struct Row {
        std::string text;
        int units;
    };
    const Row rows[] = {
        {"abc", 3},
        {"\x82\xA0\xB1", 2},
        {"a&&b&rc&nd&v", 8},        // a & b CR c LF d VT
        {"a&xb", 2},                // '&' and the character after it dropped
        {"a&\x82\xA0" "b", 2},      // also a double-byte one
        {"a&", 1},
        {"\x82\xF5z", 1},           // no mapping: skipped
        {"\x87\xA0", 2},            // beyond U+FFFF: a surrogate pair
        {"\x82", 0},                // a lead byte at the end
    };
    for (const Row& r : rows) {
        testing::internal::CaptureStdout();
        EXPECT_EQ(sjis2unilen(r.text.c_str()), r.units) << r.text;
        EXPECT_EQ(testing::internal::GetCapturedStdout(),
                  r.text + " (" + std::to_string(r.text.size()) + ") => unilen(" + std::to_string(r.units) + ") \n");
    }
    // A text far beyond the limit converts its first 9,998 bytes and nothing more.
    std::string longtext(50000, 'a');
    testing::internal::CaptureStdout();
    EXPECT_EQ(sjis2unilen(longtext.c_str()), 9998);
    testing::internal::GetCapturedStdout();
}

TEST(Utf8Extras, UnescapeAndCat)
{
    struct Row {
        std::string src, out;
        int rc;
        const char* printed;
    };
    const Row rows[] = {
        {"a\\&b", "a&b", 7, "(0x5C)"},
        {"a\\/b", "a/b", 7, "(0x5C)(0x2F)"},
        {"\\u3042!", "\xE3\x81\x82!", 7, "(0x5C)"},
        {"\\u2015", "\\u2015", 7, "(0x5C)"},        // no Shift-JIS code: kept as it stands
        {"\\u30", "\\u30", 7, "(0x5C)"},
        {"\\x", "\\x", 7, "(0x5C)"},
        {"\xC1\x81", "A", 7, ""},                   // an overlong form shortened
        {"\xE0\x83\xBF", "\xC3\xBF", 7, ""},
        {"\xF0\x9F\x98\x80", "\xF0\x9F\x98\x80", 7, ""},
        {"a\xFF" "b\xFF" "c", "ab", 0, ""},           // the second fault ends it
    };
    for (const Row& r : rows) {
        char out[64];
        std::memset(out, 0x7F, sizeof out);
        testing::internal::CaptureStdout();
        EXPECT_EQ(utf8unescape(out, r.src.c_str()), r.rc) << r.src;
        EXPECT_EQ(testing::internal::GetCapturedStdout(), r.printed) << r.src;
        EXPECT_EQ(std::string(out), r.out) << r.src;
    }

    char16_t wide[600] = u"ab";
    EXPECT_EQ(sjis2utf16cat(wide, "\x81\x5C" "c"), 7);
    EXPECT_EQ(std::u16string(wide), u"ab\u2015c");
    std::vector<char16_t> full(600, u'x');
    EXPECT_EQ(sjis2utf16cat(full.data(), "c"), -1);
    EXPECT_EQ(full[520], u'x');
    full[519] = 0;
    EXPECT_EQ(sjis2utf16cat(full.data(), "c"), 7);
    EXPECT_EQ(full[519], u'c');
}

namespace {

class FileConverters : public testing::Test {
protected:
    void SetUp() override { dir = makescratchdir(); }
    void TearDown() override
    {
        rsfclose();
        wfclose();
        removescratchdir(dir);
    }
    std::string file(const std::string& name) const { return dir + "/" + name; }
    // Runs a converter on src into dst; its result, with what it printed.
    int run(int (*convert)(const char*, const char*), const std::string& src, const std::string& dst)
    {
        testing::internal::CaptureStdout();
        int rc = convert(src.c_str(), dst.c_str());
        printed = testing::internal::GetCapturedStdout();
        return rc;
    }
    std::string dir;
    std::string printed;
};

bool endswith(const std::string& s, const std::string& tail)
{
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

}  // namespace

TEST_F(FileConverters, Utf8ToSjis)
{
    struct Row {
        std::string in, out;
        int rc;
    };
    const Row rows[] = {
        {"a\xE3\x81\x82\xEF\xBD\xB1\xC2\xA5\n", "a\x82\xA0\xB1\x5C\n", 7},
        {"\xE2\x89\x92\xE3\x80\x9C", "\x87\x90\x81\x60", 7},   // fix-ups: U+2252, U+301C
        {"\xF0\x9F\x98\x80", "?", 7},                          // four bytes: no code
        {std::string("a\0b", 3), std::string("a\0b", 3), 7},   // a NUL byte is a character
        {"a\xFF" "b\xFF" "c\xE3\x81", "a?b?c?", 0},            // every fault '?', to the end
    };
    for (const Row& r : rows) {
        writefile(file("in.txt"), r.in);
        EXPECT_EQ(run(utf8file2sjis, file("in.txt"), file("out.txt")), r.rc) << r.in;
        EXPECT_EQ(readfile(file("out.txt")), r.out) << r.in;
        EXPECT_TRUE(endswith(printed, "done.\n"));
    }
}

TEST_F(FileConverters, SjisToUtf8)
{
    writefile(file("in.txt"), "a\x82\xA0\x81\x5C\x82\xF5\xFD\x80\x41\x81\x20\xE0\x40");
    EXPECT_EQ(run(sjisfile2utf8, file("in.txt"), file("out.txt")), 8);
    EXPECT_EQ(readfile(file("out.txt")), "a\xE3\x81\x82\xE2\x80\x95<<<uni000000:sjis0082F5>>><<<uni000000:sjis008041>>>"
                                         "<<<uni000000:sjis008120>>>\xE6\xBC\xBE");
    EXPECT_TRUE(endswith(printed, "[81 20(x)](2nd byte==0x00-3F) sjisstat = 8. \n  ctnoutf = 1. \n"
                                  "  ctsecond003F = 1. \n  ctfirst80 = 1. \ndone.\n"))
        << printed;
}

TEST_F(FileConverters, FilesThatDoNotOpen)
{
    writefile(file("in.txt"), "x");
    EXPECT_EQ(run(utf8file2sjis, file("missing"), file("out.txt")), -1);
    EXPECT_EQ(printed, "Cannot open (RD) " + file("missing") + " .\n");
    EXPECT_EQ(run(sjisfile2utf8, file("in.txt"), file("no/out.txt")), -1);
    EXPECT_TRUE(endswith(printed, "Cannot open (WR) " + file("no/out.txt") + " .\n")) << printed;
}

// A write that fails is no "done.": the result says so and the old file stays.
TEST_F(FileConverters, FailedWriteGivesFour)
{
    writefile(file("in.txt"), std::string(30000, 'a'));
    for (auto convert : {utf8file2sjis, sjisfile2utf8}) {
        EXPECT_EQ(run(convert, file("in.txt"), "/dev/full"), 4);
        EXPECT_EQ(printed.find("done."), std::string::npos);
        EXPECT_NE(printed.find("File writing error.(or Disk full)\n"), std::string::npos);
    }
    // The Shift-JIS side prints little, so the size limit cannot cut what it printed.
    writefile(file("out.txt"), "old");
    int rc = 0;
    {
        FileSizeLimit limit(10000);
        rc = run(sjisfile2utf8, file("in.txt"), file("out.txt"));
    }
    EXPECT_EQ(rc, 4);
    EXPECT_EQ(printed.find("done."), std::string::npos);
    EXPECT_EQ(readfile(file("out.txt")), "old");
    EXPECT_EQ(countentries(dir), 2);
}
