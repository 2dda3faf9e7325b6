/*
 * Tests the keyword options that set offsets, scales, pivot heights, leg width, IK zeroing
 * switches and merge weights. Each case is fed through runoptiontext as command-line text, as a
 * skipped pass, or as a setup file, and both the exact printed output and the stored globals are
 * compared. The MixOptions fixture snapshots every float and byte setting of this family, plus
 * LegIKLegWidthCorrection, in SetUp. Before each row it restores that snapshot and then applies
 * setoptiondefaults, so no row depends on what an earlier row wrote. Each Row carries a list of
 * want entries made by is(); check compares each one through the one pointer that is set.
 */
#include <algorithm>
#include <array>
#include <cctype>
#include <cstdint>
#include <string>
#include <type_traits>
#include <vector>

#include <gtest/gtest.h>

#include "options/options.h"
#include "options/optparse.h"
#include "tests/options/optrun.h"
#include "tests/testfiles.h"

namespace {

// One setting expected after a row, compared as stored.
struct want {
    // Set by is() when the setting is a float; check tests this pointer first.
    const float* f = nullptr;
    // Set by is() for an unsigned byte setting, such as a Given flag that rows expect to be 0 or
    // 255.
    const std::uint8_t* u = nullptr;
    // Set by is() for a signed byte setting; check falls through to this pointer when the other
    // two are null.
    const std::int8_t* s = nullptr;
    // One double holds the expected value for all three types; check converts it to the setting's
    // type before comparing.
    double value = 0;
};
// Records the address of a global setting and the value it must hold after a row, so one list can
// mix float, unsigned and signed settings.
template <typename T>
want is(const T& setting, double value)
{
    // Any other setting type fails to compile here instead of silently landing in the signed
    // pointer.
    static_assert(std::is_same_v<T, float> || std::is_same_v<T, std::uint8_t> || std::is_same_v<T, std::int8_t>);
    want w;
    w.value = value;
    // Only the branch that matches T is instantiated, so &setting is only ever stored in a pointer
    // of its own type.
    if constexpr (std::is_same_v<T, float>)
        w.f = &setting;
    else if constexpr (std::is_same_v<T, std::uint8_t>)
        w.u = &setting;
    else
        w.s = &setting;
    return w;
}

// One option text, the reader it goes through, and what that reader must print and store.
struct Row {
    // Cast to int, this indexes the label table in check.
    source from;
    // Passed unchanged to runoptiontext; it may hold several options separated by spaces.
    std::string text;
    // Compared byte for byte, including each trailing space before a newline and any NUL or 0xFF
    // byte.
    std::string printed;  // setup file: after the encoding line
    // An empty list checks only the printed output.
    std::vector<want> settings;
};


// Every setting of this family, so that each row starts from the same values and the
// process gets its values back. setoptiondefaults() does not write all of them.
float* const floats[] = {&AddCenterX, &AddCenterY, &AddCenterZ, &AllKX, &AllKY, &AllKZ, &HeelHeight,
                         &CenterHeight, &GrooveCenterDH, &HeadNeckDH, &UpperBodyDH, &WaistCenterDH,
                         &WaistCenterDZ, &lowerbodycenterdh, &lowerbodycenterdz, &LegWidthIncrease,
                         &LegWidthIncreaseRot, &MixGrooveToCenterX, &MixGrooveToCenterY, &MixGrooveToCenterZ,
                         &MixGrooveToMotherX, &MixGrooveToMotherY, &MixGrooveToMotherZ, &MixMotherToCenter,
                         &MixLegIKParentToLegIK, &MixLowerBodyToCenter, &MixPartialLowerBodyToCenter,
                         &MixWaistToCenter, &RevLowerBodyToCenter, &MixShoulderP, &MixThumbZero};
// Byte settings, including each Given flag. LegIKLegWidthCorrection is signed, so the fixture
// saves it on its own.
std::uint8_t* const bytes[] = {&LegWidthIncreaseGiven, &LegWidthIncreaseRotGiven, &IKForceZeroLeg,
                               &IKForceZeroToe, &IKForceZeroLegParent, &MixGrooveToCenterGiven,
                               &MixGrooveToMotherGiven, &MixMotherToCenterGiven, &MixNeckToHead,
                               &MixUpperBody2ToUpperBody, &MixUpperBody3ToUpperBody};

// Gives each test a snapshot of the settings and a scratch directory for setup-file rows.
class MixOptions : public testing::Test {
protected:
    void SetUp() override
    {
        // Saved in array order, so restore can pair each pointer with its value by index.
        for (float* p : floats) savedfloats.push_back(*p);
        for (std::uint8_t* p : bytes) savedbytes.push_back(*p);
        // This signed setting is in neither array, so it gets its own field.
        savedcorrection = LegIKLegWidthCorrection;
        // runoptiontext receives this directory on every run.
        dir = makescratchdir();
    }
    void TearDown() override
    {
        // Puts the settings back before the directory goes, so later tests see the values the
        // process had.
        restore();
        removescratchdir(dir);
    }
    void restore()
    {
        // Relies on SetUp having filled savedfloats in the same order as floats.
        for (std::size_t i = 0; i < std::size(floats); i++) *floats[i] = savedfloats[i];
        for (std::size_t i = 0; i < std::size(bytes); i++) *bytes[i] = savedbytes[i];
        LegIKLegWidthCorrection = savedcorrection;
    }
    // Runs one row from the saved values and the default block; returns what was printed.
    std::string run(const Row& row)
    {
        // Restoring first gives every row the same baseline. For example, the third row of the
        // first test expects AllKX to be 1 even though the row before it stored 0.
        restore();
        // Applied after restore, so values the defaults do write win over the snapshot.
        setoptiondefaults();
        // Returns what the run printed; a skip row is expected to print nothing unless the text is
        // malformed.
        return runoptiontext(dir, row.from, row.text);
    }
    // Compares output first, then each expected setting, labelling every failure with its reader
    // and text.
    void check(const Row& row)
    {
        // Two entries both read "file", so failures from the raw-file rows are labelled the same
        // as ordinary file rows.
        const char* from[] = {"cmd", "skip", "file", "file"};
        // For example, the first row of the first test is labelled "cmd -ALLK=0.5".
        std::string label = std::string(from[static_cast<int>(row.from)]) + " " + row.text;
        // EXPECT rather than ASSERT, so a wrong message still lets the settings be checked.
        EXPECT_EQ(run(row), row.printed) << label;
        for (const want& w : row.settings) {
            if (w.f != nullptr) {
                // The expected double becomes a float, so 99.9 is compared as the float 99.9f that
                // the command line stores.
                EXPECT_EQ(*w.f, static_cast<float>(w.value)) << label;
            } else if (w.u != nullptr) {
                // Both sides are compared as int, so a flag that holds 255 matches the expected
                // value 255.
                EXPECT_EQ(*w.u, static_cast<int>(w.value)) << label;
            } else {
                // Compared as int, so -3 from "-CLIKLW-3" matches the signed byte.
                EXPECT_EQ(*w.s, static_cast<int>(w.value)) << label;
            }
        }
    }
    void checkall(const std::vector<Row>& rows)
    {
        // Rows run in order, but each one starts from the restored baseline.
        for (const Row& row : rows) check(row);
    }

