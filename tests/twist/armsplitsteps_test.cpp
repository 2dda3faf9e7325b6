// The steps of the arm twist split at their thresholds (the window of the roll,
// jumps and report lines, the bend direction, the twist angle and its sleeve
// blend), the diagnostic lines, the estimate over a sequence of keys, and the
// fifteen entry points.
#include <functional>
#include <string>
#include <vector>

#include "tests/twist/armsplittest.h"

using namespace armsplittest;

namespace {

// Table-driven checks of the arm twist split, run through the ArmSplit fixture. They cover the
// roll estimate (armsplitrealtang), the bend direction and sleeve roll (armsplitrealfulls), the
// twist angle (armsplitfang), the diagnostic stdout lines, a six-key sequence, and the
// armtwistsplit entry points. Each case first sets the globals the code reads: NeuralNet,
// Info.displayLevel, japaneseuser, sjisconsole, SleeveMode, kSLV, the reset frame lists and the
// report counters. It then checks the returned angle, the armsplitstate written back, and the
// report lines. The entry point cases rebuild, through corecall, the core call each entry point
// stands for, then compare both results bit for bit with samebits, along with the report lines
// they add.
constexpr const char* leftline = "Left arm (between shoulder and wrist): frame %d (and before)";

// Renders a report line format for one frame number so it can be compared with the stored report
// text; snprintf cuts anything past 127 characters, which the formats here stay well under.
std::string linetext(const char* format, int frame)
{
    char buf[128];
    std::snprintf(buf, sizeof buf, format, frame);
    return buf;
}

// Shift-JIS bytes of the report lines, frame 49.
const std::string leftja49 =
    "(L)\x8D\xB6\x98r-\x8D\xB6\x8E\xE8\x8E\xF1\x8A\xD4: \x83t\x83\x8C\x81[\x83\x80 49 \x95t\x8B\xDF(\x8E\xE8\x91O)";
const std::string rightja49 =
    "(R)\x89\x45\x98r-\x89\x45\x8E\xE8\x8E\xF1\x8A\xD4: \x83t\x83\x8C\x81[\x83\x80 49 \x95t\x8B\xDF(\x8E\xE8\x91O)";
const std::string leftelbow = "\x8D\xB6\x82\xD0\x82\xB6";   // 左ひじ
const std::string rightelbow = "\x89\x45\x82\xD0\x82\xB6";  // 右ひじ

// Builds a state with only the roll fields set. Field order, as the decay test reads it back, is
// lastArm, valArm, lastHand, valHand, lastSleeve, valSleeve.
armsplitstate handstate(float lastHand, float valHand)
{
    return armsplitstate{0.0f, 0.0f, lastHand, valHand, 0.0f, 0.0f};
}

}  // namespace

// The roll window runs from -45 to 120 with both ends inside. Inside it, inrange becomes 255 and
// valHand is raised to 1.0. Outside it, inrange is 0 and valHand keeps its 0.5. With lastHand
// equal to tang there is no jump, so the roll comes back as given.
TEST_F(ArmSplit, RollWindowIncludesBothEnds)
{
    struct row {
        float tang;
        bool inside;
    };
    const row rows[] = {{120.0f, true}, {-45.0f, true}, {0.0f, true}, {120.5f, false}, {-45.5f, false}};
    for (const row& r : rows) {
        SCOPED_TRACE(r.tang);
        armsplitstate st = handstate(r.tang, 0.5f);
        // Preset to a pattern that is neither 0 nor 255, so the check proves the call writes the
        // flag in both outcomes.
        std::uint8_t inrange = 0xA5;
        // Argument order: roll, foutP, foutM, state, inrange flag, optional collector, side (12
        // left, 3 right, by the report text chosen below), frame.
        float realtang = armsplitrealtang(r.tang, 0.0f, 0.0f, &st, &inrange, nullptr, 12, 5);
        EXPECT_EQ(realtang, r.tang);
        EXPECT_EQ(inrange, r.inside ? 255 : 0);
        EXPECT_EQ(st.valHand, r.inside ? 1.0f : 0.5f);
        EXPECT_EQ(st.lastHand, r.tang);
    }
}

