/*
 * Tests the name helpers: the number readers for the end or start of a name, wildcard matching of
 * whole names and of their head or tail, and backslash doubling. It also tests a file watcher. The
 * watcher tests fix the tick count and the file times, then drive setwatchname, startwatch,
 * pollwatch and touchwatch in order. They read the globals watchname, watchlastname and watchtime
 * that these functions share.
 */
#include <cstring>
#include <string>

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/platform.h"
#include "support/support.h"
#include "tests/testfiles.h"

TEST(NameNumbers, TailAndHead)
{
    struct Row {
        const char* name;
        float tailf;
        int tail, head;
    };
    // gettailnum reads only the trailing digits, while gettailnumf reads a signed decimal run. For
    // "bone12.5" these give 5 and 12.5. No number gives -1, and the empty name gives -99999 from
    // the float reader.
    const Row rows[] = {
        {"bone12.5", 12.5f, 5, -1},
        {"bone-3", -3.0f, 3, -1},
        {"bone", -1.0f, -1, -1},
        {"", -99999.0f, -1, -1},
        {"x007", 7.0f, 7, -1},
        {"42abc", -1.0f, -1, 42},
        {"v1.", 1.0f, -1, -1},
        {"a1-2", 1.0f, 2, -1},            // the run "1-2" converts as far as it reads
        {"99", 99.0f, 99, 99},
        {"4294967297", 4294967297.0f, 1, 1},  // the int readers wrap
    };
    for (const Row& r : rows) {
        EXPECT_FLOAT_EQ(gettailnumf(r.name), r.tailf) << r.name;
        EXPECT_EQ(gettailnum(r.name), r.tail) << r.name;
        EXPECT_EQ(getheadnum(r.name), r.head) << r.name;
    }
}

TEST(WildNames, MatchesBodyAndExtension)
{
    struct Row {
        const char* name;
        const char* pattern;
        int rc;
    };
    // A match returns 0 and anything else returns -1. Case is ignored, and body and extension are
    // matched separately, so "*.*" needs a dot, as "abc" shows.
    const Row rows[] = {
        {"a.vmd", "*.*", 0},       {"abc", "*.*", -1},       {"m.VMD", "*.vmd", 0},
        {"BCD.TXT", "b?d.txt", 0}, {"BD.TXT", "b?d.txt", -1},  // '?' where the name has ended
        {"motion.vmd", "mo*n.vmd", 0}, {"motion.vmd", "mo*x.vmd", -1}, {"m.vmd", "mot*n.vmd", -1},
        {"abc.vmd", "abc.v*", 0},  {"abcd.vmd", "abc.vmd", -1}, {"abc.vmdx", "*.vmd", -1},
    };
    for (const Row& r : rows) EXPECT_EQ(chkwildname(r.name, r.pattern), r.rc) << r.name << " " << r.pattern;

    EXPECT_EQ(chkwildhead("abc", "ab*zz"), 0);
    EXPECT_EQ(chkwildhead("ab.x", "ab"), 0);   // the name may go on with '.'
    EXPECT_EQ(chkwildhead("abx", "ab"), -1);
    // chkwildtail returns -2 when the name or the pattern is over its length limit, and 1 when the
    // name runs out before the pattern.
    EXPECT_EQ(chkwildtail("abc", std::string(300, 'a').c_str()), -2);
    EXPECT_EQ(chkwildtail(std::string(600, 'a').c_str(), "*a"), -2);
    EXPECT_EQ(chkwildtail("ab", "abc*x"), 1);
    EXPECT_EQ(chkwildtail("xyzabc", "*A?C"), 0);
    EXPECT_EQ(chkwildtail("abc", "*c"), 0);

    // Under a Shift-JIS locale a trail byte is not folded as a letter, and '?' matches single
    // bytes.
    LocaleOverride sjis("ja_JP.SJIS");
    EXPECT_EQ(chkwildhead("\x83\x61", "\x83\x41"), -1);  // a trail byte 'a' is no letter
    EXPECT_EQ(chkwildhead("\x83\x41z", "??Z"), 0);        // two '?' take a double-byte character
    EXPECT_EQ(chkwildtail("x\x83\x61", "*\x83\x41"), -1);
}

TEST(DupBackslash, DoublesEveryBackslashByte)
{
    char out[16];
    // The return is the result's length including the NUL: the 5 bytes have 2 backslashes, giving
    // 7 + 1 = 8. A 5000-byte input stops at 4098.
    EXPECT_EQ(dupbackslash(out, "a\\b\\c"), 5 + 3);
    EXPECT_EQ(std::string(out), "a\\\\b\\\\c");
    EXPECT_EQ(dupbackslash(out, "\x95\\"), 4);  // a trail byte 0x5C too
    EXPECT_EQ(std::string(out), "\x95\\\\");
    std::string longtext(5000, 'a');
    static char big[10000];
    EXPECT_EQ(dupbackslash(big, longtext.c_str()), 4098);
}