    // Filled by SetUp in the order of floats.
    std::vector<float> savedfloats;
    // Filled by SetUp in the order of bytes.
    std::vector<std::uint8_t> savedbytes;
    // Saved value of LegIKLegWidthCorrection.
    std::int8_t savedcorrection = 0;
    // Scratch directory made in SetUp and removed in TearDown.
    std::string dir;
};

using enum source;

}  // namespace

// On the command line a bare -ALLK stores 0, and an unreadable character such as q is reported
// with its hex code (71). In a file, a missing or bad number prints a retrieval error and the
// later options on the line are not applied.
TEST_F(MixOptions, OffsetsAndScalesTakeAnyNumberAndOnlyAFileRefusesNone)
{
    // Keywords match in any case, as "-addcx=-3" in the file row shows; an axis letter after ALLK
    // narrows the write to that axis.
    checkall({
        {cmd, "-ALLK=0.5", "AllK = 0.5 \n", {is(AllKX, 0.5), is(AllKY, 0.5), is(AllKZ, 0.5)}},
        {cmd, "-ALLK", "AllK = 0 \n", {is(AllKX, 0), is(AllKY, 0), is(AllKZ, 0)}},
        {cmd, "-ALLKY-2.5", "AllKY = -2.5 \n", {is(AllKX, 1), is(AllKY, -2.5), is(AllKZ, 1)}},
        {cmd, "-ALLKq", "AllK = 0 \n\nOption error: <q> 71", {is(AllKX, 0), is(AllKZ, 0)}},
        {cmd, "-ALLKx", "AllKX = 0 \n", {is(AllKX, 0), is(AllKY, 1)}},
        {cmd, "-ADDCX=inf -ADDCZ 7", "AddCenterX = inf \nAddCenterZ = 7 \n", {is(AddCenterZ, 7)}},
        {cmd, "-ADDCY=x", "AddCenterY = 0 \n\nOption error: <x> 78", {is(AddCenterY, 0)}},
        {skip, "-ALLK=0.5", "", {is(AllKX, 1)}},
        {file, "-ALLK 0.5 -addcx=-3", "AllK = 0.5 \nAddCenterX = -3 \n", {is(AllKZ, 0.5), is(AddCenterX, -3)}},
        {file, "-ALLK=x -ALLKX=2", "-ALLK: first parameter (floating point) retriving error. \n", {is(AllKX, 1)}},
        {file, "-ADDCZ", "-ADDCZ: first parameter (floating point) retriving error. \n", {is(AddCenterZ, 0)}},
        {cmd, "-ADx", "-AD: syntax error. \n\nOption error: <x> 78", {}},
        {cmd, "-ALL", "-ALL: syntax error. \n", {}},
        {file, "-ADDCQ", "  Option -ADDC[Q]: could not be recognized. \n"
                         "Error reading setup file at ('Q') (51) at line 1. \n", {}},
    });
}

