// The rest-pose correction solver: twist axes, arm chains, legs, the upper-arm
// lines and the report.
#include <cmath>
#include <string>
#include <vector>

#include "tests/posecorr/posetest.h"

using namespace posetest;

namespace {

std::vector<std::string> splitlines(const std::string& text)
{
    std::vector<std::string> lines;
    std::size_t pos = 0;
    while (pos < text.size()) {
        std::size_t end = text.find('\n', pos);
        if (end == std::string::npos) end = text.size();
        lines.push_back(text.substr(pos, end - pos));
        pos = end + 1;
    }
    return lines;
}


}  // namespace

class PoseSolve : public PoseTest {};

TEST_F(PoseSolve, WithoutDescriptionsEverythingIsTheIdentity)
{
    const std::string out = setup(0);
    EXPECT_EQ(out, "");
    for (int b = 0; b < posebonecount; b++) {
        expectidentity(posesolved.corr[b]);
        expectidentity(posesolved.parent[b]);
    }
    for (std::uint8_t v : posesolved.segvalid) EXPECT_EQ(v, 0);
    for (const quat& q : posesolved.trunk) expectidentity(q);
    for (int k = 0; k < posetwistcount; k++) {
        expectquat(posesolved.twistS[k], 0.0f, 0.0f, 0.0f, 0.0f);
        expectquat(posesolved.twistT[k], 0.0f, 0.0f, 0.0f, 0.0f);
    }
    EXPECT_EQ(posetrgVRM, 0);
}

TEST_F(PoseSolve, TwistAxesByKeyKindOrJoints)
{
    struct row {
        const char* file;
        quat la, lh, ra, rh;  // target axes
    };
    const float c30 = static_cast<float>(std::cos(30.0 * 3.1415927 / 180.0));
    const float s30 = static_cast<float>(std::sin(static_cast<double>(static_cast<float>(30.0 / 180.0 * 3.1415927))));
    const row rows[] = {
        // A key as given, negated when x < 0, not normalised.
        {"LAT= -0.9 0.1 0.2\nRWT= 2 0 0\n", {0.9f, -0.1f, -0.2f, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}, {2, 0, 0, 0}},
        // VRM defaults with the 30-degree arm angle; VRMA and the angle 0.
        {"Type=VRM\n", {c30, -s30, 0, 0}, {c30, -s30, 0, 0}, {c30, s30, 0, 0}, {c30, s30, 0, 0}},
        {"Type=VRMA\n", {1, 0, 0, 0}, {1, 0, 0, 0}, {1, 0, 0, 0}, {1, 0, 0, 0}},
        {"Type=VRM\nLAT= 0 1 0\n", {0, 1, 0, 0}, {c30, -s30, 0, 0}, {c30, s30, 0, 0}, {c30, s30, 0, 0}},
        // Joints: the unit direction, the right side's pointing to -x entering negated;
        // a joint never given counts as (0, 0, 0).
        {"LUA= 0 0 0\nLLA= 3 -4 0\nRUA= 0 0 0\nRLA= -3 -4 0\nRW= -6 -4 0\n",
         {0.6f, -0.8f, 0, 0}, {0.6f, -0.8f, 0, 0}, {0.6f, 0.8f, 0, 0}, {1, 0, 0, 0}},
    };
    for (const row& r : rows) {
        posetestreset();
        read(target, r.file);
        setup(0);
        expectquat(twistvecLeftArmT, r.la.x, r.la.y, r.la.z, r.la.w, r.file);
        expectquat(twistvecLeftHandT, r.lh.x, r.lh.y, r.lh.z, r.lh.w, r.file);
        expectquat(twistvecRightArmT, r.ra.x, r.ra.y, r.ra.z, r.ra.w, r.file);
        expectquat(twistvecRightHandT, r.rh.x, r.rh.y, r.rh.z, r.rh.w, r.file);
        expectquat(twistvecLeftArmS, 0, 0, 0, 0, r.file);
    }

    // The joints of an earlier file still count for an axis: their presence is not tested.
    posetestreset();
    read(target, "LLA= 0 3 4\n");
    read(target, "Model=later\n");
    setup(0);
    expectquat(twistvecLeftArmT, 0.0f, 0.6f, 0.8f, 0.0f);

    // A VRMA source has arm angle 0, a VRM source 30; a source BVH also 0.
    posetestreset();
    read(source, "Type=BVH\n");
    setup(0);
    expectquat(twistvecLeftArmS, 0, 0, 0, 0);  // BVH is no VRM: joints
    read(source, "Type=VRM\n");
    setup(0);
    expectquat(twistvecLeftArmS, c30, -s30, 0, 0);
}

