/*
 * Tests for the argument tables. They cover splitting a command line into the wide (UTF-16) table,
 * splitting it into the narrow byte table, appending one argument, and filling both tables from an
 * argv array. The tables are globals shared by every test: argcountW, arglistW, argtextW and
 * argtextposW for the wide table, and the same names without W for the narrow one. A split or fill
 * rebuilds a table, so rows can run back to back. The add calls append after whatever is already
 * there, so tests that add first call resettables or a split. Limits checked are 511 entries and
 * text positions near 65,533.
 */
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/platform.h"
#include "support/support.h"
#include "tests/testfiles.h"

namespace {

// Converts with plat_utf16toutf8 and fails the test on a negative result. The buffer allows four
// bytes per text unit and is static, so the next call overwrites it. The returned std::string
// holds its own copy.
std::string narrow(const char16_t* s)
{
    static char buf[4 * argtextsize];
    EXPECT_GE(plat_utf16toutf8(s, buf, sizeof buf), 0);
    return buf;
}

// Copies only the argcountW real entries. The end entry at index argcountW is left out, so
// comparisons see just the arguments.
std::vector<std::u16string> widetable()
{
    std::vector<std::u16string> entries;
    for (int i = 0; i < argcountW; i++) entries.emplace_back(arglistW[i]);
    return entries;
}

// The wide table is well formed: entries one after another without gaps, and the
// end entry at the fill position, which is just past the last entry (or past the
// empty argument that a split drops after the program name).
void expectcontiguousW()
{
    const char16_t* next = argtextW;
    for (int i = 0; i < argcountW; i++) {
        EXPECT_EQ(arglistW[i], next) << "entry " << i;
        // Each entry takes its length plus one unit for its NUL. For example, "prog" moves next
        // from 0 to 5.
        next += std::char_traits<char16_t>::length(arglistW[i]) + 1;
    }
    EXPECT_EQ(arglistW[argcountW], argtextW + argtextposW);
    // A split of "prog " keeps one entry and leaves the fill at 6, one past next (5), with a NUL
    // at next. That is the only case where the fill may sit past the last entry.
    bool dropped = argcountW == 1 && argtextW + argtextposW == next + 1 && next[0] == 0;
    if (!dropped) {
        EXPECT_EQ(argtextW + argtextposW, next);
    }
}

// Empty tables as the drivers set them up.
void resettables()
{
    argcountW = 0;
    argtextposW = 0;
    // The end entry of an empty table points at the start of its text area, so the first add
    // writes there.
    arglistW[0] = argtextW;
    argcount = 0;
    argtextpos = 0;
    argtext[0] = '\0';
    arglist[0] = argtext;
}

std::u16string manyargs(int n)
{
    std::u16string line = u"prog";
    // Each argument is "a" plus the last digit of i, so argument 510 is "a0" because 510 % 10 is
    // 0.
    for (int i = 1; i <= n; i++) line += u" a" + std::u16string(1, static_cast<char16_t>(u'0' + i % 10));
    return line;
}

}  // namespace

TEST(SplitArgLine, FollowsTheCommandLineRules)
{
    struct Row {
        const char* what;
        std::u16string line;
        std::vector<std::u16string> entries;
    };
    // Blanks only split arguments. A tab right after the program name stays in the name, while
    // leading tabs are skipped. One trailing blank adds an empty entry after an argument but not
    // after the program name alone.
    const Row rows[] = {
        {"program only", u"prog", {u"prog"}},
        {"quoted program path with blanks", u"\"/opt/my tools/prog\" a.vmd", {u"/opt/my tools/prog", u"a.vmd"}},
        {"run of blanks separates once", u"prog  a    b", {u"prog", u"a", u"b"}},
        {"quotes inside an argument", u"prog rs\"t v\"w", {u"prog", u"rst vw"}},
        {"backslash before a quote stays", u"prog a\\\"b c d", {u"prog", u"a\\b c d"}},
        {"tab after the program name", u"prog\ta.vmd", {u"prog\ta.vmd"}},
        {"leading blanks and tabs", u" \t prog a", {u"prog", u"a"}},
        {"blank after the program only", u"prog ", {u"prog"}},
        {"blank after one argument", u"prog a ", {u"prog", u"a", u""}},
        {"empty quoted first argument", u"prog \"\" b", {u"prog", u"", u"b"}},
        {"empty line", u"", {u""}},
    };
    // Nothing is reset between rows, so each expected table also shows that a split starts from an
    // empty table.
    for (const Row& r : rows) {
        EXPECT_EQ(splitarglineW(&argcountW, arglistW, r.line.c_str()), 0);
        EXPECT_EQ(widetable(), r.entries) << r.what;
        expectcontiguousW();
    }
}

