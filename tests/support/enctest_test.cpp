/*
 * Tests the two file-encoding checks, chkfileutf8 and chkfilesjis, and their UTF-16-path forms
 * against a table of file contents. The parameterized EncodingTest fixture runs every case twice,
 * once with narrow paths and once with UTF-16 paths. Each case writes its bytes into a scratch
 * folder, captures stdout, and compares the returned codes and any printed fault messages with the
 * table. It also checks that the scanner's open-descriptor count is back to its starting value
 * afterwards. A last test runs the enctool program that sits beside the test binary and expects
 * the same messages, followed by one "utf8=… sjis=…" line.
 */
#include <climits>
#include <cstdio>
#include <string>

#include <dirent.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/platform.h"
#include "support/support.h"
#include "tests/testfiles.h"

namespace {

// The test tool lies beside this test program.
std::string enctoolpath()
{
    char self[PATH_MAX];
    // readlink writes no terminator, so the string is built from the count n; when n is zero or
    // negative, the bare name "enctool" is left for the shell to find.
    ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    if (n <= 0) return "enctool";
    std::string path(self, static_cast<std::size_t>(n));
    // Keeps the directory with its trailing slash; if the path had no slash, npos + 1 wraps to 0
    // and the result is just "enctool".
    return path.substr(0, path.rfind('/') + 1) + "enctool";
}

// Runs the tool; its standard output, and its exit status in *status.
std::string runenctool(const std::string& args, int* status)
{
    // The tool path is single-quoted so a directory containing spaces survives the shell; args go
    // in as given, so callers quote their own paths.
    std::string cmd = "'" + enctoolpath() + "' " + args;
    std::string out;
    std::FILE* p = popen(cmd.c_str(), "r");
    // If popen fails, the test gets status -1 and empty output, so the test's output comparison
    // fails instead of hanging.
    if (p == nullptr) {
        *status = -1;
        return out;
    }
    // Reads every byte, NULs included, until the tool closes its output; only then does pclose
    // wait for it.
    for (int c; (c = std::fgetc(p)) != EOF;) out += static_cast<char>(c);
    // Only a normal exit yields the tool's exit code; a death by signal gives -1.
    int rc = pclose(p);
    *status = WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
    return out;
}

// Selects the entry points each test calls: the char-path functions or the W functions given
// wide(path).
enum class Open { narrow, utf16 };

std::string openname(const testing::TestParamInfo<Open>& info)
{
    return info.param == Open::narrow ? "NarrowPath" : "Utf16Path";
}

struct filecase {
    const char* what;
    std::string bytes;     // the file's content
    int utf8;
    int sjis;
    std::string printed;   // the Shift-JIS test's fault messages
};

const std::string hijiude = "\x82\xD0\x82\xB6\x98\x72";  // "ひじ腕" in Shift-JIS, leads below 0xE0
const std::string hiragana = "\xE3\x81\xB2";             // "ひ" in UTF-8

// Only rows with a bad trail byte or a 0x80 lead byte expect printed text, one bracketed message
// each. The "a\0b" row is built with an explicit length of 3 because a plain literal would stop at
// the NUL.
const filecase files[] = {
    {"plain ASCII", "modelName=x\r\nLA 1 0 0\r\n", 7, 7, ""},
    {"empty", "", 7, 7, ""},
    {"Shift-JIS kana and kanji", "name=" + hijiude + "\r\n", 0, 7, ""},
    {"Shift-JIS kanji from lead 0xE0", hijiude + "\xE0\x40", 0, 15, ""},
    {"ends in a lone lead byte", "ab\x82", 0, 3, ""},
    {"bad trail byte", "\x81\x20", 0, 1, "[81 20(x)](2nd byte==0x00-3F) "},
    {"bad trail after lead 0xE0", "\xE0\x20", 0, 1, "[E0 20(x)](2nd byte==0x00-3F) "},
    {"fault then lead 0xE0 passes", "\x81\x20\xE0\x40", 0, 9, "[81 20(x)](2nd byte==0x00-3F) "},
    {"lead 0x80", "\x80\x41z", 0, 2, "[80(x) 41] (1st byte==0x80) "},
    {"bytes 0xFD-0xFF", "a\xFD", 0, 15, ""},
    {"UTF-8 with a byte-order mark", "\xEF\xBB\xBF" "abc", 7, 15, ""},
    {"UTF-8 kana", hiragana + "=" + hiragana + "\n", 7, 15, ""},
    {"byte 0x00 is a character", std::string("a\0b", 3), 7, 7, ""},
    {"UTF-8 cut by the end", "a\xE3\x81", 0, 15, ""},
    {"UTF-8 bad continuation byte", "\xE3\x41\x42", 0, 15, ""},
};

// Each test gets its own folder; afterwards the scanner must hold no file.
class EncodingTest : public testing::TestWithParam<Open> {
protected:
    void SetUp() override
    {
        // fds is the descriptor count before the test touches anything; later tests compare
        // against it to catch a file left open.
        dir = makescratchdir();
        fds = openfds();
    }
    void TearDown() override
    {
        // Releases any file the scanner still holds, for example after a failed assertion, before
        // the folder is removed.
        rsfclose();
        removescratchdir(dir);
    }
    bool wideopen() const { return GetParam() == Open::utf16; }
    int utf8test(const std::string& path) const
    {
        return wideopen() ? chkfileutf8W(wide(path).c_str()) : chkfileutf8(path.c_str());
    }
    int sjistest(const std::string& path) const
    {
        return wideopen() ? chkfilesjisW(wide(path).c_str()) : chkfilesjis(path.c_str());
    }
    // What both tests print when the file does not open.
    std::string openfailure(const std::string& path) const
    {
        // Two lines, because callers run both checks on the path; the UTF-16 form prints fixed
        // text with no path.
        if (wideopen()) return "Cannot open (RDs). \nCannot open  .\n";
        return "Cannot open " + path + " .\nCannot open " + path + " .\n";
    }
    std::string dir;
    int fds = 0;
};

INSTANTIATE_TEST_SUITE_P(BothOpens, EncodingTest, testing::Values(Open::narrow, Open::utf16), openname);

}  // namespace