// Each reader has its own range check. CENTERH accepts 199 and -20 on the command line but refuses
// 199.5, which leaves the value 8.403. GRVDH accepts 150 only on the command line and -50 only in
// a file.
TEST_F(MixOptions, PivotValuesAreRangedPerReader)
{
    // On the command line -HEELH refuses a value after a space, and each leftover character (1, .,
    // 5) is then reported as an option error with its code 31, 2E or 35.
    checkall({
        {file, "-HEELH 1.5", "HeelHeight = 1.5 \n", {is(HeelHeight, 1.5)}},
        {cmd, "-HEELH 1.5", "-HEELH: illegal value. \n\nOption error: <1> 31\nOption error: <.> 2E"
                            "\nOption error: <5> 35", {is(HeelHeight, 1.624)}},
        {cmd, "-HEELHx", "-HEELH: illegal value. \n\nOption error: <x> 78", {}},
        {skip, "-HEELHx", "-HEELH: illegal value. \n\nOption error: <x> 78", {}},
        {file, "-HEELHx", "-HEELH: syntax error. \nError reading setup file at ('x') (78) at line 1. \n", {}},
        {file, "-HEELH=-x -HEELH=2", "-HEELH: parameter retriving error. \n", {is(HeelHeight, 1.624)}},
        {cmd, "-CENTERH=199 -CENTERH=-20", "CenterHeight = 199 \nCenterHeight = -20 \n", {is(CenterHeight, -20)}},
        {cmd, "-CENTERH=199.5", "-CENTERH: illegal value 199.5. \n", {is(CenterHeight, 8.403)}},
        {cmd, "-CENTERHx", "-CENTERH: syntax error. \n\nOption error: <x> 78", {}},
        {cmd, "-GRVDH=150", "GrooveCenterDH = 150 \n", {is(GrooveCenterDH, 150)}},
        {file, "-GRVDH=150", "-GRVDH: illegal value 150. \n", {is(GrooveCenterDH, 0)}},
        {cmd, "-GRVDH=-50", "-GRVDH: illegal value -50. \n", {is(GrooveCenterDH, 0)}},
        {skip, "-GRVDH=-50", "", {}},
        {file, "-GRVDH=-50", "GrooveCenterDH = -50 \n", {is(GrooveCenterDH, -50)}},
        {cmd, "-NECKDH-1 -UBDH=100", "HeadNeckDH = -1 \nUpperBodyDH = 100 \n",
         {is(HeadNeckDH, -1), is(UpperBodyDH, 100)}},
        {file, "-UBDH=-101", "-UBDH: illegal value -101. \n", {is(UpperBodyDH, 0)}},
        {cmd, "-WAISTDH=.5 -WAISTDZ=-199", "WaistCenterDH = 0.5 \nWaistCenterDZ = -199 \n",
         {is(WaistCenterDH, 0.5), is(WaistCenterDZ, -199)}},
        {cmd, "-WAISTDHx", "\nOption error: <x> 78", {}},  // no message of its own
        {file, "-WAISTDZ x", "-WAISTDZ: syntax error. \nError reading setup file at ('x') (78) at line 1. \n", {}},
        {cmd, "-LBCTRDH=100", "Err: lowerbodycenterdh out of range 100 (-99-+99). \n-LBCTRDH: illegal value 100. \n",
         {is(lowerbodycenterdh, 0)}},
        {skip, "-LBCTRDH=100", "", {}},
        {file, "-LBCTRDH=100", "-LBCTRDH: illegal value 100. \n", {}},
        {cmd, "-LBCTRDZ=-100", "Err: lowerbodycenterdz out of range -100 (-99-+99). \n-LBCTRDZ: illegal value -100. \n",
         {is(lowerbodycenterdz, -0.512)}},
        // A file's float reads 99.9 as 99.90000153, just above the bound; the command line's double is not.
        {cmd, "-LBCTRDH=99.9", "lowerbodycenterdh = 99.9 \n", {is(lowerbodycenterdh, 99.9)}},
        {file, "-LBCTRDH=99.9", "-LBCTRDH: illegal value 99.9. \n", {is(lowerbodycenterdh, 0)}},
        {file, "-LBCTRDZ=-99.9", "-LBCTRDZ: illegal value -99.9. \n", {}},
        {file, "-LBCTRDZ=-99", "lowerbodycenterdz = -99 \n", {is(lowerbodycenterdz, -99)}},
        {cmd, "-LBCTRDHx", "-LBCTRDHx: syntax error. \n\nOption error: <x> 78", {}},
        {file, "-LBCTRDZ x", "-LBCTRDZx: syntax error. \nError reading setup file at ('x') (78) at line 1. \n", {}},
        {cmd, "-UBDH-nan", "-UBDH: illegal value -nan. \n", {is(UpperBodyDH, 0)}},
    });
}

