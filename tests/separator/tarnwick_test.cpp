// Whole runs of tarnwick in a scratch folder: banner, usage, setup files, and the two
// passes over the arguments.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/support.h"
#include "tests/separator/progrun.h"

namespace {

// A prefix test that on failure shows the first head.size() + 200 characters of the actual text
// beside the wanted head; rfind(head, 0) can match only at position 0.
testing::AssertionResult startswith(const std::string& text, const std::string& head)
{
    if (text.rfind(head, 0) == 0) return testing::AssertionSuccess();
    return testing::AssertionFailure() << "the text begins\n" << text.substr(0, head.size() + 200) << "\nnot\n" << head;
}

// The release the banner prints is the running kernel's, so the expected banner is built from
// plat_sysinfo at test time; a nonzero return from plat_sysinfo fails the test.
std::string kernelrelease()
{
    char sysname[256], release[256], machine[256];
    EXPECT_EQ(plat_sysinfo(sysname, sizeof sysname, release, sizeof release, machine, sizeof machine), 0);
    return release;
}

// The system line ends in "(x64)", so every whole-run banner compared here assumes an x86-64 Linux
// host.
std::string bannerlines(const std::string& language)
{
    return "Tarnwick  VMD twist-motion separator V1.21i10  (C) the project contributors\n"
           " (Full-capture motion supported) \n"
           " on Linux " + kernelrelease() + " " + language + "(x64) \n";
}

const std::string builtinline = "Converting setup: Model [Orvane-type standard V.2] \n";
// Printed when the file-open dialog gets no answer, which is the case for every run here without a
// file argument.
const std::string cancelled = "\nCanceled File-Open Dialog Box. (stat=0000).\n";

// The whole usage text under a fresh process's defaults; since tests compare it in full, any
// change to a default or a wording has to be made here too.
const std::string usagetext =
    "\n"
    "Usage \n"
    "   Tarnwick [Options] <vmdFileName> (<vmdFileName> ...) \n"
    " Options \n"
    "   -R      learning pose reference model (only one model assignable) \n"
    "   -AI     auto key-frame insertion ON  \n"
    "   -LAxx   Left-arm    conversion mode (default 2) \n"
    "   -LHxx   Left-hand   conversion mode (default 2) \n"
    "   -RAxx   Right-arm   conversion mode (default 2) \n"
    "   -RHxx   Right-hand  conversion mode (default 2) \n"
    "             mode:0= no-cnv, 1= mix-only, 2= k-ratio sep, 3= 100% sep. \n"
    "   -WTE    Wrist-to-Elbow Correction mode (default 0) \n"
    "   -ATE    Arm-to-Elbow   Correction mode (default 0) \n"
    "   -SLVxx  Sleeve mode  (default 0) \n"
    "   -kLAxx  Left-arm    twist separation ratio (default 1) \n"
    "   -kLHxx  Left-hand   twist separation ratio (default 1) \n"
    "   -kLWxx  Left-wrist  twist separation ratio (default 1) \n"
    "   -kRAxx  Right-arm   twist separation ratio (default 1) \n"
    "   -kRHxx  Right-hand  twist separation ratio (default 1) \n"
    "   -kRWxx  Right-wrist twist separation ratio (default 1) \n"
    "             In mode 3, above k parameters are ignored and fixed to k=1.0. \n"
    "   -kSLV   Sleeve-mode affecting ratio        (default 1) \n"
    "   -EAxx   error admittance of pose angle  (default 1.5) \n"
    "   -TAxx   twist angle step admittance     (default 140) \n"
    "   -SAxx   sum angle step admittance       (default 90) \n"
    "   -SRxx   sum angle ratio admittance      (default 5.5) \n"
    "   -EHAxx  elbow hinge axis angle          (default 15) \n"
    "   -CHK    warning abnormal arm motion     (default 0) \n"
    "   -NN     AI-based pose estimation        (default 0) \n"
    "   -SORT   sorting only (0) \n"
    "   -LIST   listing only (0) \n"
    "   -FLxx   fitting level  (default 3) \n"
    "   -ND     cancel displaying dialogue (no dialogue) (non-stop)  \n"
    "   -NDxx   cancel displaying dialogue (no dialogue) (Level xx)  \n";

// A scratch folder holding tarnwick and in/dance.vmd.
class Tarnwick : public testing::Test {
protected:
    // The progscratch member s is built before this constructor body runs, so its folder exists
    // when the dance is copied into in/.
    Tarnwick() { s.copyin(std::string(TESTDATA) + "/wavefile/wavefile_v2.vmd", "in/dance.vmd"); }
    // What follows the banner and setup line of an English run that ends with status
    // (the run's final box on stderr is the end-of-run tests' concern).
    std::string afterstart(const std::vector<std::string>& args, int status = 0)
    {
        // Checks the exit status and that the output opens with the English banner and the
        // built-in setup line, then returns what follows them.
        progrun r = s.run(args);
        EXPECT_EQ(r.status, status);
        std::string head = bannerlines("(English mode) ") + builtinline;
        EXPECT_EQ(r.out.rfind(head, 0), 0u) << r.out;
        // The min keeps substr from throwing when the output is shorter than the expected head;
        // the failed EXPECT above has already reported that case.
        return r.out.substr(std::min(head.size(), r.out.size()));
    }
    progscratch s{"tarnwick"};
};

TEST_F(Tarnwick, NoArgumentCancelsTheDialogAndPrintsTheUsageText)
{
    // No arguments means the dialog step runs; with no answer it cancels, the usage text follows,
    // and the status is still 0.
    progrun r = s.run({});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.out, bannerlines("(English mode) ") + builtinline + cancelled + usagetext);
}