TEST(SplitArgLine, EndEntryFollowsTheLastText)
{
    splitarglineW(&argcountW, arglistW, u"prog");
    // "prog" fills 4 units plus its NUL, so the fill and the end entry are at 5.
    EXPECT_EQ(argtextposW, 5);
    EXPECT_EQ(arglistW[1], argtextW + 5);
    // The dropped empty argument keeps its NUL.
    splitarglineW(&argcountW, arglistW, u"prog ");
    EXPECT_EQ(argcountW, 1);
    EXPECT_EQ(argtextposW, 6);
    EXPECT_EQ(arglistW[1], argtextW + 6);
}

TEST(SplitArgLine, TakesAtMost511Entries)
{
    std::u16string line = manyargs(600);
    splitarglineW(&argcountW, arglistW, line.c_str());
    // That is the program plus 510 arguments. The split stops there even though the line holds
    // 600.
    ASSERT_EQ(argcountW, 511);
    EXPECT_EQ(std::u16string(arglistW[510]), u"a0");
    expectcontiguousW();
}

TEST(SplitArgLine, StopsAtTheLineAndTextLimits)
{
    // Line units from 65,533 on are not taken.
    std::u16string line = u"p " + std::u16string(70000, u'x');
    splitarglineW(&argcountW, arglistW, line.c_str());
    ASSERT_EQ(argcountW, 2);
    // Units 0 through 65,532 are taken. Removing "p " leaves 65,531 units for the second entry.
    EXPECT_EQ(std::char_traits<char16_t>::length(arglistW[1]), 65531u);
    expectcontiguousW();

    // No argument begins at text position 65,275 or later.
    line = u"p " + std::u16string(65273, u'x') + u" b";
    splitarglineW(&argcountW, arglistW, line.c_str());
    // With 65,273 x's the "b" falls past the start limit and is not stored. One x fewer and it is.
    EXPECT_EQ(argcountW, 2);
    expectcontiguousW();
    line = u"p " + std::u16string(65272, u'x') + u" b";
    splitarglineW(&argcountW, arglistW, line.c_str());
    EXPECT_EQ(argcountW, 3);
    expectcontiguousW();
}

TEST(GetArgListW, SplitsThisProcesssCommandLine)
{
    getarglistW(&argcountW, arglistW);
    ASSERT_GE(argcountW, 1);
    char self[4096];
    std::FILE* fp = std::fopen("/proc/self/cmdline", "rb");
    ASSERT_NE(fp, nullptr);
    std::size_t n = std::fread(self, 1, sizeof self - 1, fp);
    std::fclose(fp);
    // /proc/self/cmdline separates arguments with NULs, so std::string(self) stops at the first
    // one, which is the program name.
    self[n] = '\0';
    EXPECT_EQ(narrow(arglistW[0]), std::string(self));
    expectcontiguousW();
}

TEST(AddArgList, AppendsAfterASplit)
{
    splitarglineW(&argcountW, arglistW, u"prog");
    addarglistW(&argcountW, arglistW, u"/m/a.vmd");
    EXPECT_EQ(widetable(), (std::vector<std::u16string>{u"prog", u"/m/a.vmd"}));
    expectcontiguousW();
}

TEST(AddArgList, EmptyTextChangesNothing)
{
    resettables();
    addarglistW(&argcountW, arglistW, u"");
    addarglist(&argcount, arglist, "");
    EXPECT_EQ(argcountW, 0);
    EXPECT_EQ(argtextposW, 0);
    EXPECT_EQ(argcount, 0);
    EXPECT_EQ(argtextpos, 0);
}

TEST(AddArgList, KeepsOnlyALeadingQuotedPart)
{
    resettables();
    addarglistW(&argcountW, arglistW, u"\"a b\"c d");
    addarglist(&argcount, arglist, "\"a b\"c d");
    addarglistW(&argcountW, arglistW, u"x\"y\"");
    addarglist(&argcount, arglist, "x\"y\"");
    addarglistW(&argcountW, arglistW, u"\"open");
    addarglist(&argcount, arglist, "\"open");
    EXPECT_EQ(widetable(), (std::vector<std::u16string>{u"a b", u"x\"y\"", u"open"}));
    ASSERT_EQ(argcount, 3);
    EXPECT_STREQ(arglist[0], "a b");
    EXPECT_STREQ(arglist[1], "x\"y\"");
    EXPECT_STREQ(arglist[2], "open");
    // The narrow table keeps the same rule as the wide one: the end entry sits at the fill
    // position.
    EXPECT_EQ(arglist[3], argtext + argtextpos);
    expectcontiguousW();

    // An empty quoted part stores nothing.
    addarglist(&argcount, arglist, "\"\"x");
    EXPECT_EQ(argcount, 3);
}