// A stored leg width sets its Given flag to 255, and a refused one leaves the flag at 0. The
// command line takes 9999.9 while a file refuses it, and 10000 is refused on the command line.
TEST_F(MixOptions, LegWidthSetsItsGivenFlagAndTheCorrectionTakesASignedDigit)
{
    // For CLIKLW, a lone "-" or no digit at all stores 1. In "--2" the second "-" ends the option,
    // so 1 is stored and 2 is reported as an error with code 32.
    checkall({
        {cmd, "-LEGDWR=2", "LegWidthIncreaseRot = 2 \n",
         {is(LegWidthIncreaseRot, 2), is(LegWidthIncreaseRotGiven, 255), is(LegWidthIncrease, 0),
          is(LegWidthIncreaseGiven, 0)}},
        {file, "-LEGDW -9999", "LegWidthIncrease = -9999 \n",
         {is(LegWidthIncrease, -9999), is(LegWidthIncreaseGiven, 255)}},
        {cmd, "-LEGDW=9999.9", "LegWidthIncrease = 9999.9 \n", {is(LegWidthIncreaseGiven, 255)}},
        {file, "-LEGDW=9999.9", "-LEGDW: illegal value 9999.9. \n",
         {is(LegWidthIncrease, 0), is(LegWidthIncreaseGiven, 0)}},
        {cmd, "-LEGDW=10000", "-LEGDW: illegal value 10000. \n", {is(LegWidthIncreaseGiven, 0)}},
        {skip, "-LEGDWR=2", "", {is(LegWidthIncreaseRotGiven, 0)}},
        {cmd, "-LEGDWRx", "-LEGDWRx: syntax error. \n\nOption error: <x> 78", {is(LegWidthIncreaseRotGiven, 0)}},
        {cmd, "-CLIKLW-3", "LegIKLegWidthCorrection = -3 \n", {is(LegIKLegWidthCorrection, -3)}},
        {cmd, "-CLIKLW=7", "LegIKLegWidthCorrection = 7 \n", {is(LegIKLegWidthCorrection, 7)}},
        {cmd, "-CLIKLW-", "LegIKLegWidthCorrection = 1 \n", {is(LegIKLegWidthCorrection, 1)}},
        {cmd, "-CLIKLW--2", "LegIKLegWidthCorrection = 1 \n\nOption error: <2> 32", {is(LegIKLegWidthCorrection, 1)}},
        {cmd, "-CLIKLW", "LegIKLegWidthCorrection = 1 \n", {is(LegIKLegWidthCorrection, 1)}},
        {skip, "-CLIKLW-3", "", {is(LegIKLegWidthCorrection, 0)}},
        {file, "-CLIKLW -9", "LegIKLegWidthCorrection = -9 \n", {is(LegIKLegWidthCorrection, -9)}},
        {file, "-CLIKLW x", "LegIKLegWidthCorrection = 1 \nError reading setup file at ('x') (78) at line 1. \n", {}},
    });
}

