// Names formed from an input path, the free numbered output name and the extension
// question, called in this process.
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>
#include <unistd.h>

#include "options/options.h"
#include "platform/platform.h"
#include "support/support.h"
#include "tests/testfiles.h"

namespace {

// Each row pairs a path with the base left once the extension is cut. Only a dot inside the last
// component counts, so dotted folders such as "my.motions" and "/a.b/c.d" and a trailing slash
// leave the path whole, and "../dance.x.vmd" loses only ".vmd". The narrow and UTF-16 forms must
// agree row by row, the empty path included.
TEST(cutnameext, CutsOnlyTheExtensionOfTheLastComponent)
{
    struct row {
        const char* path;
        const char* base;
    };
    const row rows[] = {
        {"dance.vmd", "dance"},
        {"in/dance.vmd", "in/dance"},
        {"my.motions/dance", "my.motions/dance"},
        {"./dance", "./dance"},
        {"../dance", "../dance"},
        {"../dance.x.vmd", "../dance.x"},
        {"/a.b/c.d/e", "/a.b/c.d/e"},
        {"dir.v/", "dir.v/"},
        {"noext", "noext"},
        {"", ""},
    };
    for (const row& r : rows) {
        EXPECT_EQ(cutnameext(r.path), r.base) << r.path;
        EXPECT_EQ(cutnameextW(wide(r.path)), wide(r.base)) << r.path;
    }
}

TEST(cutwholechars, NeverLeavesHalfACharacter)
{
    LocaleOverride locale("C");
    const std::string utf8 = "ab\xE3\x81\x82";  // "ab" and a three-byte character
    // Limit 5 keeps all five bytes. Limits 4 and 2 both stop before the three-byte character,
    // because it cannot fit whole.
    EXPECT_EQ(cutwholechars(utf8, 5), utf8);
    EXPECT_EQ(cutwholechars(utf8, 4), "ab");
    EXPECT_EQ(cutwholechars(utf8, 2), "ab");
    // In UTF-16 the last character is a surrogate pair of two units. A limit of 3 would split it,
    // so it is dropped entirely; 4 keeps all four units.
    const std::u16string pair = u"ab\U0001F600";
    EXPECT_EQ(cutwholecharsW(pair, 3), u"ab");
    EXPECT_EQ(cutwholecharsW(pair, 4), pair);
    // Under this locale the bytes after "a" are kept or dropped only in pairs. Limits 4 and 3 both
    // keep three bytes, and limit 2 keeps just "a".
    LocaleOverride sjis("ja_JP.SJIS");
    const std::string s = "a\x83\x5A\x83\x93";
    EXPECT_EQ(cutwholechars(s, 4), "a\x83\x5A");
    EXPECT_EQ(cutwholechars(s, 3), "a\x83\x5A");
    EXPECT_EQ(cutwholechars(s, 2), "a");
}

// Each test gets its own scratch directory, removed by the destructor, so files left by one test
// never shift the numbers another test gets.
class freename : public testing::Test {
protected:
    std::string dir = makescratchdir();
    ~freename() override { removescratchdir(dir); }
    std::string at(const std::string& name) const { return dir + "/" + name; }
    // The name chosen for base "a" and its UTF-16 form, which must be the same file.
    std::string pick(int* rc = nullptr) const
    {
        std::string name;
        std::u16string nameW;
        // The return code goes to rc when asked. The result is cut back to a name relative to dir
        // by dropping dir and its slash (dir.size() + 1 characters).
        int r = freeoutputname(name, nameW, at("a"), wide(at("a")), "-sort");
        if (rc != nullptr) *rc = r;
        EXPECT_EQ(wide(name), nameW);
        return name.substr(dir.size() + 1);
    }
};

TEST_F(freename, TakesTheFirstNameThatNothingOccupies)
{
    // Numbering starts at (1) once the plain name is taken, and rises by one for each occupied
    // name.
    EXPECT_EQ(pick(), "a-sort.vmd");
    writefile(at("a-sort.vmd"), "");
    EXPECT_EQ(pick(), "a-sort(1).vmd");
    writefile(at("a-sort(1).vmd"), "");
    EXPECT_EQ(pick(), "a-sort(2).vmd");
    // A directory and a link to nothing occupy their names as a file does.
    std::filesystem::create_directory(at("a-sort(2).vmd"));
    ASSERT_EQ(symlink("nowhere", at("a-sort(3).vmd").c_str()), 0);
    EXPECT_EQ(pick(), "a-sort(4).vmd");
    // Filling (4) through (9) checks that the search goes on into two-digit numbers.
    for (int n = 4; n <= 9; n++) writefile(at("a-sort(" + std::to_string(n) + ").vmd"), "");
    EXPECT_EQ(pick(), "a-sort(10).vmd");
}

TEST_F(freename, AllTakenGivesThePlainName)
{
    // With the plain name and (1) through (98) taken, (99) is still free and comes back with code
    // 0. Once (99) is taken too, the plain name comes back with code -1, so 99 is the highest
    // number tried.
    writefile(at("a-sort.vmd"), "");
    for (int n = 1; n <= 98; n++) writefile(at("a-sort(" + std::to_string(n) + ").vmd"), "");
    int rc = 1;
    EXPECT_EQ(pick(&rc), "a-sort(99).vmd");
    EXPECT_EQ(rc, 0);
    writefile(at("a-sort(99).vmd"), "");
    EXPECT_EQ(pick(&rc), "a-sort.vmd");
    EXPECT_EQ(rc, -1);
}

// The chosen name is claimed only when the file is complete: what took it (or the next
// numbers) meanwhile stays, and the output goes to the next free number, the pair named
// anew; with every number taken, to the plain name, which is then replaced.
TEST_F(freename, NameTakenWhileWritingGivesWayToTheNextFreeOne)
{
    struct Row {
        int squatters;          // names from a-sort.vmd on that appear during the write
        const char* expected;   // where the output lands
    };
    // One squatter takes the plain name and pushes the output to (1). Three take the plain name,
    // (1) and (2), giving (3). A hundred take the plain name and (1) through (99), so the output
    // replaces the plain name.
    const Row rows[] = {{0, "a-sort.vmd"}, {1, "a-sort(1).vmd"}, {3, "a-sort(3).vmd"}, {100, "a-sort.vmd"}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.squatters);
        // The directory is emptied for every row, so files from the previous row never act as
        // squatters.
        std::filesystem::remove_all(dir);
        std::filesystem::create_directory(dir);
        std::string name;
        std::u16string nameW;
        ASSERT_EQ(freeoutputname(name, nameW, at("a"), wide(at("a")), "-sort"), 0);
        ASSERT_EQ(name, at("a-sort.vmd"));
        // The file is opened and written before any squatter appears. Only wfclose settles the
        // final name, and it rewrites name and nameW in place.
        ASSERT_EQ(wfopen(name.c_str()), 0);
        wfputbytes(reinterpret_cast<const std::uint8_t*>("mine"), 4);
        for (int n = 0; n < row.squatters; n++)
            writefile(at(n == 0 ? std::string("a-sort.vmd") : "a-sort(" + std::to_string(n) + ").vmd"), "theirs");
        ASSERT_EQ(wfclose(), 0);
        EXPECT_EQ(name, at(row.expected));
        EXPECT_EQ(nameW, wide(name));
        EXPECT_EQ(readfile(name), "mine");
        // The count is the squatters' files plus the output's own, except at 100, where the output
        // replaced one of them. Three squatters give 4 entries; 100 give 100.
        EXPECT_EQ(countentries(dir), std::min(row.squatters, 100) + (row.squatters == 100 ? 0 : 1));
    }
}

