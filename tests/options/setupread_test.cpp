/*
 * Runs whole setup files through setupreadpath and compares everything printed to stdout. The
 * fixture installs a small table of test-only keywords under Z, one handler per file value reader.
 * Each handler echoes what it read, so the output shows the value and also whether reading went
 * on, stopped at the line or ended the file. Each read writes the text to the same scratch file
 * and captures stdout around the call. The encoding line printed first tells which encoding the
 * reader chose for the file.
 */
#include <array>
#include <cstdio>
#include <string>

#include <gtest/gtest.h>

#include "options/options.h"
#include "options/optparse.h"
#include "platform/platform.h"
#include "support/support.h"
#include "tests/testfiles.h"

namespace {

// Test-only keywords under Z, one for each value kind, echoing what they read.
void zdigit(optctx& ctx, const char*, const char*)
{
    // optskipeq takes '=' only when it is right under the cursor, so "-ZD 5" sees the blank,
    // prints the absent value 9, and the 5 is then reported as a stray byte.
    optskipeq(ctx);
    std::printf("ZD=%d \n", optreaddigit(ctx, 9, false));
}

void zfloat(optctx& ctx, const char*, const char*)
{
    // Blanks may follow the '=' but not come before it: "-ZF= 1.5e1" reads 15, while "-ZF =1"
    // fails.
    optfileskipeq(ctx);
    float v = 0.0f;
    if (optfilefloat(ctx, &v) != 0) {
        std::printf("-ZF: first parameter (floating point) retriving error. \n");
        // Setting stop ends the whole file, so in "-ZD3 -ZF x -ZD4" the last keyword never prints.
        ctx.stop = true;
        return;
    }
    std::printf("ZF=%g \n", static_cast<double>(v));
}

void zranged(optctx& ctx, const char* path, const char*)
{
    // Blanks are accepted only after an '='. "-ZR 0.5" is therefore a syntax error, and each
    // remaining byte is reported separately.
    optfileeqblanks(ctx);
    float v = 0.0f;
    // The handler passes its own messages and bounds -1..1 with a minus sign allowed, and it
    // prints only when the call returns 0. Because the handler never sets stop, an illegal value
    // ends only this keyword: 1.001 and 1e39 (too big for a float, so inf) are both reported in
    // one line.
    if (optfileranged(ctx, true, -1.0, 1.0, path, "-ZR: syntax error. \n", "-ZR: parameter retriving error. \n",
                      "-ZR: illegal value %g. \n", &v) == 0)
        std::printf("ZR=%g \n", static_cast<double>(v));
}

void zint(optctx& ctx, const char*, const char*)
{
    optfileskipeq(ctx);
    std::int32_t v = 0;
    // "123456" prints the overflow notice and fails, and stop then skips "-ZD1". "-ZI x" is
    // different: it returns 0 with v at 0 and leaves 'x' to the frame reader. Digits that end the
    // file with no line end also fail.
    if (optfileint(ctx, &v) != 0) {
        std::printf("-ZI: first parameter (integer) retriving error. \n");
        ctx.stop = true;
        return;
    }
    std::printf("ZI=%ld \n", static_cast<long>(v));
}

void zlong(optctx& ctx, const char*, const char*)
{
    optfileskipeq(ctx);
    std::int32_t v = 0;
    // This handler does not set stop, so the line goes on after a failed read and "-ZD1" still
    // prints.
    if (optfilelong(ctx, &v) != 0) {
        std::printf("-ZL: frameno (long integer) retriving error. \n");  // ends only this value
        return;
    }
    std::printf("ZL=%ld \n", static_cast<long>(v));
}

void zname(optctx& ctx, const char*, const char*)
{
    // The '=' must come right after the keyword; otherwise the keyword is reported as
    // unrecognized, and the text that follows is read as stray bytes.
    if (!optfilerequireeq(ctx)) {
        optunrecognized(ctx, "ZN", nullptr);
        return;
    }
    char name[17];
    // name holds 16 bytes plus the terminator, and a longer name is cut to 16 with -1 returned. An
    // unquoted name ends at ';' and consumes it, while a quoted name leaves the ';' to be
    // reported.
    int n = optfilename(ctx, name, sizeof name);
    std::printf("ZN=\"%s\" (%d) \n", name, n);
}

// The bare "Z" entry sends any unknown Z keyword, such as "-ZX", to optunrecognized.
constexpr std::array<optnode, 7> testnodes = {{
    {"Z", optsetupfileonly, {}, {optunrecognized, nullptr}},
    {"ZD", optsetupfileonly, {}, {zdigit, nullptr}},
    {"ZF", optsetupfileonly, {}, {zfloat, nullptr}},
    {"ZR", optsetupfileonly, {}, {zranged, nullptr}},
    {"ZI", optsetupfileonly, {}, {zint, nullptr}},
    {"ZL", optsetupfileonly, {}, {zlong, nullptr}},
    {"ZN", optsetupfileonly, {}, {zname, nullptr}},
}};

class SetupFile : public testing::Test {
protected:
    void SetUp() override
    {
        dir = makescratchdir();
        // The test table is installed before any read and cleared in TearDown, so other suites see
        // only the real keywords.
        optsettestnodes(testnodes);
    }
    void TearDown() override
    {
        optsettestnodes({});
        removescratchdir(dir);
    }
    // Reads text as a setup file; returns what was printed.
    std::string read(const std::string& text, int* rc = nullptr)
    {
        // Every read overwrites the same file in this test's scratch folder.
        std::string path = dir + "/test.ini";
        writefile(path, text);
        testing::internal::CaptureStdout();
        int result = setupreadpath(path.c_str());
        std::string out = testing::internal::GetCapturedStdout();
        if (rc != nullptr) *rc = result;
        return out;
    }
    std::string dir;
};

const std::string utf8line = " -- (UTF-8 setup reading ...) \n";
const std::string sjisline = " -- (SJIS setup reading ...) \n";

}  // namespace

