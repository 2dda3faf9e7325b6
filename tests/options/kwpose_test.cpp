/*
 * Table-driven tests of the pose-correction keywords: each Row runs its text through runoptiontext
 * as the command line's apply pass, its skip pass or a setup file, then compares the printed echo
 * and the settings the row names. The fixture copies every float and byte setting of this family
 * in SetUp, puts them back before each row and in TearDown, and calls setoptiondefaults() before
 * each run, so no row sees another row's writes and the process keeps its values. The tests cover
 * the master switch and modes, the per-limb gates, ranged angles, the arm-angle copies and
 * keywords that break off part-way.
 */
#include <algorithm>
#include <array>
#include <cctype>
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "options/options.h"
#include "options/optparse.h"
#include "tests/options/optrun.h"
#include "tests/testfiles.h"

namespace {

// One setting expected after a row, compared as stored.
struct want {
    // Exactly one of f and u is set, by the is() overload that matches the setting's type; check()
    // looks at f first and falls back to u.
    const float* f = nullptr;
    const std::uint8_t* u = nullptr;
    // Held as double so one field serves both kinds; check() casts it to float or int before
    // comparing.
    double value = 0;
};
// Overload resolution picks the target: is(PoseCorrection, 1) binds the std::uint8_t version,
// is(ForceLeftThumbZeroAddRotX, 0) this float one.
want is(const float& setting, double value) { return {&setting, nullptr, value}; }
want is(const std::uint8_t& setting, double value) { return {nullptr, &setting, value}; }

// One case: the text, the source that reads it, the exact output expected and the settings checked
// afterwards; settings not listed are not checked at all.
struct Row {
    source from;
    std::string text;
    std::string printed;  // setup file: after the encoding line
    std::vector<want> settings;
};


// Every setting of this family, so that each row starts from the same values and the
// process gets its values back. setoptiondefaults() writes none of them.
float* const floats[] = {&ForceLeftThumbZeroAddRotX, &ForceLeftThumbZeroAddRotY, &ForceLeftThumbZeroAddRotZ,
                         &ForceRightThumbZeroAddRotX, &ForceRightThumbZeroAddRotY, &ForceRightThumbZeroAddRotZ,
                         &PoseCorrectionVRMArmAngleSrcL, &PoseCorrectionVRMArmAngleSrcR,
                         &PoseCorrectionVRMArmAngleTrgL, &PoseCorrectionVRMArmAngleTrgR,
                         &PoseCorrectionVRMAngleThumbZeroY, &PoseCorrectionVRMAngleThumbZeroZ,
                         &PoseCorrectionPMXAngleThumbZeroY, &PoseCorrectionPMXAngleThumbZeroZ};

// The gates with the setting each writes and names in its echo.
struct gaterow {
    // keyword is the text after "-" in a row, setting the name the echo starts with, and value the
    // byte that keyword must write.
    const char* keyword;
    const char* setting;
    std::uint8_t* value;
};
// 26 gates, eight per side for the limbs and ten for the fingers; EachGateWritesItsOwnSetting runs
// three rows for every one of them.
const gaterow gates[] = {
    {"PCLSL", "PoseCorrectionLeftShoulder", &PoseCorrectionLeftShoulder},
    {"PCLUA", "PoseCorrectionLeftUpperArm", &PoseCorrectionLeftUpperArm},
    {"PCLLA", "PoseCorrectionLeftLowerArm", &PoseCorrectionLeftLowerArm},
    {"PCLW", "PoseCorrectionLeftWrist", &PoseCorrectionLeftWrist},
    {"PCLUL", "PoseCorrectionLeftUpperLeg", &PoseCorrectionLeftUpperLeg},
    {"PCLLL", "PoseCorrectionLeftLowerLeg", &PoseCorrectionLeftLowerLeg},
    {"PCLF", "PoseCorrectionLeftFoot", &PoseCorrectionLeftFoot},
    {"PCLTZ", "PoseCorrectionLeftThumbZero", &PoseCorrectionLeftThumbZero},
    {"PCRSL", "PoseCorrectionRightShoulder", &PoseCorrectionRightShoulder},
    {"PCRUA", "PoseCorrectionRightUpperArm", &PoseCorrectionRightUpperArm},
    {"PCRLA", "PoseCorrectionRightLowerArm", &PoseCorrectionRightLowerArm},
    {"PCRW", "PoseCorrectionRightWrist", &PoseCorrectionRightWrist},
    {"PCRUL", "PoseCorrectionRightUpperLeg", &PoseCorrectionRightUpperLeg},
    {"PCRLL", "PoseCorrectionRightLowerLeg", &PoseCorrectionRightLowerLeg},
    {"PCRF", "PoseCorrectionRightFoot", &PoseCorrectionRightFoot},
    {"PCRTZ", "PoseCorrectionRightThumbZero", &PoseCorrectionRightThumbZero},
    {"PCFLT", "PoseCorrectionFingerLeftThumb", &PoseCorrectionFingerLeftThumb},
    {"PCFLI", "PoseCorrectionFingerLeftIndex", &PoseCorrectionFingerLeftIndex},
    {"PCFLM", "PoseCorrectionFingerLeftMiddle", &PoseCorrectionFingerLeftMiddle},
    {"PCFLR", "PoseCorrectionFingerLeftRing", &PoseCorrectionFingerLeftRing},
    {"PCFLL", "PoseCorrectionFingerLeftLittle", &PoseCorrectionFingerLeftLittle},
    {"PCFRT", "PoseCorrectionFingerRightThumb", &PoseCorrectionFingerRightThumb},
    {"PCFRI", "PoseCorrectionFingerRightIndex", &PoseCorrectionFingerRightIndex},
    {"PCFRM", "PoseCorrectionFingerRightMiddle", &PoseCorrectionFingerRightMiddle},
    {"PCFRR", "PoseCorrectionFingerRightRing", &PoseCorrectionFingerRightRing},
    {"PCFRL", "PoseCorrectionFingerRightLittle", &PoseCorrectionFingerRightLittle},
};
// Byte settings outside the gate table; SetUp saves them after the gate bytes and restore() reads
// them back in that same order.
std::uint8_t* const switches[] = {&PoseCorrection, &ForceThumbZeroCnv, &FullCaptureMode};

class PoseOptions : public testing::Test {
protected:
    void SetUp() override
    {
        // savedfloats lines up index by index with floats, which restore() relies on.
        for (float* p : floats) savedfloats.push_back(*p);
        // savedbytes holds the gate bytes first and the switches after, the order restore() walks
        // with its running index k.
        for (const gaterow& g : gates) savedbytes.push_back(*g.value);
        for (std::uint8_t* p : switches) savedbytes.push_back(*p);
        // Scratch directory handed to runoptiontext for every row and removed in TearDown.
        dir = makescratchdir();
    }
    void TearDown() override
    {
        // Values go back before the directory is removed, so a later test starts from the
        // process's own settings even when a row failed.
        restore();
        removescratchdir(dir);
    }
    void restore()
    {
        for (std::size_t i = 0; i < std::size(floats); i++) *floats[i] = savedfloats[i];
        std::size_t k = 0;
        for (const gaterow& g : gates) *g.value = savedbytes[k++];
        for (std::uint8_t* p : switches) *p = savedbytes[k++];
    }
    // Runs one row from the saved values and the default block; returns what was printed.
    std::string run(const Row& row)
    {
        // Saved values first: setoptiondefaults() leaves these floats alone, so without this a row
        // would start from whatever the previous row wrote.
        restore();
        // Defaults after restore, so any byte both of them touch starts the row at its default.
        setoptiondefaults();
        return runoptiontext(dir, row.from, row.text);
    }
    void check(const Row& row)
    {
        // Labels indexed by the source value cast to int; the fourth entry, used by fileraw rows,
        // also reads file.
        const char* from[] = {"cmd", "skip", "file", "file"};
        // Source and text are appended to every failure so the row can be found in a long table.
        std::string label = std::string(from[static_cast<int>(row.from)]) + " " + row.text;
        EXPECT_EQ(run(row), row.printed) << label;
        for (const want& w : row.settings) {
            if (w.f != nullptr) {
                // The expected double is cast to float first, so 55.6 is compared with the float
                // nearest 55.6 rather than with the double.
                EXPECT_EQ(*w.f, static_cast<float>(w.value)) << label;
            } else {
                // Compared as int, so a byte holding -1 must be expected as 255, as the
                // FullCaptureMode rows do.
                EXPECT_EQ(*w.u, static_cast<int>(w.value)) << label;
            }
        }
    }
    void checkall(const std::vector<Row>& rows)
    {
        // Rows share no state: check() goes through run(), which restores and re-defaults before
        // each one.
        for (const Row& row : rows) check(row);
    }