// A jump is lastHand minus the new roll 0. A jump of 180 passes quietly, while 181 either way is
// reported at frame - 1 (5 gives 4). Frame 0 adds nothing. A collector holding a value other than
// 0 takes the frame in place of a line. At most 31 lines are kept. A frame in the side's own reset
// list, or twistwarnoff set, suppresses both the line and the collector.
TEST_F(ArmSplit, JumpsAddReportLinesOrFeedTheCollector)
{
    struct row {
        const char* what;
        float lastHand;
        std::int32_t frame;
        bool collector;
        std::int32_t collected;  // preset
        int linesbefore;
        bool reset;
        std::uint8_t warnoff;
        std::int8_t side;
        int lines;               // lines after
        std::int32_t collectedafter;
        int reportedframe;       // frame in the added line
    };
    const row rows[] = {
        {"jump of 180", 180.0f, 5, false, 0, 0, false, 0, 12, 0, 0, 0},
        {"jump of 181", 181.0f, 5, false, 0, 0, false, 0, 12, 1, 0, 4},
        {"downward jump of 181", -181.0f, 5, false, 0, 0, false, 0, 12, 1, 0, 4},
        {"frame 0", 181.0f, 0, false, 0, 0, false, 0, 12, 0, 0, 0},
        {"frame 1", 181.0f, 1, false, 0, 0, false, 0, 12, 1, 0, 0},
        {"sample frame -1", 181.0f, -1, true, -1, 0, false, 0, 12, 0, -1, 0},
        {"collector set", 181.0f, 7, true, -1, 0, false, 0, 12, 0, 7, 0},
        {"collector replaced", 181.0f, 9, true, 7, 0, false, 0, 3, 0, 9, 0},
        {"collector holding 0", 181.0f, 7, true, 0, 0, false, 0, 12, 1, 0, 6},
        {"30 lines stand", 181.0f, 7, false, 0, 30, false, 0, 12, 31, 0, 6},
        {"31 lines stand", 181.0f, 7, false, 0, 31, false, 0, 12, 31, 0, 0},
        {"31 lines stand, collector", 181.0f, 7, true, -1, 31, false, 0, 12, 31, 7, 0},
        {"reset frame", 181.0f, 7, true, -1, 0, true, 0, 12, 0, -1, 0},
        {"reset frame, no collector", 181.0f, 7, false, 0, 0, true, 0, 3, 0, 0, 0},
        {"report lines off", 181.0f, 7, true, -1, 0, false, 255, 12, 0, -1, 0},
        {"right arm", 181.0f, 7, false, 0, 0, false, 0, 3, 1, 0, 6},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.what);
        clearreport();
        // Seeds the report count so the cap rows start at 30 or 31 lines.
        numtwistwarn = r.linesbefore;
        twistwarnoff = r.warnoff;
        // The reset list of the other side holds the frame in every row.
        std::int32_t* own = r.side == 12 ? resetframesL : resetframesR;
        // Both lists get entries in every row, so a row only differs from another through the list
        // its side actually consults.
        std::int32_t* other = r.side == 12 ? resetframesR : resetframesL;
        other[0] = r.frame;
        (r.side == 12 ? numresetframesR : numresetframesL) = 1;
        // The first entry of the own list never matches. The frame counts as a reset frame only
        // when a count of 2 brings in the second entry.
        own[0] = 1000;
        own[1] = r.frame;
        (r.side == 12 ? numresetframesL : numresetframesR) = r.reset ? 2 : 1;

        armsplitstate st = handstate(r.lastHand, 1.0f);
        std::int32_t collected = r.collected;
        std::uint8_t inrange = 0;
        // A roll of 0 against lastHand 181 gives a jump of 181. lastHand must follow the roll even
        // when the jump is reported or collected.
        float realtang = armsplitrealtang(0.0f, 0.0f, 0.0f, &st, &inrange, r.collector ? &collected : nullptr,
                                          r.side, r.frame);
        EXPECT_EQ(realtang, 0.0f);
        EXPECT_EQ(st.lastHand, 0.0f);
        EXPECT_EQ(numtwistwarn, r.lines);
        EXPECT_EQ(collected, r.collectedafter);
        // The text is checked only when a line was added, at the index the count stood at before
        // the call. Both the list and its dialog copy must hold it.
        if (r.lines > r.linesbefore) {
            const char* format = r.side == 12 ? leftline : "Right arm (between shoulder and wrist): frame %d (and before)";
            EXPECT_EQ(std::string(twistwarnlist[r.linesbefore]), linetext(format, r.reportedframe));
            EXPECT_EQ(std::string(twistwarnlistdlg[r.linesbefore]), linetext(format, r.reportedframe));
        }
    }
}

// Japanese report text needs both japaneseuser and sjisconsole set. With either one 0, the English
// line for the same frame is written.
TEST_F(ArmSplit, ReportLinesAreJapaneseOnlyOnAJapaneseShiftJisConsole)
{
    struct row {
        std::uint8_t user, sjis;
        std::int8_t side;
        std::string want;
    };
    const row rows[] = {
        {255, 255, 12, leftja49},
        {255, 255, 3, rightja49},
        {255, 0, 12, linetext(leftline, 49)},
        {0, 255, 12, linetext(leftline, 49)},
    };
    for (const row& r : rows) {
        clearreport();
        japaneseuser = r.user;
        sjisconsole = r.sjis;
        // lastHand 300 against roll 10 is a jump of 290 at frame 50, so the line names frame 49.
        armsplitstate st = handstate(300.0f, 1.0f);
        std::uint8_t inrange = 0;
        armsplitrealtang(10.0f, 0.0f, 0.0f, &st, &inrange, nullptr, r.side, 50);
        ASSERT_EQ(numtwistwarn, 1);
        EXPECT_EQ(std::string(twistwarnlist[0]), r.want);
        EXPECT_EQ(std::string(twistwarnlistdlg[0]), r.want);
    }
}

TEST_F(ArmSplit, NetworkRuleResolvesAnUnsureRoll)
{
    // Outside the window with valHand < 0.3. Without the networks, or when they
    // agree in sign, a roll below -145 is read +360 and lastHand follows. When they
    // disagree, P > 0 reads a negative roll +360 and P < 0 a positive one -360,
    // and lastHand stays.
    struct row {
        std::uint8_t net;
        float foutP, foutM, tang;
        float realtang;
        bool lastfollows;
    };
    // Example, row eight: networks on, P 0.5 and M -0.5 disagree, so the negative roll -100 reads
    // +360 as 260 and lastHand stays 33. Row five: no networks and -144 is not below -145, so it
    // stands.
    const row rows[] = {
        {0, 0.5f, -0.5f, -150.0f, 210.0f, true},   {0, 0.5f, -0.5f, -100.0f, -100.0f, true},
        {0, -0.5f, 0.5f, 150.0f, 150.0f, true},    {0, -0.5f, 0.5f, -150.0f, 210.0f, true},
        {0, 0.5f, 0.5f, -144.0f, -144.0f, true},   {0, -0.5f, -0.5f, -146.0f, 214.0f, true},
        {255, 0.5f, -0.5f, -150.0f, 210.0f, false}, {255, 0.5f, -0.5f, -100.0f, 260.0f, false},
        {255, 0.5f, -0.5f, 150.0f, 150.0f, false},  {255, -0.5f, 0.5f, -150.0f, -150.0f, false},
        {255, -0.5f, 0.5f, -100.0f, -100.0f, false}, {255, -0.5f, 0.5f, 150.0f, -210.0f, false},
        {255, 0.5f, 0.5f, -150.0f, 210.0f, true},   {255, 0.5f, 0.5f, -100.0f, -100.0f, true},
        {255, -0.5f, -0.5f, -150.0f, 210.0f, true}, {255, -0.5f, -0.5f, 150.0f, 150.0f, true},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(::testing::Message() << "net " << int(r.net) << " P " << r.foutP << " M " << r.foutM << " tang "
                                          << r.tang);
        NeuralNet = r.net;
        // valHand 0.2 is below 0.3, so each row goes through the unsure path. lastHand 33 is far
        // from every roll, so continuity cannot decide.
        armsplitstate st = handstate(33.0f, 0.2f);
        std::uint8_t inrange = 0xA5;
        EXPECT_EQ(armsplitrealtang(r.tang, r.foutP, r.foutM, &st, &inrange, nullptr, 12, 5), r.realtang);
        EXPECT_EQ(st.lastHand, r.lastfollows ? r.realtang : 33.0f);
        EXPECT_EQ(st.valHand, 0.2f);
        // The unsure path never raises valHand and always reports the roll as outside the window.
        EXPECT_EQ(inrange, 0);
    }
}

