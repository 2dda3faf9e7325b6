// The two mixing stretches run in this process on tracks made in the test: the pose
// correction's gates, the leg width through the trunk's rotations, the pivot of the
// waist merge, the merges into empty tracks and the groove shared by weights.
#include <array>
#include <cmath>
#include <cstring>
#include <limits>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "motion/motion.h"
#include "options/options.h"
#include "options/testreset.h"
#include "posecorr/posecorr.h"
#include "posecorr/posetestreset.h"
#include "separator/separator.h"
#include "support/support.h"
#include "tests/separator/vmdsample.h"

namespace {

using q4 = std::array<double, 4>;
using v3 = std::array<double, 3>;

// Only the counts are zeroed: old keys stay in the arrays, but every reader here stops at count,
// and addkey writes from index count onward.
void clearall()
{
    for (int t = 0; t < trackcount; t++) bonetracks[t].count = 0;
    for (int t = 0; t < worktrackcount; t++) worktracks[t].count = 0;
}

// Every test starts and ends from the reset state of options, pose-correction globals and tracks,
// so values set by one test cannot reach the next through the shared globals.
class MixSeq : public testing::Test {
protected:
    void SetUp() override { reset(); }
    void TearDown() override { reset(); }
    // This is static so that the table-driven tests can also call it between their rows, not only
    // around a whole test.
    static void reset()
    {
        opttestreset();
        posetestreset();
        clearall();
    }
    // Appends one key at index count of track t. The name defaults to the track's bone name, and
    // position and rotation are narrowed to float as the track stores them.
    static void addkey(trackid t, int frame, q4 rot = {0, 0, 0, 1}, v3 pos = {0, 0, 0}, const char* name = nullptr)
    {
        bonetrack& tr = bonetracks[t];
        bonekey& k = tr.keys[tr.count];
        // Zeroing the key first leaves the name buffer zero-filled, so the memcpy of strlen bytes,
        // which copies no terminator, still yields a terminated name as long as it fits.
        k = bonekey{};
        const char* n = name != nullptr ? name : trackbonenames[static_cast<std::size_t>(t)];
        std::memcpy(k.name, n, std::strlen(n));
        k.frame = frame;
        k.pos = vec3{static_cast<float>(pos[0]), static_cast<float>(pos[1]), static_cast<float>(pos[2])};
        k.rot = quat{static_cast<float>(rot[0]), static_cast<float>(rot[1]), static_cast<float>(rot[2]),
                     static_cast<float>(rot[3])};
        const std::uint8_t row0[16] = {20, 20, 20, 20, 20, 20, 20, 20, 107, 107, 107, 107, 107, 107, 107, 107};
        // Each row r of the interpolation block is row0 shifted left by r bytes. Row 1, for
        // example, takes row0[1..15] into bytes 16..30, and byte 31 keeps the zero from the reset.
        for (int r = 0; r < 4; r++)
            for (int j = 0; j + r < 16; j++) k.interp[static_cast<std::size_t>(16 * r + j)] = row0[j + r];
        tr.flags[tr.count] = 0xFF;
        tr.count++;
    }
    // The key of track t at frame (fails when there is none).
    static const bonekey& at(trackid t, int frame)
    {
        // The search is linear and returns the first key with that frame; keys need not be sorted.
        const bonetrack& tr = bonetracks[t];
        for (int i = 0; i < tr.count; i++)
            if (tr.keys[i].frame == frame) return tr.keys[i];
        ADD_FAILURE() << tracklabels[static_cast<std::size_t>(t)] << " has no key at " << frame;
        // A static empty key is returned after recording the failure, so callers can go on reading
        // fields instead of stopping the whole test.
        static bonekey none{};
        return none;
    }
    static v3 posat(trackid t, int frame)
    {
        const vec3& p = at(t, frame).pos;
        return {p.x, p.y, p.z};
    }
    static q4 rotat(trackid t, int frame)
    {
        const quat& q = at(t, frame).rot;
        return {q.x, q.y, q.z, q.w};
    }
    // Reads key i directly without checking it against count, so callers ask only for keys they
    // added.
    static std::string name(trackid t, int i = 0) { return std::string(bonetracks[t].keys[i].name); }
    template <class F>
    static std::string printed(F fn)
    {
        testing::internal::CaptureStdout();
        fn();
        return testing::internal::GetCapturedStdout();
    }
};

void expectpos(const v3& got, const v3& want, double tol = 1e-4)
{
    for (std::size_t c = 0; c < 3; c++) EXPECT_NEAR(got[c], want[c], tol) << "axis " << c;
}

// Rotations are compared through vmdsample::degreesapart with a bound of 0.01, so q and -q, which
// give the same turn, are not told apart by components.
void expectrot(const q4& got, const q4& want) { EXPECT_LT(vmdsample::degreesapart(got, want), 0.01); }

// The axis must already be unit length, because nothing normalizes it. For example, 90 about Y
// uses half angle h = pi/4 and gives (0, 0.7071, 0, 0.7071).
q4 axisangle(double x, double y, double z, double degrees)
{
    const double h = degrees * 3.141592653589793 / 360.0;
    return {x * std::sin(h), y * std::sin(h), z * std::sin(h), std::cos(h)};
}

// For the unit quaternions used here, the conjugate is the inverse turn.
q4 conj(const q4& q) { return {-q[0], -q[1], -q[2], q[3]}; }
v3 add(const v3& a, const v3& b) { return {a[0] + b[0], a[1] + b[1], a[2] + b[2]}; }
v3 sub(const v3& a, const v3& b) { return {a[0] - b[0], a[1] - b[1], a[2] - b[2]}; }

// ---- Pose correction ----

struct posebonerow {
    trackid track;
    // The converter of this bone, run on its track's keys in place; its int result is not used by
    // these tests.
    int (*cnv)();
    quat* corr;    // a converted key q becomes parent * q * conj(corr)
    // The parent rotation the converter multiplies in on the left; it is set to identity in the
    // tests so only corr acts.
    quat* parent;
};
// Expands each entry of POSE_BONE_LIST into a row that ties track tk<name> to its converter
// posecnv<name> and to the globals posecorr<name> and posecorrparent<name>.
#define POSE_ROW(name) {tk##name, posecnv##name, &posecorr##name, &posecorrparent##name},
const std::vector<posebonerow> posebones = {POSE_BONE_LIST(POSE_ROW)};
#undef POSE_ROW

// Every per-bone correction gate byte. The tests clear all of them and then set only the ones a
// case needs, so no gate left over from reset decides the outcome.
std::uint8_t* const armgates[] = {
    &PoseCorrectionLeftShoulder,     &PoseCorrectionLeftUpperArm,      &PoseCorrectionLeftLowerArm,
    &PoseCorrectionLeftWrist,        &PoseCorrectionRightShoulder,     &PoseCorrectionRightUpperArm,
    &PoseCorrectionRightLowerArm,    &PoseCorrectionRightWrist,        &PoseCorrectionLeftUpperLeg,
    &PoseCorrectionLeftLowerLeg,     &PoseCorrectionLeftFoot,          &PoseCorrectionRightUpperLeg,
    &PoseCorrectionRightLowerLeg,    &PoseCorrectionRightFoot,         &PoseCorrectionFingerLeftThumb,
    &PoseCorrectionFingerLeftIndex,  &PoseCorrectionFingerLeftMiddle,  &PoseCorrectionFingerLeftRing,
    &PoseCorrectionFingerLeftLittle, &PoseCorrectionFingerRightThumb,  &PoseCorrectionFingerRightIndex,
    &PoseCorrectionFingerRightMiddle, &PoseCorrectionFingerRightRing,  &PoseCorrectionFingerRightLittle,
    &PoseCorrectionLeftThumbZero,    &PoseCorrectionRightThumbZero};

// Each row sets some gates or a thumb-0 added turn, runs legwidthsequence, and expects exactly the
// listed tracks converted once, every other track untouched, and exactly the listed lines printed.
TEST_F(MixSeq, EachConverterRunsOnceUnderItsGates)
{
    // The row with a NaN added turn expects the right thumb-0 conversion to run all the same.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct row {
        const char* what;
        std::vector<std::uint8_t*> gates;
        float* addrot;  // set to addval when not null
        float addval;
        std::set<trackid> converted;
        std::string lines;
    };
    const row rows[] = {
        {"left shoulder", {&PoseCorrectionLeftShoulder}, nullptr, 0, {tkLeftShoulder, tkLeftArm},
         "Corrected Left Shoulder bone angles. \n"},
        {"left wrist",
         {&PoseCorrectionLeftWrist},
         nullptr,
         0,
         {tkLeftWrist, tkLeftThumb0, tkLeftIndex1, tkLeftMiddle1, tkLeftRing1, tkLeftLittle1},
         "Corrected Left Wrist bone angles. \nCorrected Left Thumb-0 bone angles. \n"},
        {"thumb-0 turn", {}, &ForceLeftThumbZeroAddRotY, 5.0f, {tkLeftThumb0, tkLeftThumb1},
         "Corrected Left Thumb-0 bone angles. \n"},
        {"NaN thumb-0 turn", {}, &ForceRightThumbZeroAddRotZ, nan, {tkRightThumb0, tkRightThumb1},
         "Corrected Right Thumb-0 bone angles. \n"},
        {"thumb finger and thumb 0",
         {&PoseCorrectionFingerLeftThumb, &PoseCorrectionLeftThumbZero},
         nullptr,
         0,
         {tkLeftThumb0, tkLeftThumb1, tkLeftThumb2},
         "Corrected Left Thumb bone angles. \n"},
        {"right elbow", {&PoseCorrectionRightLowerArm}, nullptr, 0, {tkRightElbow, tkRightWrist},
         "Corrected Right Elbow bone angles. \n"},
        {"right ring", {&PoseCorrectionFingerRightRing}, nullptr, 0, {tkRightRing1, tkRightRing2, tkRightRing3},
         "Corrected Right Third (Ring) finger bone angles. \n"},
        {"left upper leg and right foot",
         {&PoseCorrectionLeftUpperLeg, &PoseCorrectionRightFoot},
         nullptr,
         0,
         {tkLeftUpperLeg, tkLeftLowerLeg, tkRightFoot},
         "Corrected Left Upper Leg bone angles. \nCorrected Right Foot (Ankle) bone angles. \n"},
        {"upper arm and lower arm",
         {&PoseCorrectionLeftUpperArm, &PoseCorrectionLeftLowerArm},
         nullptr,
         0,
         {tkLeftArm, tkLeftElbow, tkLeftWrist},
         "Corrected Left Arm bone angles. \nCorrected Left Elbow bone angles. \n"},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.what);
        // Each row resets first, so the gates, added turns and keys of the previous row do not
        // carry over.
        reset();
        // A distinct correction per bone; converted once, an identity key becomes `once`.
        std::vector<q4> once;
        // For each bone a correction of 3 + i degrees about (0.6, 0, 0.8) is applied once to an
        // identity key. Converting twice, or converting with another bone's correction, would then
        // give a rotation other than once[i].
        for (std::size_t i = 0; i < posebones.size(); i++) {
            const q4 c = axisangle(0.6, 0.0, 0.8, 3.0 + static_cast<double>(i));
            *posebones[i].corr = quat{static_cast<float>(c[0]), static_cast<float>(c[1]), static_cast<float>(c[2]),
                                      static_cast<float>(c[3])};
            *posebones[i].parent = quat{0, 0, 0, 1};
            addkey(posebones[i].track, 0);
            posebones[i].cnv();
            const quat& q = bonetracks[posebones[i].track].keys[0].rot;
            once.push_back({q.x, q.y, q.z, q.w});
            // The key goes back to identity, so the sequence below starts every track from the
            // rest pose and its result can be compared with once.
            bonetracks[posebones[i].track].keys[0].rot = quat{0, 0, 0, 1};
            // One conversion must move the key by more than a degree, or a converted track could
            // not be told from an untouched one.
            EXPECT_GT(vmdsample::degreesapart(once.back(), {0, 0, 0, 1}), 1.0);
        }
        for (std::uint8_t* g : armgates) *g = 0;
        for (std::uint8_t* g : r.gates) *g = 1;
        if (r.addrot != nullptr) *r.addrot = r.addval;
        // The master switch is turned on last, after the gates it combines with have been chosen.
        PoseCorrection = 0xFF;
        const std::string out = printed(legwidthsequence);
        for (std::size_t i = 0; i < posebones.size(); i++) {
            const trackid t = posebones[i].track;
            const quat& q = bonetracks[t].keys[0].rot;
            // A listed track must match a single conversion, so a converter run twice fails as
            // well as one that was skipped.
            const q4 want = r.converted.count(t) != 0 ? once[i] : q4{0, 0, 0, 1};
            EXPECT_LT(vmdsample::degreesapart({q.x, q.y, q.z, q.w}, want), 1e-3)
                << tracklabels[static_cast<std::size_t>(t)];
        }
        const std::string from = "Checking data structure ... \n";
        // Everything printed after the structure check must equal the row's lines exactly, which
        // pins both the order of the correction lines and the absence of any other line.
        EXPECT_EQ(out.substr(out.find(from) + from.size()), r.lines);
    }
}

