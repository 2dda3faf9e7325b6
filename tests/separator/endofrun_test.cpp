// The end of a run: error-code lines, exit status, console summary and the final box
// by mode, in whole runs of the three programs and in this process on set run state;
// and what Brellow and Quistel do differently from Tarnwick.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "motion/motion.h"
#include "options/options.h"
#include "options/testreset.h"
#include "separator/separator.h"
#include "support/support.h"
#include "tests/separator/learnfixture.h"
#include "tests/separator/progrun.h"
#include "tests/testfiles.h"

namespace {

// Reference motion that each fixture copies into its scratch folder as the input under test.
const std::string danceref = std::string(TESTDATA) + "/wavefile/wavefile_v2.vmd";
// Header line that opens the final information box on standard error; many expectations are built
// by prefixing it to the box text.
const std::string infobox = "[VMD motion converter] (information)\n";

// A test tool's standard output.
std::string tool(const std::string& args) { return runcapture(testbinfolder() + args); }

// The size check comes first so the offset passed to compare cannot wrap below zero; an empty tail
// always matches.
bool endswith(const std::string& text, const std::string& tail)
{
    return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

// Counts non-overlapping matches: each search resumes just past the previous match, so "aaaa"
// holds "aa" twice, not three times.
int occurrences(const std::string& text, const std::string& part)
{
    int n = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) n++;
    return n;
}

// Each test gets its own scratch for the tarnwick program with in/dance.vmd already in place; the
// member s is built before the constructor body copies into it.
class RunEnd : public testing::Test {
protected:
    RunEnd() { s.copyin(danceref, "in/dance.vmd"); }
    progscratch s{"tarnwick"};
};

TEST_F(RunEnd, FailuresPrintTheirCodeLinesAndExitWithTheResult)
{
    // A second copy under a .txt name, which the scripted "cancel" row feeds to the program.
    s.copyin(danceref, "in/dance.txt");
    struct row {
        std::vector<std::string> args;
        const char* answers;  // TARNWICK_BOX_ANSWERS, or null
        int status;
        std::string outtail;
        bool box;  // the final box follows on stderr
    };
    // Each row gives the arguments, an optional scripted dialog answer, the exit status, the tail
    // of standard output and whether the box ends standard error. Code -1 shows up as status 255
    // because only the low byte of the exit value reaches the parent.
    const row rows[] = {
        {{"in/missing.vmd"}, nullptr, 255, "Error code -1. \n: cannot open file. \n No file was output. \n\n", true},
        // Code 1 has no second line; the summary of what was written before follows.
        {{"in/dance.txt"}, "cancel", 1, " => Cancel \n\nError code 1. \n No file was output. \n\n", true},
        // No summary and no box past dialog level 1; the exit status stays.
        {{"-ND", "in/missing.vmd"}, nullptr, 255, "Error code -1. \n: cannot open file. \n", false},
        {{"-ND2", "in/missing.vmd"}, nullptr, 255, "Error code -1. \n: cannot open file. \n", false},
    };
    for (const row& r : rows) {
        progopts opts;
        // The environment is set only for rows that script an answer, so the other rows run with
        // no answers given.
        if (r.answers != nullptr) opts.env = {{"TARNWICK_BOX_ANSWERS", r.answers}};
        const progrun run = s.run(r.args, opts);
        // Label for failure messages; for one-argument rows it names the file twice.
        const std::string what = r.args.back() + " " + r.args.front();
        EXPECT_EQ(run.status, r.status) << what;
        EXPECT_TRUE(endswith(run.out, r.outtail)) << what << "\n" << run.out;
        // Comparing against r.box checks both that the box appears when expected and that it is
        // absent otherwise.
        EXPECT_EQ(endswith(run.err, infobox + "  Auto key-frame insertion is OFF. \n\n   No file was converted. \n"), r.box)
            << what << "\n" << run.err;
    }
}

TEST_F(RunEnd, ConversionSummaryOfOneAndOfTwoFiles)
{
    const std::string frames = " Left  arm    %d  frame(s) \n Left  elbow  %d  frame(s) \n"
                               " Right arm    %d  frame(s) \n Right elbow  %d  frame(s) \n";
    // Fills the four counts into the template; 256 bytes hold the fixed text plus four integers.
    auto framelines = [&](int a, int b, int c, int d) {
        char buf[256];
        std::snprintf(buf, sizeof buf, frames.c_str(), a, b, c, d);
        return std::string(buf);
    };
    // The first run writes dance-cnv.vmd; every later run of dance.vmd here finds its name taken
    // and adds a number.
    progrun r = s.run({"in/dance.vmd"});
    EXPECT_EQ(r.status, 0);
    EXPECT_TRUE(endswith(r.out, "\nConversion OK. \n\n 1 file converted. \n\n")) << r.out;
    EXPECT_EQ(r.err, infobox + "Converting dance.vmd \nwith [Orvane-type standard V.2] model setup ... \n\n"
                               "  Auto key-frame insertion is OFF. \n\n" +
                         framelines(422, 433, 481, 465) + "=> Twisting-motion separation done. \n\n\ndance-cnv.vmd  was output. \n");

    // A UTF-8 console: the box names the input and the output as well.
    progopts utf8;
    // Second run, so the output becomes dance-cnv(1).vmd; the -ND run below writes
    // dance-cnv(2).vmd, and the SJIS run then gets (3).
    utf8.locale = "C.UTF-8";
    r = s.run({"in/dance.vmd"}, utf8);
    EXPECT_NE(r.err.find("Converting dance.vmd \n"), std::string::npos) << r.err;
    EXPECT_TRUE(endswith(r.err, "\n\ndance-cnv(1).vmd  was output. \n")) << r.err;

    // Past dialog level 1 neither summary nor box.
    r = s.run({"-ND", "in/dance.vmd"});
    // The console still reports the conversion, and a file is still written, which is why the
    // later name is (3).
    EXPECT_TRUE(endswith(r.out, "\nConversion OK. \n\n")) << r.out;
    EXPECT_EQ(r.err, "");

    progopts sjis;
    sjis.locale = "ja_JP.SJIS";
    r = s.run({"in/dance.vmd"}, sjis);
    EXPECT_TRUE(endswith(r.out, " 合計 1 個のファイルが変換されました. \n\n"_sj)) << r.out;
    EXPECT_NE(r.err.find("dance.vmd  を\nOrvane式標準モデル(V.2)さんのモデル特性を用いて変換: \n\n"_sj), std::string::npos);
    EXPECT_TRUE(endswith(r.err, "\n\ndance-cnv(3).vmd  を出力しました. \n"_sj)) << r.err;

    s.copyin(danceref, "in/copy.vmd");
    // With two identical inputs every frame total doubles: 422, 433, 481 and 465 become 844, 866,
    // 962 and 930 in the box below.
    r = s.run({"in/dance.vmd", "in/copy.vmd"});
    EXPECT_EQ(r.status, 0);
    EXPECT_TRUE(endswith(r.out, " Total 2 files converted. \n\n")) << r.out;
    // For several files the box drops the per-file "Converting" line and shows run totals instead.
    EXPECT_EQ(r.err, infobox + "  Auto key-frame insertion is OFF. \n\nAll files total \n" + framelines(844, 866, 962, 930) +
                         "=> Twisting-motion separation done. \n\n   2 files were converted. \n");
}

TEST_F(RunEnd, NothingToConvertReturnsAtOnce)
{
    // With every limb option given, the run ends with code 16 before writing anything: the input
    // folder still holds only dance.vmd, and no "No file was converted" box follows.
    progrun r = s.run({"-LA1", "-LH1", "-RA1", "-RH1", "in/dance.vmd"});
    EXPECT_EQ(r.status, 16);
    EXPECT_TRUE(endswith(r.out, "\nError code 16. \n: conversion aborted. \n")) << r.out;
    EXPECT_EQ(r.err.find("No file was converted"), std::string::npos) << r.err;
    EXPECT_EQ(countentries(s.path("in")), 1);
}

TEST_F(RunEnd, TurnedArmIsReportedPerFileAndRetriesCountedInTheSummary)
{
    const std::string fixtures = s.path("fx");
    // The helper tool builds fixture motions in fx; its own output is thrown away, and only a zero
    // exit lets the test continue.
    ASSERT_EQ(std::system((testbinfolder() + "sepfixtures " + fixtures + " > /dev/null").c_str()), 0);
    s.copyin(fixtures + "/jump.vmd", "in/jump.vmd");
    // Console form of the turned-arm report; the second limb line is indented by 28 extra spaces
    // so it lines up under the frame range.
    const std::string lines = " jump.vmd \n The converted VMD may have the motion \n twisting the arm(s) by 360 degrees. \n"
                              "  Left arm (between shoulder and wrist): frames 10 - 60  \n  " +
                              std::string(28, ' ') + "(abnormal posing: 40 - 50)  \n";
    progrun r = s.run({"-ATE", "-CHK", "in/jump.vmd"});
    EXPECT_EQ(r.status, 0);
    EXPECT_NE(r.out.find(lines + " Please confirm and adjust it manually. \n\n 1 file converted. \n"), std::string::npos)
        << r.out;
    // rfind(x, 0) == 0 means "starts with". The warning box repeats the first three report lines
    // up to " \n  Left", then adds a blank " \n" line before the limb lines.
    EXPECT_EQ(r.err.rfind("[VMD motion converter] (warning)\n" + lines.substr(0, lines.find(" \n  Left")) +
                              " \n \n  Left arm",
                          0),
              0u)
        << r.err;
    // The warning box comes before the information box, which then names the converted file.
    EXPECT_NE(r.err.find(" \n Please confirm and adjust it manually. \n" + infobox + "Converting jump.vmd \n"),
              std::string::npos)
        << r.err;

    // The retry prints its case and shows no box for it; the summary counts it.
    r = s.run({"-ATE", "-AUTORESET0", "-RETRY360", "in/jump.vmd", "in/dance.vmd"});
    EXPECT_EQ(r.status, 0);
    EXPECT_NE(r.out.find(lines + " Re-converted in keep-twist mode. \n\n"), std::string::npos) << r.out;
    EXPECT_EQ(r.err.rfind(infobox + " As the converted VMD was found to have the motion \n"
                                    " twisting the arm(s) by 360 degrees, \n re-conversion has been done in twist-keep mode. \n"
                                    "  (1 file(s)) \n \n  Auto key-frame insertion is OFF. \n",
                          0),
              0u)
        << r.err;
}

TEST_F(RunEnd, SortingBoxCountsTheFilesOrNamesTheOne)
{
    s.copyin(danceref, "in/b.vmd");
    s.copyin(danceref, "in/c.vmd");
    // Three inputs sorted in one run: the box gives only the count, while the rows below check
    // that a single file is named instead.
    progrun r = s.run({"-SORT", "in/dance.vmd", "in/b.vmd", "in/c.vmd"});
    EXPECT_EQ(r.status, 0);
    EXPECT_TRUE(endswith(r.out, "done. \n Total 3 files converted. \n\n")) << r.out;
    EXPECT_EQ(r.err, infobox + " 3 VMD files were sorted \n in the frame-time order. \n");

    struct row {
        const char* locale;
        std::string out;
        std::string box;
    };
    const row rows[] = {
        {"C", " 1 file converted. \n\n", " File: \n dance.vmd \n was converted \n in the frame-time order. \n"},
        {"C.UTF-8", " 1 file converted. \n\n", " File: \n dance.vmd \n was converted \n in the frame-time order. \n"},
        {"ja_JP.SJIS", " 合計 1 個のファイルが変換されました. \n\n"_sj,
         " ファイル： \n dance.vmd \n の並べ替え変換を行いました. \n"_sj},
    };
    // Each locale converts dance.vmd again; only the console tail and the box tail are compared,
    // so the growing output names do not matter here.
    for (const row& w : rows) {
        progopts opts;
        opts.locale = w.locale;
        r = s.run({"-SORT", "in/dance.vmd"}, opts);
        EXPECT_EQ(r.status, 0) << w.locale;
        EXPECT_TRUE(endswith(r.out, w.out)) << w.locale << "\n" << r.out;
        EXPECT_TRUE(endswith(r.err, w.box)) << w.locale << "\n" << r.err;
    }
}

TEST_F(RunEnd, ListingReportsTheListFile)
{
    progrun r = s.run({"-LIST", "in/dance.vmd"});
    EXPECT_TRUE(endswith(r.out, "done. \n List file was output.  \n\n"));
    EXPECT_EQ(r.err, infobox + " Bone/Morph list file \n list.txt was output. \n");
    // list.txt would replace the input: the failure texts.
    s.copyin(danceref, "list.txt");
    r = s.run({"-LIST", "list.txt"});
    EXPECT_EQ(r.status, 255);
    EXPECT_TRUE(endswith(r.out, "Error code -1. \n: cannot open file. \n Failed in outputting list file. \n\n")) << r.out;
    EXPECT_TRUE(endswith(r.err, infobox + " Failed in outputting \n bone/morph list file. \n")) << r.err;
}

// ---- The reports in this process, on set run state ----

class Summary : public testing::Test {
protected:
    // Resets the options and run sums, then sets the input globals to a real one-byte file, so the
    // report code finds a file to name. A nonzero left-arm block count marks something as
    // converted.
    void SetUp() override
    {
        opttestreset();
        resetrunsums();
        writefile(dir + "/take.vmd", "x");
        inputpath = dir + "/take.vmd";
        inputpathW = wide(inputpath);
        inputfilepart = "take.vmd";
        maxleftarmblock = 1;  // something converted
    }
    // Globals live for the whole process, so each one set by these tests is cleared again before
    // the scratch folder is removed.
    void TearDown() override
    {
        opttestreset();
        resetrunsums();
        maxleftarmblock = maxleftelbowblock = maxrightarmblock = maxrightelbowblock = 0;
        inputpath.clear();
        inputpathW.clear();
        removescratchdir(dir);
    }
    // One converted file of the run: its reports and sums.
    void converted(std::int8_t mode)
    {
        Conv.mode = mode;
        convleftarm = (mode & 1) != 0 ? 0xFF : 0;
        convrightarm = (mode & 2) != 0 ? 0xFF : 0;
        convlefthand = (mode & 4) != 0 ? 0xFF : 0;
        convrighthand = (mode & 8) != 0 ? 0xFF : 0;
        writtenfilecnt++;
        testing::internal::CaptureStdout();
        filereports();
        testing::internal::GetCapturedStdout();
    }
    // The end of the run: the console lines and the box.
    std::pair<std::string, std::string> end(int expect = 0)
    {
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        EXPECT_EQ(endofrun(), expect);
        std::string out = testing::internal::GetCapturedStdout();
        return {out, testing::internal::GetCapturedStderr()};
    }
    // A fresh scratch folder per test, made before SetUp runs.
    std::string dir = makescratchdir();
};

TEST_F(Summary, RetryParagraphCountsFilesOnlyWhenSeveralWereWritten)
{
    // One file with a retry: the box keeps the "Converting take.vmd" line, and the retry paragraph
    // carries no file count.
    converted(0x0F);
    retry360filecnt = 1;
    const std::string retry = " As the converted VMD was found to have the motion \n twisting the arm(s) by 360 degrees, \n"
                              " re-conversion has been done in twist-keep mode. \n";
    auto [out, box] = end();
    EXPECT_EQ(out, " 1 file converted. \n\n");
    EXPECT_NE(box.find("Converting take.vmd \nwith [Orvane-type standard V.2] model setup ... \n\n" + retry + " \n"),
              std::string::npos)
        << box;

    // writtenfilecnt is now 2 while retry360filecnt stays 1, so the paragraph adds "(1 file(s))"
    // and the per-file line goes away.
    converted(0x0F);
    std::tie(out, box) = end();
    EXPECT_EQ(out, " Total 2 files converted. \n\n");
    EXPECT_EQ(box.find("Converting"), std::string::npos);
    EXPECT_NE(box.find(retry + "  (1 file(s)) \n \n"), std::string::npos) << box;
    EXPECT_TRUE(endswith(box, "   2 files were converted. \n")) << box;
}

TEST_F(Summary, FrameTotalsFollowTheConvertedLimbs)
{
    // Totals add each file's block count only for the limbs it converted: left arm 10+10=20, left
    // elbow 20+20=40, right arm 30 and right elbow 40 from the second file alone.
    maxleftarmblock = 10;
    maxleftelbowblock = 20;
    maxrightarmblock = 30;
    maxrightelbowblock = 40;
    converted(0x05);  // the left arm and elbow
    converted(0x0F);
    const auto [out, box] = end();
    EXPECT_NE(box.find("All files total \n Left  arm    20  frame(s) \n Left  elbow  40  frame(s) \n"
                       " Right arm    30  frame(s) \n Right elbow  40  frame(s) \n=> Twisting-motion separation done. \n"),
              std::string::npos)
        << box;
}

TEST_F(Summary, InsertionLineSumsOnlyThePositiveTotals)
{
    // The left arm gives 15-10=5 and the left elbow 1-10=-9; only the positive 5 reaches the
    // "total 5 key frames" line.
    Keyframe.autoinsert = 0xFF;
    RemixLeftHand = 0xFF;
    notedleftarmcnt = 10;
    insleftarmcnt = 15;
    notedleftelbowcnt = 10;
    insleftelbowcnt = 1;  // a remixed hand records 1: its total falls to -9
    converted(0x0F);
    const auto [out, box] = end();
    EXPECT_NE(box.find("=> To prevent misalignment of converted motion vectors,  \n"
                       "   total 5 key frames inserted to 1 file(s). \n\n"),
              std::string::npos)
        << box;
    EXPECT_EQ(box.find("Auto key-frame insertion is OFF"), std::string::npos);
    EXPECT_NE(box.find("   were processed. \n"), std::string::npos);
    EXPECT_NE(box.find("Remixed LeftHand motion. \n"), std::string::npos);
}

TEST_F(Summary, MixingAndIkLinesNameThePlannedBones)
{
    struct row {
        std::uint32_t mix, ik;
        std::string lines;
    };
    // Each row pairs mix and IK plan bits with the lines the box should show after "separation
    // done".
    const row rows[] = {
        {0x1 | 0x4 | 0x400, 0, "\nMixed [Mother][Groove][UpperBody3] bone(s).\n"},
        {0x800, 0, "\n"},  // the leg-width bit alone adds no words
        {0x1000 | 0x80, 0, "\nMixed [LowerBody] bone(s).\n[LowerBody] was separated.\n"},
        {0, 0x5, "\nChanged [LegIKP][ToeIK] setting(s).\n"},
    };
    for (const row& r : rows) {
        // Clearing the sums and the file count makes each row end a run of exactly one file.
        resetrunsums();
        writtenfilecnt = 0;
        converted(0x0F);
        // The plans are set after converted() and before end(), and are cleared after the loop so
        // later tests do not see them.
        bonemixplan = r.mix;
        ikchangeplan = r.ik;
        const auto [out, box] = end();
        EXPECT_NE(box.find("separation done. \n\n" + r.lines + "\n"), std::string::npos) << r.mix << "\n" << box;
    }
    bonemixplan = 0;
    ikchangeplan = 0;
}

TEST_F(Summary, AllArmTuningLine)
{
    const char* lines[] = {nullptr, "Total twisting tuning for LEFT upper arm and forearm done. \n",
                           "Total twisting tuning for RIGHT upper arm and forearm done. \n",
                           "Total twisting tuning for all upper arms and forearms done. \n"};
    // The mask indexes the expected line: 1 left, 2 right, 3 both; entry 0 is never used.
    for (int mask = 1; mask <= 3; mask++) {
        allarmcorrmask = static_cast<std::uint8_t>(mask);
        converted(0x0F);
        const auto [out, box] = end();
        EXPECT_NE(box.find(lines[mask]), std::string::npos) << mask;
    }
    allarmcorrmask = 0;
}

TEST_F(Summary, TurnReportNamesTheFileAndItsLines)
{
    // One twist warning, with separate console and dialog text, used by every row below.
    numtwistwarn = 1;
    std::strcpy(twistwarnlist[0], "console line");
    std::strcpy(twistwarnlistdlg[0], "dialog line");
    struct row {
        int abnormal;
        std::uint8_t retried, check;
        const char* first;  // the first line after the name; null: no report
        bool box;
    };
    // Rows vary the abnormal-frame count, the retry flag and the check mode. With no abnormal
    // frames the plain warning appears with a box; with abnormal frames a retry suppresses the
    // box, check mode keeps it, and with neither there is no report at all.
    const row rows[] = {
        {0, 0, 0, " The motion VMD was found to cause ", true},
        {2, 0xFF, 0, " The converted VMD may have the motion ", false},
        {2, 0, 0xFF, " The converted VMD may have the motion ", true},
        {2, 0, 0, nullptr, false},
    };
    for (const row& r : rows) {
        numabnormalframesL = r.abnormal;
        retry360done = r.retried;
        Checkmode = r.check;
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        filereports();
        const std::string out = testing::internal::GetCapturedStdout();
        const std::string err = testing::internal::GetCapturedStderr();
        if (r.first == nullptr) {
            EXPECT_EQ(out, "");
        } else {
            // The console report starts with the file name line followed by the row's first line.
            EXPECT_EQ(out.rfind(std::string(" take.vmd \n") + r.first + "\n", 0), 0u) << out;
            EXPECT_NE(out.find("\n  console line \n"), std::string::npos);
        }
        // The box counts as shown only when standard error has both the file name and the dialog
        // line.
        EXPECT_EQ(err.find(" take.vmd \n") != std::string::npos && err.find("\n  dialog line \n") != std::string::npos,
                  r.box)
            << err;
    }
    numtwistwarn = 0;
    numabnormalframesL = 0;
}

// ---- Quistel ----

class Extractor : public testing::Test {
protected:
    // Each test gets a quistel scratch holding the learning fixture and the reference motion.
    Extractor()
    {
        p.write("in/learn.vmd", learningfixture());
        p.copyin(danceref, "in/dance.vmd");
    }
    progscratch p{"quistel"};
};

// Setup file expected after learning, with CRLF line ends and the four learned axes.
const std::string learnedaxes = "Model=\"testmodel\"\r\n  LA= 1 0 0 \r\n  LH= 0 1 0 \r\n  RA= 0 0 1 \r\n  RH= 0.6 0.8 0 \r\n";

TEST_F(Extractor, LearnsEveryInputWithTheBuiltinSetup)
{
    // An existing setup with other axes; the run learns with the built-in setup and overwrites
    // this file.
    p.write("vmdsetup.ini", "Model=\"m\"\n  LA= 1 0 0 \n  LH= 0 1 0 \n  RA= 1 0 0 \n  RH= 0 1 0 \n");
    progrun r = p.run({"-ND", "in/learn.vmd"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out.rfind("VMD twist-parameter extractor V1.21i10  (C) the project contributors\n", 0), 0u) << r.out;
    EXPECT_NE(r.out.find("Converting setup: Model [Orvane-type standard V.2] \n"), std::string::npos);
    EXPECT_EQ(r.out.find("file converted"), std::string::npos);
    EXPECT_EQ(r.out.find("No file was output"), std::string::npos);
    EXPECT_EQ(p.read("vmdsetup.ini"), learnedaxes);
    // Only the two inputs remain in the folder: learning writes no converted motion.
    EXPECT_EQ(countentries(p.path("in")), 2);

    // Three inputs: the third one's axes stay. At dialog level 0 the learning box ends the run.
    // The first two name other models (the header's 20 bytes after the signature).
    std::string other = learningfixture();
    // The replacement has the same length as the text it replaces, so the file size is unchanged;
    // the second replace reuses the same span of the already edited copy.
    other.replace(30, 9, "model-one");
    p.write("in/a.vmd", other);
    other.replace(30, 9, "model-two");
    p.write("in/b.vmd", other);
    r = p.run({"in/a.vmd", "in/b.vmd", "in/learn.vmd"});
    EXPECT_EQ(r.status, 0);
    EXPECT_TRUE(endswith(r.out, " Learned left arm, left hand, right arm, and right hand twisting axes. \n")) << r.out;
    EXPECT_EQ(r.err, infobox + " Model: \n learn.vmd \n \n Learned, \n Left arm twist, \n Left hand twist, \n"
                               " Right arm twist, \n Right hand twist, \n bone angles. \n");
    EXPECT_EQ(p.read("vmdsetup.ini"), learnedaxes);
}

TEST_F(Extractor, UnfitMotionEndsTheRunAndKeepsTheSetup)
{
    p.write("vmdsetup.ini", learnedaxes);
    // The first input cannot be learned from, so the run stops with code 3 and leaves the setup
    // file as it was.
    progrun r = p.run({"-ND", "in/dance.vmd", "in/learn.vmd"});
    EXPECT_EQ(r.status, 3);
    // The bone name in the English line reaches this console (LC_ALL=C) in UTF-8.
    EXPECT_EQ(occurrences(r.out, "Recorded 左腕捩 bone data not appropreate for learning. \n"), 2) << r.out;
    EXPECT_TRUE(endswith(r.out, "Error code 3. \n: file end before closing. \n")) << r.out;
    EXPECT_EQ(p.read("vmdsetup.ini"), learnedaxes);

    // The separator then converts with the learned setup.
    progscratch t{"tarnwick"};
    t.write("vmdsetup.ini", learnedaxes);
    t.copyin(danceref, "in/dance.vmd");
    r = t.run({"-ND", "in/dance.vmd"});
    EXPECT_NE(r.out.find("Converting setup: Model read from vmdsetup.ini \n"), std::string::npos) << r.out;
    EXPECT_TRUE(endswith(tool("twisttool check --axes '" + t.path("vmdsetup.ini") + "' '" + t.path("in/dance.vmd") +
                              "' '" + t.path("in/dance-cnv.vmd") + "'"),
                         "check: OK\n"));
}

// ---- Brellow ----

// The key counts of the arms and elbows and their twist bones, and the file's bone count.
std::string armkeycounts(const std::string& file)
{
    std::string counts;
    // Dumps the eight arm, elbow and twist bones of the file.
    const std::string dump = tool("mixbones --dump '" + file +
                                  "' LeftArm LeftElbow RightArm RightElbow LeftArmTwist LeftHandTwist RightArmTwist "
                                  "RightHandTwist");
    // Runs at most once: setting at to npos ends the loop, keeping the "sections:" line up to "
    // morph", for example "sections: bone 14447".
    for (std::size_t at = dump.find("\nsections: "); at != std::string::npos; at = std::string::npos)
        counts += dump.substr(at + 1, dump.find(" morph", at) - at - 1) + "\n";
    // Appends every "keys:" line in dump order; searching from at+1 moves past the current match.
    for (std::size_t at = dump.find("keys: "); at != std::string::npos; at = dump.find("keys: ", at + 1))
        counts += dump.substr(at, dump.find('\n', at) - at) + "\n";
    return counts;
}

class Mixer : public testing::Test {
protected:
    // Builds the mixer's input by converting the reference with tarnwick first, then copies both
    // the converted and the original motion into the brellow scratch.
    Mixer()
    {
        progscratch t{"tarnwick"};
        t.copyin(danceref, "in/dance.vmd");
        EXPECT_EQ(t.run({"-ND", "in/dance.vmd"}).status, 0);
        b.copyin(t.path("in/dance-cnv.vmd"), "in/dance-cnv.vmd");
        b.copyin(danceref, "in/dance.vmd");
    }
    progscratch b{"brellow"};
};

TEST_F(Mixer, MixesTheTwistKeysBackWhateverTheModeOptions)
{
    progrun r = b.run({"-ND", "in/dance-cnv.vmd"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out.rfind("Brellow  VMD twist-motion mixer V1.21i10  (C) the project contributors\n", 0), 0u) << r.out;
    EXPECT_NE(r.out.find("Processing ... (1) \n"), std::string::npos);
    // Progress counts run from 1 to 16 and stop there.
    EXPECT_NE(r.out.find("Processing ... (16) \n"), std::string::npos);
    EXPECT_EQ(r.out.find("Processing ... (17) \n"), std::string::npos);
    const std::string mix = b.path("in/dance-cnv-mix.vmd");

    // The four twist pairs mixed in turn by the mixer alone give the same tracks.
    const std::string cnv = b.path("in/dance-cnv.vmd"), m = b.path("m");
    // Mixing the four twist pairs one by one with the helper tool gives a reference to compare
    // with the program's single pass.
    tool("mixbones '" + cnv + "' LeftArm LeftArmTwist '" + m + "1.vmd'");
    tool("mixbones '" + m + "1.vmd' LeftElbow LeftHandTwist '" + m + "2.vmd'");
    tool("mixbones '" + m + "2.vmd' RightArm RightArmTwist '" + m + "3.vmd'");
    tool("mixbones '" + m + "3.vmd' RightElbow RightHandTwist '" + m + "4.vmd'");
    const std::string counts = armkeycounts(mix);
    EXPECT_EQ(counts, armkeycounts(m + "4.vmd"));
    EXPECT_EQ(counts.substr(0, counts.find('\n')), "sections: bone 14447");
    // The last four keys lines belong to the twist bones, which hold no keys after mixing.
    EXPECT_TRUE(endswith(counts, "keys: 0\nkeys: 0\nkeys: 0\nkeys: 0\n")) << counts;

    EXPECT_TRUE(endswith(tool("twisttool checkmix '" + cnv + "' '" + mix + "'"), "checkmix: OK\n"));
    EXPECT_TRUE(endswith(tool("twisttool checkmix --keys '" + b.path("in/dance.vmd") + "' '" + mix + "'"),
                         "checkmix: OK\n"));
    // The separated motion is no mix of the original's bones and twists.
    EXPECT_TRUE(endswith(tool("twisttool checkmix '" + b.path("in/dance.vmd") + "' '" + cnv + "'"),
                         "checkmix: FAIL LA key at 0\n"));

    // The mode is back at mix-only for the file; a script and a target pose beside the
    // program are not read.
    b.write("macro.ini", "not a script\n");
    b.write("trgpose.ini", "Model=\"target\"\nLAT= 1 0 0\n");
    // Even with a limb mode option, the script file and the target pose file beside the program,
    // the output must match the first mix byte for byte.
    r = b.run({"-ND", "-LA3", "in/dance-cnv.vmd"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out.find("Macro script"), std::string::npos);
    EXPECT_EQ(r.out.find("trgpose.ini"), std::string::npos);
    EXPECT_EQ(b.read("in/dance-cnv-mix(1).vmd"), b.read("in/dance-cnv-mix.vmd"));

    // Japanese mixing-only lines.
    progopts sjis;
    sjis.locale = "ja_JP.SJIS";
    r = b.run({"-ND", "in/dance-cnv.vmd"}, sjis);
    EXPECT_EQ(r.out.find("このうち、 \n"_sj), std::string::npos);
    EXPECT_NE(r.out.find("\nの、統合(ミキシング)のみを行います. \n"_sj), std::string::npos) << r.out;
}

TEST_F(Mixer, MotionWithoutTwistKeysStopsUnlessTheDialogIsOff)
{
    // Without -ND the run stops with code 16 and writes nothing: the folder still holds its two
    // files.
    progrun r = b.run({"in/dance.vmd"});
    EXPECT_EQ(r.status, 16);
    EXPECT_NE(r.err.find("No bone left for conversion. \n"), std::string::npos) << r.err;
    EXPECT_EQ(countentries(b.path("in")), 2);

    r = b.run({"-ND", "in/dance.vmd"});
    EXPECT_EQ(r.status, 0);
    EXPECT_TRUE(endswith(tool("twisttool checkmix '" + b.path("in/dance.vmd") + "' '" + b.path("in/dance-mix.vmd") + "'"),
                         "checkmix: OK\n"));

    b.copyin(std::string(TESTDATA) + "/babylon-mmd-tests/physics_toggle_test_v3_yyb10th.vmd", "in/toggle.vmd");
    r = b.run({"-ND", "in/toggle.vmd"});
    EXPECT_EQ(r.status, 0);
    const std::string mix = b.path("in/toggle-mix.vmd");
    // Nineteen characters reach past the count into "\nk", so the bone section line must be
    // followed by a keys line.
    EXPECT_EQ(armkeycounts(mix).substr(0, 19), "sections: bone 13\nk");
    EXPECT_TRUE(endswith(tool("twisttool checkmix '" + b.path("in/toggle.vmd") + "' '" + mix + "'"), "checkmix: OK\n"));
}

TEST(MixerBuild, BannerNamesTheMixerAndTheUsageTheSeparator)
{
    progscratch b{"brellow"};
    // With no arguments the program prints its banner and usage, and exits with 0.
    const progrun r = b.run({});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out.rfind("Brellow  VMD twist-motion mixer V1.21i10  (C) the project contributors\n", 0), 0u) << r.out;
    EXPECT_NE(r.out.find("   Tarnwick [Options] <vmdFileName> (<vmdFileName> ...) \n"), std::string::npos);
}

}  // namespace