TEST_P(EncodingTest, ClassifiesFiles)
{
    for (const filecase& row : files) {
        SCOPED_TRACE(row.what);
        std::string path = dir + "/setup.ini";
        writefile(path, row.bytes);
        testing::internal::CaptureStdout();
        int base = openfds();  // the capture holds a file of its own
        int utf8 = utf8test(path);
        // Each check must close its file before returning, whatever the content.
        EXPECT_EQ(openfds(), base);
        int sjis = sjistest(path);
        EXPECT_EQ(openfds(), base);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), row.printed);
        EXPECT_EQ(utf8, row.utf8);
        EXPECT_EQ(sjis, row.sjis);
    }
}

TEST_P(EncodingTest, ReadsTheWholeOfALongFile)
{
    std::string text;
    for (int i = 0; i < 10000; i++) text += hiragana;
    std::string path = dir + "/macro.ini";
    writefile(path, text);
    // 30,000 bytes of well-formed UTF-8 give the same code as the plain ASCII row.
    EXPECT_EQ(utf8test(path), 7);
    writefile(path, text + "\xFF");  // the only fault, far beyond the first read block
    // A single bad byte at offset 30,000 turns the result to 0, so the check must read to the end
    // of the file rather than stop after its first block.
    EXPECT_EQ(utf8test(path), 0);
    EXPECT_EQ(openfds(), fds);
}

TEST_P(EncodingTest, FileThatDoesNotOpenGivesMinusOne)
{
    std::string missing = dir + "/missing.ini";
    std::string folder = dir + "/folder.ini";
    // A directory exists but cannot be read as a file, so it must fail the same way a missing file
    // does.
    ASSERT_EQ(mkdir(folder.c_str(), 0700), 0);
    for (const std::string& path : {missing, folder}) {
        testing::internal::CaptureStdout();
        int utf8 = utf8test(path);
        int sjis = sjistest(path);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), openfailure(path)) << path;
        EXPECT_EQ(utf8, -1) << path;
        EXPECT_EQ(sjis, -1) << path;
    }
    EXPECT_EQ(openfds(), fds);
}

TEST_P(EncodingTest, ClosesAFileTheScannerHeldBefore)
{
    std::string other = dir + "/other";
    std::string path = dir + "/setup.ini";
    writefile(other, "x");
    writefile(path, "y");
    // Leaves the scanner holding "other", so each check must replace or close it and still leave
    // the descriptor count at fds.
    ASSERT_EQ(rsfopen(other.c_str()), 0);
    EXPECT_EQ(utf8test(path), 7);
    EXPECT_EQ(openfds(), fds);
    ASSERT_EQ(rsfopen(other.c_str()), 0);
    EXPECT_EQ(sjistest(path), 7);
    EXPECT_EQ(openfds(), fds);
}

TEST_P(EncodingTest, ToolPrintsBothResults)
{
    // The UTF-16 instantiation passes --wide to the tool; the tool exits with 0 even for a missing
    // file.
    const char* option = wideopen() ? "--wide " : "";
    for (const filecase& row : files) {
        SCOPED_TRACE(row.what);
        std::string path = dir + "/setup.ini";
        writefile(path, row.bytes);
        int status = 0;
        std::string out = runenctool(option + ("'" + path + "'"), &status);
        EXPECT_EQ(status, 0);
        EXPECT_EQ(out, row.printed + "utf8=" + std::to_string(row.utf8) + " sjis=" + std::to_string(row.sjis) + "\n");
    }
    std::string missing = dir + "/missing.ini";
    int status = 0;
    std::string out = runenctool(option + ("'" + missing + "'"), &status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(out, openfailure(missing) + "utf8=-1 sjis=-1\n");
}