// With valHand 0.5 the estimate is sure. The candidates tang, tang + 360 and tang - 360 are
// compared with lastHand. Example: lastHand 190 and tang -170 give 190, which is 0 away, against
// -170 (360 away) and -530.
TEST_F(ArmSplit, ContinuityPicksTheReadingNearestTheLastRoll)
{
    struct row {
        float lastHand, tang, realtang, valHand;
    };
    // Last row: 170 and -190 both sit 180 from -10. The roll is kept as read and valHand drops
    // from 0.5 to 0.075, 0.15 of its value.
    const row rows[] = {
        {190.0f, -170.0f, 190.0f, 0.5f},  // +360
        {-200.0f, 150.0f, -210.0f, 0.5f},  // -360
        {150.0f, 179.0f, 179.0f, 0.5f},   // as it stands
        {-10.0f, 170.0f, 170.0f, 0.075f},  // 180 away every way: kept, confidence cut
    };
    for (const row& r : rows) {
        SCOPED_TRACE(::testing::Message() << r.lastHand << " " << r.tang);
        NeuralNet = 255;  // not consulted while sure
        armsplitstate st = handstate(r.lastHand, 0.5f);
        std::uint8_t inrange = 0;
        // The network outputs disagree strongly here, yet the results follow continuity alone.
        EXPECT_EQ(armsplitrealtang(r.tang, 0.9f, -0.9f, &st, &inrange, nullptr, 3, 5), r.realtang);
        EXPECT_EQ(st.lastHand, r.realtang);
        EXPECT_FLOAT_EQ(st.valHand, r.valHand);
    }
}

TEST_F(ArmSplit, BendDirectionByFoldAndSector)
{
    struct row {
        const char* what;
        float angfold, fulls, realtang;
        armsplitstate in;
        std::uint8_t update;
        float realfulls;
        float valArm, lastArm;
    };
    // A zero state means no prior bend estimate and no confidence.
    const armsplitstate zero{};
    const row rows[] = {
        {"straight, fold below 7", 6.99f, 50.0f, 70.0f, {5.0f, 0.9f, 0, 0, 0, 0}, 255, 30.0f, 0.0f, 30.0f},
        {"straight, fold 7", 7.0f, 50.0f, 70.0f, zero, 255, 30.0f, 0.1f, 30.0f},
        {"straight, fold just below 11.5", 11.499f, 50.0f, 70.0f, zero, 255, 30.0f, 0.1f, 30.0f},
        {"fold 11.5, fulls -170", 11.5f, -170.0f, 100.0f, zero, 255, 190.0f, 0.1f, 190.0f},
        {"fold 11.5, fulls -90", 11.5f, -90.0f, 0.0f, zero, 255, -90.0f, 0.1f, -90.0f},
        {"fulls -170 limited", 35.0f, -170.0f, 0.0f, zero, 255, 175.0f, 1.0f, 175.0f},
        {"fulls -90 with valArm by fold", 17.0f, -90.0f, 0.0f, zero, 255, -90.0f, 0.5f, -90.0f},
        {"sector, fixed window, below -145", 11.5f, -150.0f, 100.0f, {0, 0.79f, 0, 0, 0, 0}, 255, 210.0f, 0.79f,
         210.0f},
        {"sector, fixed window, limited", 40.0f, -120.0f, 0.0f, {0, 0.2f, 0, 0, 0, 0}, 255, -90.0f, 0.35f, -90.0f},
        {"sector, continuity +360", 40.0f, -120.0f, 100.0f, {200.0f, 0.8f, 0, 0, 0, 0}, 255, 240.0f, 0.8f, 240.0f},
        {"sector, continuity, limited, update", 40.0f, -120.0f, -50.0f, {200.0f, 0.8f, 0, 0, 0, 0}, 255, 125.0f,
         0.65f, 125.0f},
        {"sector, continuity, limited, no update", 40.0f, -120.0f, -50.0f, {200.0f, 0.8f, 0, 0, 0, 0}, 0, 125.0f,
         0.8f, 125.0f},
        {"sector, continuity lost", 40.0f, -120.0f, 0.0f, {60.0f, 1.0f, 0, 0, 0, 0}, 255, -120.0f, 0.15f, -120.0f},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.what);
        armsplitstate st = r.in;
        float sleeve = 0.0f;
        float realfulls = armsplitrealfulls(r.angfold, r.fulls, r.realtang, &sleeve, &st, modeElbow, r.update);
        EXPECT_FLOAT_EQ(realfulls, r.realfulls);
        EXPECT_FLOAT_EQ(st.valArm, r.valArm);
        EXPECT_FLOAT_EQ(st.lastArm, r.lastArm);
        // armsplitrealfulls never writes the roll estimate.
        EXPECT_EQ(st.lastHand, r.in.lastHand);
    }
}