TEST_F(Tarnwick, ConsoleLanguageFollowsTheLocale)
{
    struct row {
        const char* locale;
        std::string language;
        std::string setupline;
    };
    const row rows[] = {
        {"ja_JP.UTF-8", "(UTF-8日本語環境) ", builtinline},
        {"ja_JP.SJIS", "(日本語環境) "_sj, std::string("Orvane式標準モデル(V.2)さんセットアップ \n"_sj)},
        {"ja_JP.eucJP", "(English mode) ", builtinline},
    };
    for (const row& r : rows) {
        progopts opts;
        opts.locale = r.locale;
        progrun run = s.run({}, opts);
        EXPECT_EQ(run.status, 0) << r.locale;
        // Only ja_JP.SJIS changes the setup line's wording; ja_JP.UTF-8 changes the banner's
        // language word but keeps the English setup line.
        EXPECT_EQ(run.out.rfind(bannerlines(r.language) + r.setupline + cancelled, 0), 0u) << r.locale << "\n" << run.out;
    }
}

TEST_F(Tarnwick, SetupFilesAreReadFromTheProgramsFolder)
{
    s.write("angsetup.ini", "-FL5\n");
    progrun r = s.run({});
    EXPECT_EQ(r.status, 0);
    // The setup file is echoed between the banner and the setup line, and its -FL5 also changes
    // the default shown in the usage text.
    std::string setup = " -- (UTF-8 setup reading ...) \nFitting.level = 5 \n -- angsetup.ini read-in. \n";
    EXPECT_EQ(r.out.rfind(bannerlines("(English mode) ") + setup + builtinline, 0), 0u) << r.out;
    EXPECT_NE(r.out.find("   -FLxx   fitting level  (default 5) \n"), std::string::npos);
}

TEST_F(Tarnwick, ProgramStartedThroughPathReadsSetupFilesBesideItself)
{
    s.write("timsetup.ini", "-FL4\n");
    // The program runs from work/, so finding -FL4 and never -FL6 shows that the setup file is
    // looked up beside the binary, not in the current folder.
    s.write("work/timsetup.ini", "-FL6\n");  // the current folder's must not be read
    progopts opts;
    opts.cwd = "work";
    opts.argv0 = "tarnwick";
    // With argv0 a bare name, the program's own folder can only be learned from PATH, which here
    // holds the scratch folder alone.
    opts.env = {{"PATH", s.dir()}};
    progrun r = s.run({}, opts);
    EXPECT_EQ(r.status, 0);
    EXPECT_NE(r.out.find("Fitting.level = 4 \n -- timsetup.ini read-in. \n"), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find("Fitting.level = 6"), std::string::npos);
}

TEST_F(Tarnwick, VmdSetupModelIsNamedInTheUsageText)
{
    s.write("vmdsetup.ini", "Model=\"m\"\n  LA= 1 0 0 \n  LH= 0 1 0 \n  RA= 1 0 0 \n  RH= 0 1 0 \n");
    progrun r = s.run({});
    EXPECT_EQ(r.out.rfind(bannerlines("(English mode) ") + "Converting setup: Model read from vmdsetup.ini \n" + cancelled,
                          0),
              0u)
        << r.out;
    EXPECT_NE(r.out.find("(only one model assignable) \n               now optimized for model [m] \n"),
              std::string::npos);
}

