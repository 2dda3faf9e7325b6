/*
 * Checks the path helpers against one table and a set of directed cases. Each table row runs
 * through both the char and char16_t form of a helper via runnarrow and runwide, which prefill
 * their outputs so that a missing terminator or a stray write shows in the compared text.
 * LocaleOverride switches the narrow forms between Shift-JIS pair handling and plain UTF-8 bytes.
 * The FirstFile and FileFacts fixtures build a scratch folder in SetUp and delete it in TearDown,
 * and FileFacts also pins TZ, so that file lookup, timestamps and sizes are checked against known
 * files.
 */
#include <cstdlib>
#include <cstring>
#include <string>

#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/platform.h"
#include "support/support.h"
#include "tests/testfiles.h"

namespace {

// Converts a NUL-terminated UTF-16 string to UTF-8 in a 16384-byte stack buffer through
// plat_utf16toutf8; a negative result is recorded as a test failure rather than thrown.
std::string narrow(const char16_t* s)
{
    char buf[16384];
    EXPECT_GE(plat_utf16toutf8(s, buf, sizeof buf), 0);
    return buf;
}

// Selects the helper that runnarrow and runwide call; cutslash differs from the rest by editing a
// copy of the path in place instead of writing to a separate destination.
enum class Op { dir, cutext, ext, name, cutslash };

// The text a helper left in its output together with its return code, compared by the tests as a
// pair.
struct Result {
    std::string text;
    int rc;
};

// Runs one narrow helper on path into an 8192-byte buffer filled first with 0xDE bytes, so a
// result whose terminator is missing cannot compare equal to the expected text.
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
        // cutlastslash works on its argument, so the path is copied into the prefilled buffer
        // first; table paths stay far below 8192 bytes.
        std::strcpy(buf, path.c_str());
        rc = cutlastslash(buf);
        break;
    }
    return {buf, rc};
}

// UTF-16 counterpart of runnarrow: the path is widened with wide, the buffer filled with 0xDEDE
// units and the result narrowed back, so both forms share one expected UTF-8 string.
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
        // size() + 1 units, so the terminator is copied as well.
        std::memcpy(buf, src.c_str(), (src.size() + 1) * sizeof(char16_t));
        rc = cutlastslashW(buf);
        break;
    }
    return {narrow(buf), rc};
}

// One table case: helper, input, expected output text and expected return code, checked for both
// character widths.
struct PathRow {
    Op op;
    std::string path;
    std::string result;
    int rc;
};

// 300 'a' bytes plus a slash; the cutslash row expects 259 'a's back, so over-long input is held
// to a 259-character result.
const std::string longpath = std::string(300, 'a') + "/";

// Rules the rows pin down: getfileext returns -1 when it finds a dot and 0 otherwise, taking the
// last dot anywhere in the path, so "/a.b/motion" yields ".b/motion"; backslashes are ordinary
// characters for every helper; cutlastslash drops one trailing slash but never reduces "/" or
// "C:/", and leaves a path without a trailing slash alone.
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
        // The Op is printed as its int position because the enum has no printer of its own.
        EXPECT_EQ(n.text, r.result) << "narrow " << static_cast<int>(r.op) << " " << r.path;
        EXPECT_EQ(n.rc, r.rc) << "narrow " << static_cast<int>(r.op) << " " << r.path;
        Result w = runwide(r.op, r.path);
        EXPECT_EQ(w.text, r.result) << "wide " << static_cast<int>(r.op) << " " << r.path;
        EXPECT_EQ(w.rc, r.rc) << "wide " << static_cast<int>(r.op) << " " << r.path;
    }
}

// The same buffer serves as source and destination, so the helpers must give the right extension
// and name when the two overlap.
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
    // Under Shift-JIS the tests expect the slash after 0x81 to be taken as the second byte of a
    // pair and so not to split; under UTF-8 it is a separator again.
    const std::string path = "/a/\x81/b";
    {
        LocaleOverride sjis("ja_JP.SJIS");
        EXPECT_EQ(runnarrow(Op::dir, path).text, "/a/");
        EXPECT_EQ(runnarrow(Op::name, path).text, "\x81/b");
        // The trailing slash here pairs with the lead byte, so it stays; under the UTF-8 locale
        // below the same input loses it.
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
    // Even with the Shift-JIS locale active, getfiledirW splits at the last slash; the multibyte
    // UTF-8 sequence passes through wide and narrow unchanged.
    EXPECT_EQ(runwide(Op::dir, "/a/\xE3\x81\x82/b").text, "/a/\xE3\x81\x82/");
}