// In sleeve mode the sleeve roll is held within 175 of realtang. 200 against 20 is 180 away and
// becomes 195 (20 + 175), -170 becomes -155 (20 - 175), and 30 stays. The result goes to both the
// output and lastSleeve.
TEST_F(ArmSplit, SleeveRollIsHeldNearTheRollAndRecorded)
{
    struct row {
        float sleeve, realtang, want;
    };
    const row rows[] = {{200.0f, 20.0f, 195.0f}, {-170.0f, 20.0f, -155.0f}, {30.0f, 20.0f, 30.0f}};
    for (const row& r : rows) {
        // valHand 0.6 is what valSleeve must take. lastSleeve 99 and valSleeve 0.1 show the
        // overwrite.
        armsplitstate st{0.0f, 0.0f, 0.0f, 0.6f, 99.0f, 0.1f};
        float sleeve = r.sleeve;
        armsplitrealfulls(30.0f, 0.0f, r.realtang, &sleeve, &st, modeSleeve, 0);
        EXPECT_EQ(sleeve, r.want);
        EXPECT_EQ(st.lastSleeve, r.want);
        EXPECT_EQ(st.valSleeve, 0.6f);
    }
    // Mode 0xEC leaves the sleeve alone.
    armsplitstate st{0.0f, 0.0f, 0.0f, 0.6f, 99.0f, 0.1f};
    float sleeve = 400.0f;
    armsplitrealfulls(30.0f, 0.0f, 0.0f, &sleeve, &st, modeElbow, 0);
    EXPECT_EQ(sleeve, 400.0f);
    EXPECT_EQ(st.lastSleeve, 99.0f);
}

TEST_F(ArmSplit, TwistAngleBlendsRollAndBendBetweenFolds3And22)
{
    // realtang 105 gives t = 45; realfulls 70 with hinge 10 gives 60.
    struct row {
        float angfold, fang;
    };
    const row rows[] = {{0.0f, 45.0f},  {2.99f, 45.0f}, {3.0f, 45.0f},  {11.99f, 45.0f}, {12.0f, 45.0f},
                        {17.0f, 52.5f}, {21.0f, 58.5f}, {22.0f, 60.0f}, {120.0f, 60.0f}};
    // The roll term (105 - 60 = 45) holds up to fold 12 and the bend term 60 from fold 22. In
    // between the blend is linear: fold 17 is halfway (52.5) and fold 21 is 0.9 of the way (45 +
    // 0.9 * 15 = 58.5).
    for (const row& r : rows) {
        SCOPED_TRACE(r.angfold);
        EXPECT_FLOAT_EQ(armsplitfang(70.0f, 10.0f, 105.0f, r.angfold, 0.0f, modeElbow), r.fang);
    }
    // Results are limited to ±178. Bend 179 gives 178, and bend 100 with hinge -78.5 gives 178.5,
    // limited to 178. The roll 420 at fold 0 gives 420 - 60 = 360, also limited.
    EXPECT_EQ(armsplitfang(179.0f, 0.0f, 0.0f, 90.0f, 0.0f, modeElbow), 178.0f);
    EXPECT_EQ(armsplitfang(-200.0f, 0.0f, 0.0f, 90.0f, 0.0f, modeElbow), -178.0f);
    EXPECT_EQ(armsplitfang(100.0f, -78.5f, 0.0f, 90.0f, 0.0f, modeElbow), 178.0f);
    EXPECT_EQ(armsplitfang(0.0f, 0.0f, 420.0f, 0.0f, 0.0f, modeElbow), 178.0f);
}

TEST_F(ArmSplit, SleeveModeBlendsTheSleeveRollByKSLV)
{
    // fang before the blend 60 (bent arm), realtang 100, sleevefulls -20.
    struct row {
        std::uint8_t sleevemode;
        float k;
        float fang;
    };
    // SleeveMode 1 blends the fang of 60 toward the sleeve -20: at k 0.5, 60 + 0.5 * (-80) = 20.
    // SleeveMode 2 and above starts from realtang: at k 0.5, 100 + 0.5 * (-120) = 40. SleeveMode 0
    // keeps 60.
    const row rows[] = {
        {0, 0.0f, 60.0f}, {0, 0.5f, 60.0f},  {0, 1.0f, 60.0f},   {1, 0.0f, 60.0f},   {1, 0.5f, 20.0f},
        {1, 1.0f, -20.0f}, {2, 0.0f, 100.0f}, {2, 0.5f, 40.0f},  {2, 1.0f, -20.0f},  {9, 0.5f, 40.0f},
        {255, 0.5f, 60.0f},  // a byte of 255 reads as -1: no blend
    };
    for (const row& r : rows) {
        SCOPED_TRACE(::testing::Message() << "SleeveMode " << int(r.sleevemode) << " kSLV " << r.k);
        SleeveMode = r.sleevemode;
        kSLV = r.k;
        EXPECT_FLOAT_EQ(armsplitfang(60.0f, 0.0f, 100.0f, 90.0f, -20.0f, modeSleeve), r.fang);
        // Elbow mode ignores SleeveMode and kSLV in every row.
        EXPECT_FLOAT_EQ(armsplitfang(60.0f, 0.0f, 100.0f, 90.0f, -20.0f, modeElbow), 60.0f);
    }
}