    // Parallel to floats, filled in SetUp.
    std::vector<float> savedfloats;
    // Gate bytes, then switches.
    std::vector<std::uint8_t> savedbytes;
    std::string dir;
};

using enum source;

}  // namespace

TEST_F(PoseOptions, MasterSwitchAndModesTakeADigit)
{
    // A mode keyword without a digit stores 1, or 255 for -FCAP, whose echo prints -1. -PC takes
    // both "=" of "==" on the command line while -FCAP takes one and reports the other, and a
    // setup file reports the second "=" after -PC too. The skip pass writes nothing but still
    // reports stray characters, and lowercase keywords match.
    checkall({
        {cmd, "-PC", "PoseCorrection = 1 \n", {is(PoseCorrection, 1)}},
        {cmd, "-PC=3", "PoseCorrection = 3 \n", {is(PoseCorrection, 3)}},
        {cmd, "-PC==", "PoseCorrection = 1 \n", {is(PoseCorrection, 1)}},  // both "=" taken
        {file, "-PC==", "PoseCorrection = 1 \nError reading setup file at ('=') (3D) at line 1. \n",
         {is(PoseCorrection, 1)}},
        {file, "-PC 5", "PoseCorrection = 5 \n", {is(PoseCorrection, 5)}},
        // A letter that continues no longer keyword: -PC itself, and the letter is read again.
        {cmd, "-PCX", "PoseCorrection = 1 \n\nOption error: <X> 58", {is(PoseCorrection, 1)}},
        {skip, "-PCX", "\nOption error: <X> 58", {is(PoseCorrection, 0)}},
        {file, "-PCX", "PoseCorrection = 1 \nError reading setup file at ('X') (58) at line 1. \n",
         {is(PoseCorrection, 1)}},
        {cmd, "-FCAP", "FULLCAPTURE mode = -1 \n", {is(FullCaptureMode, 255)}},
        {file, "-FCAP", "FULLCAPTURE mode = -1 \n", {is(FullCaptureMode, 255)}},
        {cmd, "-FCAP0", "FULLCAPTURE mode = 0 \n", {is(FullCaptureMode, 0)}},
        {cmd, "-FCAP==", "FULLCAPTURE mode = -1 \n\nOption error: <=> 3D", {is(FullCaptureMode, 255)}},
        {cmd, "-fpctz=9", "ForceThumbZeroCnv = 9 \n", {is(ForceThumbZeroCnv, 9)}},
        {skip, "-FPCTZ -FCAP", "", {is(ForceThumbZeroCnv, 0), is(FullCaptureMode, 0)}},
    });
}

