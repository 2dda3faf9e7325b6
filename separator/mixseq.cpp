// The first mixing stretch of each file, after the conversion plan: the position
// listing of rotation-only bones, the retry backups, the leg-width correction, the
// neck and upper-body merges and the pose correction. Also the steps both mixing
// stretches share.
#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "mixwork.h"
#include "options/options.h"
#include "posecorr/posecorr.h"
#include "separator.h"
#include "support/support.h"
#include "toolkit/toolkit.h"

// Bit 1 left, bit 2 right; set by noteandannounce for the later arm correction.
std::uint8_t allarmcorrmask = 0;
// The arm and elbow key counts taken by noteandannounce before any mixing changes them.
std::int32_t notedleftarmcnt = 0, notedleftelbowcnt = 0, notedrightarmcnt = 0, notedrightelbowcnt = 0;

// Shared scratch tracks; legwidth holds each trunk bone's copy in tmpworkA.
bonetrack tmpworkA, tmpworkB, tmpworkC, tmpworkD;

namespace {

// Leg-width work tracks: the shift of each leg and the part of it the trunk's
// rotations cause.
bonetrack LeftLegIKShift, RightLegIKShift, LeftLegIKRotShift, RightLegIKRotShift;

}  // namespace

// ---- Steps both stretches take ----

bool japanesemode() { return japaneseuser != 0 && sjisconsole != 0; }

void stepannounce() { mixannounce(); }

// Only negative results are printed; zero and positive ones pass silently.
void mixfailed(int rc, const char* fn)
{
    if (rc < 0) std::printf("err: %s( ) (%d) \n", fn, rc);
}

// Half of ErrorAdmittance, computed in double and narrowed; e.g. 0.5 gives 0.25.
float halfadmittance() { return static_cast<float>(static_cast<double>(ErrorAdmittance) / 2.0); }

int mixtuned(mixtrack D, mixtrack A, mixtrack B, float threshold)
{
    return vmdmixbones(D.keys, D.count, D.flags, A.keys, A.count, A.flags, B.keys, B.count, B.flags, threshold);
}

int mixplain(mixtrack D, mixtrack A, mixtrack B)
{
    return vmdmixbonesplain(D.keys, D.count, D.flags, A.keys, A.count, A.flags, B.keys, B.count, B.flags);
}

