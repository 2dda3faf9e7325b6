#include <set>
#include <span>
#include <string>

#include <gtest/gtest.h>

#include "options/options.h"
#include "options/optparse.h"
#include "tests/options/kwtest.h"

namespace {

// Runs the parser over text in one pass; returns what it printed and checks that
// the caller's pointer ends on the NUL.
std::string parse(const std::string& text, std::uint8_t apply)
{
    const char* cursor = text.c_str();
    testing::internal::CaptureStdout();
    EXPECT_EQ(setoption(&cursor, apply), 0);
    std::string printed = testing::internal::GetCapturedStdout();
    EXPECT_EQ(cursor, text.c_str() + text.size()) << text;
    return printed;
}

}  // namespace

TEST(setoption, FrameMessagesInBothPasses)
{
    struct Row {
        std::string text;
        std::string printed;
    };
    const Row rows[] = {
        {"", ""},
        {" -/ - \t", ""},
        {"=", "\nOption error: <=> 3D"},
        {"5", "\nOption error: <5> 35"},
        {",.", "\nOption error: <,> 2C\nOption error: <.> 2E"},
        {"\x81", "\nOption error: <\x81> FFFFFF81"},
        {"-b", "\nOption error: <b> 62"},  // B begins no keyword
        {"-EC=5", ""},
        {"-EC==", ""},
        {"-ec", ""},
        {"-EC===", "\nOption error: <=> 3D"},
        {"-EC5=", "\nOption error: <=> 3D"},
        {"-N=42", ""},
        {"-N 42", ""},  // strtol skips the blank itself
        {"-N=42x", "\nOption error: <x> 78"},
        {"-N", ""},
        {"-U=", ""},
        {"-U==", "\nOption error: <=> 3D"},
        {"-Ux", "\nOption error: <x> 78"},
        {"-W", ""},
        {"-W=", "\nOption error: <=> 3D"},
        {"-w-EC/u", ""},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(parse(row.text, 255), row.printed) << row.text;
        EXPECT_EQ(parse(row.text, 0), row.printed) << row.text;
    }
}

// Every keyword path belongs to exactly one family table.
TEST(OptionTables, NoPathDefinedTwice)
{
    std::span<const optnode> (*const families[])() = {framenodes, kwtwistnodes, kwrunnodes, kwarmnodes,
                                                      kwnamesnodes, kwmixnodes, kwposenodes};
    std::set<std::string> seen;
    for (auto family : families) {
        for (const optnode& node : family()) {
            std::string path;
            for (const char* p = node.path; *p != '\0'; p++)
                path += static_cast<char>(*p >= 'a' && *p <= 'z' ? *p - 'a' + 'A' : *p);
            EXPECT_TRUE(seen.insert(path).second) << node.path;
        }
    }
}

// Text of the command line in the console's codeset: a Shift-JIS console (and one whose
// code page is not set yet) gets the bytes as typed and an option-error line a byte;
// any other console UTF-8, whether the text was typed in UTF-8 or Shift-JIS, with an
// option-error line a character (its first byte in hex) and '?' for a byte that is no
// character. Either way the same options take effect.
TEST(setoption, CommandLineTextReachesTheConsoleInItsCodeset)
{
    const std::string a = "\x82\xA0";  // あ in Shift-JIS
    const struct {
        std::uint8_t apply;  // 255 the apply pass, 0 the skip pass
        std::string text;
        std::string bytes;  // printed on a Shift-JIS console
        std::string utf8;   // printed on any other
    } rows[] = {
        {255, "-あ", "\nOption error: <\xE3> FFFFFFE3\nOption error: <\x81> FFFFFF81\nOption error: <\x82> FFFFFF82",
         "\nOption error: <あ> FFFFFFE3"},
        {255, "-" + a + "-EA2", "\nOption error: <\x82> FFFFFF82\nOption error: <\xA0> FFFFFFA0ErrorAdmittance = 2 \n",
         "\nOption error: <あ> FFFFFF82ErrorAdmittance = 2 \n"},
        {255, "-\xB1\x95\\", "\nOption error: <\xB1> FFFFFFB1\nOption error: <\x95> FFFFFF95\nOption error: <\\> 5C",
         "\nOption error: <ｱ> FFFFFFB1\nOption error: <?> FFFFFF95\nOption error: <\\> 5C"},
        {255, "-\xFF", "\nOption error: <\xFF> FFFFFFFF", "\nOption error: <?> FFFFFFFF"},
        {255, "-LBあ", "-LB\xE3: syntax error. \n\nOption error: <\xE3> FFFFFFE3\nOption error: <\x81> FFFFFF81"
                       "\nOption error: <\x82> FFFFFF82",
         "-LB?: syntax error. \n\nOption error: <あ> FFFFFFE3"},
        {255, "-nameLAKE=" + a, "nameLAKE=\"" + a + "\" \n", "nameLAKE=\"あ\" \n"},
        {255, "-nameLAKJ=\xFF", "nameLAKJ=\"\xFF\" \n", "nameLAKJ=\"?\" \n"},
        {255, "-nameLAK=あい", "nameLAK=\"あい\" \n", "nameLAK=\"あい\" \n"},
        {0, "-FNFIX=\xFF", " FixedOutputFileName = \"\xFF.vmd\" \n", " FixedOutputFileName = \"?.vmd\" \n"},
        {0, "-FNFIX=x" + a, " FixedOutputFileName = \"x" + a + ".vmd\" \n", " FixedOutputFileName = \"xあ.vmd\" \n"},
    };
    for (const auto& row : rows) {
        for (int codepage : {0, 932, 437, 65001}) {
            SCOPED_TRACE(row.text + " under " + std::to_string(codepage));
            kwtest::resetsettings();
            consoleoutcp = codepage;
            EXPECT_EQ(parse(row.text, row.apply), codepage == 0 || codepage == 932 ? row.bytes : row.utf8);
        }
    }
    consoleoutcp = 0;
    kwtest::resetsettings();
}
