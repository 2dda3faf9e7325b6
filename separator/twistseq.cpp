// The twist conversion of each file: key insertion, separation and the retries.
// The names written back, the output name and the write are in writeout.cpp.
#include <algorithm>
#include <cstdio>

#include "motion/motion.h"
#include "options/options.h"
#include "separator.h"
#include "support/support.h"
#include "toolkit/toolkit.h"
#include "twist/twist.h"

std::int32_t insleftarmcnt = 0, insleftelbowcnt = 0, insrightarmcnt = 0, insrightelbowcnt = 0;
std::int32_t leftarmlastframe = 0, rightarmlastframe = 0;

namespace {

// A track of the driver's own: keys, count and flags, static like every track.
struct sepbackup {
    bonekey keys[MAXTRACKBLOCKS];
    std::int32_t count;
    std::uint8_t flags[MAXTRACKBLOCKS];
};
// Copies of the elbows and arm twists taken before the elbow separation, for the
// automatic reset retry.
sepbackup sepbackups[4];
bonekey (&LeftElbowSepBackup)[MAXTRACKBLOCKS] = sepbackups[0].keys;
std::int32_t& maxleftelbowsepbackupblock = sepbackups[0].count;
std::uint8_t (&LeftElbowSepBackupFlag)[MAXTRACKBLOCKS] = sepbackups[0].flags;
bonekey (&LeftArmTwistSepBackup)[MAXTRACKBLOCKS] = sepbackups[1].keys;
std::int32_t& maxleftarmtwistsepbackupblock = sepbackups[1].count;
std::uint8_t (&LeftArmTwistSepBackupFlag)[MAXTRACKBLOCKS] = sepbackups[1].flags;
bonekey (&RightElbowSepBackup)[MAXTRACKBLOCKS] = sepbackups[2].keys;
std::int32_t& maxrightelbowsepbackupblock = sepbackups[2].count;
std::uint8_t (&RightElbowSepBackupFlag)[MAXTRACKBLOCKS] = sepbackups[2].flags;
bonekey (&RightArmTwistSepBackup)[MAXTRACKBLOCKS] = sepbackups[3].keys;
std::int32_t& maxrightarmtwistsepbackupblock = sepbackups[3].count;
std::uint8_t (&RightArmTwistSepBackupFlag)[MAXTRACKBLOCKS] = sepbackups[3].flags;

// One track: its keys, count and flags.
struct trackref {
    bonekey* keys;
    std::int32_t* count;
    std::uint8_t* flags;
};

using elbowinsfn = std::int32_t (*)(bonekey*, std::int32_t*, float, std::uint8_t*, const quat*, float, const quat*,
                                    std::int32_t);
using sleeveinsfn = std::int32_t (*)(bonekey*, std::int32_t*, float, std::uint8_t*, const quat*, const quat*, float,
                                     const quat*, std::int32_t);
using unlimitinsfn = std::int32_t (*)(bonekey*, std::int32_t*, float, std::uint8_t*, const quat*);
using elbowsepfn = std::int32_t (*)(bonekey*, std::int32_t, std::uint8_t*, const quat*, const char*, float, float,
                                    bonekey*, std::int32_t*, std::uint8_t*, const quat*, std::int32_t);
using sleevesepfn = std::int32_t (*)(bonekey*, std::int32_t, std::uint8_t*, const quat*, const quat*, const char*,
                                     float, float, bonekey*, std::int32_t*, std::uint8_t*, const quat*,
                                     std::int32_t);
using unlimitsepfn = std::int32_t (*)(bonekey*, std::int32_t, std::uint8_t*, const quat*, const char*, float, float,
                                      bonekey*, std::int32_t*, std::uint8_t*);

// Everything one side of the body brings to the sequence.
struct armside {
    trackref arm, armtwist, elbow, handtwist;
    trackref elbowbackup, armtwistbackup;  // the separation backups
    char* armtwistname;
    char* handtwistname;
    const char* armtwistdefault;   // names for a twist track the plan left unnamed
    const char* handtwistdefault;
    const quat* axisA;  // arm twist axis
    const quat* axisH;  // hand twist axis
    std::uint8_t* convarm;
    std::uint8_t* convhand;
    std::uint8_t* armmode;
    std::uint8_t* handmode;
    float* kA;
    float* kH;
    std::uint8_t* unlimitarm;
    std::uint8_t* remixarm;
    std::uint8_t* remixhand;
    int bitarm, bithand;  // Conv.mode bits
    quat* framerot;       // parent-arm table
    std::int32_t* lastframe;
    std::int32_t* insarm;  // insertion counts
    std::int32_t* inselbow;
    const char* armaddedline;    // the arm insertion's line (Shift-JIS only)
    const char* elbowaddedline;  // the elbow's hand-axis insertion line (Shift-JIS only)
    const char* elbowaddedtext;  // the elbow's arm-axis insertion line, English
    const char* elbowaddedtextJ;
    const std::int32_t* resetopt;  // the -RESETL / -RESETR list
    const std::int32_t* numresetopt;
    std::int32_t* resetframes;
    std::int32_t* numresetframes;
    std::int32_t* abnormalframes;
    std::int32_t* numabnormalframes;
    sleeveinsfn sleeveins;
    unlimitinsfn unlimitins;
    elbowinsfn elbowins;
    sleevesepfn sleevesep;
    unlimitsepfn unlimitsep;
    elbowsepfn elbowsep;
};

const armside leftside{
    {LeftArm, &maxleftarmblock, LeftArmFlag},
    {LeftArmTwist, &maxleftarmtwistblock, LeftArmTwistFlag},
    {LeftElbow, &maxleftelbowblock, LeftElbowFlag},
    {LeftHandTwist, &maxlefthandtwistblock, LeftHandTwistFlag},
    {LeftElbowSepBackup, &maxleftelbowsepbackupblock, LeftElbowSepBackupFlag},
    {LeftArmTwistSepBackup, &maxleftarmtwistsepbackupblock, LeftArmTwistSepBackupFlag},
    LeftArmTwistName,
    LeftHandTwistName,
    trackbonenames[tkLeftArmTwist],
    trackbonenames[tkLeftHandTwist],
    &twistaxisLA,
    &twistaxisLH,
    &convleftarm,
    &convlefthand,
    &LeftArmMode,
    &LeftHandMode,
    &kLA,
    &kLH,
    &UnlimitLeftArm,
    &RemixLeftArm,
    &RemixLeftHand,
    1,
    4,
    leftarmframerot,
    &leftarmlastframe,
    &insleftarmcnt,
    &insleftelbowcnt,
    "  左腕　 追加 %d frames.\n"_sj,
    "  左ひじ 追加 %d frames.\n"_sj,
    "  Left-Elbow  added %d frames.\n",
    "  左ひじ 追加 %d frames.\n"_sj,
    PoseEstimationResetL,
    &numPoseEstimationResetL,
    resetframesL,
    &numresetframesL,
    abnormalframesL,
    &numabnormalframesL,
    vmdautoinskeyframeSleeveL,
    vmdautoinskeyframeUnlimitL,
    vmdautoinskeyframeElbowL,
    vmdseparatetwistSleeveL,
    vmdseparatetwistUnlimitL,
    vmdseparatetwistElbowL,
};

const armside rightside{
    {RightArm, &maxrightarmblock, RightArmFlag},
    {RightArmTwist, &maxrightarmtwistblock, RightArmTwistFlag},
    {RightElbow, &maxrightelbowblock, RightElbowFlag},
    {RightHandTwist, &maxrighthandtwistblock, RightHandTwistFlag},
    {RightElbowSepBackup, &maxrightelbowsepbackupblock, RightElbowSepBackupFlag},
    {RightArmTwistSepBackup, &maxrightarmtwistsepbackupblock, RightArmTwistSepBackupFlag},
    RightArmTwistName,
    RightHandTwistName,
    trackbonenames[tkRightArmTwist],
    trackbonenames[tkRightHandTwist],
    &twistaxisRA,
    &twistaxisRH,
    &convrightarm,
    &convrighthand,
    &RightArmMode,
    &RightHandMode,
    &kRA,
    &kRH,
    &UnlimitRightArm,
    &RemixRightArm,
    &RemixRightHand,
    2,
    8,
    rightarmframerot,
    &rightarmlastframe,
    &insrightarmcnt,
    &insrightelbowcnt,
    "  右腕　 追加 %d frames.\n"_sj,
    "  右ひじ 追加 %d frames.\n"_sj,
    "  Right-Elbow added %d frames.\n",
    "  右ひじ 追加 %d frames.\n"_sj,
    PoseEstimationResetR,
    &numPoseEstimationResetR,
    resetframesR,
    &numresetframesR,
    abnormalframesR,
    &numabnormalframesR,
    vmdautoinskeyframeSleeveR,
    vmdautoinskeyframeUnlimitR,
    vmdautoinskeyframeElbowR,
    vmdseparatetwistSleeveR,
    vmdseparatetwistUnlimitR,
    vmdseparatetwistElbowR,
};

const armside* const sides[2] = {&leftside, &rightside};

bool japanesemode() { return japaneseuser != 0 && sjisconsole != 0; }

bool convmask() { return (Conv.mode & 15) != 0; }

// Modes are signed bytes: a value above 127 counts as negative.
int modeof(const std::uint8_t* mode) { return static_cast<std::int8_t>(*mode); }

const char* nameor(const char* name, const char* standard) { return name[0] != '\0' ? name : standard; }

void copytrack(const trackref& dst, const trackref& src)
{
    vmdcopyall(dst.keys, dst.count, dst.flags, src.keys, *src.count, src.flags);
}

// D := mix(D, A) by the tuned mixer, its failure line printed.
void mixback(const trackref& d, const trackref& a)
{
    const int r = vmdmixbones(d.keys, d.count, d.flags, d.keys, d.count, d.flags, a.keys, a.count, a.flags,
                              ErrorAdmittance);
    if (r < 0) std::printf("err: vmdmixbones( ) (%d) \n", r);
}

// The arm's plain key insertion, its insertion count recorded.
void armkeyinsertion(const armside& s)
{
    if (Keyframe.autoinsert == 0 || (Conv.mode & s.bitarm) == 0) return;
    mixannounce();
    const int n = vmdautoinskeyframeStd(s.arm.keys, s.arm.count, ErrorAdmittance, s.arm.flags, s.axisA);
    if (Info.displayLevel >= 1) sjisprintf(s.armaddedline, n);
    *s.insarm = *s.arm.count;
}

// The plain split of the arm into the arm twist, with the ratio rule.
void armseparation(const armside& s)
{
    if (*s.convarm == 0) return;
    mixannounce();
    if (modeof(s.armmode) > 2) *s.kA = 1.0f;  // kept for the later files of the run
    vmdseparatetwistStd(s.arm.keys, *s.arm.count, s.arm.flags, s.axisA, nameor(s.armtwistname, s.armtwistdefault),
                        *s.kA, s.armtwist.keys, s.armtwist.count, s.armtwist.flags);
}

// The elbow's plain key insertion about the hand axis; a hand that is remixed
// records 1 and gets none.
void elbowkeyinsertion(const armside& s)
{
    if (*s.remixhand != 0) {
        *s.inselbow = 1;
        return;
    }
    if (Keyframe.autoinsert == 0 || (Conv.mode & s.bithand) == 0) return;
    mixannounce();
    const int n = vmdautoinskeyframeStd(s.elbow.keys, s.elbow.count, ErrorAdmittance, s.elbow.flags, s.axisH);
    if (Info.displayLevel >= 1) sjisprintf(s.elbowaddedline, n);
    *s.inselbow = *s.elbow.count;
}

// The plain split of the elbow into the hand twist, with the ratio rule.
void handseparation(const armside& s)
{
    if (*s.remixhand != 0 || !convmask() || *s.convhand == 0) return;
    mixannounce();
    if (modeof(s.handmode) > 2) *s.kH = 1.0f;
    vmdseparatetwistStd(s.elbow.keys, *s.elbow.count, s.elbow.flags, s.axisH,
                        nameor(s.handtwistname, s.handtwistdefault), *s.kH, s.handtwist.keys, s.handtwist.count,
                        s.handtwist.flags);
}

// The arm-to-elbow correction applies to the side.
bool armtoelbow(const armside& s)
{
    return *s.convarm != 0 && modeof(s.armmode) > 1 && ArmToElbow.autocorrect != 0;
}

// The arm twist pushed down into the elbow.
void armtwistintoelbow(const armside& s)
{
    if (!armtoelbow(s)) return;
    mixannounce();
    const int r = vmdmixbonesFWD(s.elbow.keys, s.elbow.count, s.elbow.flags, s.elbow.keys, s.elbow.count,
                                 s.elbow.flags, s.armtwist.keys, s.armtwist.count, s.armtwist.flags,
                                 ErrorAdmittance);
    if (r < 0) std::printf("err: vmdmixbonesFWD( ) (%d) \n", r);
}

// The elbow's key insertion about the arm axis, with the report off meanwhile.
void elbowarmaxisinsertion(const armside& s)
{
    if (!armtoelbow(s) || Keyframe.autoinsert == 0 || (Conv.mode & s.bitarm) == 0) return;
    mixannounce();
    twistwarnoff = 0xFF;
    const float ea = ErrorAdmittance;
    int n;
    if (SleeveMode != 0)
        n = s.sleeveins(s.elbow.keys, s.elbow.count, ea, s.elbow.flags, s.axisA, s.axisH, ElbowHingeAngle,
                        s.framerot, *s.lastframe);
    else if (*s.unlimitarm != 0)
        n = s.unlimitins(s.elbow.keys, s.elbow.count, ea, s.elbow.flags, s.axisA);
    else
        n = s.elbowins(s.elbow.keys, s.elbow.count, ea, s.elbow.flags, s.axisA, ElbowHingeAngle, s.framerot,
                       *s.lastframe);
    if (Info.displayLevel >= 1) sjisprintf(japanesemode() ? s.elbowaddedtextJ : s.elbowaddedtext, n);
    twistwarnoff = 0;
}

// The elbow's roll about the arm axis into the arm twist, by the estimator.
void elbowseparation(const armside& s)
{
    if (!armtoelbow(s)) return;
    mixannounce();
    const char* name = nameor(s.armtwistname, s.armtwistdefault);
    if (SleeveMode != 0)
        s.sleevesep(s.elbow.keys, *s.elbow.count, s.elbow.flags, s.axisA, s.axisH, name, 1.0f, ElbowHingeAngle,
                    s.armtwist.keys, s.armtwist.count, s.armtwist.flags, s.framerot, *s.lastframe);
    else if (*s.unlimitarm != 0)
        s.unlimitsep(s.elbow.keys, *s.elbow.count, s.elbow.flags, s.axisA, name, 1.0f, ElbowHingeAngle,
                     s.armtwist.keys, s.armtwist.count, s.armtwist.flags);
    else
        s.elbowsep(s.elbow.keys, *s.elbow.count, s.elbow.flags, s.axisA, name, 1.0f, ElbowHingeAngle,
                   s.armtwist.keys, s.armtwist.count, s.armtwist.flags, s.framerot, *s.lastframe);
}

// The automatic retry's reset list of one side: the option frames unmoved, then
// the abnormal frames while the list has room; both tracks get keys at each frame
// and the one before it.
void retryresetlist(const armside& s)
{
    auto keyat = [&](std::int32_t f) {
        const trackref* tracks[2] = {&s.elbow, &s.armtwist};
        for (const trackref* t : tracks) {
            if (f >= 1) {
                const int r = vmdinsertnonexistkey(t->keys, t->count, t->flags, f - 1);
                if (r < 0) std::printf(" vmdinsertnonexistkey() err %d \n", r);
            }
            const int r = vmdinsertnonexistkey(t->keys, t->count, t->flags, f);
            if (r < 0) std::printf(" vmdinsertnonexistkey() err %d \n", r);
        }
    };
    const std::int32_t n = std::clamp(*s.numresetopt, 0, framelistsize - 1);
    for (std::int32_t k = 0; k < n; k++) {
        s.resetframes[k] = s.resetopt[k];
        keyat(s.resetopt[k]);
    }
    *s.numresetframes = n;
    const std::int32_t abnormal = std::clamp(*s.numabnormalframes, 0, framelistsize);
    for (std::int32_t k = 0; k < abnormal && *s.numresetframes < framelistsize; k++) {
        const std::int32_t a = s.abnormalframes[k];
        s.resetframes[*s.numresetframes] = a;
        keyat(a);
        *s.numresetframes += 1;
    }
}

// The conversion of the file in hand up to the 360-degree retry: insertions, splits,
// the arm-to-elbow correction with its automatic reset retry, and the arm remix.
void firstconversion()
{
    for (const armside* s : sides) armkeyinsertion(*s);
    if (convmask())
        for (const armside* s : sides) armseparation(*s);
    for (const armside* s : sides)
        vmdbakeparentrots(s->arm.keys, *s->arm.count, s->framerot, framerotslots, s->lastframe);
    for (const armside* s : sides) armtwistintoelbow(*s);
    for (const armside* s : sides) elbowarmaxisinsertion(*s);
    for (const armside* s : sides) {
        copytrack(s->elbowbackup, s->elbow);
        copytrack(s->armtwistbackup, s->armtwist);
    }
    twistresetlists();
    for (const armside* s : sides) elbowseparation(*s);
    const int numtwistwarnsaved = numtwistwarn;

    if (AutoReset.armcorrect != 0 && (numabnormalframesL >= 1 || numabnormalframesR >= 1)) {
        for (const armside* s : sides) {
            copytrack(s->elbow, s->elbowbackup);
            copytrack(s->armtwist, s->armtwistbackup);
        }
        twistretryresetlists();
        numabnormalframesL = 0;
        numabnormalframesR = 0;
        for (const armside* s : sides) elbowseparation(*s);
        numtwistwarn = numtwistwarnsaved;
    }

    for (const armside* s : sides) elbowkeyinsertion(*s);
    for (const armside* s : sides) handseparation(*s);
    for (const armside* s : sides) {
        if (*s->remixarm == 0 || modeof(s->armmode) == 0 || *s->armtwist.count < 1) continue;
        mixannounce();
        mixback(s->arm, s->armtwist);
    }
}

// The ten tracks of the arm chains and their backups, in the order of the restore.
struct backuppair {
    trackref track, backup;
};
const backuppair chainbackups[10] = {
    {{LeftArm, &maxleftarmblock, LeftArmFlag}, {LeftArmBackup, &maxleftarmbackupblock, LeftArmBackupFlag}},
    {{LeftArmTwist, &maxleftarmtwistblock, LeftArmTwistFlag},
     {LeftArmTwistBackup, &maxleftarmtwistbackupblock, LeftArmTwistBackupFlag}},
    {{LeftElbow, &maxleftelbowblock, LeftElbowFlag},
     {LeftElbowBackup, &maxleftelbowbackupblock, LeftElbowBackupFlag}},
    {{LeftHandTwist, &maxlefthandtwistblock, LeftHandTwistFlag},
     {LeftHandTwistBackup, &maxlefthandtwistbackupblock, LeftHandTwistBackupFlag}},
    {{LeftWrist, &maxleftwristblock, LeftWristFlag},
     {LeftWristBackup, &maxleftwristbackupblock, LeftWristBackupFlag}},
    {{RightArm, &maxrightarmblock, RightArmFlag}, {RightArmBackup, &maxrightarmbackupblock, RightArmBackupFlag}},
    {{RightArmTwist, &maxrightarmtwistblock, RightArmTwistFlag},
     {RightArmTwistBackup, &maxrightarmtwistbackupblock, RightArmTwistBackupFlag}},
    {{RightElbow, &maxrightelbowblock, RightElbowFlag},
     {RightElbowBackup, &maxrightelbowbackupblock, RightElbowBackupFlag}},
    {{RightHandTwist, &maxrighthandtwistblock, RightHandTwistFlag},
     {RightHandTwistBackup, &maxrighthandtwistbackupblock, RightHandTwistBackupFlag}},
    {{RightWrist, &maxrightwristblock, RightWristFlag},
     {RightWristBackup, &maxrightwristbackupblock, RightWristBackupFlag}},
};

// The 360-degree retry: the tracks as read, the twist keys mixed back, and only the
// plain insertions and splits again.
void retry360()
{
    retry360done = 0xFF;
    retry360filecnt += 1;
    for (const backuppair& b : chainbackups) copytrack(b.track, b.backup);

    const struct {
        const trackref& d;
        const trackref& a;
        int bit;
        const std::uint8_t* remix;
    } mixes[4] = {
        {leftside.arm, leftside.armtwist, 1, &RemixLeftArm},
        {leftside.elbow, leftside.handtwist, 4, &RemixLeftHand},
        {rightside.arm, rightside.armtwist, 2, &RemixRightArm},
        {rightside.elbow, rightside.handtwist, 8, &RemixRightHand},
    };
    for (const auto& m : mixes) {
        if (((twistmixmask & m.bit) == 0 && *m.remix == 0) || (twistkeysmask & m.bit) == 0) continue;
        mixannounce();
        mixback(m.d, m.a);
    }

    if (convmask()) {
        for (const armside* s : sides) {
            if (*s->remixarm != 0) continue;
            armkeyinsertion(*s);
            armseparation(*s);
        }
        for (const armside* s : sides) {
            if (*s->remixhand != 0) continue;
            elbowkeyinsertion(*s);
            handseparation(*s);
        }
    }
    std::printf(" (360-degree retrying done.) \n");
}

}  // namespace