TEST_F(PoseOptions, EachGateWritesItsOwnSetting)
{
    // Three rows per gate: a digit right after the keyword, "==" which stores 1 on the command
    // line, and "= 7" in a setup file, where a blank may follow the "=".
    for (const gaterow& g : gates) {
        std::string echo7 = std::string(g.setting) + " = 7 \n";
        std::string echo1 = std::string(g.setting) + " = 1 \n";
        checkall({
            {cmd, "-" + std::string(g.keyword) + "7", echo7, {is(*g.value, 7)}},
            {cmd, "-" + std::string(g.keyword) + "==", echo1, {is(*g.value, 1)}},
            {file, "-" + std::string(g.keyword) + "= 7", echo7, {is(*g.value, 7)}},
        });
    }
    // Spot checks: a lowercase keyword writes only its own gate while the neighbouring one keeps
    // 1, a file keyword with no digit stores 1, and the skip pass writes nothing.
    checkall({
        {cmd, "-pclsl0", "PoseCorrectionLeftShoulder = 0 \n",
         {is(PoseCorrectionLeftShoulder, 0), is(PoseCorrectionLeftUpperArm, 1)}},
        {file, "-PCFRL", "PoseCorrectionFingerRightLittle = 1 \n", {is(PoseCorrectionFingerRightLittle, 1)}},
        {skip, "-PCLW0", "", {is(PoseCorrectionLeftWrist, 1)}},
    });
}