TEST_F(MixSeq, NoConverterWithoutTheMasterSwitch)
{
    // PoseCorrection is never set here, so it keeps whatever opttestreset leaves, while
    // full-capture mode is tried both off and on.
    for (const std::uint8_t full : {std::uint8_t{0}, std::uint8_t{0xFF}}) {
        reset();
        for (const posebonerow& b : posebones) {
            *b.corr = quat{0.6f, 0.0f, 0.0f, 0.8f};
            *b.parent = quat{0, 0, 0, 1};
            addkey(b.track, 0);
        }
        // A second, turned left-arm key gives one moving track; full capture, if it ran, could add
        // keys to the other chains.
        addkey(tkLeftArm, 30, axisangle(1, 0, 0, 40));
        FullCaptureMode = full;
        const std::string out = printed(legwidthsequence);
        for (const posebonerow& b : posebones) {
            // A w of exactly 1 means the 0.6/0.8 correction was never applied to that key.
            EXPECT_EQ(bonetracks[b.track].keys[0].rot.w, 1.0f);
            // The counts must stay at one key per track and two on the left arm, so neither a
            // conversion nor full-capture keying added anything.
            EXPECT_EQ(bonetracks[b.track].count, b.track == tkLeftArm ? 2 : 1);
        }
        EXPECT_EQ(out.find("Processing"), std::string::npos) << out;
    }
}