TEST(AddArgList, NarrowQuoteThatIsATrailByteDoesNotClose)
{
    const char* text = "\"\x81\"x\"y";
    {
        // Under Shift JIS, 0x81 is a lead byte, so the quote after it is its trail byte and the
        // quoted part runs to the next quote. The braces end this override before the UTF-8 one
        // begins.
        LocaleOverride sjis("ja_JP.SJIS");
        resettables();
        addarglist(&argcount, arglist, text);
        EXPECT_STREQ(arglist[0], "\x81\"x");
    }
    LocaleOverride utf8("ja_JP.UTF-8");
    resettables();
    addarglist(&argcount, arglist, text);
    // Under UTF-8, 0x81 is a plain byte, so the next quote closes the part.
    EXPECT_STREQ(arglist[0], "\x81");
}

TEST(AddArgList, FullTextAreaTakesNothingOrCutsTheText)
{
    resettables();
    argtextpos = 65533;
    addarglist(&argcount, arglist, "abc");
    // At narrow position 65,533 there is no room for even one byte plus a NUL, so nothing is
    // stored.
    EXPECT_EQ(argcount, 0);
    EXPECT_EQ(argtextpos, 65533);

    argtextposW = 65530;
    arglistW[0] = argtextW + 65530;
    addarglistW(&argcountW, arglistW, u"abcdef");
    ASSERT_EQ(argcountW, 1);
    EXPECT_EQ(std::u16string(arglistW[0]), u"abc");
    // The wide text is cut to 3 units so that its NUL sits at 65,533. The fill is then 65,530 + 3
    // + 1 = 65,534.
    EXPECT_EQ(argtextposW, 65534);
    EXPECT_EQ(arglistW[1], argtextW + 65534);
}

TEST(AddArgList, TableOf511EntriesTakesNoMore)
{
    splitarglineW(&argcountW, arglistW, manyargs(600).c_str());
    ASSERT_EQ(argcountW, 511);
    int fill = argtextposW;
    char16_t* end = arglistW[511];
    addarglistW(&argcountW, arglistW, u"more");
    EXPECT_EQ(argcountW, 511);
    EXPECT_EQ(argtextposW, fill);
    // A full table leaves the count, the fill and the end entry unchanged.
    EXPECT_EQ(arglistW[511], end);
}

TEST(FillArgTables, TakesTheProgramAnd510Arguments)
{
    std::vector<std::string> args;
    for (int i = 0; i < 600; i++) args.push_back("arg" + std::to_string(i));
    std::vector<const char*> argv;
    for (const std::string& a : args) argv.push_back(a.c_str());
    testing::internal::CaptureStdout();
    fillargtables(static_cast<int>(argv.size()), argv.data());
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "Too many command line parameters.\n89 command line parameter(s) not taken.\n");
    // 600 arguments minus the 511 taken leaves 89, which is the number in the message.
    EXPECT_EQ(argsleftout, 89);
    // With arguments left out, a run result of 0 is expected to become argsleftoutresult.
    EXPECT_EQ(runexitresult(0), argsleftoutresult);
    EXPECT_EQ(argcount, 511);
    EXPECT_EQ(argcountW, 511);
    EXPECT_STREQ(arglist[510], "arg510");
    EXPECT_EQ(narrow(arglistW[510]), "arg510");
}

TEST(FillArgTables, EntriesOfBothTablesAreTheSameArguments)
{
    const char* argv[] = {"/opt/tools/prog", "", "a\"b", "\"q r\"s", "\xE5\xB7\xA6.vmd", "\xFF bad", "-D"};
    testing::internal::CaptureStdout();
    fillargtables(7, argv);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    // Seven arguments give six entries because the empty argument is not stored. Index 2 is the
    // quoted part of "\"q r\"s".
    ASSERT_EQ(argcount, 6);
    ASSERT_EQ(argcountW, 6);
    // Each wide entry, turned back into UTF-8, must equal the narrow entry at the same index,
    // including the one with an invalid byte.
    for (int i = 0; i < argcount; i++) EXPECT_EQ(narrow(arglistW[i]), std::string(arglist[i])) << i;
    EXPECT_STREQ(arglist[2], "q r");
    EXPECT_STREQ(arglist[3], "\xE5\xB7\xA6.vmd");
    expectcontiguousW();
}

