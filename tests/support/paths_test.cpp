#include <cstdlib>
#include <cstring>
#include <string>

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "platform/platform.h"
#include "support/support.h"
#include "tests/testfiles.h"

namespace {

std::string narrow(const char16_t* s)
{
    char buf[16384];
    EXPECT_GE(plat_utf16toutf8(s, buf, sizeof buf), 0);
    return buf;
}

enum class Op { dir, cutext, ext, name, cutslash };

struct Result {
    std::string text;
    int rc;
};

Result runnarrow(Op op, const std::string& path)
{
    char buf[8192];
    std::memset(buf, 0xDE, sizeof buf);
    int rc = 0;
    switch (op) {
    case Op::dir: rc = getfiledir(buf, path.c_str()); break;
    case Op::cutext: rc = cutfileext(buf, path.c_str()); break;
    case Op::ext: rc = getfileext(buf, path.c_str()); break;
    case Op::name: rc = getfilename(buf, path.c_str()); break;
    case Op::cutslash:
        std::strcpy(buf, path.c_str());
        rc = cutlastslash(buf);
        break;
    }
    return {buf, rc};
}

Result runwide(Op op, const std::string& path)
{
    std::u16string src = wide(path);
    char16_t buf[8192];
    for (char16_t& u : buf) u = 0xDEDE;
    int rc = 0;
    switch (op) {
    case Op::dir: rc = getfiledirW(buf, src.c_str()); break;
    case Op::cutext: rc = cutfileextW(buf, src.c_str()); break;
    case Op::ext: rc = getfileextW(buf, src.c_str()); break;
    case Op::name: rc = getfilenameW(buf, src.c_str()); break;
    case Op::cutslash:
        std::memcpy(buf, src.c_str(), (src.size() + 1) * sizeof(char16_t));
        rc = cutlastslashW(buf);
        break;
    }
    return {narrow(buf), rc};
}

struct PathRow {
    Op op;
    std::string path;
    std::string result;
    int rc;
};

const std::string longpath = std::string(300, 'a') + "/";

const PathRow pathrows[] = {
    {Op::ext, "/a/motion.vmd", ".vmd", -1},
    {Op::ext, "/a/motion", "", 0},
    {Op::ext, "/a.b/motion", ".b/motion", -1},
    {Op::cutext, "/a/motion.vmd", "/a/motion", 0},
    {Op::cutext, "motion", "motion", 0},
    {Op::cutext, "/a.b/motion", "/a", 0},
    {Op::dir, "/a/motion.vmd", "/a/", 0},
    {Op::dir, "motion.vmd", "", 0},
    {Op::dir, "C:\\a\\motion.vmd", "", 0},
    {Op::dir, "/", "/", 0},
    {Op::name, "/a\\b/motion.vmd", "motion.vmd", 0},
    {Op::name, "a\\b.vmd", "a\\b.vmd", 0},
    {Op::name, "/a/", "", 0},
    {Op::cutslash, "/", "/", 0},
    {Op::cutslash, "/a/", "/a", 0},
    {Op::cutslash, "a//", "a/", 0},
    {Op::cutslash, "a/", "a", 0},
    {Op::cutslash, "C:/", "C:/", 0},
    {Op::cutslash, "C:/a/", "C:/a", 0},
    {Op::cutslash, "/a", "/a", 0},
    {Op::cutslash, "/a\\", "/a\\", 0},
    {Op::cutslash, longpath, std::string(259, 'a'), 0},
};

}  // namespace

TEST(PathParts, SplitAtSlashAndLastDotInBothForms)
{
    for (const PathRow& r : pathrows) {
        Result n = runnarrow(r.op, r.path);
        EXPECT_EQ(n.text, r.result) << "narrow " << static_cast<int>(r.op) << " " << r.path;
        EXPECT_EQ(n.rc, r.rc) << "narrow " << static_cast<int>(r.op) << " " << r.path;
        Result w = runwide(r.op, r.path);
        EXPECT_EQ(w.text, r.result) << "wide " << static_cast<int>(r.op) << " " << r.path;
        EXPECT_EQ(w.rc, r.rc) << "wide " << static_cast<int>(r.op) << " " << r.path;
    }
}

TEST(PathParts, DestinationMayBeTheSource)
{
    char buf[64] = "/a/b/motion.vmd";
    EXPECT_EQ(getfileext(buf, buf), -1);
    EXPECT_STREQ(buf, ".vmd");
    char16_t bufW[64] = u"/a/b/motion.vmd";
    getfilenameW(bufW, bufW);
    EXPECT_EQ(std::u16string(bufW), u"motion.vmd");
}

TEST(PathParts, NarrowFormsStepOverShiftJisPairs)
{
    const std::string path = "/a/\x81/b";
    {
        LocaleOverride sjis("ja_JP.SJIS");
        EXPECT_EQ(runnarrow(Op::dir, path).text, "/a/");
        EXPECT_EQ(runnarrow(Op::name, path).text, "\x81/b");
        EXPECT_EQ(runnarrow(Op::cutslash, "/a\x81/").text, "/a\x81/");
        // A lead byte at the end has no trail byte to take.
        EXPECT_EQ(runnarrow(Op::ext, "a.\x81").text, ".\x81");
    }
    {
        LocaleOverride utf8("ja_JP.UTF-8");
        EXPECT_EQ(runnarrow(Op::dir, path).text, "/a/\x81/");
        EXPECT_EQ(runnarrow(Op::name, path).text, "b");
        EXPECT_EQ(runnarrow(Op::cutslash, "/a\x81/").text, "/a\x81");
    }
    // The UTF-16 forms know no pairs.
    LocaleOverride sjis("ja_JP.SJIS");
    EXPECT_EQ(runwide(Op::dir, "/a/\xE3\x81\x82/b").text, "/a/\xE3\x81\x82/");
}