// The left thumb 0 holds two keys that do not move, and it is replaced by one forced key at frame
// 0. The right thumb 0 is kept because its moved byte is set, even though its turn alone would
// also count as moving.
TEST_F(MixSeq, ForcedThumbZeroFollowsTheMovedByte)
{
    PoseCorrection = 0xFF;
    ForceThumbZeroCnv = 0xFF;
    for (std::uint8_t* g : armgates) *g = 0;
    // The left thumb 0 holds keys that do not move: replaced; the right one moves: kept.
    addkey(tkLeftThumb0, 5);
    addkey(tkLeftThumb0, 10);
    // The forced key takes its name from this buffer, which is checked below against the first
    // key's name.
    std::strcpy(LeftThumb0Name, "左親指０"_sj);
    addkey(tkRightThumb0, 5, axisangle(0, 1, 0, 10));
    // The right side is kept because of this byte, which is set by hand rather than worked out
    // from the key.
    rightthumbmoved0 = 0xFF;
    const std::string out = printed(legwidthsequence);
    EXPECT_NE(out.find("Force-LeftThumb0-added. \n"), std::string::npos);
    EXPECT_EQ(out.find("Force-RightThumb0-added."), std::string::npos);
    ASSERT_EQ(maxleftthumbblock0, 1);
    EXPECT_EQ(LeftThumb0[0].frame, 0);
    EXPECT_EQ(LeftThumb0Flag[0], 0xFF);
    EXPECT_EQ(leftthumbmoved0, 0xFF);
    EXPECT_EQ(name(tkLeftThumb0), "左親指０"_sj);
    EXPECT_EQ(maxrightthumbblock0, 1);
    EXPECT_EQ(RightThumb0[0].frame, 5);
}