namespace {

// A folder with a watched file; the tick count is set by the test.
class Watcher : public testing::Test {
protected:
    void SetUp() override
    {
        dir = makescratchdir();
        file = dir + "/w.txt";
        writefile(file, "x");
        // The file time is fixed and the tick count set to 5000 ms, so the polls are timed only by
        // tick().
        settime(file, 1000000000);
        tick(5000);
    }
    void TearDown() override
    {
        // Resets the tick override and clears the watcher globals so the next test starts with no
        // name.
        plat_settickcount(-1);
        setwatchname("");
        watchname[0] = watchlastname[0] = '\0';
        removescratchdir(dir);
    }
    void tick(long long ms) { plat_settickcount(ms); }
    void settime(const std::string& path, long long sec)
    {
        timespec times[2] = {{static_cast<time_t>(sec), 0}, {static_cast<time_t>(sec), 0}};
        ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
    }
    int poll()
    {
        testing::internal::CaptureStdout();
        int rc = pollwatch();
        printed = testing::internal::GetCapturedStdout();
        return rc;
    }
    std::string dir, file, printed;
};

}  // namespace

TEST_F(Watcher, ReportsAChangedTimeUntilTheNextStart)
{
    // A new name returns 7, and polls keep giving 7 until startwatch. After a start, the file is
    // looked at only once 300 ms have passed (5300 - 5000). A changed time is reported as 2 until
    // the next start. A successful touchwatch makes the next due poll report 1, and a second touch
    // returns -1.
    EXPECT_EQ(setwatchname(file.c_str()), 7);
    EXPECT_EQ(poll(), 7);  // a new name stays reported
    EXPECT_EQ(startwatch(), 0);
    EXPECT_EQ(poll(), 0);  // within 300 ms: not looked at
    settime(file, 1000000000 + 3600);
    tick(5299);
    EXPECT_EQ(poll(), 0);
    tick(5300);
    EXPECT_EQ(poll(), 2);
    tick(9000);
    EXPECT_EQ(poll(), 2);  // stays until the next start
    EXPECT_EQ(startwatch(), 0);
    tick(9400);
    EXPECT_EQ(poll(), 0);
    EXPECT_EQ(touchwatch(), 0);
    EXPECT_EQ(touchwatch(), -1);
    tick(9800);
    EXPECT_EQ(poll(), 1);
}

TEST_F(Watcher, DeletedFileAndWrappedTicks)
{
    // A tick count lower than at the start counts as wrapped and makes the poll due at once. A
    // missing file is reported as 2 with "Not found.", and watchtime becomes -1.
    setwatchname((file + ";other").c_str());  // the first item of a list is watched
    EXPECT_EQ(startwatch(), 0);
    EXPECT_NE(watchtime, -1);
    ASSERT_EQ(unlink(file.c_str()), 0);
    tick(4000);  // the count went back (wrapped): due at once
    EXPECT_EQ(poll(), 2);
    EXPECT_EQ(printed, "Not found.\n");
    EXPECT_EQ(watchtime, -1);

    testing::internal::CaptureStdout();
    EXPECT_EQ(startwatch(), -1);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Not found.\n");
    // A folder name and a wildcard name both fail to start, each printing its own notice.
    setwatchname(dir.c_str());
    testing::internal::CaptureStdout();
    startwatch();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Not found.\n");  // a folder is no file
    setwatchname((dir + "/*").c_str());
    testing::internal::CaptureStdout();
    EXPECT_EQ(startwatch(), -1);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Directory.\n");
}

TEST_F(Watcher, EmptyOrUnchangedNamesChangeNothing)
{
    // An empty name, and a name equal to the current one, both return 0 and start nothing.
    EXPECT_EQ(setwatchname(""), 0);
    EXPECT_EQ(poll(), 0);
    EXPECT_EQ(setwatchname(file.c_str()), 7);
    startwatch();
    EXPECT_EQ(setwatchname(file.c_str()), 0);
    tick(6000);
    EXPECT_EQ(poll(), 0);
}

// Names longer than the watcher's storage are kept to 259 bytes, never cut inside a character.
TEST_F(Watcher, LongNamesAreCutBetweenWholeCharacters)
{
    {
        LocaleOverride utf8("ja_JP.UTF-8");
        // The three-byte character would cross byte 259, so the cut ends before it at 258. A plain
        // ASCII name is cut at exactly 259.
        std::string name = std::string(258, 'a') + "\xE3\x81\x82" + std::string(100, 'b');
        EXPECT_EQ(setwatchname(name.c_str()), 7);
        EXPECT_EQ(std::string(watchname), std::string(258, 'a'));
        EXPECT_EQ(std::string(watchlastname), std::string(258, 'a'));
        setwatchname(std::string(1000, 'c').c_str());
        EXPECT_EQ(std::strlen(watchname), 259u);
    }
    LocaleOverride sjis("ja_JP.SJIS");
    std::string name = std::string(258, 'a') + "\x82\xA0" + "b";
    setwatchname(name.c_str());
    EXPECT_EQ(std::string(watchname), std::string(258, 'a'));
    // A double-byte character starting at offset 258 would end past 259 and is dropped; one
    // starting at 257 ends at 259 and is kept.
    name = std::string(257, 'a') + "\x82\xA0" + "b";
    setwatchname(name.c_str());
    EXPECT_EQ(std::string(watchname), std::string(257, 'a') + "\x82\xA0");
}