// On the command line the switch stores 0 for 0.4 and 1 for 0.5 or 5, while a file refuses 5. A
// negative value such as -21 is refused outright.
TEST_F(MixOptions, IKForceZeroSwitchesStoreOneFromHalfUp)
{
    // "-IKFZLP0" reaches the parent switch and leaves IKForceZeroLeg untouched, so the longer
    // keyword is not read as IKFZL followed by P.
    checkall({
        {cmd, "-IKFZL", "IKForceZeroLeg = 1 \n", {is(IKForceZeroLeg, 1)}},
        {cmd, "-IKFZL=0.4", "IKForceZeroLeg = 0 \n", {is(IKForceZeroLeg, 0)}},
        {cmd, "-IKFZL=0.5", "IKForceZeroLeg = 1 \n", {is(IKForceZeroLeg, 1)}},
        {cmd, "-IKFZL=5", "IKForceZeroLeg = 1 \n", {is(IKForceZeroLeg, 1)}},
        {file, "-IKFZL=5", "-IKFZL: illegal value 5. \n", {is(IKForceZeroLeg, 0)}},
        {file, "-IKFZL=1 -IKFZT .2", "IKForceZeroLeg = 1 \nIKForceZeroToe = 0 \n", {is(IKForceZeroLeg, 1)}},
        {file, "-IKFZL -MXSP", "IKForceZeroLeg = 1 \nMixShoulderP = 1 \n",
         {is(IKForceZeroLeg, 1), is(MixShoulderP, 1)}},
        // A "-" starts no value in a file: the switch stores 1 and the "-" opens the next option.
        {file, "-IKFZT=-1", "IKForceZeroToe = 1 \n  Option -[1]: could not be recognized. \n", {is(IKForceZeroToe, 1)}},
        {cmd, "-IKFZT=-1", "IKForceZeroToe = 0 \n", {is(IKForceZeroToe, 0)}},
        {cmd, "-IKFZL=-21", "-IKFZL: illegal value -21. \n", {is(IKForceZeroLeg, 0)}},
        {cmd, "-IKFZLx", "IKForceZeroLeg = 1 \n\nOption error: <x> 78", {is(IKForceZeroLeg, 1)}},
        {cmd, "-IKFZLP0", "IKForceZeroLegParent = 0 \n", {is(IKForceZeroLegParent, 0), is(IKForceZeroLeg, 0)}},
        {cmd, "-ikfzlp", "IKForceZeroLegParent = 1 \n", {is(IKForceZeroLegParent, 1), is(IKForceZeroLeg, 0)}},
        {skip, "-IKFZL", "", {is(IKForceZeroLeg, 0)}},
        {file, "-IKFZL=.", "-IKFZL: parameter retriving error. \n", {is(IKForceZeroLeg, 0)}},
    });
    // A NaN is refused before the threshold: it never stores 0.
    IKForceZeroLeg = 1;
    // The text is handed straight to setoption, with no runner, so its output is captured here.
    const char* text = "-IKFZL-nan";
    testing::internal::CaptureStdout();
    setoption(&text, 255);
    // rfind with position 0 is a prefix test, so the check does not depend on how the NaN itself
    // is printed.
    EXPECT_EQ(testing::internal::GetCapturedStdout().rfind("-IKFZL: illegal value ", 0), 0u);
    // The value 1 set just before the call is still there, so the refused NaN wrote nothing.
    EXPECT_EQ(IKForceZeroLeg, 1);
}