// Each track's keys are copied into its backup with a count, and every backup count left from a
// previous file is reset. The noted counts record the keys seen at that point, and the hand twist
// is backed up before it is merged away.
TEST_F(MixSeq, BackupsAndNotedCountsOfEveryFile)
{
    addkey(tkLeftArm, 0);
    addkey(tkLeftArm, 10, axisangle(1, 0, 0, 30));
    addkey(tkRightElbow, 3);
    addkey(tkLeftHandTwist, 4);
    maxrightwristbackupblock = 7;  // left from an earlier file
    processingcount = 12;
    PoseCorrection = 0xFF;
    // A mask left set must be cleared by the run; it is checked for zero at the end.
    twistkeysmask = 4;
    for (std::uint8_t* g : armgates) *g = 0;
    PoseCorrectionLeftLowerArm = 1;  // merges the hand twist into the elbow after the backups
    printed(legwidthsequence);
    EXPECT_EQ(maxleftarmbackupblock, 2);
    EXPECT_EQ(LeftArmBackup[1].frame, 10);
    EXPECT_EQ(maxrightelbowbackupblock, 1);
    EXPECT_EQ(maxlefthandtwistbackupblock, 1);
    EXPECT_EQ(LeftHandTwistBackup[0].frame, 4);
    EXPECT_EQ(maxrightwristbackupblock, 0);
    EXPECT_EQ(notedleftarmcnt, 2);
    EXPECT_EQ(notedrightelbowcnt, 1);
    EXPECT_EQ(notedleftelbowcnt, 0);
    EXPECT_EQ(maxlefthandtwistblock, 0);
    EXPECT_EQ(twistkeysmask, 0);
    EXPECT_EQ(processingcount, 4);  // restarted: one step and the mixer's three lines
}