// The question for every kind of extension, dialog level and answer.
TEST(extquestion, AsksOnlyForAnExtensionThatIsNotVmd)
{
    LocaleOverride locale("C");
    setconsolelang();
    // Both path-failure flags are globals that other tests change. Clearing them keeps the narrow
    // name in use for console and box alike.
    ansipathfailed = 0;
    widepathfailed = 0;
    struct extrow {
        const char* name;
        bool asks;
        const char* extline;
    };
    const extrow exts[] = {
        {"dance", false, ""},
        {"dance.vmd", false, "ext: .vmd \n"},
        {"dance.VMD", false, "ext: .VMD \n"},
        {"dance.vmdx", false, "ext: .vmdx \n"},
        {"dance.txt", true, "ext: .txt \n"},
        {"", false, ""},
    };
    const int levels[] = {0, 1, 2, 255};
    const char* answers[] = {"ok", "cancel"};
    for (const extrow& e : exts) {
        for (int level : levels) {
            for (const char* answer : answers) {
                SCOPED_TRACE(std::string(e.name) + " level " + std::to_string(level) + " " + answer);
                // The box's answer comes from this variable. The word list and box input are reset
                // before each call, so nothing carries over from the previous combination.
                setenv("TARNWICK_BOX_ANSWERS", answer, 1);
                plat_resetboxwords();
                plat_setboxinput(0, nullptr);
                // Levels 0 and 1 show a box; 2 and 255 use only the console. Code 1 therefore
                // needs an extension that asks, a box level and the "cancel" answer together.
                const bool box = level <= 1;
                testing::internal::CaptureStdout();
                testing::internal::CaptureStderr();
                const int rc = extquestion(e.name, wide(e.name).c_str(), box);
                const std::string out = testing::internal::GetCapturedStdout();
                const std::string err = testing::internal::GetCapturedStderr();
                const bool cancel = e.asks && box && std::string(answer) == "cancel";
                EXPECT_EQ(rc, cancel ? 1 : 0);
                // The "ext:" line appears only when the name has a dot. .VMD and .vmdx pass
                // without the question, while .txt gets the question and the answer. Cancel adds
                // an extra blank line.
                std::string expect = e.extline;
                if (e.asks)
                    expect += "(assigned ext. is not VMD) \n"
                              "The extension of the assigned file is not VMD. \n"
                              "  ext: .txt \n"
                              "Do you like to continue? (OK/Cancel) \n" +
                              std::string(cancel ? " => Cancel \n\n" : " => OK \n");
                EXPECT_EQ(out, expect);
                // Only a shown box writes to stderr; every other combination must leave it empty.
                if (e.asks && box) {
                    EXPECT_NE(err.find("[VMD motion converter] (information)\n"
                                       "The extension of the assigned file is not VMD. \n"
                                       "  ext: .txt \n"
                                       "Do you like to continue? \n"),
                              std::string::npos)
                        << err;
                } else {
                    EXPECT_EQ(err, "");
                }
            }
        }
    }
    // Restores the environment and box input, so later tests start with no preset answer.
    unsetenv("TARNWICK_BOX_ANSWERS");
    plat_resetboxwords();
    plat_setboxinput(-1, nullptr);
}

// Only the UTF-16 found name has an extension: the console shows the narrow one (none),
// the UTF-16 box the UTF-16 one.
TEST(extquestion, Utf16BoxWhenOnlyTheNarrowPathFailed)
{
    LocaleOverride locale("C");
    setconsolelang();
    // Marking the narrow path as failed makes the box use the UTF-16 name, while the console still
    // prints the empty narrow extension.
    ansipathfailed = 0xFF;
    widepathfailed = 0;
    plat_resetboxwords();
    plat_setboxinput(0, nullptr);
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    EXPECT_EQ(extquestion("", u"dance.txt", true), 0);
    const std::string out = testing::internal::GetCapturedStdout();
    const std::string err = testing::internal::GetCapturedStderr();
    // rfind at position 0 checks that the output starts with this prefix.
    EXPECT_EQ(out.rfind("ext:  \n(assigned ext. is not VMD) \n", 0), 0u) << out;
    EXPECT_NE(err.find("  ext: .txt \n"), std::string::npos) << err;
    // Restores the flag and box input this test changed.
    ansipathfailed = 0;
    plat_setboxinput(-1, nullptr);
}

}  // namespace
