// The start-up steps the drivers share, called in this process: console language,
// the banner's system line, the vmdsetup.ini step, the file-open dialog step and the
// usage text.
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "options/options.h"
#include "options/testreset.h"
#include "platform/platform.h"
#include "support/support.h"
#include "tests/testfiles.h"

namespace {

struct langrow {
    // A locale name as setconsolelang would find it in the environment; each row is run with
    // LocaleOverride set to this name.
    const char* locale;
    // Each of these is expected to be either 0 or 0xFF; the rows show japaneseuser set for both
    // Japanese codesets it accepts, with exactly one of sjis and utf8 set beside it.
    std::uint8_t japanese, sjis, utf8;
    int outcp;
    const char* text;
};

// Only the UTF-8 and SJIS codesets of ja_JP count as Japanese here: ja_JP.eucJP ends with all
// three flags clear, the OEM code page and the English word, the same as "C".
TEST(setconsolelang, FlagsAndBannerWordFollowTheLocale)
{
    const langrow rows[] = {
        {"C", 0, 0, 0, plat_cpoem, "(English mode) "},
        {"en_US.UTF-8", 0, 0, 0, plat_cputf8, "(English mode) "},
        {"ja_JP.UTF-8", 0xFF, 0, 0xFF, plat_cputf8, "(UTF-8日本語環境) "},
        {"ja_JP.SJIS", 0xFF, 0xFF, 0, plat_cpsjis, "(日本語環境) "_sj},
        {"ja_JP.eucJP", 0xFF, 0, 0, plat_cpoem, "(English mode) "},
    };
    for (const langrow& row : rows) {
        // Declared inside the loop body, so each row's override lives for one pass of the loop
        // only.
        LocaleOverride locale(row.locale);
        setconsolelang();
        EXPECT_EQ(japaneseuser, row.japanese) << row.locale;
        EXPECT_EQ(sjisconsole, row.sjis) << row.locale;
        EXPECT_EQ(utf8console, row.utf8) << row.locale;
        EXPECT_EQ(consoleoutcp, row.outcp) << row.locale;
        EXPECT_STREQ(consolelangtext(), row.text) << row.locale;
    }
    // The console flags are process-wide globals read by later tests, so they are recomputed under
    // "C" before the test returns.
    LocaleOverride locale("C");
    setconsolelang();
}

TEST(bannersysline, NamesSystemReleaseLanguageAndMachine)
{
    struct row {
        const char* sysname;
        const char* release;
        const char* machine;
        const char* line;
    };
    // The machine string is not always copied as given: x86_64 is printed as "(x64)", while
    // aarch64 and amd64 appear unchanged.
    const row rows[] = {
        {"Linux", "6.1.0-18-amd64", "x86_64", " on Linux 6.1.0-18-amd64 (English mode) (x64) \n"},
        {"Linux", "6.8.0", "aarch64", " on Linux 6.8.0 (English mode) (aarch64) \n"},
        {"FreeBSD", "14.0-RELEASE", "amd64", " on FreeBSD 14.0-RELEASE (English mode) (amd64) \n"},
    };
    // The line embeds consolelangtext(), so the language is pinned to English before the expected
    // lines are compared.
    LocaleOverride locale("C");
    setconsolelang();
    char line[512];
    for (const row& r : rows) {
        // The return is the length of the line written; for the first row that is 10 + 14 + 1 + 15
        // + 6 + 1 = 47 bytes.
        EXPECT_EQ(bannersysline(line, sizeof line, r.sysname, r.release, r.machine), static_cast<int>(std::strlen(r.line)));
        EXPECT_STREQ(line, r.line);
    }
    // uname failed: no release, and the machine the program was built for.
    bannersysline(line, sizeof line, nullptr, "", "");
    // Only the prefix is checked on every build, because the machine in brackets is the build's
    // own; the whole line is compared only on x86_64.
    EXPECT_EQ(std::string(line).rfind(" on Linux (English mode) (", 0), 0u) << line;
#if defined(__x86_64__)
    EXPECT_STREQ(line, " on Linux (English mode) (x64) \n");
#endif
    // A long release is cut to the buffer.
    const std::string release(600, 'r');
    // A 40-byte buffer holds 39 characters and the terminator, and the return is the 39 that fit,
    // not the length the full line would need.
    EXPECT_EQ(bannersysline(line, 40, "Linux", release.c_str(), "x86_64"), 39);
    EXPECT_EQ(std::strlen(line), 39u);
    {
        LocaleOverride sjis("ja_JP.SJIS");
        setconsolelang();
        bannersysline(line, sizeof line, "Linux", "6.1", "x86_64");
        EXPECT_EQ(std::string(line), std::string(" on Linux 6.1 ") + "(日本語環境) "_sj + "(x64) \n");
    }
    // Runs after the SJIS block's scope has closed, so the flags are recomputed and the Japanese
    // state is not carried into later tests.
    setconsolelang();
}

// A scratch folder as the program's folder, and the settings of a fresh process.
class StartupStep : public testing::Test {
protected:
    // Each test starts from fresh option globals, with a new scratch folder as the program folder
    // in both the char and char16_t copies, and with the console language taken from the current
    // locale.
    void SetUp() override
    {
        opttestreset();
        dir = makescratchdir();
        std::string folder = dir + "/";
        std::strcpy(exedir, folder.c_str());
        std::u16string folderW = wide(folder);
        // size() + 1 units are copied so that the terminating zero of the wide string comes along.
        std::memcpy(exedirW, folderW.c_str(), (folderW.size() + 1) * sizeof(char16_t));
        setconsolelang();
    }
    void TearDown() override
    {
        // Clears the prompt answers DialogStep installs, so no later dialog reads them.
        plat_setpromptlines(nullptr);
        exedir[0] = '\0';
        exedirW[0] = 0;
        opttestreset();
        removescratchdir(dir);
    }
    // Runs one step with stdout captured, hands its return value back through rc, and returns what
    // it printed.
    static std::string printed(int (*step)(), int* rc)
    {
        testing::internal::CaptureStdout();
        *rc = step();
        return testing::internal::GetCapturedStdout();
    }
    std::string dir;
};

// The raw bytes of the four axes in LA, LH, RA, RH order, so the comparisons below are exact to
// the bit rather than within a tolerance.
std::vector<std::uint8_t> axisbytes()
{
    std::vector<std::uint8_t> bytes;
    for (const quat* q : {&twistaxisLA, &twistaxisLH, &twistaxisRA, &twistaxisRH}) {
        const auto* p = reinterpret_cast<const std::uint8_t*>(q);
        bytes.insert(bytes.end(), p, p + sizeof(quat));
    }
    return bytes;
}

// The bytes twistaxessetbuiltin would leave, taken without disturbing the test's state: the
// current axes are saved first and written back before returning.
std::vector<std::uint8_t> builtinaxisbytes()
{
    quat saved[4] = {twistaxisLA, twistaxisLH, twistaxisRA, twistaxisRH};
    twistaxessetbuiltin();
    std::vector<std::uint8_t> bytes = axisbytes();
    twistaxisLA = saved[0];
    twistaxisLH = saved[1];
    twistaxisRA = saved[2];
    twistaxisRH = saved[3];
    return bytes;
}

// The line vmdsetupstartup prints in English mode when it falls back to the built-in model.
const char* const builtinline = "Converting setup: Model [Orvane-type standard V.2] \n";

TEST_F(StartupStep, RejectedVmdSetupLeavesNoSlotMarkedGiven)
{
    // The reader stores the left-arm axis and marks it given before it rejects the file.
    writefile(dir + "/vmdsetup.ini", "Model=\"m\"\n  LA= 1 0 0 \n");
    testing::internal::CaptureStdout();
    // The file gives the LA axis alone, so the read ends with rcaxesunfit.
    EXPECT_EQ(vmdsetupreadpath((dir + "/vmdsetup.ini").c_str()), rcaxesunfit);
    testing::internal::GetCapturedStdout();
    // The state the startup step must undo: a bare read has already marked the left arm's axis as
    // given.
    ASSERT_EQ(twistaxisLAset, 0xFF);

    opttestreset();
    int rc = 0;
    std::string out = printed(vmdsetupstartup, &rc);
    EXPECT_NE(rc, 0);
    const std::string retrieved = "Retrived 左手捩 bone data not appropreate. \n"_sj;
    // The rejection message appears twice, followed by the built-in line; the axes then equal the
    // built-in set byte for byte.
    EXPECT_EQ(out, retrieved + retrieved + builtinline);
    EXPECT_EQ(axisbytes(), builtinaxisbytes());
    // So a target pose's LAT= can still supply the left arm's axis per file.
    EXPECT_EQ(twistaxisLAset, 0);
    EXPECT_EQ(twistaxisLHset, 0);
    EXPECT_EQ(twistaxisRAset, 0);
    EXPECT_EQ(twistaxisRHset, 0);
    // With vmdsetupgiven still 0, printusage names no model, as the usage test checks.
    EXPECT_EQ(vmdsetupgiven, 0);
}

TEST_F(StartupStep, MissingVmdSetupGivesBuiltinAxes)
{
    int rc = 0;
    // With no vmdsetup.ini present, only the built-in line is printed, and the step returns
    // rcopenfailed instead of 0.
    EXPECT_EQ(printed(vmdsetupstartup, &rc), builtinline);
    EXPECT_EQ(rc, rcopenfailed);
    EXPECT_EQ(axisbytes(), builtinaxisbytes());
    EXPECT_EQ(vmdsetupgiven, 0);
}

TEST_F(StartupStep, ReadVmdSetupMarksItGivenForTheUsageText)
{
    writefile(dir + "/vmdsetup.ini", "Model=\"m\"\n  LA= 1 0 0 \n  LH= 0 1 0 \n  RA= 1 0 0 \n  RH= 0 1 0 \n");
    int rc = -1;
    EXPECT_EQ(printed(vmdsetupstartup, &rc), "Converting setup: Model read from vmdsetup.ini \n");
    EXPECT_EQ(rc, 0);
    EXPECT_EQ(vmdsetupgiven, 0xFF);
    // The AND is 0xFF only when each of the four flags is 0xFF.
    EXPECT_EQ(twistaxisLAset & twistaxisLHset & twistaxisRAset & twistaxisRHset, 0xFF);

    testing::internal::CaptureStdout();
    printusage();
    std::string usage = testing::internal::GetCapturedStdout();
    // Once vmdsetupgiven is set, the model line sits between the -R and -AI lines.
    EXPECT_NE(usage.find("(only one model assignable) \n               now optimized for model [m] \n   -AI "),
              std::string::npos)
        << usage;
}

TEST_F(StartupStep, JapaneseConsoleGetsJapaneseSetupLines)
{
    LocaleOverride sjis("ja_JP.SJIS");
    setconsolelang();
    int rc = 0;
    EXPECT_EQ(printed(vmdsetupstartup, &rc), "Orvane式標準モデル(V.2)さんセットアップ \n"_sj);
    writefile(dir + "/vmdsetup.ini", "Model=\"m\"\n  LA= 1 0 0 \n  LH= 0 1 0 \n  RA= 1 0 0 \n  RH= 0 1 0 \n");
    // The first call ran with no vmdsetup.ini and printed the built-in wording; this second call
    // reads the file just written and prints the model's name in the Japanese wording.
    EXPECT_EQ(printed(vmdsetupstartup, &rc), std::string("mさんモデルセットアップ \n"_sj));
}

TEST_F(StartupStep, UsageTextPrintsBytesSignedAndOnePercentSign)
{
    // 255 shows up as "(default -1)" in the usage text, so this byte is printed as a signed value.
    LeftArmMode = 255;
    Fitting.level = 5;
    // 0.25 is printed as "0.25", with no trailing zeros.
    kLH = 0.25f;
    testing::internal::CaptureStdout();
    printusage();
    std::string usage = testing::internal::GetCapturedStdout();
    EXPECT_EQ(usage.rfind("\nUsage \n   Tarnwick [Options] <vmdFileName> (<vmdFileName> ...) \n", 0), 0u);
    // The mode line holds one literal '%', which must reach stdout neither doubled nor dropped.
    for (const char* line : {"   -LAxx   Left-arm    conversion mode (default -1) \n",
                             "   -kLHxx  Left-hand   twist separation ratio (default 0.25) \n",
                             "             mode:0= no-cnv, 1= mix-only, 2= k-ratio sep, 3= 100% sep. \n",
                             "   -FLxx   fitting level  (default 5) \n"})
        EXPECT_NE(usage.find(line), std::string::npos) << line;
    // No vmdsetup.ini has been read in this test, so no model is named.
    EXPECT_EQ(usage.find("now optimized"), std::string::npos);
}

class DialogStep : public StartupStep {
protected:
    void SetUp() override
    {
        StartupStep::SetUp();
        const char* argv[] = {"prog"};
        testing::internal::CaptureStdout();
        // The tables get the program name alone, so argcount and argcountW start at 1; the step's
        // added file becomes entry 1.
        fillargtables(1, argv);
        testing::internal::GetCapturedStdout();
    }
    // The step on the given prompt answers; its result, with what it printed.
    int step(std::vector<const char*> answers, std::string* out)
    {
        // The answers are passed on as a null-terminated array; with no answers the first entry is
        // already null, which the cancel test relies on.
        answers.push_back(nullptr);
        plat_setpromptlines(answers.data());
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        int rc = opendialogstep(4);
        *out = testing::internal::GetCapturedStdout();
        // Stderr is captured only to keep it off the test log; its text is dropped.
        testing::internal::GetCapturedStderr();
        return rc;
    }
};

TEST_F(DialogStep, ChosenFileJoinsBothTablesInUtf8AndResetsDisplayLevel)
{
    const std::string name = "ダンス.vmd";
    writefile(dir + "/" + name, "x");
    Info.displayLevel = 3;  // as from a setup file's -D3
    // Open descriptors are counted before the step, so any left open by its test-open would show
    // at the end.
    int fds = openfds();
    std::string out;
    EXPECT_EQ(step({name.c_str()}, &out), 0);
    // An accepted file prints nothing at all.
    EXPECT_EQ(out, "");
    ASSERT_EQ(argcount, 2);
    ASSERT_EQ(argcountW, 2);
    EXPECT_EQ(std::string(arglist[1]), dir + "/" + name);  // UTF-8, as the file system names it
    EXPECT_EQ(std::u16string(arglistW[1]), wide(dir + "/" + name));
    EXPECT_EQ(Info.displayLevel, 0);
    EXPECT_EQ(openfds(), fds);  // the test-open was closed
}

TEST_F(DialogStep, CancelLeavesTablesAndSettings)
{
    Info.displayLevel = 3;
    std::string out;
    // A cancel returns -1 and prints the line with stat=0000; the tables and displayLevel keep the
    // values they had.
    EXPECT_EQ(step({}, &out), -1);
    EXPECT_EQ(out, "\nCanceled File-Open Dialog Box. (stat=0000).\n");
    EXPECT_EQ(argcount, 1);
    EXPECT_EQ(argcountW, 1);
    EXPECT_EQ(Info.displayLevel, 3);
}

}  // namespace