// ---- Leg width ----

TEST_F(MixSeq, LegWidthCarriesTheHipPointThroughTheTrunk)
{
    // The lower body turns 90 degrees about Y by frame 30: the left hip point (1, 0, 0)
    // goes to (0, 0, -1).
    const q4 y90 = axisangle(0, 1, 0, 90);
    addkey(tkLowerBody, 0);
    addkey(tkLowerBody, 30, y90);
    for (trackid t : {tkLeftLegIK, tkRightLegIK}) {
        addkey(t, 0, {0, 0, 0, 1}, {0, 0, 0});
        addkey(t, 30, {0, 0, 0, 1}, {0, 1, 0});
    }
    LegIKLegWidthCorrection = -1;  // the height too
    LegWidthIncrease = 2.0f;       // w = 1
    LegWidthIncreaseRot = 4.0f;    // r = 2: the trunk's displacement doubled
    // Worked through with w = 1 and r = 2: at frame 30 the hip is (0, 0, -1), so the shift is (-2,
    // 0, -3). The left IK goes to (-2, 1, -3) and the right IK, which takes the negated shift,
    // goes to (2, 1, 3).
    printed(legwidthsequence);
    // w * hip + r * (hip - (1, 0, 0)), hip = L(1, 0, 0).
    const v3 hip0{1, 0, 0}, hip30{0, 0, -1};
    auto shift = [](const v3& hip) {
        return v3{hip[0] + 2 * (hip[0] - 1), hip[1] + 2 * hip[1], hip[2] + 2 * hip[2]};
    };
    expectpos(posat(tkLeftLegIK, 0), shift(hip0), 1e-3);
    expectpos(posat(tkLeftLegIK, 30), add({0, 1, 0}, shift(hip30)), 1e-3);
    expectpos(posat(tkRightLegIK, 30), sub({0, 1, 0}, shift(hip30)), 1e-3);
}