TEST(FillArgTables, ArgumentTheTextAreasWouldCutIsLeftOutWithTheRest)
{
    struct Row {
        const char* what;
        std::string big;  // the argument after "a"
        int notaken;      // arguments left out
    };
    std::string threebyte;  // 30,000 three-byte characters: too long for the narrow area only
    for (int i = 0; i < 30000; i++) threebyte += "\xE3\x81\x82";
    const Row rows[] = {
        {"fits", std::string(65000, 'x'), 0},
        {"one byte too long", std::string(65533 - 7 + 1, 'x'), 3},
        {"narrow area only", threebyte, 3},
        {"quoted part fits, the rest is dropped as always", "\"" + std::string(1000, 'q') + "\"" + std::string(60000, 'r'), 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        const char* argv[] = {"prog", "a", row.big.c_str(), "b", "c"};
        testing::internal::CaptureStdout();
        fillargtables(5, argv);
        const std::string out = testing::internal::GetCapturedStdout();
        const int taken = 5 - row.notaken;
        EXPECT_EQ(argcount, taken);
        EXPECT_EQ(argcountW, taken);
        EXPECT_EQ(argsleftout, row.notaken);
        expectcontiguousW();
        EXPECT_EQ(arglist[argcount], argtext + argtextpos);
        // When arguments are left out, the last entry is "a", never a cut piece of the big
        // argument.
        EXPECT_STREQ(arglist[taken - 1], taken == 5 ? "c" : "a");  // never a part of a name
        EXPECT_EQ(out, row.notaken == 0 ? "" : "Too many command line parameters.\n" + std::to_string(row.notaken) +
                                                  " command line parameter(s) not taken.\n");
    }
}

TEST(SplitArgList, NarrowFormFollowsTheSameRulesAndKeepsPairsWhole)
{
    struct Row {
        const char* what;
        const char* locale;
        std::string line;
        std::vector<std::string> entries;
    };
    const Row rows[] = {
        {"program only", "C", "prog", {"prog"}},
        {"quotes inside an argument", "C", "prog rs\"t v\"w", {"prog", "rst vw"}},
        {"blank after one argument", "C", "prog a ", {"prog", "a", ""}},
        {"UTF-8 bytes as they are", "ja_JP.UTF-8", "prog \xE3\x81\x82.vmd", {"prog", "\xE3\x81\x82.vmd"}},
        // 0x22 and 0x20 after a lead byte are trail bytes, never a quote or a blank.
        {"quote trail byte", "ja_JP.SJIS", "prog \x81\x22 b", {"prog", "\x81\x22", "b"}},
        {"blank trail byte", "ja_JP.SJIS", "prog \x81\x20x", {"prog", "\x81\x20x"}},
        {"lead byte at the end", "ja_JP.SJIS", "prog \x81", {"prog", "\x81"}},
        {"quote trail under UTF-8", "ja_JP.UTF-8", "prog \x81\"a b", {"prog", "\x81" "a b"}},
    };
    for (const Row& r : rows) {
        LocaleOverride locale(r.locale);
        EXPECT_EQ(splitarglist(&argcount, arglist, r.line.c_str()), 0);
        std::vector<std::string> got;
        for (int i = 0; i < argcount; i++) got.emplace_back(arglist[i]);
        EXPECT_EQ(got, r.entries) << r.what;
        EXPECT_EQ(arglist[argcount], argtext + argtextpos) << r.what;
    }
    std::string many = "prog";
    for (int i = 0; i < 600; i++) many += " a";
    splitarglist(&argcount, arglist, many.c_str());
    // The narrow split has the same limit: the program plus 510 arguments.
    EXPECT_EQ(argcount, 511);
}

TEST(GetArgList, SplitsThisProcesssCommandLineInBytes)
{
    getarglist(&argcount, arglist);
    getarglistW(&argcountW, arglistW);
    ASSERT_EQ(argcount, argcountW);
    // The narrow and wide readings of this process's command line must give the same arguments.
    for (int i = 0; i < argcount; i++) EXPECT_EQ(std::string(arglist[i]), narrow(arglistW[i])) << i;
    resettables();
    // addarglist2 is expected to return 0 and, like addarglist, keep only the leading quoted part.
    EXPECT_EQ(addarglist2(&argcount, arglist, "\"a b\"c"), 0);
    EXPECT_EQ(argcount, 1);
    EXPECT_EQ(std::string(arglist[0]), "a b");
}