TEST_F(PoseSolve, UpperArmLinesAndTheSecondVrmTurn)
{
    // Echo-file target: the key's axis, not turned (VRMA: angle 0); the right arm
    // from the VRM default, negated.
    read(target, "Type=VRMA\nlat=-0.9 0.1 0.2\n");
    EXPECT_EQ(setup(0), "bonevecLeftArmT=(0.9 -0.1) \nbonevecRightArmT=(-1 -0) \n");
    expectidentity(posecorrLeftArm);  // no source direction

    // A VRM target without joints: the default axis turned once more.
    posetestreset();
    read(target, "Type=VRM\n");
    EXPECT_EQ(setup(0), "bonevecLeftArmT=(0.5 -0.866025) \nbonevecRightArmT=(-0.5 -0.866025) \n");
    expectquat(restdirLeftElbowT, 0.5f, -0.866025f, 0.0f, 0.0f);
    expectquat(restdirRightElbowT, -0.5f, -0.866025f, 0.0f, 0.0f);

    // A VRM target described by its joints: turned once. With the gate off nothing is printed.
    posetestreset();
    read(target, "Type=VRM\nLUA= 0 0 0\nLLA= 2 0 0\n");
    EXPECT_EQ(setup(0), "bonevecLeftArmT=(1.73205 -1) \nbonevecRightArmT=(-0.5 -0.866025) \n");
    PoseCorrectionLeftUpperArm = 0;
    EXPECT_EQ(setup(0), "bonevecRightArmT=(-0.5 -0.866025) \n");
}

TEST_F(PoseSolve, BothSidesGiveCorrectionsCarriedDownTheChain)
{
    read(source, "Type=PMX\nLUA= 0 10 0\nLLA= 3 7 0\n");
    read(target, "Type=PMX\nLUA= 0 10 0\nLLA= 4 10 0\n");
    EXPECT_EQ(setup(0), "bonevecLeftArmS=(3 -3) \nbonevecLeftArmT=(4 0) \n");
    const float s = 0.382683432f, c = 0.923879533f;  // 45 degrees about z
    for (const quat* q : {&posecorrLeftArm, &posecorrLeftElbow, &posecorrLeftWrist}) expectquat(*q, 0, 0, s, c);
    expectidentity(posecorrparentLeftArm);
    expectquat(posecorrparentLeftElbow, 0, 0, s, c);
    expectquat(posecorrparentLeftWrist, 0, 0, s, c);
    expectidentity(posecorrLeftShoulder);
    expectidentity(posecorrRightArm);
    expectquat(bonevecLeftArmS, 0.707106769f, -0.707106769f, 0, 0);  // left at unit length
    expectquat(bonevecLeftArmT, 1, 0, 0, 0);
    expectquat(twistvecLeftHandT, 0.371390671f, 0.928476691f, 0, 0);

    // The gate of the upper arm off: the shoulder's correction; the elbow by its own gate.
    read(source, "Type=PMX\nLSL= 0 10 0\nLUA= 1 10 0\nLLA= 1 9 0\nLW= 1 8 0\n");
    read(target, "Type=PMX\nLSL= 0 10 0\nLUA= 0 11 0\nLLA= 1 11 0\nLW= 2 11 0\n");
    PoseCorrectionLeftUpperArm = 0;
    EXPECT_EQ(setup(0), "");
    expectquat(posecorrLeftShoulder, 0, 0, 0.707106769f, 0.707106769f);
    expectquat(posecorrLeftArm, 0, 0, 0.707106769f, 0.707106769f);
    expectquat(posecorrLeftElbow, 0, 0, 0.707106769f, 0.707106769f);
    expectquat(posecorrparentLeftElbow, 0, 0, 0.707106769f, 0.707106769f);

    // A shoulder only between two PMX sides.
    read(source, "Type=VRM\nLSL= 0 10 0\nLUA= 1 10 0\n");
    setup(0);
    expectidentity(posecorrLeftShoulder);
}

