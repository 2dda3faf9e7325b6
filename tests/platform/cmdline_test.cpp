/*
 * Tests joining an argument vector into one UTF-16 command line, and the process's own command
 * line. plat_joinargs takes a count, the arguments, a buffer and its capacity in UTF-16 units, and
 * returns the number of units written before the terminator.
 */
#include <cstdio>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/platform.h"

TEST(JoinArgs, JoinsByBlanksQuotingBlanksAndDroppingEmptyArguments)
{
    struct Row {
        std::vector<const char*> argv;
        std::u16string line;
    };
    // Arguments with a blank or tab are quoted, a quote inside an argument is copied as it is,
    // empty arguments are dropped, and the stray byte 0xFF comes out as 0xDCFF.
    const Row rows[] = {
        {{"prog"}, u"prog"},
        {{"/opt/my tools/prog", "a.vmd"}, u"\"/opt/my tools/prog\" a.vmd"},
        {{"prog", "", "a", ""}, u"prog a"},
        {{"prog", "tab\there", "-D"}, u"prog \"tab\there\" -D"},
        {{"prog", "a\"b"}, u"prog a\"b"},
        {{"prog", "\xE5\xB7\xA6.vmd", "\xFF"}, u"prog \u5DE6.vmd \xDCFF"},
        {{}, u""},
    };
    for (const Row& r : rows) {
        char16_t line[64];
        int n = plat_joinargs(static_cast<int>(r.argv.size()), r.argv.data(), line, 64);
        EXPECT_EQ(std::u16string(line), r.line);
        EXPECT_EQ(n, static_cast<int>(r.line.size()));
    }
}

TEST(JoinArgs, CutsTheLineAtACharacterBoundary)
{
    const char* argv[] = {"ab", "\xE3\x81\x82\xE3\x81\x82\xE3\x81\x82", "c"};
    char16_t line[8];
    // The sentinel shows that nothing is written past the capacity: 6 units hold 5 characters and
    // the terminator, so line[6] keeps 0xDEDE.
    for (char16_t& u : line) u = 0xDEDE;
    // "ab " and two of the three characters fit before the terminator.
    int n = plat_joinargs(3, argv, line, 6);
    EXPECT_EQ(std::u16string(line), u"ab \u3042\u3042");
    EXPECT_EQ(n, 5);
    EXPECT_EQ(line[6], 0xDEDE);

    // A character beyond U+FFFF is never cut in half.
    const char* pair[] = {"ab", "\xF0\x9F\x98\x80"};
    // With capacity 5, "ab " takes 3 units and the pair would take 2 more, leaving no room for the
    // terminator, so the whole pair is dropped.
    n = plat_joinargs(2, pair, line, 5);
    EXPECT_EQ(std::u16string(line), u"ab ");
    EXPECT_EQ(n, 3);
}

TEST(CommandLine16, BeginsWithThisProgram)
{
    char self[4096];
    std::FILE* fp = std::fopen("/proc/self/cmdline", "rb");
    ASSERT_NE(fp, nullptr);
    // /proc/self/cmdline separates arguments with NULs, so self ends at argv[0].
    std::size_t got = std::fread(self, 1, sizeof self - 1, fp);
    std::fclose(fp);
    self[got] = '\0';
    static char16_t line[65536];
    ASSERT_GT(plat_commandline16(line, 65536), 0);
    char16_t first[4096];
    ASSERT_GE(plat_utf8toutf16(self, first, 4096), 0);
    std::u16string text = line;
    EXPECT_EQ(text.substr(0, std::u16string(first).size()), first);
}