// A bare merge keyword stores 1 on every axis and sets its Given flag. Values above 10 are refused
// and leave both the weight and the flag at 0, and a lowercase axis letter such as y selects one
// axis.
TEST_F(MixOptions, MergeWeightsTakeAnOptionalValueAndSetTheirGivenFlags)
{
    // In a file, "-MXSP 0.5" stores 1 and then reports 0, . and 5 one by one, whereas "= 0.5" and
    // "0.5" written directly after the keyword are both read as the value.
    checkall({
        {cmd, "-MXGTC", "MixGrooveToCenter = 1 \n",
         {is(MixGrooveToCenterX, 1), is(MixGrooveToCenterY, 1), is(MixGrooveToCenterZ, 1),
          is(MixGrooveToCenterGiven, 255)}},
        {cmd, "-MXGTC=-0.5", "MixGrooveToCenter = -0.5 \n",
         {is(MixGrooveToCenterZ, -0.5), is(MixGrooveToCenterGiven, 255)}},
        {cmd, "-MXGTC=11", "-MXGTC: illegal value 11. \n", {is(MixGrooveToCenterX, 0), is(MixGrooveToCenterGiven, 0)}},
        {cmd, "-MXGTCX", "-MXGTCX: illegal value. \n", {is(MixGrooveToCenterX, 0), is(MixGrooveToCenterGiven, 0)}},
        {file, "-MXGTCX", "-MXGTCX: syntax error. \n", {is(MixGrooveToCenterX, 0), is(MixGrooveToCenterGiven, 0)}},
        {cmd, "-MXGTCy0.25", "MixGrooveToCenterY = 0.25 \n",
         {is(MixGrooveToCenterX, 0), is(MixGrooveToCenterY, 0.25), is(MixGrooveToCenterGiven, 255)}},
        {cmd, "-MXGTMZ=1 -MXGTM", "MixGrooveToMotherZ = 1 \nMixGrooveToMother = 1 \n",
         {is(MixGrooveToMotherX, 1), is(MixGrooveToMotherGiven, 255), is(MixMotherToCenterGiven, 0)}},
        {cmd, "-MXMTC=0", "MixMotherToCenter = 0 \n", {is(MixMotherToCenter, 0), is(MixMotherToCenterGiven, 255)}},
        {skip, "-MXGTC -MXMTC", "", {is(MixGrooveToCenterGiven, 0), is(MixMotherToCenterGiven, 0)}},
        {file, "-MXSP 0.5", "MixShoulderP = 1 \nError reading setup file at ('0') (30) at line 1. \n"
                            "Error reading setup file at ('.') (2E) at line 1. \n"
                            "Error reading setup file at ('5') (35) at line 1. \n", {is(MixShoulderP, 1)}},
        {file, "-MXSP= 0.5", "MixShoulderP = 0.5 \n", {is(MixShoulderP, 0.5)}},
        {file, "-MXSP0.5", "MixShoulderP = 0.5 \n", {is(MixShoulderP, 0.5)}},
        {file, "-MXSP=-x -MXTZ", "-MXSP: parameter retriving error. \n", {is(MixShoulderP, 0), is(MixThumbZero, 0)}},
        {cmd, "-MXTZ=11", "-MXTZ: illegal value 11. \n", {is(MixThumbZero, 0)}},
        {file, "-MXTZ=11", "-MXTZ: ilegal value 11. \n", {is(MixThumbZero, 0)}},
        {cmd, "-MXLIKP=10 -MXLBTC=-10 -MXPLBTC=.5 -MXWSTC -REVLBTC=2",
         "MixLegIKParentToLegIK = 10 \nMixLowerBodyToCenter = -10 \nMixPartialLowerBodyToCenter = 0.5 \n"
         "MixWaistToCenter = 1 \nRevLowerBodyToCenter = 2 \n",
         {is(MixLegIKParentToLegIK, 10), is(MixLowerBodyToCenter, -10), is(MixPartialLowerBodyToCenter, 0.5),
          is(MixWaistToCenter, 1), is(RevLowerBodyToCenter, 2)}},
        {file, "-REVLBTC 3", "RevLowerBodyToCenter = 1 \nError reading setup file at ('3') (33) at line 1. \n",
         {is(RevLowerBodyToCenter, 1)}},
        {cmd, "-MXWSTC-nan", "-MXWSTC: illegal value -nan. \n", {is(MixWaistToCenter, 0)}},
    });
}

