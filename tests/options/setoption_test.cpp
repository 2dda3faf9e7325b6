#include <set>
#include <span>
#include <string>

#include <gtest/gtest.h>

#include "options/options.h"
#include "options/optparse.h"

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