TEST(ChkIfPrefix, ComparesLettersWithoutCase)
{
    struct Row {
        const char* text;
        const char* prefix;
        int rc;
    };
    const Row rows[] = {
        {".VMD", ".vmd", 0}, {".vm", ".vmd", -1}, {".vmdx", ".vmd", 0},
        {"", "", 0},         {".vmd", "", 0},     {".v\xE4", ".V\xC4", -1},
    };
    for (const Row& r : rows) {
        EXPECT_EQ(chkifprefix(r.text, r.prefix), r.rc) << r.text << " " << r.prefix;
        EXPECT_EQ(chkifprefixW(wide(r.text).c_str(), wide(r.prefix).c_str()), r.rc) << r.text << " " << r.prefix;
    }
}

namespace {

// A scratch folder holding a.vmd and the subfolder sub.
class FirstFile : public testing::Test {
protected:
    void SetUp() override
    {
        dir = makescratchdir();
        writefile(dir + "/a.vmd", "x");
        ASSERT_EQ(mkdir((dir + "/sub").c_str(), 0700), 0);
    }
    void TearDown() override { removescratchdir(dir); }

    // getfirstfile and getfirstfileW must agree; the result and the name.
    Result find(const std::string& path)
    {
        char name[260];
        std::memset(name, 0xDE, sizeof name);
        int rc = getfirstfile(name, path.c_str());
        char16_t nameW[260];
        for (char16_t& u : nameW) u = 0xDEDE;
        int rcW = getfirstfileW(nameW, wide(path).c_str());
        EXPECT_EQ(rcW, rc) << path;
        EXPECT_EQ(narrow(nameW), std::string(name)) << path;
        return {name, rc};
    }
    std::string dir;
};

}  // namespace

TEST_F(FirstFile, FolderAndMissingFileGiveNoFile)
{
    Result own = find(dir);
    EXPECT_EQ(own.rc, -1);
    EXPECT_EQ(own.text, "");
    EXPECT_EQ(find(dir + "/").rc, -1);
    EXPECT_EQ(find(dir + "/missing.vmd").rc, -1);
    EXPECT_EQ(find(dir + "/a.vmd/").rc, -1);
    EXPECT_EQ(find(dir + "/nofolder/*").rc, -1);
    EXPECT_EQ(find(dir + "/*.pmx").rc, -1);
}

TEST_F(FirstFile, ExactPathGivesItsName)
{
    Result r = find(dir + "/a.vmd");
    EXPECT_EQ(r.rc, 0);
    EXPECT_EQ(r.text, "a.vmd");
}

TEST_F(FirstFile, DotEntriesComeFirstSoStarFindsOnlyFolders)
{
    Result r = find(dir + "/*");
    EXPECT_EQ(r.rc, -2);
    EXPECT_EQ(r.text, "");
}

TEST_F(FirstFile, PatternMatchesWithoutCaseAndSkipsOneFolder)
{
    Result r = find(dir + "/*.VMD");
    EXPECT_EQ(r.rc, 0);
    EXPECT_EQ(r.text, "a.vmd");

    // sub is the first match and a folder; sub2.txt follows it.
    writefile(dir + "/sub2.txt", "x");
    r = find(dir + "/S*");
    EXPECT_EQ(r.rc, 0);
    EXPECT_EQ(r.text, "sub2.txt");
    // The folder alone matches: no second match.
    EXPECT_EQ(find(dir + "/su?").rc, -1);
}

TEST_F(FirstFile, MatchesAreSortedWithoutCase)
{
    // In byte order B.vmd and .x.vmd would come before a.vmd; '*' takes the leading dot.
    writefile(dir + "/B.vmd", "x");
    EXPECT_EQ(find(dir + "/?.vmd").text, "a.vmd");
    writefile(dir + "/.x.vmd", "x");
    EXPECT_EQ(find(dir + "/*.vmd").text, ".x.vmd");
}

TEST_F(FirstFile, QuestionMarkTakesOneCharacter)
{
    writefile(dir + "/\xE3\x81\x82.pmx", "x");
    Result r = find(dir + "/?.pmx");
    EXPECT_EQ(r.rc, 0);
    EXPECT_EQ(r.text, "\xE3\x81\x82.pmx");
    EXPECT_EQ(find(dir + "/??.pmx").rc, -1);
}

TEST_F(FirstFile, PatternWithoutFolderSearchesTheCurrentFolder)
{
    char cwd[4096];
    ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
    ASSERT_EQ(chdir(dir.c_str()), 0);
    Result r = find("*.vmd");
    Result exact = find("a.vmd");
    ASSERT_EQ(chdir(cwd), 0);
    EXPECT_EQ(r.rc, 0);
    EXPECT_EQ(r.text, "a.vmd");
    EXPECT_EQ(exact.text, "a.vmd");
}