// These switches read at most one digit and store 1 when none follows. So "-MXNEK=12" stores 1,
// and the 2 is reported as an error with code 32.
TEST_F(MixOptions, MergeSwitchesTakeOneDigit)
{
    // MXUBT and MXUB2 both write MixUpperBody2ToUpperBody, while MXUB3 writes the other setting; a
    // 4 after MXUB is a syntax error.
    checkall({
        {cmd, "-MXUBT3", "MixUpperBody2ToUpperBody = 3 \n",
         {is(MixUpperBody2ToUpperBody, 3), is(MixUpperBody3ToUpperBody, 0)}},
        {cmd, "-mxubt", "MixUpperBody2ToUpperBody = 1 \n", {is(MixUpperBody2ToUpperBody, 1)}},
        {cmd, "-MXUB3", "MixUpperBody3ToUpperBody = 1 \n",
         {is(MixUpperBody3ToUpperBody, 1), is(MixUpperBody2ToUpperBody, 0)}},
        {cmd, "-MXUB2=0", "MixUpperBody2ToUpperBody = 0 \n", {is(MixUpperBody2ToUpperBody, 0)}},
        {cmd, "-MXNEK=12", "MixNeckToHead = 1 \n\nOption error: <2> 32", {is(MixNeckToHead, 1)}},
        {skip, "-MXNEK5", "", {is(MixNeckToHead, 0)}},
        {file, "-MXNEK= 4", "MixNeckToHead = 4 \n", {is(MixNeckToHead, 4)}},
        {file, "-MXNEK 4", "MixNeckToHead = 1 \nError reading setup file at ('4') (34) at line 1. \n",
         {is(MixNeckToHead, 1)}},
        {cmd, "-MXUB4", "-MXUB: syntax error. \n\nOption error: <4> 34", {}},
    });
}