// The ranges depend on who reads: -PCPATZY=55.6 is accepted from a setup file but illegal on the
// command line, while the add-rotations take -180 to 180 from both and refuse 180.5 from both.
TEST_F(PoseOptions, AnglesAreRangedPerReader)
{
    // A refused value leaves the setting as it was before the row, such as 18.7 and 38.2 for the
    // VRM thumb-zero angles; a leading "+" is a syntax error whose characters are then reported
    // one by one. In a setup file a failed parameter ends the reading, so -FRTZRX=1 after
    // -FRTZRZ=- is never applied. On the command line a value may follow the keyword directly, as
    // -FLTZRY.5 and -FLTZRZ-1 show.
    checkall({
        {cmd, "-FLTZRX=-180", "ForceLeftThumbZeroAddRotX = -180 \n", {is(ForceLeftThumbZeroAddRotX, -180)}},
        {file, "-FLTZRX=180", "ForceLeftThumbZeroAddRotX = 180 \n", {is(ForceLeftThumbZeroAddRotX, 180)}},
        {cmd, "-FLTZRX=180.5", "-FLTZRX: illegal value 180.5. \n", {is(ForceLeftThumbZeroAddRotX, 0)}},
        {file, "-FLTZRX=180.5", "-FLTZRX: illegal value 180.5. \n", {is(ForceLeftThumbZeroAddRotX, 0)}},
        {cmd, "-FLTZRX=+5", "-FLTZRX: syntax error. \n\nOption error: <+> 2B\nOption error: <5> 35", {}},
        {skip, "-FLTZRX=+5", "-FLTZRX: syntax error. \n\nOption error: <+> 2B\nOption error: <5> 35", {}},
        {file, "-FLTZRX=+5", "-FLTZRX: syntax error. \nError reading setup file at ('+') (2B) at line 1. \n"
                             "Error reading setup file at ('5') (35) at line 1. \n",
         {is(ForceLeftThumbZeroAddRotX, 0)}},
        {cmd, "-FLTZRY.5 -FLTZRZ-1 -FRTZRX=2 -FRTZRY=3 -FRTZRZ=4",
         "ForceLeftThumbZeroAddRotY = 0.5 \nForceLeftThumbZeroAddRotZ = -1 \nForceRightThumbZeroAddRotX = 2 \n"
         "ForceRightThumbZeroAddRotY = 3 \nForceRightThumbZeroAddRotZ = 4 \n",
         {is(ForceLeftThumbZeroAddRotY, 0.5), is(ForceLeftThumbZeroAddRotZ, -1), is(ForceRightThumbZeroAddRotX, 2),
          is(ForceRightThumbZeroAddRotY, 3), is(ForceRightThumbZeroAddRotZ, 4)}},
        {file, "-FRTZRZ x", "-FRTZRZ: syntax error. \nError reading setup file at ('x') (78) at line 1. \n", {}},
        {file, "-FRTZRZ=- -FRTZRX=1", "-FRTZRZ: parameter retriving error. \n", {is(ForceRightThumbZeroAddRotX, 0)}},
        {file, "-PCPATZY=55.6", "PoseCorrectionPMXAngleThumbZeroY = 55.6 \n",
         {is(PoseCorrectionPMXAngleThumbZeroY, 55.6)}},
        {file, "-PCPATZY=60", "PoseCorrectionPMXAngleThumbZeroY = 60 \n", {is(PoseCorrectionPMXAngleThumbZeroY, 60)}},
        {cmd, "-PCPATZY=55.6", "-PCPATZY: illegal value 55.6. \n", {is(PoseCorrectionPMXAngleThumbZeroY, 55.6)}},
        {skip, "-PCPATZY=55.6", "", {}},
        {cmd, "-PCPATZY=-10", "PoseCorrectionPMXAngleThumbZeroY = -10 \n", {is(PoseCorrectionPMXAngleThumbZeroY, -10)}},
        {file, "-pcpatzz=40", "PoseCorrectionPMXAngleThumbZeroZ = 40 \n", {is(PoseCorrectionPMXAngleThumbZeroZ, 40)}},
        {file, "-PCVATZZ=180 -PCVATZY=-91",
         "PoseCorrectionVRMAngleThumbZeroZ = 180 \n-PCVATZY: value -91 out of range. (-90<x<+180) \n",
         {is(PoseCorrectionVRMAngleThumbZeroZ, 180), is(PoseCorrectionVRMAngleThumbZeroY, 18.7)}},
        {cmd, "-PCVATZZ=10.5", "-PCVATZZ: illegal value 10.5. \n", {is(PoseCorrectionVRMAngleThumbZeroZ, 38.2)}},
        {cmd, "-PCVATZY=-nan", "-PCVATZY: illegal value -nan. \n", {is(PoseCorrectionVRMAngleThumbZeroY, 18.7)}},
        {cmd, "-PCPATZZx", "-PCPATZZ: syntax error. \n\nOption error: <x> 78", {}},
    });
}