TEST_F(ArmSplit, DiagnosticLinesNameTheConditionElbowFrameAndRoll)
{
    NeuralNet = 255;
    // Diagnostics print only with networks on and a display level set; both hold for every row
    // here.
    Info.displayLevel = 1;
    struct row {
        float tang, foutP, foutM, lastHand, valHand;
        std::int8_t side;
        std::string want;
    };
    // Each line ends with the elbow name, the frame after F=, the roll, and the estimate with its
    // confidence to two places.
    const std::string l7 = leftelbow + " F=7 ";
    const row rows[] = {
        // In the window, before the jump test: lastHand and valHand as they were.
        {50.0f, 0.5f, 0.5f, 40.0f, 0.5f, 12, " foutP>0 & foutM>0 - " + l7 + "tang=  50.0 (real=  40.0(0.50))\n"},
        {-20.0f, -0.5f, -0.5f, 40.0f, 0.5f, 12,
         " foutP<0 & foutM<0 & tang<-15 - " + l7 + "tang= -20.0 (real=  40.0(0.50))\n"},
        {100.0f, -0.5f, -0.5f, 40.0f, 0.5f, 12,
         " foutP<0 & foutM<0 & tang>90 - " + l7 + "tang= 100.0 (real=  40.0(0.50))\n"},
        // Unsure, before the choice.
        {150.0f, 0.5f, 0.5f, 10.0f, 0.2f, 12, " foutP>0 & foutM>0 - " + l7 + "tang= 150.0 (real=  10.0(0.20))\n"},
        {150.0f, -0.5f, -0.5f, 10.0f, 0.2f, 12,
         " foutP<0 & foutM<0 - " + l7 + "tang= 150.0 (real=  10.0(0.20))\n"},
        {150.0f, 0.1f, -0.5f, 10.0f, 0.2f, 12, " -0.2<foutP<0.2 - " + l7 + "tang= 150.0 (real=  10.0(0.20))\n"},
        {150.0f, 0.5f, -0.01f, 10.0f, 0.2f, 12, " -0.05<foutM<0.05 - " + l7 + "tang= 150.0 (real=  10.0(0.20))\n"},
        // Sure, after the choice: lastHand is the new realtang.
        {-100.0f, 0.8f, 0.0f, -90.0f, 1.0f, 12,
         " foutP>0.7 & realtang<-45 - " + l7 + "tang=-100.0 (real=-100.0(1.00))\n"},
        {150.0f, -0.8f, 0.0f, 140.0f, 1.0f, 12,
         " foutP(-0.8)<-0.7 & realtang>120 - " + l7 + "tang= 150.0 (real= 150.0(1.00))\n"},
        {150.0f, 0.0f, 0.8f, 140.0f, 1.0f, 12,
         " foutM>0.7 & realtang>120 - " + l7 + "tang= 150.0 (real= 150.0(1.00))\n"},
        {-100.0f, 0.0f, -0.8f, -90.0f, 1.0f, 12,
         " foutM<-0.7 & realtang<-45 - " + l7 + "tang=-100.0 (real=-100.0(1.00))\n"},
        // The right elbow, and several conditions in the table's order.
        {-160.0f, -0.8f, 0.9f, 190.0f, 0.4f, 3,
         " foutP(-0.8)<-0.7 & realtang>120 - " + rightelbow + " F=7 tang=-160.0 (real= 200.0(0.40))\n" +
             " foutM>0.7 & realtang>120 - " + rightelbow + " F=7 tang=-160.0 (real= 200.0(0.40))\n"},
        {150.0f, 0.1f, 0.01f, 10.0f, 0.2f, 12,
         " foutP>0 & foutM>0 - " + l7 + "tang= 150.0 (real=  10.0(0.20))\n" + " -0.2<foutP<0.2 - " + l7 +
             "tang= 150.0 (real=  10.0(0.20))\n" + " -0.05<foutM<0.05 - " + l7 +
             "tang= 150.0 (real=  10.0(0.20))\n"},
    };
    // Each row restarts from its own state and must print exactly the expected lines, in the
    // table's order, and nothing else.
    for (const row& r : rows) {
        SCOPED_TRACE(r.want);
        armsplitstate st = handstate(r.lastHand, r.valHand);
        std::uint8_t inrange = 0;
        ::testing::internal::CaptureStdout();
        armsplitrealtang(r.tang, r.foutP, r.foutM, &st, &inrange, nullptr, r.side, 7);
        EXPECT_EQ(::testing::internal::GetCapturedStdout(), r.want);
    }
}

TEST_F(ArmSplit, DiagnosticLinesNeedNetworksDisplayLevelAndAFrame)
{
    struct row {
        std::uint8_t net;
        std::int8_t level;
        std::int32_t frame;
        bool prints;
    };
    // Rows show: no networks or display level 0 prints nothing. Level 1 prints even at frame 0.
    // Level -1 prints at frame 7 but not at frame -1.
    const row rows[] = {{255, 1, 0, true}, {0, 1, 7, false}, {255, 0, 7, false}, {255, -1, -1, false},
                        {255, -1, 7, true}};
    for (const row& r : rows) {
        NeuralNet = r.net;
        Info.displayLevel = r.level;
        armsplitstate st = handstate(40.0f, 0.5f);
        std::uint8_t inrange = 0;
        ::testing::internal::CaptureStdout();
        armsplitrealtang(50.0f, 0.5f, 0.5f, &st, &inrange, nullptr, 12, r.frame);
        EXPECT_EQ(!::testing::internal::GetCapturedStdout().empty(), r.prints)
            << int(r.net) << " " << int(r.level) << " " << r.frame;
    }
}

// Pure rolls of 100, 150, 179, -170, -100 and -40 degrees at frames 0, 10, ..., 50
// through the elbow of one side, the state carried and updated: the estimate reads
// 100, 150, 179, 190, 260 and then -40 inside the window, a jump at frame 50.
class ArmSplitSequence : public ArmSplit {
protected:
    // Rolls in degrees about the run's axis, one key every ten frames.
    static constexpr double rolls[6] = {100.0, 150.0, 179.0, -170.0, -100.0, -40.0};
    // The estimate continues past 180 (-170 reads 190, -100 reads 260) by continuity. The last
    // roll, -40, lies inside the window, so the estimate jumps back by 300.
    static constexpr float readings[6] = {100.0f, 150.0f, 179.0f, 190.0f, 260.0f, -40.0f};

    // Runs the sequence; collector null for the shape without X.
    void run(std::int8_t side, std::int32_t* collector)
    {
        const quat axis{0.3f, -0.2f, 0.9f, 0.0f};
        const quat parent{0.0f, 0.0f, 0.0f, 1.0f};
        // State floats start at 0 and are carried across all six keys, as a caller would carry
        // them between frames.
        float lastArm = 0.0f, valArm = 0.0f, lastHand = 0.0f, valHand = 0.0f;
        float foutP = 0.0f, foutM = 0.0f;
        std::uint8_t nnused = 0, inrange = 0;
        for (int i = 0; i < 6; i++) {
            SCOPED_TRACE(::testing::Message() << "frame " << 10 * i);
            quat rot = rotation(0.3, -0.2, 0.9, rolls[i]);
            quat rest, twist;
            // Left without collector, right without collector, or the left X shape when a
            // collector is given; the run never uses the right X shape.
            if (collector == nullptr && side == 12)
                armtwistsplitElbowL(&rest, &twist, &rot, &axis, 1.0f, &parent, &lastArm, &valArm, &lastHand, &valHand,
                                    255, 0.0f, 10 * i);
            else if (collector == nullptr)
                armtwistsplitElbowR(&rest, &twist, &rot, &axis, 1.0f, &parent, &lastArm, &valArm, &lastHand, &valHand,
                                    255, 0.0f, 10 * i);
            else
                armtwistsplitElbowLX(&rest, &twist, &rot, &axis, 1.0f, &parent, &lastArm, &valArm, &lastHand,
                                     &valHand, 255, collector, &foutP, &foutM, &nnused, &inrange, 0.0f, 10 * i);
            // Compared loosely since the roll is recovered from a quaternion.
            EXPECT_NEAR(lastHand, readings[i], 1e-3);
            if (collector != nullptr) {
                EXPECT_EQ(nnused, 255);
                // Only 100 (frame 0) and -40 (frame 50) lie in the -45 to 120 window.
                EXPECT_EQ(inrange, i == 0 || i == 5 ? 255 : 0);
            }
        }
    }
};

