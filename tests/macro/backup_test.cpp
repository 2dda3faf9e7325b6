// The narrower wildcard compares, and the back-up of a BVH read-in's macro.ini in the
// program's folder.
#include <cstring>
#include <filesystem>
#include <string>

#include "macrotest.h"

namespace {

using macrotest::MacroTest;
using macrotest::printed;

TEST(NarrowWildcardCompares, EachKnowsOnlyItsWildcards)
{
    const std::string qmark = "\x81\x48";          // the full-width question mark
    const std::string kana = "\x83\x41";           // one double-byte character
    struct row {
        std::string name, pattern;
        int full, star, quest;  // namewildcmp, namewildcmpstar, namewildcmpquest
    };
    const row rows[] = {
        {"abc", "abc", 0, 0, 0},
        {"abc", "abd", -1, -1, -1},
        {"abc", "ab", -1, -1, -1},
        {"abc", "a*", 0, 0, -1},
        {"a*", "a*", 0, 0, 0},             // for the '?' compare a byte like any other
        {"ab", "ab*", 0, 3, -1},           // the '*' compare needs one more name byte
        {"", "*", 0, 3, -1},
        {"abc", "a?c", 0, -1, 0},
        {"a?c", "a?c", 0, 0, 0},           // '?' an ordinary byte for the '*' compare
        {"ab", "ab?", 3, -1, 3},
        {"a" + kana, "a" + qmark, 0, -1, 0},
        {"a" + qmark, "a" + qmark, 0, 0, 0},
        {"a" + kana, "a??", 0, -1, 0},
        {"ABC", "abc", -1, -1, -1},
    };
    for (const row& r : rows) {
        SCOPED_TRACE("\"" + r.name + "\" ~ \"" + r.pattern + "\"");
        EXPECT_EQ(namewildcmp(r.name.c_str(), r.pattern.c_str()), r.full);
        EXPECT_EQ(namewildcmpstar(r.name.c_str(), r.pattern.c_str()), r.star);
        EXPECT_EQ(namewildcmpquest(r.name.c_str(), r.pattern.c_str()), r.quest);
    }
}

const std::string bvhscript = "\r\n// macro for \"dance.bvh\" BVH read-in \r\n// FPS = 30\r\n// Total height = 160\r\n"
                              "bone \"x\"\r\n";
const std::string oldbackup = "// older back-up\n";

// The program's folder is the scratch folder; narrow or only the UTF-16 form finds it.
class MacroBackup : public MacroTest, public testing::WithParamInterface<bool> {
protected:
    void SetUp() override
    {
        MacroTest::SetUp();
        std::memcpy(savedexedir, exedir, sizeof exedir);
        std::memcpy(savedexedirW, exedirW, sizeof exedirW);
        const std::string folder = dir + "/";
        // With the UTF-16 form under test the narrow one names a folder that does not exist.
        std::strcpy(exedir, GetParam() ? (dir + "/none/").c_str() : folder.c_str());
        unistrcpy(exedirW, wide(folder).c_str());
    }
    void TearDown() override
    {
        std::memcpy(exedir, savedexedir, sizeof exedir);
        std::memcpy(exedirW, savedexedirW, sizeof exedirW);
        MacroTest::TearDown();
    }
    int backup(std::string* out = nullptr)
    {
        int rc = 0;
        std::string text = printed([&] { rc = macrobackup(); });
        if (out != nullptr) *out = text;
        return rc;
    }
    bool present(const char* name) const { return plat_pathtaken((dir + "/" + name).c_str()) != 0; }
    char savedexedir[exedirsize];
    char16_t savedexedirW[exedirsize];
};

TEST_P(MacroBackup, MovesTheScriptAndKeepsTheOlderBackup)
{
    script(bvhscript);
    script(oldbackup, "macro-bak.ini");
    Displaying.dialogue = 2;
    std::string out;
    EXPECT_EQ(backup(&out), 0);
    EXPECT_EQ(readfile(dir + "/macro-bak2.ini"), oldbackup);
    EXPECT_EQ(readfile(dir + "/macro-bak.ini"), bvhscript);
    EXPECT_FALSE(present("macro.ini"));
    EXPECT_NE(out.find(" File back-up ... \n File copied. \n File back-up ... \n File copied. \n"), std::string::npos)
        << out;

    // Without an older back-up only the script is copied; dialogs off count as level 2.
    script(bvhscript);
    std::remove((dir + "/macro-bak.ini").c_str());
    Displaying.dialogue = 255;
    EXPECT_EQ(backup(), 0);
    EXPECT_EQ(readfile(dir + "/macro-bak.ini"), bvhscript);
    EXPECT_EQ(readfile(dir + "/macro-bak2.ini"), oldbackup);
    EXPECT_FALSE(present("macro.ini"));
}

TEST_P(MacroBackup, LeavesOtherScriptsAndLowDialogLevelsAlone)
{
    const std::string others[] = {
        "// macro for \"dance.bvh\" BVH read-in \r\n// FPS = 30\r\n// Total height = 160\r\n",  // no empty line 1
        "\r\n// macro for \"dance.bvh\" read-in \r\n// FPS = 30\r\n// Total height = 160\r\n",
        "\r\n// macro for \"dance.bvh\" BVH read-in \r\n// Total height = 160\r\n// FPS = 30\r\n",
        "bone \"x\"\r\n",
    };
    Displaying.dialogue = 2;
    for (const std::string& text : others) {
        script(text);
        EXPECT_EQ(backup(), 0);
        EXPECT_EQ(readfile(dir + "/macro.ini"), text);
        EXPECT_FALSE(present("macro-bak.ini"));
    }
    script(bvhscript);
    Displaying.dialogue = 1;
    EXPECT_EQ(backup(), 0);
    EXPECT_EQ(readfile(dir + "/macro.ini"), bvhscript);
    EXPECT_FALSE(present("macro-bak.ini"));

    std::remove((dir + "/macro.ini").c_str());
    Displaying.dialogue = 2;
    std::string out;
    EXPECT_EQ(backup(&out), 0);  // no script at all
    EXPECT_EQ(out, "");
}

// A failed copy ends the back-up: the script stays, and so does the older back-up
// when it could not be saved first.
TEST_P(MacroBackup, FailedCopyKeepsTheScript)
{
    Displaying.dialogue = 2;
    script(bvhscript);
    ASSERT_TRUE(std::filesystem::create_directory(dir + "/macro-bak.ini"));
    std::string out;
    EXPECT_EQ(backup(&out), -1);
    EXPECT_NE(out.find(" File back-up ... \n"), std::string::npos) << out;
    EXPECT_NE(out.find(" Failed copying file. \n"), std::string::npos) << out;
    EXPECT_EQ(readfile(dir + "/macro.ini"), bvhscript);
    EXPECT_FALSE(present("macro-bak2.ini"));

    std::filesystem::remove(dir + "/macro-bak.ini");
    script(oldbackup, "macro-bak.ini");
    ASSERT_TRUE(std::filesystem::create_directory(dir + "/macro-bak2.ini"));
    EXPECT_EQ(backup(&out), -1);
    EXPECT_EQ(out.find(" File copied. \n"), std::string::npos) << out;
    EXPECT_EQ(readfile(dir + "/macro-bak.ini"), oldbackup);
    EXPECT_EQ(readfile(dir + "/macro.ini"), bvhscript);
}

INSTANTIATE_TEST_SUITE_P(PathForms, MacroBackup, testing::Values(false, true),
                         [](const testing::TestParamInfo<bool>& p) { return p.param ? "Wide" : "Narrow"; });

}  // namespace