// -PCVAA writes source and target on both sides, -PCVAAS only the two source copies and -PCVAAT
// only the two target copies; a file refuses values beyond -90 to 90, and the command line refuses
// -PCVAA=90 itself.
TEST_F(PoseOptions, ArmAnglesWriteTheirCopiesAndNameTheBadCharacterOnTheCommandLine)
{
    // On the command line a keyword cut short by a blank or by the end of the string is reported
    // as an illegal option echoing what was read. The -PCVAAT row builds its expected text with an
    // explicit length of 26 because it holds a zero byte, where a plain literal would stop. A
    // setup file reports a syntax or parameter error instead, and the parameter error ends
    // reading.
    checkall({
        {file, "-PCVAA=90", "PoseCorrectionVRMArmAngle = 90 \n",
         {is(PoseCorrectionVRMArmAngleSrcL, 90), is(PoseCorrectionVRMArmAngleTrgL, 90),
          is(PoseCorrectionVRMArmAngleSrcR, 90), is(PoseCorrectionVRMArmAngleTrgR, 90)}},
        {file, "-PCVAA=95", "-PCVAA: value 95 out of range. (-90<x<+90) \n",
         {is(PoseCorrectionVRMArmAngleSrcL, 30), is(PoseCorrectionVRMArmAngleTrgR, 30)}},
        {cmd, "-PCVAA=90", "-PCVAA: illegal value 90. \n", {is(PoseCorrectionVRMArmAngleSrcL, 30)}},
        {cmd, "-PCVAAS=5", "PoseCorrectionVRMArmAngle(Src) = 5 \n",
         {is(PoseCorrectionVRMArmAngleSrcL, 5), is(PoseCorrectionVRMArmAngleSrcR, 5),
          is(PoseCorrectionVRMArmAngleTrgL, 30), is(PoseCorrectionVRMArmAngleTrgR, 30)}},
        {cmd, "-pcvaat-10", "PoseCorrectionVRMArmAngle(Trg) = -10 \n",
         {is(PoseCorrectionVRMArmAngleSrcL, 30), is(PoseCorrectionVRMArmAngleTrgL, -10),
          is(PoseCorrectionVRMArmAngleTrgR, -10)}},
        {file, "-PCVAAT -90", "PoseCorrectionVRMArmAngle(Trg) = -90 \n", {is(PoseCorrectionVRMArmAngleTrgR, -90)}},
        {file, "-PCVAAS=-90.5", "-PCVAAS: value -90.5 out of range. (-90<x<+90) \n", {}},
        {cmd, "-PCVAAS 1", "Illegal option -PCVAAS . \n\nOption error: <1> 31",
         {is(PoseCorrectionVRMArmAngleSrcL, 30)}},
        {skip, "-PCVAAS 1", "Illegal option -PCVAAS . \n\nOption error: <1> 31", {}},
        // After PCVAA only S and T continue; anything else is the value's first character.
        {cmd, "-PCVAAx", "Illegal option -PCVAAx. \n\nOption error: <x> 78", {}},
        {file, "-PCVAAx", "-PCVAA: syntax error. \nError reading setup file at ('x') (78) at line 1. \n", {}},
        {file, "-PCVAAT=.", "-PCVAA: parameter retriving error. \n", {is(PoseCorrectionVRMArmAngleTrgL, 30)}},
        {cmd, "-PCVAAT", std::string("Illegal option -PCVAAT\0. \n", 26), {}},
    });
}