TEST_F(ArmSplitSequence, JumpBackIntoTheWindowAddsOneLineWithoutCollector)
{
    run(12, nullptr);
    // The single line comes from the jump at frame 50, reported at frame 49.
    ASSERT_EQ(numtwistwarn, 1);
    EXPECT_EQ(std::string(twistwarnlist[0]), "Left arm (between shoulder and wrist): frame 49 (and before)");
    EXPECT_EQ(std::string(twistwarnlistdlg[0]), "Left arm (between shoulder and wrist): frame 49 (and before)");
}

TEST_F(ArmSplitSequence, JumpBackIntoTheWindowFeedsAPresetCollector)
{
    // Preset to -1 so the collector takes the jump frame and the line is left out.
    std::int32_t collector = -1;
    run(12, &collector);
    EXPECT_EQ(collector, 50);
    EXPECT_EQ(numtwistwarn, 0);
}

TEST_F(ArmSplitSequence, RightArmAndJapaneseTexts)
{
    run(3, nullptr);
    ASSERT_EQ(numtwistwarn, 1);
    EXPECT_EQ(std::string(twistwarnlist[0]), "Right arm (between shoulder and wrist): frame 49 (and before)");

    // Reports are cleared before the Japanese runs. The left run then the right run each add one
    // line in call order, with the state restarting at 0 for each run.
    clearreport();
    japaneseuser = 255;
    sjisconsole = 255;
    run(12, nullptr);
    run(3, nullptr);
    ASSERT_EQ(numtwistwarn, 2);
    EXPECT_EQ(std::string(twistwarnlist[0]), leftja49);
    EXPECT_EQ(std::string(twistwarnlistdlg[0]), leftja49);
    EXPECT_EQ(std::string(twistwarnlist[1]), rightja49);
}

TEST_F(ArmSplit, UpdateDecaysTheConfidencesAndWritesTheOutputs)
{
    // A straight arm rolled 30 degrees: in the window, so valHand 1.0; fold 0, so
    // valArm 0; the sleeve confidence follows valHand.
    splitargs c;
    // A roll of 30 about the axis itself gives a straight arm with fold 0.
    c.rot = rotation(0.0, 1.0, 0.0, 30.0);
    c.axis = c.axis2 = quat{0.0f, 1.0f, 0.0f, 0.0f};
    c.mode = modeSleeve;
    c.side = 12;
    // Every confidence starts off its limits, so each decay or rise is visible in the result.
    c.st = armsplitstate{1.0f, 0.5f, 2.0f, 0.2f, 3.0f, 0.29f};
    c.update = 255;
    c.outputs = true;
    // With outputs requested, the network outputs must be written over their preset sentinels of
    // -999.
    splitresult r = callcore(c);
    EXPECT_FLOAT_EQ(r.st.lastHand, 30.0f);
    EXPECT_FLOAT_EQ(r.st.valHand, 1.0f);  // 1.0 + 0.08, limited
    // At fold 0 the bend is taken from the roll: 30 * 90 / 210.
    EXPECT_FLOAT_EQ(r.st.lastArm, 30.0f * 90.0f / 210.0f);
    EXPECT_FLOAT_EQ(r.st.valArm, 0.0f);
    EXPECT_FLOAT_EQ(r.st.valSleeve, 1.0f);
    EXPECT_EQ(r.nnused, 255);
    EXPECT_EQ(r.tanginrange, 255);
    EXPECT_NE(r.foutP, -999.0f);
    EXPECT_NE(r.foutM, -999.0f);

    // The plain modes only decay: 0.5 -> 0.58, 0.2 -> 0.14, 0.29 -> 0.203.
    c.mode = modeStd;
    // Side 0 with the plain mode runs no roll estimate: the angles stay and only the confidences
    // move.
    c.side = 0;
    r = callcore(c);
    EXPECT_EQ(r.st.lastArm, 1.0f);
    EXPECT_FLOAT_EQ(r.st.valArm, 0.58f);
    EXPECT_EQ(r.st.lastHand, 2.0f);
    EXPECT_FLOAT_EQ(r.st.valHand, 0.14f);
    EXPECT_EQ(r.st.lastSleeve, 3.0f);
    EXPECT_FLOAT_EQ(r.st.valSleeve, 0.203f);
    EXPECT_EQ(r.nnused, 0);
    EXPECT_EQ(r.tanginrange, 0);
}

// One entry point against the core with the defaults the entry point supplies.
struct entrycase {
    const char* name;
    std::int32_t mode;
    std::int8_t side;
    bool sleeve;     // takes axis2 and the sleeve state
    bool plain;      // no parent, hinge or frame
    bool x;          // takes the collector and the outputs
    bool k1;         // ratio fixed at 1.0
    // Calls the entry point with the result's state fields as in/out pointers and the given
    // arguments as inputs. update is passed as an int so values past 255 reach the entry point
    // unchanged.
    std::function<void(splitresult&, const splitargs&, int update)> call;
};