TEST_F(PoseSolve, WristAndFootTakeTheFirstPairBothSidesGive)
{
    struct row {
        const char* src;
        const char* trg;
        quat restS;  // the wrist's or foot's source direction
        bool turned;
    };
    // Wrist: LHT= on one side only falls back to LMP=; on both sides LHT= wins.
    read(source, "LW= 0 0 0\nLHT= 0 1 0\nLMP= 1 0 0\n");
    read(target, "LW= 0 0 0\nLMP= 0 0 1\n");
    setup(0);
    expectquat(restdirLeftWristS, 1, 0, 0, 0);
    expectquat(restdirLeftWristT, 0, 0, 1, 0);
    expectquat(posecorrLeftWrist, 0, -0.707106769f, 0, 0.707106769f);
    read(target, "LW= 0 0 0\nLMP= 0 0 1\nLHT= 0 0 2\n");
    setup(0);
    expectquat(restdirLeftWristS, 0, 1, 0, 0);

    // Foot: LFK= when LFT= is missing on one side; LFT= on both sides ignores LFK=.
    read(source, "RF= 0 1 0\nRFT= 0 1 1\nRFK= 0 0 1\n");
    read(target, "RF= 0 1 0\nRFK= 0 0 3\n");
    setup(0);
    expectquat(restdirRightFootS, 0, -0.707106769f, 0.707106769f, 0);
    expectquat(restdirRightFootT, 0, -0.316227764f, 0.948683298f, 0);
    read(target, "RF= 0 1 0\nRFK= 0 0 3\nRFT= 0 1 5\n");
    setup(0);
    expectquat(restdirRightFootS, 0, 0, 1, 0);
    expectidentity(posecorrRightFoot);

    // Legs: the upper leg, then the knee; the knee's parent is the upper leg.
    read(source, "LUL= 0 10 0\nLLL= 0 5 0\nLF= 0 0 0\n");
    read(target, "LUL= 0 10 0\nLLL= 0 5 5\nLF= 0 0 5\n");
    setup(0);
    const float s = 0.382683432f, c = 0.923879533f;
    expectquat(posecorrLeftUpperLeg, -s, 0, 0, c);
    expectquat(posecorrLeftLowerLeg, 0, 0, 0, 1);
    expectquat(posecorrparentLeftLowerLeg, -s, 0, 0, c);
    expectquat(posecorrLeftFoot, 0, 0, 0, 1);
    expectquat(posecorrparentLeftFoot, 0, 0, 0, 1);
    PoseCorrectionLeftLowerLeg = 0;
    setup(0);
    expectquat(posecorrLeftLowerLeg, -s, 0, 0, c);
    expectquat(posecorrLeftFoot, -s, 0, 0, c);  // its own pair missing: the knee's
}

TEST_F(PoseSolve, RestDirectionsOnlyWhereAStepFormsThem)
{
    read(source, "LUL= 0 10 0\nLLL= 0 5 0\n");
    read(target, "LUL= 0 10 0\nLLL= 0 5 0\n");
    setup(0);
    expectquat(restdirLeftUpperLegT, 0, -1, 0, 0);
    read(target, "Model=x\n");  // the pair is gone
    setup(0);
    expectquat(restdirLeftUpperLegT, 0, -1, 0, 0);
    expectidentity(posecorrLeftUpperLeg);
}

TEST_F(PoseSolve, ReportOnEveryConsole)
{
    struct row {
        std::uint8_t japanese, sjis, utf8;
        std::string head;
        std::string fore;
    };
    const row rows[] = {
        {0, 0, 0, "Head", "Left Fore 1"},
        {0xFF, 0xFF, 0, "頭"_sj, "左人指１"_sj},
        {0xFF, 0, 0xFF, "頭", "左人指１"},
        {0xFF, 0, 0, "Head", "Left Fore 1"},
        {0, 0xFF, 0xFF, "Head", "Left Fore 1"},
    };
    for (const row& r : rows) {
        japaneseuser = r.japanese;
        sjisconsole = r.sjis;
        utf8console = r.utf8;
        const std::vector<std::string> lines = splitlines(setup(1));
        ASSERT_EQ(lines.size(), 45u);
        EXPECT_EQ(lines[0], "-- ");
        EXPECT_EQ(lines[1], r.head + " - (0 0 0 1) ");
        EXPECT_EQ(lines[16].substr(0, r.fore.size() + 3), r.fore + " - ");
    }
    japaneseuser = sjisconsole = utf8console = 0;
    const std::vector<std::string> lines = splitlines(setup(1));
    const char* labels[] = {"Upper Body 3", "Left Middle 0", "Left Knee", "Right Little 3", "Right Ankle"};
    for (const char* label : labels) {
        bool found = false;
        for (const std::string& l : lines) found = found || l.rfind(std::string(label) + " - (", 0) == 0;
        EXPECT_TRUE(found) << label;
    }
    EXPECT_EQ(lines.back(), "Right Ankle - (0 0 0 1) ");
    for (std::size_t i = 1; i < lines.size(); i++) EXPECT_EQ(lines[i].substr(lines[i].size() - 10), "(0 0 0 1) ");
}