TEST_F(MixSeq, LegWidthIntoEmptyTargets)
{
    struct row {
        bool parents;  // leg-IK parents with more keys than the IKs
        trackid left, right;
        std::string leftname, rightname;
    };
    const row rows[] = {
        {false, tkLeftLegIK, tkRightLegIK, "左足ＩＫ"_sj, "右足ＩＫ"_sj},
        {true, tkLeftLegIKp, tkRightLegIKp, "LP", "RP"},
    };
    for (const row& r : rows) {
        reset();
        // With LegWidthIncrease 1 each side moves 0.5, half of the increase. This matches w = 1
        // for an increase of 2 in the previous test.
        LegIKLegWidthCorrection = 2;  // tuned mixer, no height
        LegWidthIncrease = 1.0f;
        if (r.parents) {
            for (int f : {0, 10}) {
                addkey(tkLeftLegIKp, f, {0, 0, 0, 1}, {0, 0, 0}, "LP");
                addkey(tkRightLegIKp, f, {0, 0, 0, 1}, {0, 0, 0}, "RP");
            }
            std::strcpy(LeftLegIKpName, "LP");
            std::strcpy(RightLegIKpName, "RP");
            // Only the left moved byte is set, yet the row expects both parent tracks to become
            // the targets.
            leftlegikpmoved = 0xFF;
        }
        printed(legwidthsequence);
        // Without trunk keys each target moves by half the amount, left +X, right -X.
        expectpos(posat(r.left, 0), {0.5, 0, 0});
        expectpos(posat(r.right, 0), {-0.5, 0, 0});
        EXPECT_EQ(name(r.left), r.leftname);
        EXPECT_EQ(name(r.right), r.rightname);
        // The track that is not the target stays empty, so the width goes to exactly one of the IK
        // and the parent IK.
        EXPECT_EQ(bonetracks[r.parents ? tkLeftLegIK : tkLeftLegIKp].count, 0);
    }
}

// ---- Trunk merges ----

TEST_F(MixSeq, WaistMergeAddsThePivotShift)
{
    // Center rotation O and waist rotation R: the center gains O(d - R(d)).
    const q4 O = axisangle(0, 0, 1, 40), R = axisangle(1, 0, 0, 30);
    addkey(tkCenterBone, 0);
    addkey(tkCenterBone, 30, O, {1, 2, 3});
    addkey(tkWaistBone, 0);
    addkey(tkWaistBone, 30, R);
    MixWaistToCenter = 0.5f;  // a switch: acts as 1
    WaistCenterDH = 1.5f;
    WaistCenterDZ = -0.5f;
    printed(trunkmixsequence);
    // d is (0, WaistCenterDH, WaistCenterDZ). The center gains O(d - R(d)), which keeps the waist
    // pivot where the waist's own turn would have held it.
    const v3 d{0, 1.5, -0.5};
    const v3 want = add({1, 2, 3}, vmdsample::turn(O, sub(d, vmdsample::turn(R, d))));
    expectpos(posat(tkCenterBone, 30), want, 1e-4);
    expectrot(rotat(tkCenterBone, 30), vmdsample::mul(O, R));
    // The waist track is emptied, and the center's rotation at 30 becomes O then R, that is mul(O,
    // R).
    EXPECT_EQ(maxwaistboneblock, 0);
    EXPECT_EQ(name(tkCenterBone, 1), "センター"_sj);
}

TEST_F(MixSeq, MergesIntoEmptyTracks)
{
    const q4 z20 = axisangle(0, 0, 1, 20);
    // Parent of all into an empty center: the center is made from it.
    addkey(tkMotherCenter, 0, z20, {0, 0, 5});
    MixMotherToCenter = 1.0f;
    // With a center height of 0 the new center takes the parent's position (0, 0, 5) unchanged.
    CenterHeight = 0.0f;
    // Leg-IK parent beside an empty leg IK: nothing happens.
    addkey(tkLeftLegIKp, 0, z20, {1, 0, 0});
    MixLegIKParentToLegIK = 1.0f;
    // Shoulder P at full weight into an empty shoulder and arm.
    addkey(tkLeftShoulderP, 0, z20);
    MixShoulderP = 1.0f;
    // Thumb 0 at full weight into an empty thumb 1.
    addkey(tkRightThumb0, 0, z20);
    MixThumbZero = 1.0f;
    const std::string out = printed(trunkmixsequence);
    // None of the four merges into empty tracks may print an error line.
    EXPECT_EQ(out.find("err:"), std::string::npos) << out;

    EXPECT_EQ(maxmothercenterblock, 0);
    ASSERT_EQ(maxcenterboneblock, 1);
    expectrot(rotat(tkCenterBone, 0), z20);
    expectpos(posat(tkCenterBone, 0), {0, 0, 5});
    EXPECT_EQ(name(tkCenterBone), "センター"_sj);

    // The leg IK stays empty and the parent keeps its one key, as the comment above this case
    // says.
    EXPECT_EQ(maxleftlegikblock, 0);
    ASSERT_EQ(maxleftlegikpblock, 1);
    expectpos(posat(tkLeftLegIKp, 0), {1, 0, 0});

    EXPECT_EQ(maxleftshoulderpblock, 0);
    expectrot(rotat(tkLeftShoulder, 0), z20);
    // The arm gets the inverse of the shoulder's turn, so the arm keeps its pose while the
    // shoulder takes the turn.
    expectrot(rotat(tkLeftArm, 0), conj(z20));
    EXPECT_EQ(name(tkLeftShoulder), "左肩"_sj);
    EXPECT_EQ(name(tkLeftArm), "左腕"_sj);

    EXPECT_EQ(maxrightthumbblock0, 0);
    expectrot(rotat(tkRightThumb1, 0), z20);
    EXPECT_EQ(name(tkRightThumb1), "右親指１"_sj);
}