TEST(ChkIfPrefix, ComparesLettersWithoutCase)
{
    struct Row {
        const char* text;
        const char* prefix;
        int rc;
    };
    // chkifprefix returns 0 when prefix begins text and -1 otherwise; an empty prefix matches any
    // text, and the last row shows letters fold only within ASCII, 'v' matching 'V' while 0xE4 and
    // 0xC4 do not match.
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
    // Leaves exactly two entries, the file a.vmd and the folder sub, which the expected match
    // counts of every FirstFile test rely on.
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
        // Both 260-unit buffers get filler first so that an unterminated name cannot compare
        // equal; the wide name is narrowed before the comparison and the narrow result is
        // returned.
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
    // Naming the folder itself yields -1 and an empty name; a trailing slash, a file followed by a
    // slash, a missing folder in the pattern and a pattern without a match also give -1.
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
    // -2 with an empty name, distinct from the -1 for no match: the dot entries sort first and
    // only one folder is stepped over, so a.vmd is never reached.
    Result r = find(dir + "/*");
    EXPECT_EQ(r.rc, -2);
    EXPECT_EQ(r.text, "");
}

TEST_F(FirstFile, PatternMatchesWithoutCaseAndSkipsOneFolder)
{
    // The upper-case extension in the pattern still finds a.vmd, so matching ignores case.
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
    // '?' takes one character, so only a.vmd and B.vmd match; a.vmd comes back only if sorting
    // ignores case.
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
    // The working folder is restored right after the two lookups, before any result check, so
    // later tests do not run inside a folder TearDown removes.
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

TEST(PathExtras, ExtensionsOfThreeBytes)
{
    struct Row {
        std::string path, ext;
        int rc;
        std::string setpath;  // path after setfileext(path, ".jpeg")
        int setrc;
    };
    // getfileext3 keeps at most three bytes after the dot (".json" gives ".jso") and looks for the
    // dot only in the last name; setfileext cuts the new extension to the same three bytes,
    // returning -1 when it replaced an old extension and 0 when it appended one.
    const Row rows[] = {
        {"a/motion.vmd", ".vmd", -1, "a/motion.jpe", -1},
        {"a/motion.json", ".jso", -1, "a/motion.jpe", -1},
        {"a/motion", "", 0, "a/motion.jpe", 0},
        {"a.b/motion", "", 0, "a.b/motion.jpe", 0},   // only the name's dot counts
        {"a/x.tar.gz", ".gz", -1, "a/x.tar.jpe", -1},
        {"a/x.", ".", -1, "a/x.jpe", -1},
        {"a\\b.c", ".c", -1, "a\\b.jpe", -1},        // a backslash is part of the name
    };
    for (const Row& r : rows) {
        char buf[64];
        EXPECT_EQ(getfileext3(buf, r.path.c_str()), r.rc) << r.path;
        EXPECT_EQ(std::string(buf), r.ext) << r.path;
        std::strcpy(buf, r.path.c_str());
        EXPECT_EQ(setfileext(buf, ".jpeg"), r.setrc) << r.path;
        EXPECT_EQ(std::string(buf), r.setpath) << r.path;
    }
    // A new extension given without its dot still lands after one dot: "m.v" turns into "m.vmd".
    char buf[64] = "m.v";
    EXPECT_EQ(setfileext(buf, "vmd"), -1);  // without a leading dot
    EXPECT_EQ(std::string(buf), "m.vmd");

    LocaleOverride sjis("ja_JP.SJIS");
    // 'a' plus one two-byte pair fills the three bytes exactly, so the trailing 'b' is dropped.
    EXPECT_EQ(getfileext3(buf, "x.a\x95\x5C" "b"), -1);
    EXPECT_EQ(std::string(buf), ".a\x95\x5C");
    EXPECT_EQ(getfileext3(buf, "x.ab\x95\x5C"), -1);  // a pair that does not fit whole is left out
    EXPECT_EQ(std::string(buf), ".ab");
    std::strcpy(buf, "\x95\x2E" "a");  // 0x2E is a trail byte here, no dot
    EXPECT_EQ(setfileext(buf, "vmd"), 0);
    EXPECT_EQ(std::string(buf), "\x95\x2E" "a.vmd");
}

TEST(PathExtras, AbsolutePathsListItemsAndSeparators)
{
    // chkifabspath returns -1 for a leading '/' or a single letter before ':', and 0 for relative
    // paths, the empty string, a leading backslash and a digit or nothing before ':'.
    for (const char* p : {"/a", "C:x", "z:/", "/"}) EXPECT_EQ(chkifabspath(p), -1) << p;
    for (const char* p : {"a/b", "", "1:x", ":x", "\\a"}) EXPECT_EQ(chkifabspath(p), 0) << p;

    // The expected text equals the input, so no separator is rewritten and the result is 0.
    char path[] = "a/b\\c";
    EXPECT_EQ(slash2backslash(path), 0);
    EXPECT_EQ(std::string(path), "a/b\\c");

    struct Row {
        const char* list;
        int n;
        const char* item;
        int rc;
    };
    // getlistitem copies item n of a ';'-separated list, counting from 0; empty items and the
    // empty list give "" with 0, while an index past the last item or a negative one gives "" with
    // -1, and in each row the "junk" prefill is overwritten.
    const Row rows[] = {
        {"a;bb;c", 0, "a", 0}, {"a;bb;c", 1, "bb", 0}, {"a;bb;c", 2, "c", 0}, {"a;bb;c", 3, "", -1},
        {"a;;c", 1, "", 0},    {"", 0, "", 0},         {"a;", 1, "", 0},      {"a", -1, "", -1},
    };
    for (const Row& r : rows) {
        char item[16] = "junk";
        EXPECT_EQ(getlistitem(item, r.list, r.n), r.rc) << r.list << r.n;
        EXPECT_EQ(std::string(item), r.item) << r.list << r.n;
    }
    LocaleOverride sjis("ja_JP.SJIS");
    char item[16];
    EXPECT_EQ(getlistitem(item, "\x95\x3B;b", 1), 0);  // 0x3B after a lead byte is no separator
    EXPECT_EQ(std::string(item), "b");
}

TEST(PathExtras, RelativePaths)
{
    struct Row {
        const char* target;
        const char* reference;
        const char* rel;
    };
    // getrelpath climbs with ../ from the reference's folder (a reference without a trailing
    // separator is taken as a file) to the last separator or ':' it shares with the target;
    // different drives, a '//' start on either side and drive letters differing in case return the
    // target unchanged.
    const Row rows[] = {
        {"/a/b/c.txt", "/a/d/e/", "../../b/c.txt"},
        {"/a/b/c.txt", "/a/d/f.ini", "../b/c.txt"},
        {"/a/b/c.txt", "/a/b/", "c.txt"},
        {"/a/bc/x", "/a/b/", "../bc/x"},        // the common part ends at a separator
        {"C:a/x", "C:b/", "../a/x"},            // or at ':'
        {"C:/a/x", "D:/a/", "C:/a/x"},          // different drives
        {"c:/a/x", "C:/a/", "c:/a/x"},          // compared as they are
        {"//srv/x", "C:/a/", "//srv/x"},
        {"C:/a/x", "//srv/", "C:/a/x"},
        {"x", "y", "x"},
    };
    for (const Row& r : rows) {
        char dst[64];
        // getrelpath also prints the target, reference and result; the whole printed text is
        // captured and compared exactly.
        testing::internal::CaptureStdout();
        EXPECT_EQ(getrelpath(dst, r.target, r.reference), 0);
        EXPECT_EQ(testing::internal::GetCapturedStdout(),
                  std::string("\nTgt: ") + r.target + "\nRef: " + r.reference + "\n=> " + r.rel + "\n");
        EXPECT_EQ(std::string(dst), r.rel) << r.target << " " << r.reference;
    }
}

namespace {

// A folder whose files get their times set; TZ is fixed for the test.
class FileFacts : public testing::Test {
protected:
    // JST-9 puts local time nine hours ahead of UTC so the date fields have known values; any
    // earlier TZ is saved for TearDown.
    void SetUp() override
    {
        dir = makescratchdir();
        const char* old = std::getenv("TZ");
        hadtz = old != nullptr;
        if (hadtz) savedtz = old;
        setenv("TZ", "JST-9", 1);
    }
    void TearDown() override
    {
        if (hadtz)
            setenv("TZ", savedtz.c_str(), 1);
        else
            unsetenv("TZ");
        removescratchdir(dir);
    }
    // Sets access and modification time to the same second and nanosecond; AT_FDCWD resolves a
    // relative path against the working folder.
    void settime(const std::string& path, long long sec, long nsec)
    {
        timespec times[2] = {{static_cast<time_t>(sec), nsec}, {static_cast<time_t>(sec), nsec}};
        ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
    }
    std::string dir;
    bool hadtz = false;
    std::string savedtz;
};

// Fields in getfiledate's argument order; the defaulted equality compares a whole result at once.
struct Date {
    int year, month, day, weekday, hour, minute, second, ms;
    bool operator==(const Date&) const = default;
};

// Passes each Date field's address to getfiledate in that order and returns its code.
int datefrom(const std::string& path, Date* d)
{
    return getfiledate(&d->year, &d->month, &d->day, &d->weekday, &d->hour, &d->minute, &d->second, &d->ms,
                       path.c_str());
}

}  // namespace

TEST_F(FileFacts, TimeDateAndSizeOfTheFirstMatch)
{
    std::string f = dir + "/m.vmd";
    writefile(f, "12345");
    settime(f, 1700000000, 123456789);  // 2023-11-14 22:13:20.123 UTC, a Tuesday
    // Expected count in 100-nanosecond units: seconds plus a fixed offset, times 10^7, plus
    // 123456789 ns cut to 1234567 units.
    const long long filetime = (1700000000LL + 11644473600LL) * 10000000LL + 1234567;
    // getfiletime is expected to return bit 20 and up of that count, cut to 32 bits through
    // unsigned and then int.
    const int folded = static_cast<int>(static_cast<unsigned>(filetime >> 20));
    // The exact path and a pattern with an upper-case extension must give the same time, size and
    // date.
    for (const std::string& p : {f, dir + "/*.VMD"}) {
        EXPECT_EQ(getfiletime(p.c_str()), folded) << p;
        EXPECT_EQ(getfiletimeW(wide(p).c_str()), folded) << p;
        EXPECT_EQ(getfilesize(p.c_str()), 5) << p;
        EXPECT_EQ(getfilesizeW(wide(p).c_str()), 5) << p;
        Date d{};
        EXPECT_EQ(datefrom(p, &d), 0);
        // With UTC+9, 22:13:20 on the 14th becomes 07:13:20 on the 15th; weekday 4 here and 3 in
        // UTC count Sunday as 1, and ms 123 is the nanoseconds cut down.
        EXPECT_EQ(d, (Date{2023, 11, 15, 4, 7, 13, 20, 123}));  // JST: Wednesday morning
        Date w{};
        EXPECT_EQ(getfiledateW(&w.year, &w.month, &w.day, &w.weekday, &w.hour, &w.minute, &w.second, &w.ms,
                               wide(p).c_str()),
                  0);
        EXPECT_EQ(w, d);
    }
    // TZ changed mid-test moves the fields back to UTC; TearDown restores the saved TZ either way.
    setenv("TZ", "UTC0", 1);
    Date d{};
    EXPECT_EQ(datefrom(f, &d), 0);
    EXPECT_EQ(d, (Date{2023, 11, 14, 3, 22, 13, 20, 123}));
}

TEST_F(FileFacts, MissingFilesAndFoldersOnly)
{
    ASSERT_EQ(mkdir((dir + "/sub").c_str(), 0700), 0);
    struct Row {
        std::string path;
        int rc;
    };
    // A missing path and a bare folder give -1, '*' gives -2 as in FirstFile, and s* matching only
    // the folder gives -1; time, size and date must each return the same code.
    const Row rows[] = {{dir + "/missing", -1}, {dir + "/sub", -1}, {dir + "/*", -2}, {dir + "/s*", -1}};
    for (const Row& r : rows) {
        EXPECT_EQ(getfiletime(r.path.c_str()), r.rc) << r.path;
        EXPECT_EQ(getfilesize(r.path.c_str()), r.rc) << r.path;
        // Date starts at 9s, so comparing with Date{} shows the fields are zeroed on failure
        // rather than left alone.
        Date d{9, 9, 9, 9, 9, 9, 9, 9};
        EXPECT_EQ(datefrom(r.path, &d), r.rc) << r.path;
        EXPECT_EQ(d, (Date{}));
    }
}

// Sizes of 2^31 bytes and more do not fit an int: they read as the largest int, never
// as a negative size or as the "no file" results -1 and -2.
TEST_F(FileFacts, LargeSizesSaturate)
{
    struct Row {
        long long size;
        int result;
    };
    const Row rows[] = {
        {2147483647LL, 2147483647}, {2147483648LL, 2147483647}, {4294967294LL, 2147483647},
        {4294967295LL, 2147483647}, {4294967296LL + 5, 2147483647},
    };
    // Rows sit around 2^31 and 2^32, where a plain cast to int would go negative, and 4294967294
    // and 4294967295 would read as -2 and -1.
    for (const Row& r : rows) {
        std::string f = dir + "/sparse";
        writefile(f, "");
        // truncate extends the empty file to the row's size, so no data has to be written.
        ASSERT_EQ(truncate(f.c_str(), static_cast<off_t>(r.size)), 0);
        EXPECT_EQ(getfilesize(f.c_str()), r.result) << r.size;
    }
}