TEST_F(Tarnwick, RejectedVmdSetupFallsBackToTheBuiltinAxes)
{
    s.write("vmdsetup.ini", "Model=\"m\"\n  LA= 1 0 0 \n");
    progrun r = s.run({});
    // The bone name prints as UTF-8 bytes, not as Shift-JIS, since the run's console is English.
    const std::string retrieved = "Retrived 左手捩 bone data not appropreate. \n";  // the name in UTF-8 under LC_ALL=C
    EXPECT_EQ(r.out.rfind(bannerlines("(English mode) ") + retrieved + retrieved + builtinline + cancelled, 0), 0u)
        << r.out;
    EXPECT_EQ(r.out.find("now optimized"), std::string::npos);
}

// The first pass, up to the line the file pass begins each input with.
TEST_F(Tarnwick, FirstPassAppliesOptionsInOrderAndTestOpensFiles)
{
    // Each argument is handled in order as it comes, and the pass ends with a blank line.
    EXPECT_TRUE(startswith(afterstart({"-FL2", "in/dance.vmd", "-ND"}),
                "Fitting.level = 2 \n -- correctly opened in ANSI or UTF-8. \nDisplaying.dialogue = OFF. \n\n"));
    // Both open attempts fail, and the run ends with status 255.
    EXPECT_TRUE(startswith(afterstart({"in/missing.vmd"}, 255),
                " -- could not open in ANSI or UTF-8. (***) \n -- could not open in UTF-16. (***) \n\n"));
    // A path beginning with '/' is a file, not an option.
    EXPECT_TRUE(startswith(afterstart({s.path("in/dance.vmd")}), " -- correctly opened in ANSI or UTF-8. \n\n"));
    // A name beginning with '-' is reached as ./-name.vmd.
    s.copyin(s.path("in/dance.vmd"), "-take.vmd");
    // The ./ prefix keeps the leading '-' from being read as the start of an option.
    EXPECT_TRUE(startswith(afterstart({"./-take.vmd"}), " -- correctly opened in ANSI or UTF-8. \n\n"));
}

TEST_F(Tarnwick, FixedOutputNameIsStoredInTheFilePass)
{
    // The name is shown with ".vmd" appended and only after the open line, that is, in the file
    // pass.
    EXPECT_TRUE(startswith(afterstart({"-FNFIX=take", "in/dance.vmd"}),
                " -- correctly opened in ANSI or UTF-8. \n FixedOutputFileName = \"take.vmd\" \n\n"));
}

TEST_F(Tarnwick, OptionStringsRepeatTheirSyntaxMessagesInTheFilePass)
{
    // Applied and echoed once; the stray byte is reported in both passes.
    EXPECT_TRUE(startswith(afterstart({"-TA140x", "in/dance.vmd"}),
                "TwistAngleStepAdmittance = 140 \n\nOption error: <x> 78 -- correctly opened in ANSI or UTF-8. \n"
                           "\nOption error: <x> 78\n"));
}

TEST_F(Tarnwick, ExtraArgumentsBeyondTheTableAreReportedAndFailTheRun)
{
    // 600 arguments against a table that takes 510: the other 90 are reported and the run fails
    // with argsleftoutresult.
    progrun r = s.run(std::vector<std::string>(600, "-D0"));
    EXPECT_EQ(r.status, argsleftoutresult);
    std::string expected = bannerlines("(English mode) ") + "Too many command line parameters.\n" +
                           "90 command line parameter(s) not taken.\n" + builtinline;
    // Each of the 510 arguments taken is echoed once in the file pass; since none names a file,
    // the run ends with "No file was output".
    for (int i = 0; i < 510; i++) expected += "Info.displayLevel = 0. \n";
    expected += " No file was output. \n\n";
    EXPECT_EQ(r.out, expected);
}

TEST_F(Tarnwick, LongArgumentsAreTakenWhole)
{
    // Far longer than any path buffer of the system: test-opened and stepped over unharmed.
    std::string longpath = "in/" + std::string(60000, 'a') + ".vmd";
    const std::string out = afterstart({longpath, "-D0"}, 255);
    EXPECT_TRUE(startswith(out, " -- could not open in ANSI or UTF-8. (***) \n -- could not open in UTF-16. (***) \n"
                                "Info.displayLevel = 0. \n\n"));
    EXPECT_NE(out.find("\nCould not open VMD file: \n  " + std::string(60000, 'a') + ".vmd \n"), std::string::npos);
}

}  // namespace
