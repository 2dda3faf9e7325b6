/*
 * Tests the platform layer: the language and code pages chosen from the locale variables, the
 * conversion of path text between bytes and UTF-16, and the error codes of failed opens. It also
 * covers outputs that are written to a temporary file and replace their target only on commit, the
 * guard that keeps a run's inputs from being replaced, the program folder and exit statuses. An
 * output is opened, written through its descriptor and closed, and then either committed or
 * abandoned, in that order; the tests check the folder's entries after each step.
 */
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/platform.h"
#include "tests/testfiles.h"

namespace {

// Sets the three locale variables for one test and puts the old values back.
class LocaleVars {
public:
    // It records which of LC_ALL, LC_MESSAGES and LANG existed, with their values, before setting
    // them; an empty value means the variable is unset.
    LocaleVars(const char* all, const char* messages, const char* lang)
    {
        for (int i = 0; i < 3; i++) {
            const char* old = std::getenv(names[i]);
            saved[i] = old != nullptr;
            if (old != nullptr) values[i] = old;
        }
        set(names[0], all);
        set(names[1], messages);
        set(names[2], lang);
    }
    // A variable that did not exist is unset again; one that held an empty string is unset too.
    ~LocaleVars()
    {
        for (int i = 0; i < 3; i++) set(names[i], saved[i] ? values[i].c_str() : "");
    }

private:
    static void set(const char* name, const char* value)
    {
        if (value[0] == '\0')
            unsetenv(name);
        else
            setenv(name, value, 1);
    }
    const char* names[3] = {"LC_ALL", "LC_MESSAGES", "LANG"};
    bool saved[3] = {};
    std::string values[3];
};

}  // namespace

TEST(Language, FollowsLocaleVariables)
{
    struct Row {
        const char* all;
        const char* messages;
        const char* lang;
        int language, ansi, console;
        bool lead92;
    };
    // LC_ALL wins over LANG. LC_MESSAGES sets the language but leaves the code pages to LANG, so
    // row five pairs the second language with the C locale's code pages. No variables at all
    // behave like "C", "utf8" counts as UTF-8, and a modifier after "@" does not change the
    // result. 0x92 is a lead byte only under code page 932.
    const Row rows[] = {
        {"", "", "C", 0x409, 65001, 437, false},
        {"", "", "ja_JP.UTF-8", 0x411, 65001, 65001, false},
        {"", "", "ja_JP.SJIS", 0x411, 932, 932, true},
        {"en_US.UTF-8", "", "ja_JP.SJIS", 0x409, 65001, 65001, false},
        {"", "ja_JP.eucJP", "en_US.UTF-8", 0x411, 65001, 437, false},
        {"", "", "ja_JP.windows-31j@euro", 0x411, 932, 932, true},
        {"", "", "en_US.utf8", 0x409, 65001, 65001, false},
        {"", "", "", 0x409, 65001, 437, false},
    };
    for (const Row& row : rows) {
        LocaleVars vars(row.all, row.messages, row.lang);
        SCOPED_TRACE(std::string(row.all) + "|" + row.messages + "|" + row.lang);
        EXPECT_EQ(plat_userlang(), row.language);
        EXPECT_EQ(plat_ansicp(), row.ansi);
        EXPECT_EQ(plat_consoleoutcp(), row.console);
        EXPECT_EQ(plat_isdbcslead(0x92), row.lead92);
    }
}

TEST(Language, LeadBytesUnderShiftJisOnly)
{
    LocaleVars vars("", "", "ja_JP.SJIS");
    // All 256 byte values are checked against the two lead ranges.
    for (int c = 0; c < 0x100; c++)
        EXPECT_EQ(plat_isdbcslead(c), (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC)) << c;
}

TEST(PathText, EveryByteStringSurvivesTheRoundTrip)
{
    // Each text must come back byte for byte, including those that are not valid UTF-8.
    const std::vector<std::string> texts = {
        "plain/ascii.vmd",
        "\xE3\x82\xBB\xE3\x83\xB3\xE3\x82\xBF\xE3\x83\xBC.vmd",  // センター
        "a\xFF" "b\xC3",                                         // stray bytes
        "\x83\x5A\x83\x93\x83\x5E\x81\x5B.vmd",                  // Shift-JIS bytes
        "\xED\xB2\x80",                                          // an encoded surrogate
        "\xC0\xAF",                                              // an overlong slash
        "\xF0\x9F\x98\x80",                                      // U+1F600
    };
    for (const std::string& text : texts) {
        char16_t wide[64];
        char back[64];
        ASSERT_GE(plat_utf8toutf16(text.c_str(), wide, 64), 0);
        ASSERT_GE(plat_utf16toutf8(wide, back, 64), 0);
        EXPECT_EQ(std::string(back), text);
    }
}