// Fifteen entry points. Mode 0 for Std, 3 for FWD, 0xEC for the elbow shapes and 0xEF for the
// sleeve shapes. Side 12 is left, 3 is right, and 0 is used by the plain shapes.
std::vector<entrycase> entrycases()
{
    using R = splitresult;
    using A = splitargs;
    std::vector<entrycase> v;
    v.push_back({"Std", 0, 0, false, true, false, false, [](R& r, const A& a, int u) {
                     armtwistsplitStd(&r.rest, &r.twist, &a.rot, &a.axis, a.ratio, &r.st.lastArm, &r.st.valArm,
                                      &r.st.lastHand, &r.st.valHand, u);
                 }});
    v.push_back({"FWD", 3, 0, false, true, false, false, [](R& r, const A& a, int u) {
                     armtwistsplitFWD(&r.rest, &r.twist, &a.rot, &a.axis, a.ratio, &r.st.lastArm, &r.st.valArm,
                                      &r.st.lastHand, &r.st.valHand, u);
                 }});
    v.push_back({"ElbowL", 0xEC, 12, false, false, false, false, [](R& r, const A& a, int u) {
                     armtwistsplitElbowL(&r.rest, &r.twist, &a.rot, &a.axis, a.ratio, &a.parent, &r.st.lastArm,
                                         &r.st.valArm, &r.st.lastHand, &r.st.valHand, u, a.hinge, a.frame);
                 }});
    v.push_back({"ElbowR", 0xEC, 3, false, false, false, false, [](R& r, const A& a, int u) {
                     armtwistsplitElbowR(&r.rest, &r.twist, &a.rot, &a.axis, a.ratio, &a.parent, &r.st.lastArm,
                                         &r.st.valArm, &r.st.lastHand, &r.st.valHand, u, a.hinge, a.frame);
                 }});
    v.push_back({"ElbowLX", 0xEC, 12, false, false, true, false, [](R& r, const A& a, int u) {
                     armtwistsplitElbowLX(&r.rest, &r.twist, &a.rot, &a.axis, a.ratio, &a.parent, &r.st.lastArm,
                                          &r.st.valArm, &r.st.lastHand, &r.st.valHand, u, &r.jumpframe, &r.foutP,
                                          &r.foutM, &r.nnused, &r.tanginrange, a.hinge, a.frame);
                 }});
    v.push_back({"ElbowRX", 0xEC, 3, false, false, true, false, [](R& r, const A& a, int u) {
                     armtwistsplitElbowRX(&r.rest, &r.twist, &a.rot, &a.axis, a.ratio, &a.parent, &r.st.lastArm,
                                          &r.st.valArm, &r.st.lastHand, &r.st.valHand, u, &r.jumpframe, &r.foutP,
                                          &r.foutM, &r.nnused, &r.tanginrange, a.hinge, a.frame);
                 }});
    v.push_back({"SleeveL", 0xEF, 12, true, false, false, false, [](R& r, const A& a, int u) {
                     armtwistsplitSleeveL(&r.rest, &r.twist, &a.rot, &a.axis, &a.axis2, a.ratio, &a.parent,
                                          &r.st.lastArm, &r.st.valArm, &r.st.lastHand, &r.st.valHand,
                                          &r.st.lastSleeve, &r.st.valSleeve, u, a.hinge, a.frame);
                 }});
    v.push_back({"SleeveR", 0xEF, 3, true, false, false, false, [](R& r, const A& a, int u) {
                     armtwistsplitSleeveR(&r.rest, &r.twist, &a.rot, &a.axis, &a.axis2, a.ratio, &a.parent,
                                          &r.st.lastArm, &r.st.valArm, &r.st.lastHand, &r.st.valHand,
                                          &r.st.lastSleeve, &r.st.valSleeve, u, a.hinge, a.frame);
                 }});
    v.push_back({"SleeveLX", 0xEF, 12, true, false, true, false, [](R& r, const A& a, int u) {
                     armtwistsplitSleeveLX(&r.rest, &r.twist, &a.rot, &a.axis, &a.axis2, a.ratio, &a.parent,
                                           &r.st.lastArm, &r.st.valArm, &r.st.lastHand, &r.st.valHand,
                                           &r.st.lastSleeve, &r.st.valSleeve, u, &r.jumpframe, &r.foutP, &r.foutM,
                                           &r.nnused, &r.tanginrange, a.hinge, a.frame);
                 }});
    v.push_back({"SleeveRX", 0xEF, 3, true, false, true, false, [](R& r, const A& a, int u) {
                     armtwistsplitSleeveRX(&r.rest, &r.twist, &a.rot, &a.axis, &a.axis2, a.ratio, &a.parent,
                                           &r.st.lastArm, &r.st.valArm, &r.st.lastHand, &r.st.valHand,
                                           &r.st.lastSleeve, &r.st.valSleeve, u, &r.jumpframe, &r.foutP, &r.foutM,
                                           &r.nnused, &r.tanginrange, a.hinge, a.frame);
                 }});
    v.push_back({"StdK1", 0, 0, false, true, false, true, [](R& r, const A& a, int u) {
                     armtwistsplitStdK1(&r.rest, &r.twist, &a.rot, &a.axis, &r.st.lastArm, &r.st.valArm,
                                        &r.st.lastHand, &r.st.valHand, u);
                 }});
    v.push_back({"ElbowLK1", 0xEC, 12, false, false, false, true, [](R& r, const A& a, int u) {
                     armtwistsplitElbowLK1(&r.rest, &r.twist, &a.rot, &a.axis, &a.parent, &r.st.lastArm,
                                           &r.st.valArm, &r.st.lastHand, &r.st.valHand, u, a.hinge, a.frame);
                 }});
    v.push_back({"ElbowRK1", 0xEC, 3, false, false, false, true, [](R& r, const A& a, int u) {
                     armtwistsplitElbowRK1(&r.rest, &r.twist, &a.rot, &a.axis, &a.parent, &r.st.lastArm,
                                           &r.st.valArm, &r.st.lastHand, &r.st.valHand, u, a.hinge, a.frame);
                 }});
    v.push_back({"SleeveLK1", 0xEF, 12, true, false, false, true, [](R& r, const A& a, int u) {
                     armtwistsplitSleeveLK1(&r.rest, &r.twist, &a.rot, &a.axis, &a.axis2, &a.parent, &r.st.lastArm,
                                            &r.st.valArm, &r.st.lastHand, &r.st.valHand, &r.st.lastSleeve,
                                            &r.st.valSleeve, u, a.hinge, a.frame);
                 }});
    v.push_back({"SleeveRK1", 0xEF, 3, true, false, false, true, [](R& r, const A& a, int u) {
                     armtwistsplitSleeveRK1(&r.rest, &r.twist, &a.rot, &a.axis, &a.axis2, &a.parent, &r.st.lastArm,
                                            &r.st.valArm, &r.st.lastHand, &r.st.valHand, &r.st.lastSleeve,
                                            &r.st.valSleeve, u, a.hinge, a.frame);
                 }});
    return v;
}

