/*
 * Tests reading and writing the setup file that holds a model name and four twist axes. The
 * fixture gives each test a scratch folder and resets the four axes, their set flags, the four
 * recorded reference rotations and both name buffers. It then reads or writes through the path
 * functions while capturing stdout, so the printed messages can be compared exactly. A read turns
 * each three-number direction into a quarter turn and sets that axis's flag. A write checks the
 * recorded rotations first and touches the file only when all of them pass. Results seen here are
 * 0 for success, 3 for refused values, -1 when the file cannot be opened and 4 when writing fails.
 */
#include <csignal>
#include <cmath>
#include <cstring>
#include <string>

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include "options/options.h"
#include "platform/platform.h"
#include "support/support.h"
#include "tests/testfiles.h"

namespace {

// The float nearest sin 45° = cos 45°, so a quarter turn about a unit direction (x, y, z) is (x·h,
// y·h, z·h, h).
constexpr float halfsqrt2 = 0.707106769f;
// Its vector part is zero, so an axis left at this value is refused after a read; see the
// withinitial column below.
const quat identity{0.0f, 0.0f, 0.0f, 1.0f};
// A quarter turn about y: a value that passes the reader's check, used as "valid before the read".
const quat validaxis{0.0f, halfsqrt2, 0.0f, halfsqrt2};

class VmdSetup : public testing::Test {
protected:
    // Every test starts from axes that a read would refuse, with no flag set.
    void SetUp() override
    {
        dir = makescratchdir();
        setaxes(identity, 0);
        // A pure x direction, so a write finds usable rotations unless a test changes one.
        for (quat* r : {&leftarmtwistrefrot, &lefthandtwistrefrot, &rightarmtwistrefrot, &righthandtwistrefrot})
            *r = quat{1.0f, 0.0f, 0.0f, 0.0f};
        // Both name buffers are cleared so that a name left by an earlier test cannot match an
        // expectation.
        std::memset(motionmodelname, 0, sizeof motionmodelname);
        std::memset(vmdsetupmodelname, 0, sizeof vmdsetupmodelname);
    }
    void TearDown() override { removescratchdir(dir); }

    // Flag 0 means "not set by a read"; a read that takes an axis leaves 0xFF in its flag.
    static void setaxes(const quat& q, std::uint8_t flag)
    {
        twistaxisLA = twistaxisLH = twistaxisRA = twistaxisRH = q;
        twistaxisLAset = twistaxisLHset = twistaxisRAset = twistaxisRHset = flag;
    }
    // Writes text as vmdsetup.ini in the scratch folder and reads it back; stdout is captured even
    // when the caller does not want it, so nothing leaks into the test log.
    int read(const std::string& text, std::string* printed = nullptr)
    {
        std::string path = dir + "/vmdsetup.ini";
        writefile(path, text);
        testing::internal::CaptureStdout();
        int rc = vmdsetupreadpath(path.c_str());
        std::string out = testing::internal::GetCapturedStdout();
        if (printed != nullptr) *printed = out;
        return rc;
    }
    int write(const std::string& path, std::string* printed = nullptr)
    {
        testing::internal::CaptureStdout();
        int rc = vmdsetupwritepath(path.c_str());
        std::string out = testing::internal::GetCapturedStdout();
        if (printed != nullptr) *printed = out;
        return rc;
    }
    std::string dir;
};

// Uses a float-tolerant compare because these expectations are computed with multiplications that
// need not round the same way as the reader.
void expectquat(const quat& q, float x, float y, float z, float w)
{
    EXPECT_FLOAT_EQ(q.x, x);
    EXPECT_FLOAT_EQ(q.y, y);
    EXPECT_FLOAT_EQ(q.z, z);
    EXPECT_FLOAT_EQ(q.w, w);
}

}  // namespace

TEST_F(VmdSetup, ReadsAxesAsQuarterTurnsAboutTheirDirection)
{
    struct Row {
        std::string text;
    };
    // Lowercase key, blanks around "=", numbers on separate lines, and CRLF with trailing blanks
    // all parse alike; "2 0 0" still gives x = h, so the direction is normalized before it is
    // scaled.
    for (const char* text : {"LA=1 0 0\n", "la = 2 0 0\n", "LA=\n1\n0\n0\n", "  LA= 1 0 0 \r\n"}) {
        setaxes(validaxis, 0);
        EXPECT_EQ(read(text), 0) << text;
        EXPECT_EQ(twistaxisLA.x, halfsqrt2);
        EXPECT_EQ(twistaxisLA.y, 0.0f);
        EXPECT_EQ(twistaxisLA.w, halfsqrt2);
        EXPECT_EQ(twistaxisLAset, 0xFF);
        EXPECT_EQ(twistaxisLHset, 0);
    }
    setaxes(validaxis, 0);
    // "0 0 3" normalizes to (0, 0, 1), giving z = h and w = h.
    EXPECT_EQ(read("LA= 1 0 0\nLA= 0 0 3\n"), 0);  // the later value wins
    expectquat(twistaxisLA, 0.0f, 0.0f, halfsqrt2, halfsqrt2);
}