// When reading stops inside a keyword, the command line prints Illegal option with the letters
// read, or a syntax error for -FLTZ, -FPC and -FC, while a setup file prints the prefix it matched
// with the offending byte in brackets.
TEST_F(PoseOptions, BrokenOffKeywordsNameWhatWasRead)
{
    // Lowercase letters match and are echoed upper-case, so -pcfrx prints -PCFR[x]. The -PCR row
    // passes the length 23 to keep the zero byte in its expected echo, and in the fileraw row the
    // bracket holds byte 0xFF.
    checkall({
        {cmd, "-P5", "Illegal option -P. \n\nOption error: <5> 35", {}},
        {skip, "-P5", "Illegal option -P. \n\nOption error: <5> 35", {}},
        {file, "-P5", "  Option -P[5]: could not be recognized. \n"
                      "Error reading setup file at ('5') (35) at line 1. \n", {}},
        {cmd, "-PCLUx", "Illegal option -PCLUx. \n\nOption error: <x> 78", {}},
        {file, "-PCLUx", "  Option -PCLU[x]: could not be recognized. \n"
                         "Error reading setup file at ('x') (78) at line 1. \n", {}},
        {file, "-pcfrx", "  Option -PCFR[x]: could not be recognized. \n"
                         "Error reading setup file at ('x') (78) at line 1. \n", {}},
        {cmd, "-PCVATZq", "Illegal option -PCVATZq. \n\nOption error: <q> 71", {}},
        {cmd, "-FLTZx", "-FLTZ: syntax error. \n\nOption error: <x> 78", {}},
        {file, "-FLTZx", "  Option -FLTZ[x]: could not be recognized. \n"
                         "Error reading setup file at ('x') (78) at line 1. \n", {}},
        {cmd, "-FPCx", "-FPC: syntax error. \n\nOption error: <x> 78", {}},
        {cmd, "-FC", "-FC: syntax error. \n", {}},
        {cmd, "-PCR", std::string("Illegal option -PCR\0. \n", 23), {}},
        {fileraw, "-PCV", "  Option -PCV[\xFF]: could not be recognized. \n", {}},
    });
}