// A null weight array stands for 1 in all four places.
int mixkept(mixtrack D, mixtrack A, mixtrack B, float threshold, const float wA[4], const float wB[4])
{
    static constexpr float one[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    if (wA == nullptr) wA = one;
    if (wB == nullptr) wB = one;
    return vmdmixbonesNoRESET(D.keys, D.count, D.flags, A.keys, A.count, A.flags, B.keys, B.count, B.flags, wA[0],
                              wA[1], wA[2], wA[3], wB[0], wB[1], wB[2], wB[3], threshold);
}

void copytrack(mixtrack dst, mixtrack src) { vmdcopyall(dst.keys, dst.count, dst.flags, src.keys, *src.count, src.flags); }

void copytracknamed(mixtrack dst, mixtrack src, const char* name)
{
    vmdcopyallnamed(dst.keys, dst.count, dst.flags, src.keys, *src.count, src.flags, name);
}

void resettrack(mixtrack t, const char* name) { vmdresetbonetrack(t.keys, t.count, t.flags, name); }

// Reset with the name, then the count forced to 0 so the track holds no keys.
void emptytrack(mixtrack t, const char* name)
{
    vmdresetbonetrack(t.keys, t.count, t.flags, name);
    *t.count = 0;
}

void setnames(mixtrack t, const char* name)
{
    for (int i = 0; i < *t.count; i++) vmdsetblockname(t.keys, i, name);
}

// The track's own name, or the fallback when the track gives none.
void takename(char out[17], mixtrack t, const char* fallback)
{
    vmdgetbonetrackname(t.keys, *t.count, out);
    if (out[0] == '\0') nameor(out, "", fallback);
}

// out is always all 17 bytes: at most 16 copied and the rest zero, so it ends in NUL; an empty
// name takes the fallback.
void nameor(char out[17], const char* name, const char* fallback)
{
    const char* src = name[0] != '\0' ? name : fallback;
    std::memset(out, 0, 17);
    std::memcpy(out, src, strnlen(src, 16));
}

// ---- The first stretch ----

int vmdprintposkeys(const bonekey* keys, int count, const std::uint8_t* /*flags*/)
{
    // A key is listed when any coordinate exceeds 0.0001 in magnitude; the flags are not read and
    // the result is always 0.
    constexpr double limit = 0.0001;
    for (int i = 0; i < count; i++) {
        const vec3& p = keys[i].pos;
        if (!(std::fabs(static_cast<double>(p.x)) > limit || std::fabs(static_cast<double>(p.y)) > limit ||
              std::fabs(static_cast<double>(p.z)) > limit))
            continue;
        char name[namebytes + 1] = {};
        std::memcpy(name, keys[i].name, namebytes);
        sjisprintf("  bone name = %s ", name);
        std::printf("  frame time = %ld ", static_cast<long>(keys[i].frame));
        std::printf("  pos (X,Y,Z) = %g %g %g \n", static_cast<double>(p.x), static_cast<double>(p.y),
                    static_cast<double>(p.z));
    }
    return 0;
}

namespace {

// Bones that should carry no position, listed when a key has one.
constexpr std::array<trackid, 27> rotationonly = {
    tkHeadBone,      tkNeckBone,     tkUpperBody3,   tkUpperBody2,    tkWaistBone,    tkLeftThumb0,
    tkLeftThumb1,    tkLeftThumb2,   tkRightThumb0,  tkRightThumb1,   tkRightThumb2,  tkLeftShoulder,
    tkLeftShoulderP, tkRightShoulder, tkRightShoulderP, tkLeftArm,    tkLeftElbow,    tkLeftWrist,
    tkRightArm,      tkRightElbow,   tkRightWrist,   tkLeftUpperLeg,  tkLeftLowerLeg, tkLeftFoot,
    tkRightUpperLeg, tkRightLowerLeg, tkRightFoot};

// Pairs each arm track with the work track that keeps a copy of it before mixing.
struct backuprow {
    trackid track;
    worktrackid backup;
};
constexpr std::array<backuprow, 10> backups = {{
    {tkLeftArm, wkLeftArmBackup},
    {tkLeftArmTwist, wkLeftArmTwistBackup},
    {tkLeftElbow, wkLeftElbowBackup},
    {tkLeftHandTwist, wkLeftHandTwistBackup},
    {tkLeftWrist, wkLeftWristBackup},
    {tkRightArm, wkRightArmBackup},
    {tkRightArmTwist, wkRightArmTwistBackup},
    {tkRightElbow, wkRightElbowBackup},
    {tkRightHandTwist, wkRightHandTwistBackup},
    {tkRightWrist, wkRightWristBackup},
}};

// Taken before any mix of this stretch changes the arm tracks.
void takebackups()
{
    for (const backuprow& b : backups) copytrack(trk(worktracks[b.backup]), trk(b.track));
}

bool on(std::uint8_t b) { return b != 0; }
// The mode is read as signed, so 0xFF counts as -1 and fails a test for 2.
bool modeatleast(std::uint8_t mode, int n) { return static_cast<std::int8_t>(mode) >= n; }

void noteandannounce()
{
    processingcount = 0;
    notedleftarmcnt = maxleftarmblock;
    notedleftelbowcnt = maxleftelbowblock;
    notedrightarmcnt = maxrightarmblock;
    notedrightelbowcnt = maxrightelbowblock;
    std::fputs(japanesemode() ? "データ内容を確認しています ... \n"_sj : "Checking data structure ... \n", stdout);

    // All-arm correction needs both autocorrect switches, then per side hand and arm conversion on
    // with both modes at least 2.
    const bool both = on(WristToElbow.autocorrect) && on(ArmToElbow.autocorrect);
    allarmcorrmask = 0;
    if (both && on(convlefthand) && modeatleast(LeftHandMode, 2) && on(convleftarm) && modeatleast(LeftArmMode, 2))
        allarmcorrmask |= 1;
    if (both && on(convrighthand) && modeatleast(RightHandMode, 2) && on(convrightarm) &&
        modeatleast(RightArmMode, 2))
        allarmcorrmask |= 2;
    // Indexed by the mask: 1 left, 2 right, 3 both; slot 0 is never read since a zero mask returns
    // first.
    static constexpr std::array<const char*, 4> jp = {nullptr, "(左腕のみ)全腕補正を行います. \n"_sj,
                                                      "(右腕のみ)全腕補正を行います. \n"_sj,
                                                      "全腕補正を行います. \n"_sj};
    static constexpr std::array<const char*, 4> en = {nullptr, "Correcting all LEFT arms (upper arm and forearm). \n",
                                                      "Correcting all RIGHT arms (upper arm and forearm). \n",
                                                      "Correcting all upper arms and forearms. \n"};
    if (allarmcorrmask == 0) return;
    std::printf("\n");
    std::fputs(japanesemode() ? jp[allarmcorrmask] : en[allarmcorrmask], stdout);
    std::printf("\n");
}

// The leg-width correction: the legs' targets move apart by the leg-width amounts,
// the left hip point carried through the trunk's rotations.
void legwidth()
{
    // The magnitude picks the mode; a negative setting also shifts the height.
    const int mode = std::abs(static_cast<int>(LegIKLegWidthCorrection));
    if (mode == 0) return;
    const bool withy = LegIKLegWidthCorrection < 0;  // the height is shifted too
    // Bit 2 of the mode picks error-driven mixing: modes 2, 3, 6 and 7.
    const bool errordriven = (mode & 2) != 0;
    const float e2 = halfadmittance();
    const mixtrack left = trk(LeftLegIKShift), right = trk(RightLegIKShift);
    const mixtrack leftrot = trk(LeftLegIKRotShift), rightrot = trk(RightLegIKRotShift);
    const mixtrack work = trk(tmpworkA);

    // Every key of the left shift starts as a unit offset along x.
    resettrack(left, "左足ＩＫ"_sj);
    vmdaddpos(left.keys, *left.count, 1.0f, 0.0f, 0.0f);

    struct trunkrow {
        trackid track;
        bool inverted;
    };
    // Center outermost: each mix puts the bone as parent over what the shift holds.
    static constexpr std::array<trunkrow, 5> trunk = {{
        {tkWaistBone, true},
        {tkLowerBody, false},
        {tkWaistBone, false},
        {tkGrooveBone, false},
        {tkCenterBone, false},
    }};
    // Bones without keys are skipped; the first waist row mixes its inverted rotation.
    for (const trunkrow& t : trunk) {
        if (!haskeys(t.track)) continue;
        copytrack(work, trk(t.track));
        if (t.inverted) vmdinvertrot(work.keys, *work.count);
        // Positions are zeroed so each mix carries only the bone's rotation; the rotation is then
        // cleared so only the rotated offset remains.
        vmdscalepos(work.keys, *work.count, 0.0f, 0.0f, 0.0f);
        mixfailed(mixtuned(left, work, left, e2));
        vmdsetrot(left.keys, *left.count, 0.0f, 0.0f, 0.0f, 1.0f);
    }

    // Right starts as a copy of left; the rotation parts are the shifts minus the unit offset,
    // e.g. with no trunk keys left stays (1, 0, 0) and leftrot becomes (0, 0, 0).
    copytrack(right, left);
    copytrack(leftrot, left);
    vmdaddpos(leftrot.keys, *leftrot.count, -1.0f, 0.0f, 0.0f);
    copytrack(rightrot, right);
    vmdaddpos(rightrot.keys, *rightrot.count, -1.0f, 0.0f, 0.0f);

    // The rotation part is scaled by half of LegWidthIncreaseRot, mirrored for the right leg, with
    // y only when the height is shifted.
    const float r = LegWidthIncreaseRot / 2.0f;
    vmdscalepos(leftrot.keys, *leftrot.count, r, withy ? r : 0.0f, r);
    vmdscalepos(rightrot.keys, *rightrot.count, -r, withy ? -r : 0.0f, -r);

    float w = LegWidthIncrease / 2.0f;
    // Modes 3, 4 and 7 divide w by AllKX, or multiply by 20 when AllKX is near 0; e.g. AllKX 0.5
    // and LegWidthIncrease 2 give w = 2 while v stays 1.
    if (mode == 3 || mode == 4 || mode == 7) {
        // Only the left term: kept as the design has it.
        if (std::fabs(static_cast<double>(AllKX)) > 0.00001)
            w *= 1.0f / AllKX;
        else
            w *= 20.0f;
    }
    const float v = LegWidthIncrease / 2.0f;
    vmdscalepos(left.keys, *left.count, w, withy ? w : 0.0f, w);
    vmdscalepos(right.keys, *right.count, -v, withy ? -v : 0.0f, -v);

    auto mix = [&](mixtrack D, mixtrack A, mixtrack B) {
        mixfailed(errordriven ? mixtuned(D, A, B, e2) : mixplain(D, A, B));
    };
    // Each final shift is its rotation part mixed with its scaled shift.
    mix(left, leftrot, left);
    mix(right, rightrot, right);

    // The shifts go onto the leg-IK parents when both parents have keys, at least one moved, and
    // either parent has more keys than its leg IK.
    const bool toparents = maxleftlegikpblock >= 1 && maxrightlegikpblock >= 1 &&
                           (on(leftlegikpmoved) || on(rightlegikpmoved)) &&
                           (maxleftlegikpblock > maxleftlegikblock || maxrightlegikpblock > maxrightlegikblock);
    struct side {
        mixtrack shift;
        trackid target;
        const char* name;
        const char* fallback;
    };
    const side sides[2] = {
        toparents ? side{left, tkLeftLegIKp, LeftLegIKpName, "左足IK親"_sj}
                  : side{left, tkLeftLegIK, LeftLegIKName, "左足ＩＫ"_sj},
        toparents ? side{right, tkRightLegIKp, RightLegIKpName, "右足IK親"_sj}
                  : side{right, tkRightLegIK, RightLegIKName, "右足ＩＫ"_sj},
    };
    // Each shift takes its target's name, or the fallback, and is then mixed as parent over the
    // target.
    for (const side& s : sides) {
        char name[17];
        nameor(name, s.name, s.fallback);
        setnames(s.shift, name);
        mix(trk(s.target), s.shift, trk(s.target));
    }
}

// Neck into head, upper body 3 into upper body 2, upper body 2 into the upper body.
void neckandupperbody()
{
    const float t = ErrorAdmittance;
    // The head's positions are raised by HeadNeckDH for the mix and lowered by it after.
    if (MixNeckToHead != 0 && maxneckboneblock >= 1) {
        stepannounce();
        const mixtrack head = trk(tkHeadBone);
        if (maxheadboneblock < 1) resettrack(head, "頭"_sj);
        char name[17];
        // The head's name is taken before the mix and set back on every key after it.
        takename(name, head, "頭"_sj);
        vmdaddpos(head.keys, *head.count, 0.0f, HeadNeckDH, 0.0f);
        mixfailed(mixtuned(head, trk(tkNeckBone), head, t));
        vmdaddpos(head.keys, *head.count, 0.0f, -HeadNeckDH, 0.0f);
        setnames(head, name);
        // The head takes over the neck's moved flag and the neck is marked unmoved, so later steps
        // treat it as empty.
        headbonemoved = static_cast<std::uint8_t>(headbonemoved | neckbonemoved);
        neckbonemoved = 0;
    }
    if (MixUpperBody3ToUpperBody != 0 && maxupperbodyblock3 >= 1) {
        stepannounce();
        const mixtrack ub2 = trk(tkUpperBody2);
        // An upper body 2 without keys is reset first so the mix has a track to fill.
        if (maxupperbodyblock2 < 1) resettrack(ub2, "上半身2"_sj);
        mixfailed(mixtuned(ub2, ub2, trk(tkUpperBody3), t));
        upperbodymoved2 = static_cast<std::uint8_t>(upperbodymoved2 | upperbodymoved3);
        upperbodymoved3 = 0;
    }
    if (MixUpperBody2ToUpperBody != 0 && maxupperbodyblock2 >= 1) {
        stepannounce();
        const mixtrack ub = trk(tkUpperBody), ub2 = trk(tkUpperBody2);
        if (maxupperbodyblock < 1) resettrack(ub, "上半身"_sj);
        // Upper body 2 positions are raised by UpperBodyDH before the mix; the upper body's are
        // lowered by it after.
        vmdaddpos(ub2.keys, *ub2.count, 0.0f, UpperBodyDH, 0.0f);
        mixfailed(mixtuned(ub, ub, ub2, t));
        vmdaddpos(ub.keys, *ub.count, 0.0f, -UpperBodyDH, 0.0f);
        upperbodymoved = static_cast<std::uint8_t>(upperbodymoved | upperbodymoved2);
        upperbodymoved2 = 0;
    }
}

// Thumb-0 tracks made for the thumb-0 conversion where the bone does not move.
void forcethumbzero()
{
    // Only with pose correction and the force switch on; a thumb that already moves is left as it
    // is.
    if (PoseCorrection == 0 || ForceThumbZeroCnv == 0) return;
    struct side {
        trackid track;
        const char* name;
        std::uint8_t& moved;
        const char* line;
    };
    const side sides[2] = {{tkLeftThumb0, LeftThumb0Name, leftthumbmoved0, "Force-LeftThumb0-added. \n"},
                           {tkRightThumb0, RightThumb0Name, rightthumbmoved0, "Force-RightThumb0-added. \n"}};
    for (const side& s : sides) {
        if (s.moved != 0) continue;
        bonetrack& t = bonetracks[s.track];
        // The track is reset under the bone's name, its first flag set and the bone marked moved,
        // so the thumb-0 conversion runs on it.
        resettrack(trk(t), s.name);
        t.flags[0] = 0xFF;
        s.moved = 0xFF;
        std::fputs(s.line, stdout);
    }
}

// Twist keys merged into their arm or elbow before the pose correction re-bases it.
void mergetwistbeforecorrection()
{
    if (PoseCorrection == 0) return;
    struct row {
        const std::uint8_t& gate;
        std::uint8_t bit;
        trackid bone, twist;
    };
    const row rows[4] = {{PoseCorrectionLeftUpperArm, 1, tkLeftArm, tkLeftArmTwist},
                         {PoseCorrectionLeftLowerArm, 4, tkLeftElbow, tkLeftHandTwist},
                         {PoseCorrectionRightUpperArm, 2, tkRightArm, tkRightArmTwist},
                         {PoseCorrectionRightLowerArm, 8, tkRightElbow, tkRightHandTwist}};
    for (const row& r : rows) {
        // Merges only when that bone's correction is on and its twist bit is set; the bit is
        // cleared after, so no later step merges the same twist again.
        if (r.gate == 0 || (twistkeysmask & r.bit) == 0) continue;
        stepannounce();
        mixfailed(mixtuned(trk(r.bone), trk(r.bone), trk(r.twist), ErrorAdmittance));
        twistkeysmask = static_cast<std::uint8_t>(twistkeysmask & ~r.bit);
    }
}

using convfn = int (*)();

// line[0] is the Japanese text, line[1] the English one.
void corrected(const char* const line[2]) { std::fputs(japanesemode() ? line[0] : line[1], stdout); }

// One arm's gates and converters, left or right.
struct armgates {
    // Per-side correction switches; a nonzero value means on.
    std::uint8_t shoulder, upperarm, lowerarm, wrist, thumbzero;
    std::uint8_t finger[5];  // thumb, index, middle, ring, little
    float addrot[3];         // extra thumb-0 rotation, degrees
};
struct armconv {
    convfn shoulder, arm, elbow, wrist;
    convfn finger[5][3];  // segments 0-2 of the thumb, 1-3 of the others
    const char* lines[10][2];  // shoulder, arm, elbow, wrist, thumb, thumb 0, index, middle, ring, little
};

constexpr armconv leftarm = {
    posecnvLeftShoulder,
    posecnvLeftArm,
    posecnvLeftElbow,
    posecnvLeftWrist,
    {{posecnvLeftThumb0, posecnvLeftThumb1, posecnvLeftThumb2},
     {posecnvLeftIndex1, posecnvLeftIndex2, posecnvLeftIndex3},
     {posecnvLeftMiddle1, posecnvLeftMiddle2, posecnvLeftMiddle3},
     {posecnvLeftRing1, posecnvLeftRing2, posecnvLeftRing3},
     {posecnvLeftLittle1, posecnvLeftLittle2, posecnvLeftLittle3}},
    {{"左肩を変換しました. \n"_sj, "Corrected Left Shoulder bone angles. \n"},
     {"左腕を変換しました. \n"_sj, "Corrected Left Arm bone angles. \n"},
     {"左ひじを変換しました. \n"_sj, "Corrected Left Elbow bone angles. \n"},
     {"左手首を変換しました. \n"_sj, "Corrected Left Wrist bone angles. \n"},
     {"左親指を変換しました. \n"_sj, "Corrected Left Thumb bone angles. \n"},
     {"左:親指０を変換しました. \n"_sj, "Corrected Left Thumb-0 bone angles. \n"},
     {"左人差指を変換しました. \n"_sj, "Corrected Left Fore finger bone angles. \n"},
     {"左中指を変換しました. \n"_sj, "Corrected Left Middle finger bone angles. \n"},
     {"左薬指を変換しました. \n"_sj, "Corrected Left Third (Ring) finger bone angles. \n"},
     {"左小指を変換しました. \n"_sj, "Corrected Left Little finger bone angles. \n"}},
};
constexpr armconv rightarm = {
    posecnvRightShoulder,
    posecnvRightArm,
    posecnvRightElbow,
    posecnvRightWrist,
    {{posecnvRightThumb0, posecnvRightThumb1, posecnvRightThumb2},
     {posecnvRightIndex1, posecnvRightIndex2, posecnvRightIndex3},
     {posecnvRightMiddle1, posecnvRightMiddle2, posecnvRightMiddle3},
     {posecnvRightRing1, posecnvRightRing2, posecnvRightRing3},
     {posecnvRightLittle1, posecnvRightLittle2, posecnvRightLittle3}},
    {{"右肩を変換しました. \n"_sj, "Corrected Right Shoulder bone angles. \n"},
     {"右腕を変換しました. \n"_sj, "Corrected Right Arm bone angles. \n"},
     {"右ひじを変換しました. \n"_sj, "Corrected Right Elbow bone angles. \n"},
     {"右手首を変換しました. \n"_sj, "Corrected Right Wrist bone angles. \n"},
     {"右親指を変換しました. \n"_sj, "Corrected Right Thumb bone angles. \n"},
     {"右:親指０を変換しました. \n"_sj, "Corrected Right Thumb-0 bone angles. \n"},
     {"右人差指を変換しました. \n"_sj, "Corrected Right Fore finger bone angles. \n"},
     {"右中指を変換しました. \n"_sj, "Corrected Right Middle finger bone angles. \n"},
     {"右薬指を変換しました. \n"_sj, "Corrected Right Third (Ring) finger bone angles. \n"},
     {"右小指を変換しました. \n"_sj, "Corrected Right Little finger bone angles. \n"}},
};

// A bone of a chain runs under its own gate or its parent's; its line shows only
// under its own.
void chainbone(convfn fn, std::uint8_t own, std::uint8_t parent, const char* const line[2])
{
    // Example: the elbow converts when the lower-arm or upper-arm switch is on, but its line
    // prints only under the lower-arm switch.
    if (own == 0 && parent == 0) return;
    fn();
    if (own != 0) corrected(line);
}

void correctarm(const armgates& g, const armconv& c)
{
    chainbone(c.shoulder, g.shoulder, 0, c.lines[0]);
    chainbone(c.arm, g.upperarm, g.shoulder, c.lines[1]);
    chainbone(c.elbow, g.lowerarm, g.upperarm, c.lines[2]);
    chainbone(c.wrist, g.wrist, g.lowerarm, c.lines[3]);
    // A NaN angle counts as one other than 0.
    const bool addrot = !(g.addrot[0] == 0.0f) || !(g.addrot[1] == 0.0f) || !(g.addrot[2] == 0.0f);
    // The thumb switch runs all three thumb segments; otherwise thumb 0 runs under the thumb-0
    // switch, the wrist switch or an extra rotation, and thumb 1 under the thumb-0 switch or an
    // extra rotation.
    if (g.finger[0] != 0) {
        for (convfn fn : c.finger[0]) fn();
        corrected(c.lines[4]);
    } else {
        if (g.thumbzero != 0 || g.wrist != 0 || addrot) {
            c.finger[0][0]();
            corrected(c.lines[5]);
        }
        if (g.thumbzero != 0 || addrot) c.finger[0][1]();
    }
    // The other fingers run all three segments under their own switch, or only the first under the
    // wrist switch.
    for (int f = 1; f < 5; f++) {
        if (g.finger[f] != 0) {
            for (convfn fn : c.finger[f]) fn();
            corrected(c.lines[5 + f]);
        } else if (g.wrist != 0) {
            c.finger[f][0]();
        }
    }
}

struct leggates {
    std::uint8_t upperleg, lowerleg, foot;
};
struct legconv {
    convfn upperleg, lowerleg, foot;
    const char* lines[3][2];
};
constexpr legconv leftleg = {posecnvLeftUpperLeg,
                             posecnvLeftLowerLeg,
                             posecnvLeftFoot,
                             {{"左足を変換しました. \n"_sj, "Corrected Left Upper Leg bone angles. \n"},
                              {"左ひざを変換しました. \n"_sj, "Corrected Left Lower Leg (Knee) bone angles. \n"},
                              {"左足首を変換しました. \n"_sj, "Corrected Left Foot (Ankle) bone angles. \n"}}};
constexpr legconv rightleg = {posecnvRightUpperLeg,
                              posecnvRightLowerLeg,
                              posecnvRightFoot,
                              {{"右足を変換しました. \n"_sj, "Corrected Right Upper Leg bone angles. \n"},
                               {"右ひざを変換しました. \n"_sj, "Corrected Right Lower Leg (Knee) bone angles. \n"},
                               {"右足首を変換しました. \n"_sj, "Corrected Right Foot (Ankle) bone angles. \n"}}};

void correctleg(const leggates& g, const legconv& c)
{
    chainbone(c.upperleg, g.upperleg, 0, c.lines[0]);
    chainbone(c.lowerleg, g.lowerleg, g.upperleg, c.lines[1]);
    chainbone(c.foot, g.foot, g.lowerleg, c.lines[2]);
}

void posecorrection()
{
    // Full capture mode inserts vacant keys, then converts the whole system; errors are printed
    // but not returned.
    if (FullCaptureMode != 0) {
        if (PoseCorrection == 0) return;
        int rc = vmdinsertvacantkeysAllSyetem();
        if (rc != 0) std::printf("Err %d in vmdinsertvacantkeysAllSyetem(). \n", rc);
        rc = posecnvAllSyetem();
        if (rc != 0) std::printf("Err %d in posecnvAllSyetem(). \n", rc);
        return;
    }
    if (PoseCorrection == 0) return;
    const armgates left = {PoseCorrectionLeftShoulder,
                           PoseCorrectionLeftUpperArm,
                           PoseCorrectionLeftLowerArm,
                           PoseCorrectionLeftWrist,
                           PoseCorrectionLeftThumbZero,
                           {PoseCorrectionFingerLeftThumb, PoseCorrectionFingerLeftIndex, PoseCorrectionFingerLeftMiddle,
                            PoseCorrectionFingerLeftRing, PoseCorrectionFingerLeftLittle},
                           {ForceLeftThumbZeroAddRotX, ForceLeftThumbZeroAddRotY, ForceLeftThumbZeroAddRotZ}};
    const armgates right = {PoseCorrectionRightShoulder,
                            PoseCorrectionRightUpperArm,
                            PoseCorrectionRightLowerArm,
                            PoseCorrectionRightWrist,
                            PoseCorrectionRightThumbZero,
                            {PoseCorrectionFingerRightThumb, PoseCorrectionFingerRightIndex,
                             PoseCorrectionFingerRightMiddle, PoseCorrectionFingerRightRing,
                             PoseCorrectionFingerRightLittle},
                            {ForceRightThumbZeroAddRotX, ForceRightThumbZeroAddRotY, ForceRightThumbZeroAddRotZ}};
    // Left arm, right arm, left leg, right leg, each chain from its root outward.
    correctarm(left, leftarm);
    correctarm(right, rightarm);
    correctleg({PoseCorrectionLeftUpperLeg, PoseCorrectionLeftLowerLeg, PoseCorrectionLeftFoot}, leftleg);
    correctleg({PoseCorrectionRightUpperLeg, PoseCorrectionRightLowerLeg, PoseCorrectionRightFoot}, rightleg);
}

}  // namespace

// Lists stray positions first, then takes backups before any mixing; the twist merge comes before
// the pose correction that re-bases the arms.
void legwidthsequence()
{
    for (trackid t : rotationonly) {
        const bonetrack& b = bonetracks[t];
        vmdprintposkeys(b.keys, b.count, b.flags);
    }
    takebackups();
    noteandannounce();
    legwidth();
    neckandupperbody();
    forcethumbzero();
    mergetwistbeforecorrection();
    posecorrection();
}