TEST_F(VmdSetup, AxesWithoutDirectionAreRefused)
{
    const std::string refusedLH = "Retrived 左手捩 bone data not appropreate. \n"_sj;
    struct Row {
        std::string text;
        int withvalid;     // result when the axes held valid values before the read
        int withinitial;   // result with the initial (0, 0, 0, 1)
    };
    // The empty and comment-only rows pass from validaxis but fail from identity, so axes a read
    // does not mention keep their value and are checked anyway; 1e20 and 1e-25 are refused like 0
    // 0 0 even though they have a direction, and 1e39 does not fit a float at all.
    const Row rows[] = {
        {"Model=\"m\"\n", 0, 3},
        {"", 0, 3},
        {"LA= 1, 0, 0\n", 0, 3},  // a comma stops the reading; the axis keeps its value
        {"LA= 1e20 1e20 1e20\n", 3, 3},
        {"LA= 1e-25 1e-25 1e-25\n", 3, 3},
        {"LA= 1e39 0 0\n", 3, 3},
        {"LA= 0 0 0\n", 3, 3},
    };
    for (const Row& row : rows) {
        setaxes(validaxis, 0);
        EXPECT_EQ(read(row.text), row.withvalid) << row.text;
        setaxes(identity, 0);
        EXPECT_EQ(read(row.text), row.withinitial) << row.text;
    }
    setaxes(validaxis, 0);
    std::string out;
    // A refused axis is left as (0, 0, 0, 0) with its flag set, and the message names that axis's
    // bone.
    EXPECT_EQ(read("LA= 0 0 0\n", &out), 3);
    expectquat(twistaxisLA, 0.0f, 0.0f, 0.0f, 0.0f);
    EXPECT_EQ(twistaxisLAset, 0xFF);
    EXPECT_EQ(out, "Retrived 左腕捩 bone data not appropreate. \n"_sj);
    setaxes(validaxis, 0);
    // After the comma error the read still returns 0, because LA keeps validaxis.
    EXPECT_EQ(read("LA= 1, 0, 0\n", &out), 0);
    EXPECT_EQ(out, "LA: second parameter (floating point) retriving error. \n");
    // Only LA is valid here, and only LH's message is printed, not RA's or RH's.
    setaxes(identity, 0);
    twistaxisLA = validaxis;
    EXPECT_EQ(read("", &out), 3);
    EXPECT_EQ(out, refusedLH);
}

TEST_F(VmdSetup, ReaderLexicalCases)
{
    struct Row {
        std::string text;
        std::string printed;
    };
    // Each stray character is reported with its hex code and line, and the read still returns 0;
    // the x after 255 c's is reported, while a lone "/" prints nothing.
    const Row rows[] = {
        {"//" + std::string(255, 'c') + "x\n", "Error reading setup file at ('x') (78) at line 1. \n"},
        {"/ \n", ""},
        {"LAH= 1 0 0\n", ""},  // LA fails at the H, which completes LH
        {"LX 1\n", "Error reading setup file at ('X') (58) at line 1. \nError reading setup file at ('1') (31) at line 1. \n"},
        // The l that breaks Model off starts the L keys, which the "=" breaks off in turn.
        {"Modl=1\n", "Error reading setup file at ('=') (3D) at line 1. \nError reading setup file at ('1') (31) at line 1. \n"},
        {"LA 1\n", "Error reading setup file at ('1') (31) at line 1. \n"},  // the "=" is required
    };
    for (const Row& row : rows) {
        setaxes(validaxis, 0);
        std::string out;
        EXPECT_EQ(read(row.text, &out), 0) << row.text;
        EXPECT_EQ(out, row.printed) << row.text;
    }
    setaxes(validaxis, 0);
    // The key that matched is LH, not LA, so only LH's flag changes.
    EXPECT_EQ(read("LAH= 1 0 0\n"), 0);
    EXPECT_EQ(twistaxisLHset, 0xFF);
    EXPECT_EQ(twistaxisLAset, 0);
}