TEST(PathText, DecodesUtf8AndEscapesStrayBytes)
{
    char16_t wide[16];
    // A four-byte sequence becomes a surrogate pair, and the count is in UTF-16 units.
    EXPECT_EQ(plat_utf8toutf16("\xF0\x9F\x98\x80", wide, 16), 2);
    EXPECT_EQ(wide[0], 0xD83D);
    EXPECT_EQ(wide[1], 0xDE00);
    EXPECT_EQ(plat_utf8toutf16("\xE5\xB7\xA6\xFF", wide, 16), 2);
    EXPECT_EQ(wide[0], 0x5DE6);  // 左
    // A byte that does not decode becomes 0xDC00 plus the byte, which is how it survives the round
    // trip above.
    EXPECT_EQ(wide[1], 0xDCFF);
    // "abcd" needs five units with its terminator, but there is room for four.
    EXPECT_EQ(plat_utf8toutf16("abcd", wide, 4), -1);  // no room for the terminator
}

TEST(PathText, LoneSurrogateFailsTheOpenWithCode123)
{
    // An unpaired high surrogate cannot become UTF-8, so both opens fail with 123 before any file
    // is touched.
    const char16_t lone[] = {u'a', 0xD800, u'b', 0};
    char narrow[16];
    EXPECT_EQ(plat_utf16toutf8(lone, narrow, 16), -1);
    int fd = -1;
    EXPECT_EQ(plat_openread16(lone, &fd), 123);
    plat_output out;
    EXPECT_EQ(plat_outputopen16(lone, &out), 123);
}

TEST(Files, OpenErrorsGiveWindowsCodes)
{
    std::string dir = makescratchdir();
    char16_t wide[512];
    int fd = -1;
    struct Row {
        std::string path;
        int code;
    };
    // A missing file, a missing folder, a directory and an over-long name each give a different
    // code.
    const Row rows[] = {
        {dir + "/missing.vmd", 2},
        {dir + "/nofolder/missing.vmd", 3},
        {dir, 5},
        {dir + "/" + std::string(300, 'x'), 206},
    };
    for (const Row& row : rows) {
        ASSERT_GE(plat_utf8toutf16(row.path.c_str(), wide, 512), 0);
        EXPECT_EQ(plat_openread16(wide, &fd), row.code) << row.path;
    }
    EXPECT_EQ(plat_fopenread(dir.c_str()), nullptr);  // a directory never opens
    removescratchdir(dir);
}

TEST(Files, OutputReplacesItsTargetOnlyWhenCommitted)
{
    std::string dir = makescratchdir();
    std::string path = dir + "/out.vmd";
    writefile(path, "old");
    chmod(path.c_str(), 0640);

    plat_output out;
    ASSERT_EQ(plat_outputopen(path.c_str(), &out), 0);
    ASSERT_EQ(plat_write(out.fd, "new!", 4), 4);
    EXPECT_EQ(readfile(path), "old");  // the target is untouched while writing
    // The second entry is the temporary file that receives the writes.
    EXPECT_EQ(countentries(dir), 2);
    ASSERT_EQ(plat_close(out.fd), 0);
    ASSERT_EQ(plat_outputcommit(&out), 0);
    EXPECT_EQ(readfile(path), "new!");
    EXPECT_EQ(countentries(dir), 1);
    struct stat st;
    ASSERT_EQ(stat(path.c_str(), &st), 0);
    // The replacement gets the old file's permissions.
    EXPECT_EQ(st.st_mode & 07777, 0640u);  // the replacement keeps the permissions

    ASSERT_EQ(plat_outputopen(path.c_str(), &out), 0);
    ASSERT_EQ(plat_write(out.fd, "lost", 4), 4);
    plat_close(out.fd);
    // Abandoning removes the temporary file and leaves the target as it was.
    plat_outputabandon(&out);
    EXPECT_EQ(readfile(path), "new!");
    EXPECT_EQ(countentries(dir), 1);

    removescratchdir(dir);
}

TEST(Files, OutputThroughSymbolicLinkReplacesTheLinkedFile)
{
    std::string dir = makescratchdir();
    std::string real = dir + "/real.vmd";
    std::string link = dir + "/link.vmd";
    writefile(real, "old");
    ASSERT_EQ(symlink("real.vmd", link.c_str()), 0);

    plat_output out;
    ASSERT_EQ(plat_outputopen(link.c_str(), &out), 0);
    ASSERT_EQ(plat_write(out.fd, "new", 3), 3);
    plat_close(out.fd);
    ASSERT_EQ(plat_outputcommit(&out), 0);

    struct stat st;
    ASSERT_EQ(lstat(link.c_str(), &st), 0);
    // The link stays a link; the file it points to gets the new content.
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    EXPECT_EQ(readfile(real), "new");

    removescratchdir(dir);
}