TEST_F(MixSeq, MergesIntoTracksWithKeys)
{
    const q4 z20 = axisangle(0, 0, 1, 20), x30 = axisangle(1, 0, 0, 30);
    addkey(tkLeftLegIKp, 0, z20, {1, 0, 0}, "LP");
    addkey(tkLeftLegIK, 0, x30, {0, 1, 0}, "LIK");
    MixLegIKParentToLegIK = 1.0f;
    HeelHeight = 2.0f;
    addkey(tkLeftThumb0, 0, z20);
    addkey(tkLeftThumb1, 0, x30);
    MixThumbZero = 0.5f;
    printed(trunkmixsequence);
    // The IK turns with the parent about the heel, HeelHeight above the IK's point.
    const v3 heel{0, 2, 0};
    // Rotation is parent then IK. Worked example for the position: the IK point plus heel is (0,
    // 3, 0); turned 20 degrees about Z it becomes (-1.026, 2.819, 0); adding (1, 0, 0) and taking
    // the heel away gives about (-0.026, 0.819, 0).
    expectrot(rotat(tkLeftLegIK, 0), vmdsample::mul(z20, x30));
    expectpos(posat(tkLeftLegIK, 0), sub(add({1, 0, 0}, vmdsample::turn(z20, add({0, 1, 0}, heel))), heel));
    EXPECT_EQ(name(tkLeftLegIK), "LIK");
    EXPECT_EQ(maxleftlegikpblock, 0);
    // Half of thumb 0 goes into thumb 1, half stays.
    const q4 z10 = axisangle(0, 0, 1, 10);
    // A weight of 0.5 splits the 20-degree turn into two 10-degree turns about Z. Thumb 1 takes 10
    // degrees before its own x30, and thumb 0 keeps the other 10.
    expectrot(rotat(tkLeftThumb1, 0), vmdsample::mul(z10, x30));
    expectrot(rotat(tkLeftThumb0, 0), z10);
}

TEST_F(MixSeq, GrooveSharedByWeights)
{
    // 0.3 of the height to the parent of all, 0.2 to the center, 0.5 left in the groove.
    const q4 y40 = axisangle(0, 1, 0, 40);
    addkey(tkCenterBone, 0, {0, 0, 0, 1}, {1, 2, 3});
    addkey(tkCenterBone, 10, y40, {2, 4, 1});
    addkey(tkGrooveBone, 0, {0, 0, 0, 1}, {0, 1, 0});
    addkey(tkGrooveBone, 10, {0, 0, 0, 1}, {0, 1, 0});
    MixGrooveToMotherY = 0.3f;
    MixGrooveToCenterY = 0.2f;
    printed(trunkmixsequence);
    // The combined height is center Y plus groove Y: 2 + 1 at frame 0 and 4 + 1 at frame 10. The
    // three shares 0.3, 0.2 and 0.5 add up to 1.
    const double h0 = 3, h10 = 5;  // center + groove heights
    // Only the center's Y is replaced by its share; X, Z and the rotation keep their values.
    expectpos(posat(tkCenterBone, 0), {1, 0.2 * h0, 3});
    expectpos(posat(tkCenterBone, 10), {2, 0.2 * h10, 1});
    expectrot(rotat(tkCenterBone, 10), y40);
    expectpos(posat(tkMotherCenter, 10), {0, 0.3 * h10, 0});
    // The parent of all had no keys, so this key is created with the standard bone name.
    EXPECT_EQ(name(tkMotherCenter), "全ての親"_sj);
    expectpos(posat(tkGrooveBone, 0), {0, 0.5 * h0, 0});
    expectpos(posat(tkGrooveBone, 10), {0, 0.5 * h10, 0});
    expectrot(rotat(tkGrooveBone, 10), {0, 0, 0, 1});
    EXPECT_EQ(name(tkGrooveBone), "グルーブ"_sj);
}