TEST_F(VmdSetup, ModelNameIsCutBetweenCharacters)
{
    setaxes(validaxis, 0);
    // 31 two-byte characters and 8 bytes: 70 bytes, of which 62 fit whole.
    std::string name;
    for (int k = 0; k < 31; k++) name += "\x8D\xB6";
    name += "abcdefgh";
    // 31 pairs make 62 bytes and "a" makes the 63rd, which is the substr(0, 63) expected.
    ASSERT_EQ(read("Model=\"" + name + "\"\n"), 0);
    EXPECT_EQ(std::string(vmdsetupmodelname), name.substr(0, 63));
    // Now the 70 bytes are "a", the 31 pairs and "abcdefg"; the 63 kept are the "a" and all 31
    // pairs, and the wide copy starts with that "a".
    name = std::string(1, 'a') + name.substr(0, 69);  // now a pair would straddle byte 63
    ASSERT_EQ(read("Model=\"" + name + "\"\n"), 0);
    EXPECT_EQ(std::string(vmdsetupmodelname), name.substr(0, 63));
    EXPECT_EQ(vmdsetupmodelnameW[0], u'a');

    std::string out;
    // An unquoted name is also cut at 63 bytes; the messages start at the first m that did not
    // fit.
    ASSERT_EQ(read("Model=" + std::string(300, 'm') + "\n", &out), 0);
    EXPECT_EQ(std::strlen(vmdsetupmodelname), 63u);
    EXPECT_EQ(out.find("Error reading setup file at ('m')"), 0u);  // the rest of the token is stray text
    // An unquoted name ends at a blank, so LA can follow on the same line.
    ASSERT_EQ(read("model= \x8D\xB6\x82\xA0 LA= 1 0 0\n"), 0);
    EXPECT_STREQ(vmdsetupmodelname, "\x8D\xB6\x82\xA0");
    EXPECT_EQ(std::u16string(vmdsetupmodelnameW), u"\u5DE6\u3042");
}

TEST_F(VmdSetup, ReadsByUtf16PathAndMissingFile)
{
    // The file name is not ASCII, so the UTF-16 path has to be converted back to match the file on
    // disk.
    std::string path = dir + "/\xE5\xB7\xA6.ini";
    writefile(path, "LA= 1 0 0\n");
    char16_t wide[1024];
    ASSERT_GE(plat_utf8toutf16(path.c_str(), wide, 1024), 0);
    setaxes(validaxis, 0);
    EXPECT_EQ(vmdsetupreadpathW(wide), 0);
    EXPECT_EQ(twistaxisLAset, 0xFF);
    testing::internal::CaptureStdout();
    // A missing file returns -1 and prints nothing.
    EXPECT_EQ(vmdsetupreadpath((dir + "/missing.ini").c_str()), -1);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
}

TEST_F(VmdSetup, WritesFiveLinesAndReadsThemBack)
{
    std::strcpy(motionmodelname, "\x8F\x89\x89\xB9");
    // LA's direction is written negated, while LH's is written unchanged.
    leftarmtwistrefrot = quat{-0.48f, 0.6f, 0.64f, 0.5f};
    lefthandtwistrefrot = quat{0.0f, -0.6f, 0.8f, 0.5f};
    // (0, 0, 2) is written as its unit direction 0 0 1, and (3, 4, 0), whose length is 5, as 0.6
    // 0.8 0.
    rightarmtwistrefrot = quat{0.0f, 0.0f, 2.0f, 0.0f};
    righthandtwistrefrot = quat{3.0f, 4.0f, 0.0f, 0.0f};
    std::string path = dir + "/vmdsetup.ini";
    std::string out;
    ASSERT_EQ(write(path, &out), 0);
    EXPECT_EQ(out, "Checking ... \nOK. \nWriting to  : " + path + " \nOK. \n");
    // Name quoted, axis lines indented by two blanks, every line ending in CRLF.
    EXPECT_EQ(readfile(path), "Model=\"\x8F\x89\x89\xB9\"\r\n"
                              "  LA= 0.48 -0.6 -0.64 \r\n"
                              "  LH= 0 -0.6 0.8 \r\n"
                              "  RA= 0 0 1 \r\n"
                              "  RH= 0.6 0.8 0 \r\n");

    setaxes(identity, 0);
    // Reading the written file back gives a quarter turn about each written direction.
    ASSERT_EQ(vmdsetupreadpath(path.c_str()), 0);
    EXPECT_STREQ(vmdsetupmodelname, "\x8F\x89\x89\xB9");
    expectquat(twistaxisLA, 0.48f * halfsqrt2, -0.6f * halfsqrt2, -0.64f * halfsqrt2, halfsqrt2);
    expectquat(twistaxisRH, 0.6f * halfsqrt2, 0.8f * halfsqrt2, 0.0f, halfsqrt2);

    char16_t wide[1024];
    ASSERT_GE(plat_utf8toutf16((dir + "/w.ini").c_str(), wide, 1024), 0);
    testing::internal::CaptureStdout();
    ASSERT_EQ(vmdsetupwritepathW(wide), 0);
    // The wide-path writer prints an empty path after "Writing to".
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Checking ... \nOK. \nWriting to  :  \nOK. \n");
    EXPECT_EQ(readfile(dir + "/w.ini"), readfile(path));
}