TEST(Files, NewNameIsClaimedAtTheCommitOrGivenUp)
{
    std::string dir = makescratchdir();
    std::string path = dir + "/out.vmd";

    // Something appears at the chosen name while the output is written: it stays, and
    // the finished file waits for another name.
    plat_output out;
    ASSERT_EQ(plat_outputopen(path.c_str(), &out), 0);
    // With noreplace set, the commit does not overwrite a file that appears at the target.
    out.noreplace = 1;
    ASSERT_EQ(plat_write(out.fd, "mine", 4), 4);
    plat_close(out.fd);
    writefile(path, "theirs");
    // The refused commit keeps the temporary file, hence two entries, so the output can be moved
    // to another name.
    EXPECT_EQ(plat_outputcommit(&out), plat_committaken);
    EXPECT_EQ(readfile(path), "theirs");
    EXPECT_EQ(countentries(dir), 2);
    std::string next = dir + "/out(1).vmd";
    ASSERT_EQ(plat_outputretarget(&out, next.c_str(), 1), 0);
    ASSERT_EQ(plat_outputcommit(&out), 0);
    EXPECT_EQ(readfile(next), "mine");
    EXPECT_EQ(readfile(path), "theirs");
    // The two entries are now out.vmd and out(1).vmd.
    EXPECT_EQ(countentries(dir), 2);

    removescratchdir(dir);
}

TEST(Files, InputOfTheRunIsNeverReplaced)
{
    std::string dir = makescratchdir();
    std::string input = dir + "/in.vmd";
    std::string other = dir + "/other.vmd";
    std::string link = dir + "/link.vmd";
    writefile(input, "input");
    writefile(other, "other");
    plat_clearinputs();
    // Registering a file that does not exist fails with -1.
    ASSERT_EQ(plat_guardinput(input.c_str()), 0);
    EXPECT_EQ(plat_guardinput((dir + "/none.vmd").c_str()), -1);
    EXPECT_EQ(plat_isinput(input.c_str()), 1);
    EXPECT_EQ(plat_isinput(other.c_str()), 0);

    // A link to the input appears at the target while the output is written: the
    // commit refuses, the input and the link stay, the temporary file goes.
    plat_output out;
    ASSERT_EQ(plat_outputopen(link.c_str(), &out), 0);
    ASSERT_EQ(plat_write(out.fd, "new", 3), 3);
    plat_close(out.fd);
    ASSERT_EQ(symlink("in.vmd", link.c_str()), 0);
    // A symbolic link to the input counts as the input.
    EXPECT_EQ(plat_isinput(link.c_str()), 1);
    EXPECT_EQ(plat_outputcommit(&out), plat_commitinput);
    EXPECT_EQ(readfile(input), "input");
    // The three entries are the input, the other file and the link, so the temporary file was
    // removed.
    EXPECT_EQ(countentries(dir), 3);

    // Any other file is replaced as before.
    ASSERT_EQ(plat_outputopen(other.c_str(), &out), 0);
    ASSERT_EQ(plat_write(out.fd, "new", 3), 3);
    plat_close(out.fd);
    EXPECT_EQ(plat_outputcommit(&out), 0);
    EXPECT_EQ(readfile(other), "new");

    // Clearing the list makes the former input replaceable.
    plat_clearinputs();
    EXPECT_EQ(plat_isinput(input.c_str()), 0);
    removescratchdir(dir);
}

TEST(Process, ProgramFolderIsTheExecutablesFolder)
{
    char narrow[4096];
    char16_t wide[4096];
    ASSERT_EQ(plat_programfolder("", narrow, sizeof narrow, wide, 4096), 0);
    std::string folder = narrow;
    ASSERT_FALSE(folder.empty());
    // The folder ends in a slash and holds this test executable; its UTF-16 form converts back to
    // the same bytes.
    EXPECT_EQ(folder.back(), '/');
    struct stat st;
    EXPECT_EQ(stat((folder + "platform_tests").c_str(), &st), 0);
    char back[4096];
    ASSERT_GE(plat_utf16toutf8(wide, back, sizeof back), 0);
    EXPECT_EQ(folder, back);
}

TEST(Process, ExitStatusIsTheLowByte)
{
    // Only the low byte is kept: -1 gives 255, and 1 | 4 gives 5.
    EXPECT_EQ(plat_exitstatus(-1), 255);
    EXPECT_EQ(plat_exitstatus(16), 16);
    EXPECT_EQ(plat_exitstatus(0), 0);
    EXPECT_EQ(plat_exitstatus(1 | 4), 5);
}