void twistresetlists()
{
    for (const armside* s : sides) {
        const std::int32_t n = std::clamp(*s->numresetopt, 0, framelistsize - 1);
        for (std::int32_t k = 0; k < n; k++) {
            std::int32_t f = s->resetopt[k];
            const int blk = vmdfindframeblock(s->elbow.keys, f, *s->elbow.count);
            if (blk >= 0 && s->elbow.keys[blk].frame > f) f = s->elbow.keys[blk].frame;
            s->resetframes[k] = f;
        }
        *s->numresetframes = n;
    }
    numabnormalframesL = 0;
    numabnormalframesR = 0;
}

void twistretryresetlists()
{
    for (const armside* s : sides) retryresetlist(*s);
}

int twistsequence()
{
    insleftarmcnt = notedleftarmcnt;
    insleftelbowcnt = notedleftelbowcnt;
    insrightarmcnt = notedrightarmcnt;
    insrightelbowcnt = notedrightelbowcnt;
    if (convmask()) {
        std::printf(" \n");
        std::printf(japanesemode() ? "捩り分離処理を行っています ... \n"_sj : "Processing twist motion ... \n");
    }
    firstconversion();
    retry360done = 0;
    if (numtwistwarn != 0 && (numabnormalframesL != 0 || numabnormalframesR != 0) && EnableRetry360 != 0)
        retry360();
    return stageconvert;
}