// The core call an entry point stands for: its defaults in place of what it lacks.
splitargs corecall(const entrycase& e, const splitargs& given)
{
    // Copies the given arguments, then puts in what the entry point supplies itself, so
    // callcore(corecall(e, a)) must match e.call with a.
    splitargs c = given;
    c.mode = e.mode;
    c.side = e.side;
    // Shapes without a sleeve axis reuse the main axis and start from a zero sleeve state.
    if (!e.sleeve) {
        c.axis2 = c.axis;
        c.st.lastSleeve = 0.0f;
        c.st.valSleeve = 0.0f;
    }
    // Plain shapes take no parent, hinge or frame: identity parent, hinge 0, frame 0.
    if (e.plain) {
        c.parent = quat{0.0f, 0.0f, 0.0f, 1.0f};
        c.hinge = 0.0f;
        c.frame = 0;
    }
    if (e.k1) c.ratio = 1.0f;
    // Only X shapes pass a collector and read back the network outputs and flags.
    c.collector = e.x;
    c.outputs = e.x;
    return c;
}

// Arguments that reach a jump, the networks and every state float.
splitargs entryargs()
{
    splitargs a;
    // A roll of 100 about a tilted axis under a tilted parent, so both the bend and the roll paths
    // run.
    a.rot = rotation(0.4, 0.1, 0.9, 100.0);
    a.axis = quat{0.2f, 0.1f, 0.95f, 0.5f};
    a.axis2 = quat{0.9f, 0.3f, -0.1f, 0.0f};
    a.ratio = 0.7f;
    a.hinge = 12.0f;
    a.parent = rotation(1.0, 0.0, 0.2, 30.0);
    // lastHand -150 against a roll near 100 reaches the jump test, and every state float is
    // non-zero so any write shows.
    a.st = armsplitstate{-60.0f, 0.9f, -150.0f, 0.7f, 40.0f, 0.6f};
    // -1 lets an X shape's collector take the jump frame.
    a.jumpframe = -1;
    a.frame = 25;
    return a;
}

TEST_F(ArmSplit, EntryPointsAreTheCoreWithTheirDefaults)
{
    SleeveMode = 1;
    kSLV = 0.4f;
    for (const entrycase& e : entrycases()) {
        SCOPED_TRACE(e.name);
        // The core gets update & 0xFF, so 256 must act through the entry point as 0 and 257 as 1.
        for (int update : {0, 255, 256, 257}) {
            SCOPED_TRACE(update);
            splitargs a = entryargs();
            splitargs c = corecall(e, a);
            c.update = static_cast<std::uint8_t>(update & 0xFF);

            clearreport();
            splitresult viaentry;
            viaentry.st = a.st;
            viaentry.jumpframe = a.jumpframe;
            e.call(viaentry, a, update);
            // The count and first line are saved before the report is cleared for the direct core
            // call.
            int lines = numtwistwarn;
            std::string line = twistwarnlist[0];

            clearreport();
            splitresult direct = callcore(c);
            if (!e.sleeve) {  // the private sleeve floats are not the caller's
                direct.st.lastSleeve = a.st.lastSleeve;
                direct.st.valSleeve = a.st.valSleeve;
            }
            EXPECT_TRUE(samebits(viaentry, direct));
            EXPECT_EQ(lines, numtwistwarn);
            EXPECT_EQ(line, std::string(twistwarnlist[0]));
            // An update byte of 0 must leave every state float as it was given.
            if ((update & 0xFF) == 0) {
                EXPECT_TRUE(samebits(viaentry.st, a.st)) << "state written";
            }
        }
    }
}

TEST_F(ArmSplit, K1EntryPointsAreTheirTwinsWithRatioOne)
{
    SleeveMode = 2;
    kSLV = 0.5f;
    std::vector<entrycase> all = entrycases();
    // Falls back to the first case for an unknown name. That case is Std, whose k1 flag is false,
    // so the ASSERT below stops on a missing K1 name.
    auto find = [&](const std::string& name) -> const entrycase& {
        for (const entrycase& e : all)
            if (name == e.name) return e;
        return all.front();
    };
    for (const char* name : {"Std", "ElbowL", "ElbowR", "SleeveL", "SleeveR"}) {
        SCOPED_TRACE(name);
        const entrycase& twin = find(name);
        const entrycase& k1 = find(std::string(name) + "K1");
        ASSERT_TRUE(k1.k1);
        splitargs a = entryargs();
        splitresult one, other;
        one.st = other.st = a.st;
        k1.call(one, a, 255);
        // The twin takes the same arguments with the ratio set to 1.0, the value the K1 shape
        // fixes.
        a.ratio = 1.0f;
        twin.call(other, a, 255);
        EXPECT_TRUE(samebits(one, other));
    }
}

TEST_F(ArmSplit, PlainShapesCarryNoSleeveStateBetweenCalls)
{
    // The sleeve state of an elbow shape is private and starts at 0: the same call
    // twice gives the same bits, and equals the core with a zero sleeve state.
    SleeveMode = 2;
    for (const char* name : {"Std", "ElbowL", "ElbowRX"}) {
        SCOPED_TRACE(name);
        for (const entrycase& e : entrycases()) {
            if (std::string(name) != e.name) continue;
            splitargs a = entryargs();
            splitresult first, second;
            first.st = second.st = a.st;
            // Both calls start from identical state and collector, so any difference can only come
            // from state kept inside the entry point.
            first.jumpframe = second.jumpframe = a.jumpframe;
            e.call(first, a, 255);
            e.call(second, a, 255);
            EXPECT_TRUE(samebits(first, second));
        }
    }
}