TEST_F(MixSeq, PartialLowerBodyGivesTheCenterItsTwist)
{
    // The lower body turns Y30 after X20: the center takes the twist about Y, the lower
    // body keeps the swing with zero positions, the upper body is turned back.
    const q4 y30 = axisangle(0, 1, 0, 30), x20 = axisangle(1, 0, 0, 20);
    addkey(tkLowerBody, 0);
    addkey(tkLowerBody, 30, vmdsample::mul(y30, x20), {0, 0.5, 0});
    addkey(tkCenterBone, 0);
    addkey(tkCenterBone, 30);
    MixPartialLowerBodyToCenter = 1.0f;
    lowerbodycenterdz = 0.0f;  // a pivot on the Y axis: the twist moves nothing
    printed(trunkmixsequence);
    // The center takes only the twist about Y and the lower body's position. The lower body keeps
    // the X20 swing with zero position, and the upper body is given the inverse twist and the
    // negated position, so the trunk above stays where it was.
    expectrot(rotat(tkCenterBone, 30), y30);
    expectpos(posat(tkCenterBone, 30), {0, 0.5, 0});
    expectrot(rotat(tkLowerBody, 30), x20);
    expectpos(posat(tkLowerBody, 30), {0, 0, 0});
    EXPECT_EQ(name(tkLowerBody), "下半身"_sj);
    expectrot(rotat(tkUpperBody, 30), conj(y30));
    expectpos(posat(tkUpperBody, 30), {0, -0.5, 0});
}

TEST_F(MixSeq, CenterBackIntoTheLowerBody)
{
    const q4 z20 = axisangle(0, 0, 1, 20);
    for (const std::uint8_t moved : {std::uint8_t{0}, std::uint8_t{0xFF}}) {
        reset();
        addkey(tkCenterBone, 0);
        addkey(tkCenterBone, 30, z20, {1, 2, 3});
        // The moved byte alone decides the case: the center keys are the same in both passes.
        lowerbodymoved = moved;
        RevLowerBodyToCenter = 1.0f;
        lowerbodycenterdh = 0.8f;
        mixkmodelportiontmp = 0.5f;
        lowerbodycenterdz = -0.5f;
        printed(trunkmixsequence);
        if (moved != 0) {
            // A moving lower body stops it.
            EXPECT_EQ(maxcenterboneblock, 2);
            EXPECT_EQ(maxlowerbodyblock, 0);
            continue;
        }
        // d is (0, lowerbodycenterdh * mixkmodelportiontmp, lowerbodycenterdz) = (0, 0.8 * 0.5,
        // -0.5). The lower body is placed at the center's position plus z20(d) - d.
        const v3 d{0, 0.4, -0.5};
        // The center is emptied into the lower body, and the upper body also gets z20.
        EXPECT_EQ(maxcenterboneblock, 0);
        expectrot(rotat(tkLowerBody, 30), z20);
        expectpos(posat(tkLowerBody, 30), sub(add({1, 2, 3}, vmdsample::turn(z20, d)), d));
        EXPECT_EQ(name(tkLowerBody), "下半身"_sj);
        expectrot(rotat(tkUpperBody, 30), z20);
        EXPECT_EQ(name(tkUpperBody), "上半身"_sj);
    }
}

}  // namespace