TEST_F(VmdSetup, WriterRefusesAndFails)
{
    std::string path = dir + "/vmdsetup.ini";
    writefile(path, "earlier");
    // A vector part of length 0.005 is refused like a NaN one, and the earlier content stays.
    leftarmtwistrefrot = quat{0.005f, 0.0f, 0.0f, 1.0f};
    std::string out;
    EXPECT_EQ(write(path, &out), 3);
    EXPECT_EQ(out, "Checking ... \n" + std::string("Recorded 左腕捩 bone data not appropreate for learning. \n"_sj));
    EXPECT_TRUE(out.find("\x8D\xB6\x98\x72\x9D\x80") != std::string::npos);
    leftarmtwistrefrot = quat{NAN, 0.0f, 0.0f, 1.0f};
    EXPECT_EQ(write(path), 3);
    EXPECT_EQ(readfile(path), "earlier");
    // Axes whose components or float length are not finite are refused like short
    // ones, in any slot: written, they would give "nan" or "0 0 0".
    leftarmtwistrefrot = lefthandtwistrefrot = rightarmtwistrefrot = quat{1.0f, 0.0f, 0.0f, 0.0f};
    // 1e20 squared (1e40) and 2·(2e19)² (8e38) both exceed the float maximum of about 3.4e38,
    // while 1e19 squared (1e38) fits.
    const quat unusable[] = {{INFINITY, 0.0f, 0.0f, 0.0f}, {1e20f, 0.0f, 0.0f, 0.0f},
                             {0.0f, -INFINITY, 1.0f, 0.0f}, {2e19f, 2e19f, 0.0f, 0.0f}};
    for (const quat& q : unusable) {
        righthandtwistrefrot = q;
        EXPECT_EQ(write(path, &out), 3) << q.x << " " << q.y;
        EXPECT_EQ(out, "Checking ... \n" + std::string("Recorded 右手捩 bone data not appropreate for learning. \n"_sj));
    }
    EXPECT_EQ(readfile(path), "earlier");
    righthandtwistrefrot = quat{1e19f, 0.0f, 0.0f, 0.0f};  // large but finite: kept, written as a unit axis
    EXPECT_EQ(write(path, &out), 0);
    EXPECT_NE(readfile(path).find("  RH= 1 0 0 \r\n"), std::string::npos);
    righthandtwistrefrot = quat{1.0f, 0.0f, 0.0f, 0.0f};
    writefile(path, "earlier");

    leftarmtwistrefrot = quat{1.0f, 0.0f, 0.0f, 0.0f};
    // A missing folder gives -1; /dev/full opens but fails on writing, which gives 4.
    EXPECT_EQ(write(dir + "/nofolder/vmdsetup.ini"), -1);
    EXPECT_EQ(write("/dev/full", &out), 4);
    EXPECT_EQ(out, "Checking ... \nOK. \nWriting to  : /dev/full \nFile writing error.(or Disk full)\n"
                   "Cannot write to file at 000042=(0A) \n");

    // A file-size limit in a child process: the earlier file stays, no temporary file is left.
    std::fflush(nullptr);
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        std::signal(SIGXFSZ, SIG_IGN);
        struct rlimit lim = {10, 10};
        setrlimit(RLIMIT_FSIZE, &lim);
        std::_Exit(write(path) == 4 ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_EQ(readfile(path), "earlier");
    // One entry, the target itself, shows the temporary file was removed.
    EXPECT_EQ(countentries(dir), 1);
}