TEST_F(SetupFile, FrameLines)
{
    struct Row {
        std::string text;
        std::string printed;
    };
    // Every row returns 0, even one that prints errors. A Shift-JIS byte, even inside a comment,
    // switches the encoding line. A UTF-8 byte-order mark is not skipped: it is reported byte by
    // byte.
    const Row rows[] = {
        {"", utf8line},
        {"# comment\n// another\n-/ and another\n", utf8line},
        {"# \x8D\xB6\x98\x72\n", sjisline},  // a Shift-JIS comment makes the file Shift-JIS
        {"- x\n", utf8line + "  Option -[ ]: could not be recognized. \n"
                             "Error reading setup file at ('x') (78) at line 1. \n"},
        {"-5\n", utf8line + "  Option -[5]: could not be recognized. \n"},
        {"-Y1\n", utf8line + "  Option -[Y]: could not be recognized. \n"
                             "Error reading setup file at ('1') (31) at line 1. \n"},
        {"\n\n  x\n", utf8line + "Error reading setup file at ('x') (78) at line 3. \n"},
        {"\x1A\n", utf8line + "Error reading setup file at ('\x1A') (1A) at line 1. \n"},
        {"\x81\n", sjisline + "Error reading setup file at ('\x81') (81) at line 1. \n"},
        {"-EC=5 -ec5\n", utf8line},
        {"-EC 5\n", utf8line + "Error reading setup file at ('5') (35) at line 1. \n"},
        {"-NX\n", utf8line + "  Option -N[X]: could not be recognized. \n"
                             "Error reading setup file at ('X') (58) at line 1. \n"},
        {"-UX\n", utf8line + "Error reading setup file at ('X') (58) at line 1. \n"},
        {"-WX\n", utf8line + "Error reading setup file at ('X') (58) at line 1. \n"},
        {"\xEF\xBB\xBF\n", utf8line + "Error reading setup file at ('\xEF') (EF) at line 1. \n"
                                      "Error reading setup file at ('\xBB') (BB) at line 1. \n"
                                      "Error reading setup file at ('\xBF') (BF) at line 1. \n"},
        {"-", utf8line + "  Option -[\xFF]: could not be recognized. \n"},
    };
    for (const Row& row : rows) {
        int rc = -9;
        EXPECT_EQ(read(row.text, &rc), row.printed) << row.text;
        EXPECT_EQ(rc, 0);
    }
}

TEST_F(SetupFile, CommentsStopAfter255Characters)
{
    // 255 characters after '#' are skipped; a 256th is read as text and reported as a stray byte.
    // For "//", the limit counts from after both slashes.
    EXPECT_EQ(read("#" + std::string(255, 'a') + "\nx\n"),
              utf8line + "Error reading setup file at ('x') (78) at line 2. \n");
    EXPECT_EQ(read("#" + std::string(256, 'a') + "\nx\n"),
              utf8line + "Error reading setup file at ('a') (61) at line 1. \n"
                         "Error reading setup file at ('x') (78) at line 2. \n");
    EXPECT_EQ(read("//" + std::string(255, 'a') + "b\n"),
              utf8line + "Error reading setup file at ('b') (62) at line 1. \n");
}