// When a keyword breaks off, the message names what was read. The command line prints the prefix
// before the unmatched character, while a file often shows that character in brackets; in both,
// the character is then reported again.
TEST_F(MixOptions, BrokenOffKeywordsNameWhatWasRead)
{
    // The last three rows end the text inside a keyword. The first builds its string with an
    // explicit length of 24 so that the embedded NUL byte stays part of the expected text.
    checkall({
        {cmd, "-Gx", "-G: syntax error. \n\nOption error: <x> 78", {}},
        {file, "-Gx", "  Option -G[x]: could not be recognized. \n"
                      "Error reading setup file at ('x') (78) at line 1. \n", {}},
        {cmd, "-HEx", "-HE: syntax error. \n\nOption error: <x> 78", {}},
        {file, "-GRVx", "-GRV: syntax error. \nError reading setup file at ('x') (78) at line 1. \n", {}},
        {cmd, "-CENTEx", "-CENTE: syntax error. \n\nOption error: <x> 78", {}},
        {cmd, "-CLIKx", "-CLIK: syntax error. \n\nOption error: <x> 78", {}},
        {file, "-CLIKx", "  Option -CLIK[x]: could not be recognized. \n"
                         "Error reading setup file at ('x') (78) at line 1. \n", {}},
        {cmd, "-NECx", "-NEC: syntax error. \n\nOption error: <x> 78", {}},
        {file, "-NECx", "-NECK: syntax error. \nError reading setup file at ('x') (78) at line 1. \n", {}},
        {cmd, "-NECKDx", "-NECKD: syntax error. \n\nOption error: <x> 78", {}},
        {file, "-NECKDx", "-NECKDH: syntax error. \nError reading setup file at ('x') (78) at line 1. \n", {}},
        {cmd, "-MXLBx", "-MXLB: syntax error. \n\nOption error: <x> 78", {}},
        {skip, "-MXLBx", "-MXLB: syntax error. \n\nOption error: <x> 78", {}},
        {file, "-MXLBx", "  Option -MXLB[x]: could not be recognized. \n"
                         "Error reading setup file at ('x') (78) at line 1. \n", {}},
        {file, "-mxlbx", "  Option -MXLB[x]: could not be recognized. \n"
                         "Error reading setup file at ('x') (78) at line 1. \n", {}},
        {cmd, "-REVLBx", "Illegal option -REVLBx. \n\nOption error: <x> 78", {}},
        {file, "-REVLBx", "  Option -REVLB[x]: could not be recognized. \n"
                          "Error reading setup file at ('x') (78) at line 1. \n", {}},
        {cmd, "-WAIx", "\nOption error: <x> 78", {}},
        {file, "-WAIx", "-WAI: syntax error. \nError reading setup file at ('x') (78) at line 1. \n", {}},
        {cmd, "-LEGx", "\nOption error: <x> 78", {}},
        {file, "-LEGx", "-LEGx: syntax error. \nError reading setup file at ('x') (78) at line 1. \n", {}},
        {cmd, "-LBCx", "-LBCx: syntax error. \n\nOption error: <x> 78", {}},
        {cmd, "-IKFx", "-IKF: syntax error. \n\nOption error: <x> 78", {}},
        {file, "-IKFx", "-IKF[x]: syntax error. \nError reading setup file at ('x') (78) at line 1. \n", {}},
        {cmd, "-Ix", "-I: syntax error. \n\nOption error: <x> 78", {}},
        {file, "-Ix", "  Option -I[x]: could not be recognized. \n"
                      "Error reading setup file at ('x') (78) at line 1. \n", {}},
        {cmd, "-UBx", "-UB: syntax error. \n\nOption error: <x> 78", {}},
        {file, "-UBDx", "-UBD: syntax error. \nError reading setup file at ('x') (78) at line 1. \n", {}},
        // At the end of the text a "%c" message prints the byte it met: 0 in a string, 0xFF in a file.
        {cmd, "-REVL", std::string("Illegal option -REVL\0. \n", 24), {}},
        {fileraw, "-LBCT", "-LBCT\xFF: syntax error. \n", {}},
        {fileraw, "-MXW", "  Option -MXW[\xFF]: could not be recognized. \n", {}},
    });
}