TEST_F(SetupFile, ValueReaders)
{
    struct Row {
        std::string text;
        std::string printed;  // after the encoding line
    };
    const Row rows[] = {
        // A failed float ends the file; what came before stays.
        {"-ZD3 -ZF x -ZD4\n", "ZD=3 \n-ZF: first parameter (floating point) retriving error. \n"},
        {"-ZF= 1.5e1\n", "ZF=15 \n"},
        {"-ZF =1\n", "-ZF: first parameter (floating point) retriving error. \n"},  // no blank before "="
        {"-ZI123456 -ZD1\n", "Integer too Large.\n-ZI: first parameter (integer) retriving error. \n"},
        {"-ZI x\n", "ZI=0 \nError reading setup file at ('x') (78) at line 1. \n"},  // no digit stores 0
        {"-ZI 42", "-ZI: first parameter (integer) retriving error. \n"},  // digits at the very end
        {"-ZL12345678901 -ZD1\n", "Integer(long) too Large.\n-ZL: frameno (long integer) retriving error. \nZD=1 \n"},
        {"-ZR x\n", "-ZR: syntax error. \nError reading setup file at ('x') (78) at line 1. \n"},
        {"-ZR=-1 -ZR=1 -ZR=1.001 -ZR=1e39\n", "ZR=-1 \nZR=1 \n-ZR: illegal value 1.001. \n-ZR: illegal value inf. \n"},
        {"-ZR=-x\n", "-ZR: parameter retriving error. \n"},
        {"-ZD 5\n", "ZD=9 \nError reading setup file at ('5') (35) at line 1. \n"},  // the digit at once
        {"-ZD=5\n", "ZD=5 \n"},
        {"-ZR 0.5\n", "-ZR: syntax error. \nError reading setup file at ('0') (30) at line 1. \n"
                      "Error reading setup file at ('.') (2E) at line 1. \n"
                      "Error reading setup file at ('5') (35) at line 1. \n"},  // blanks only after "="
        {"-ZN \"a\"\n", "  Option -ZN[ ]: could not be recognized. \n"
                        "Error reading setup file at ('\"') (22) at line 1. \n"
                        "Error reading setup file at ('a') (61) at line 1. \n"
                        "Error reading setup file at ('\"') (22) at line 1. \n"},  // "=" required at once
        {"-ZN= 'a b';x\n", "ZN=\"a b\" (3) \nError reading setup file at (';') (3B) at line 1. \n"
                           "Error reading setup file at ('x') (78) at line 1. \n"},
        {"-ZN=ab;c\n", "ZN=\"ab\" (2) \nError reading setup file at ('c') (63) at line 1. \n"},
        {"-ZN=0123456789abcdefXY\n", "ZN=\"0123456789abcdef\" (-1) \nError reading setup file at ('Y') (59) at line 1. \n"},
        {"-ZX\n", "  Option -Z[X]: could not be recognized. \nError reading setup file at ('X') (58) at line 1. \n"},
    };
    for (const Row& row : rows) EXPECT_EQ(read(row.text), utf8line + row.printed) << row.text;
}

TEST_F(SetupFile, QuotedNamesInBothEncodings)
{
    // ひじ ends in 0x98: Shift-JIS pairing would take the closing quote into the name.
    EXPECT_EQ(read("-ZN=\"\xE3\x81\xB2\xE3\x81\x98\" -ZD1\n"), utf8line + "ZN=\"\xE3\x81\xB2\xE3\x81\x98\" (6) \nZD=1 \n");
    // After a UTF-8 file the flag is 0xFF, and after a Shift-JIS file it is 0, so it follows the
    // encoding of the last file read.
    EXPECT_EQ(setupreadutf8, 0xFF);
    EXPECT_EQ(read("-ZN=\"\x82\xD0\x82\xB6\" -ZD1\n"), sjisline + "ZN=\"\x82\xD0\x82\xB6\" (4) \nZD=1 \n");
    EXPECT_EQ(setupreadutf8, 0);
}

TEST_F(SetupFile, OpenedByEitherPath)
{
    std::string path = dir + "/\xE5\xB7\xA6.ini";
    writefile(path, "-ZD1 x\n");
    char16_t wide[1024];
    // The same non-ASCII path is converted to UTF-16 so that the wide-path entry point can open
    // the same file; both reads must print the same text.
    ASSERT_GE(plat_utf8toutf16(path.c_str(), wide, 1024), 0);
    testing::internal::CaptureStdout();
    EXPECT_EQ(setupreadpath(path.c_str()), 0);
    std::string narrow = testing::internal::GetCapturedStdout();
    testing::internal::CaptureStdout();
    EXPECT_EQ(setupreadpathW(wide), 0);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), narrow);

    testing::internal::CaptureStdout();
    // A missing file and a folder both return -1 and print nothing, not even an encoding line.
    EXPECT_EQ(setupreadpath((dir + "/missing.ini").c_str()), -1);
    EXPECT_EQ(setupreadpath(dir.c_str()), -1);  // a folder is no setup file
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
}
