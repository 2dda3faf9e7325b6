// The second mixing stretch of each file, before the twist conversion: the parent
// of all, the leg-IK parents, groove, waist and lower body into the center and back,
// shoulder P, thumb 0, and the wrist and twist keys into the arm chain.
#include <array>
#include <cstdio>

#include "mixwork.h"
#include "options/options.h"
#include "separator.h"
#include "support/support.h"
#include "toolkit/toolkit.h"
#include "twist/twist.h"

namespace {

// A weight switch is on unless it is exactly 0 (a NaN is on).
bool nonzero(float v) { return !(v == 0.0f); }

const mixtrack workA = trk(tmpworkA);
const mixtrack workB = trk(tmpworkB);
const mixtrack workC = trk(tmpworkC);
const mixtrack workD = trk(tmpworkD);

void identityrot(mixtrack t) { vmdsetrot(t.keys, *t.count, 0.0f, 0.0f, 0.0f, 1.0f); }
void zeropos(mixtrack t) { vmdscalepos(t.keys, *t.count, 0.0f, 0.0f, 0.0f); }

// target's positions gain O(d - R(d)): the turn R of a bone whose pivot lies d above
// the pivot of the track it was mixed into, seen through that track's rotation O as
// it was before the mix. Built in work track A with B as a second scratch track; the
// keys take the name n1 after the first composition and n2 after the second.
void pivotshift(mixtrack R, const float d[3], mixtrack O, const char* n1, const char* n2, mixtrack target)
{
    const float e2 = halfadmittance();
    copytrack(workB, R);
    zeropos(workB);
    copytrack(workA, R);
    vmdsetpos(workA.keys, *workA.count, -d[0], -d[1], -d[2]);
    identityrot(workA);
    mixfailed(mixkept(workA, workB, workA, e2));
    setnames(workA, n1);
    identityrot(workA);
    vmdaddpos(workA.keys, *workA.count, d[0], d[1], d[2]);
    copytrack(workB, O);
    zeropos(workB);
    mixfailed(mixkept(workA, workB, workA, e2));
    identityrot(workA);
    setnames(workA, n2);
    mixfailed(mixkept(target, workA, target, e2));
}

// dst := mix(parent, dst) with kept sources, dst keeping its name (fallback when it
// has none). silent: no line for a failure.
void mixintonamed(mixtrack parent, mixtrack dst, const char* fallback, bool silent)
{
    char name[17];
    takename(name, dst, fallback);
    const int rc = mixkept(dst, parent, dst, halfadmittance());
    if (!silent) mixfailed(rc);
    setnames(dst, name);
}

// The lower body's translation taken out of the upper body and its rotation undone
// there: the upper body stays where it was when the lower body goes into its parent.
// keeppos: the inverted copy keeps the lower body's positions.
void upperbodycounter(bool keeppos)
{
    const mixtrack lower = trk(tkLowerBody), upper = trk(tkUpperBody);
    const float e2 = halfadmittance();
    char name[17];
    takename(name, upper, "上半身"_sj);
    copytrack(workA, lower);
    identityrot(workA);
    vmdscalepos(workA.keys, *workA.count, -1.0f, -1.0f, -1.0f);
    mixkept(upper, workA, upper, e2);
    copytrack(workB, lower);
    vmdinvertrot(workB.keys, *workB.count);
    if (!keeppos) zeropos(workB);
    mixkept(upper, workB, upper, e2);
    setnames(upper, name);
}

// The parent of all into the arm IKs, the leg IKs (or their parents) and the center.
void mothertochildren()
{
    if (!nonzero(MixMotherToCenter)) return;
    const float e2 = halfadmittance();
    const mixtrack mother = trk(tkMotherCenter);
    char mothername[17];
    takename(mothername, mother, "全ての親"_sj);

    struct child {
        trackid ik, parent;  // parent: the leg-IK parent, or the IK itself for an arm
        const char* ikname;
        const char* parentname;
        bool announceearly;  // the left leg IK as target is announced before the mother is tested
    };
    const child children[4] = {
        {tkLeftArmIK, tkLeftArmIK, LeftArmIKName, LeftArmIKName, false},
        {tkRightArmIK, tkRightArmIK, RightArmIKName, RightArmIKName, false},
        {tkLeftLegIK, tkLeftLegIKp, LeftLegIKName, LeftLegIKpName, true},
        {tkRightLegIK, tkRightLegIKp, RightLegIKName, RightLegIKpName, false},
    };
    for (const child& c : children) {
        if (!haskeys(c.ik)) continue;
        const bool toparent = haskeys(c.parent);
        const trackid target = toparent ? c.parent : c.ik;
        const bool early = c.announceearly && !toparent;
        if (early) stepannounce();
        if (!haskeys(tkMotherCenter)) continue;
        if (!early) stepannounce();
        copytrack(workB, mother);
        char name[17];
        takename(name, trk(target), toparent ? c.parentname : c.ikname);
        mixfailed(mixtuned(trk(target), workB, trk(target), e2));
        setnames(trk(target), name);
    }

    const mixtrack center = trk(tkCenterBone);
    char centername[17];
    takename(centername, center, "センター"_sj);
    if (!haskeys(tkMotherCenter)) return;
    stepannounce();
    if (!haskeys(tkCenterBone)) resettrack(center, centername);
    vmdaddpos(center.keys, *center.count, 0.0f, CenterHeight, 0.0f);
    mixfailed(mixtuned(center, mother, center, e2));
    setnames(center, centername);
    vmdaddpos(center.keys, *center.count, 0.0f, -CenterHeight, 0.0f);
    emptytrack(mother, mothername);
}

// The leg-IK parents into the leg IKs, about the heel.
void legikparents()
{
    if (!nonzero(MixLegIKParentToLegIK)) return;
    struct side {
        trackid ik, parent;
        const char* ikname;
        const char* parentname;
    };
    const side sides[2] = {{tkLeftLegIK, tkLeftLegIKp, LeftLegIKName, "左足IK親"_sj},
                           {tkRightLegIK, tkRightLegIKp, RightLegIKName, "右足IK親"_sj}};
    for (const side& s : sides) {
        const mixtrack ik = trk(s.ik), parent = trk(s.parent);
        char ikname[17], parentname[17];
        takename(parentname, parent, s.parentname);
        takename(ikname, ik, s.ikname);
        if (!haskeys(s.ik) || !haskeys(s.parent)) continue;
        stepannounce();
        vmdaddpos(ik.keys, *ik.count, 0.0f, HeelHeight, 0.0f);
        mixfailed(mixtuned(ik, parent, ik, halfadmittance()));
        setnames(ik, ikname);
        vmdaddpos(ik.keys, *ik.count, 0.0f, -HeelHeight, 0.0f);
        emptytrack(parent, parentname);
    }
}

bool groovebothgiven() { return (MixGrooveToCenterGiven & MixGrooveToMotherGiven) != 0; }

bool grooveweightsnone()
{
    return MixGrooveToCenterX == 0.0f && MixGrooveToCenterY == 0.0f && MixGrooveToCenterZ == 0.0f &&
           MixGrooveToMotherX == 0.0f && MixGrooveToMotherY == 0.0f && MixGrooveToMotherZ == 0.0f;
}

float lowerbodysum() { return MixLowerBodyToCenter + MixPartialLowerBodyToCenter; }

// The whole groove into the center; the weights are applied later, on what the
// center's height gives back.
void groovetocenter()
{
    if (grooveweightsnone() && !groovebothgiven() && (MixWaistToCenter == 0.0f || !haskeys(tkWaistBone)) &&
        (lowerbodysum() == 0.0f || !haskeys(tkLowerBody)))
        return;
    stepannounce();
    if (!haskeys(tkGrooveBone)) return;
    const mixtrack groove = trk(tkGrooveBone), center = trk(tkCenterBone);
    if (haskeys(tkCenterBone)) {
        vmdaddpos(groove.keys, *groove.count, 0.0f, GrooveCenterDH, 0.0f);
        mixfailed(mixtuned(center, center, groove, halfadmittance()));
        vmdaddpos(center.keys, *center.count, 0.0f, -GrooveCenterDH, 0.0f);
    } else {
        char name[17];
        takename(name, center, "センター"_sj);
        copytracknamed(center, groove, "センター"_sj);
        setnames(center, name);
        emptytrack(groove, "グルーブ"_sj);
    }
}

// The lower body's twist about Y split from its swing: the lower body keeps the
// twist (with its positions) for the center, work track D the swing.
void partiallowerbody()
{
    tmpworkD.count = 0;
    if (!(MixPartialLowerBodyToCenter > 0.0f) || !haskeys(tkLowerBody)) return;
    const mixtrack lower = trk(tkLowerBody);
    if (Keyframe.autoinsert != 0) {
        stepannounce();
        const int rc = vmdautoinskeyframe(lower.keys, lower.count, ErrorAdmittance, lower.flags);
        mixfailed(rc, "vmdautoinskeyframe");
    }
    copytrack(workA, lower);
    identityrot(workA);
    stepannounce();
    char name[17];
    takename(name, lower, "下半身"_sj);
    vmdseparatetwistYaxis(lower.keys, *lower.count, lower.flags, "下半身"_sj, workB.keys, workB.count, workB.flags);
    copytrack(workD, lower);
    zeropos(workD);
    setnames(workB, name);
    vmdcopyallbutrot(workB.keys, workB.count, workB.flags, workA.keys, *workA.count, workA.flags);
    copytrack(lower, workB);
    emptytrack(workA, "下半身"_sj);
    emptytrack(workB, "下半身"_sj);
}

// The waist into the center (after the lower body into the waist, when that is asked too).
void waisttocenter()
{
    if (!nonzero(MixWaistToCenter) || !haskeys(tkWaistBone)) return;
    const float e2 = halfadmittance();
    const mixtrack waist = trk(tkWaistBone), lower = trk(tkLowerBody), center = trk(tkCenterBone);
    struct leg {
        trackid track;
        const char* name;
    };
    static constexpr std::array<leg, 2> legs = {{{tkLeftUpperLeg, "左足"_sj}, {tkRightUpperLeg, "右足"_sj}}};
    if (nonzero(lowerbodysum()) && haskeys(tkLowerBody)) {
        stepannounce();
        copytrack(workC, waist);
        copytrack(workB, waist);
        vmdinvertrot(workB.keys, *workB.count);
        for (const leg& l : legs) {
            if (!haskeys(l.track)) resettrack(trk(l.track), l.name);
            mixintonamed(workB, trk(l.track), l.name, false);
        }
        copytrack(workB, lower);
        mixfailed(mixkept(waist, waist, workB, e2));
        const float d[3] = {0.0f, lowerbodycenterdh - WaistCenterDH, lowerbodycenterdz - WaistCenterDZ};
        pivotshift(lower, d, workC, "センター"_sj, "腰"_sj, waist);
        upperbodycounter(true);
        emptytrack(lower, "下半身"_sj);
    } else {
        copytrack(workB, waist);
        vmdinvertrot(workB.keys, *workB.count);
        for (const leg& l : legs) mixintonamed(workB, trk(l.track), l.name, true);
    }
    stepannounce();
    copytrack(workC, center);
    copytrack(workB, waist);
    mixfailed(mixkept(center, center, workB, e2));
    const float d[3] = {0.0f, WaistCenterDH, WaistCenterDZ};
    pivotshift(waist, d, workC, "センター"_sj, "センター"_sj, center);
    emptytrack(waist, "腰"_sj);
}

// The lower body (or its twist) into the center, about the lower body's pivot.
void lowerbodytocenter()
{
    if (!nonzero(lowerbodysum()) || !haskeys(tkLowerBody)) return;
    const mixtrack lower = trk(tkLowerBody), center = trk(tkCenterBone);
    stepannounce();
    if (!haskeys(tkCenterBone)) resettrack(center, "センター"_sj);
    copytrack(workC, center);
    copytrack(workB, lower);
    mixfailed(mixkept(center, center, workB, halfadmittance()));
    const float d[3] = {0.0f, lowerbodycenterdh * mixkmodelportiontmp, lowerbodycenterdz};
    pivotshift(lower, d, workC, "センター"_sj, "センター"_sj, center);
    upperbodycounter(false);
    emptytrack(lower, "下半身"_sj);
    lowerbodymoved = 0;
}

void swingback()
{
    if (!(MixPartialLowerBodyToCenter > 0.0f) || tmpworkD.count < 1) return;
    copytrack(trk(tkLowerBody), workD);
    tmpworkD.count = 0;
}

// The groove rebuilt from the center's height and given by weights to the center and
// the parent of all; what is left stays in the groove.
void grooveredistribute()
{
    if (grooveweightsnone() && !groovebothgiven()) return;
    const float gcx = MixGrooveToCenterX, gcy = MixGrooveToCenterY, gcz = MixGrooveToCenterZ;
    const float gmx = MixGrooveToMotherX, gmy = MixGrooveToMotherY, gmz = MixGrooveToMotherZ;
    const float e2 = halfadmittance();
    const mixtrack groove = trk(tkGrooveBone), center = trk(tkCenterBone), mother = trk(tkMotherCenter);
    const bool tomother = nonzero(gmx) || nonzero(gmy) || nonzero(gmz);
    const bool tocenter = nonzero(gcx) || nonzero(gcy) || nonzero(gcz);

    if ((tomother || MixGrooveToMotherGiven != 0) && haskeys(tkCenterBone)) {
        char name[17];
        takename(name, groove, "グルーブ"_sj);
        copytracknamed(groove, center, name);
        vmdscalepos(groove.keys, *groove.count, 0.0f, 1.0f, 0.0f);
        const quat identity{0.0f, 0.0f, 0.0f, 1.0f};
        vmdsetrotq(groove.keys, *groove.count, &identity);
        vmdscalepos(center.keys, *center.count, 1.0f, 0.0f, 1.0f);
    }
    if (!haskeys(tkGrooveBone)) return;

    if (tocenter) {
        stepannounce();
        char name[17];
        takename(name, center, "センター"_sj);
        if (haskeys(tkCenterBone)) {
            const float wA[4] = {gcx, gcy, gcz, 1.0f};
            mixfailed(mixkept(center, groove, center, e2, wA));
        } else {
            copytrack(workB, groove);
            vmdscalepos(workB.keys, *workB.count, gcx, gcy, gcz);
            copytracknamed(center, workB, "センター"_sj);
        }
        setnames(center, name);
    }
    if (tomother) {
        stepannounce();
        if (haskeys(tkMotherCenter)) {
            const float wB[4] = {gmx, gmy, gmz, 1.0f};
            mixfailed(mixkept(mother, mother, groove, e2, nullptr, wB), "vmdmixbonesNoRESET");
        } else {
            char name[17];
            takename(name, mother, "全ての親"_sj);
            copytrack(workB, groove);
            vmdscalepos(workB.keys, *workB.count, gmx, gmy, gmz);
            copytracknamed(mother, workB, "全ての親"_sj);
            setnames(mother, name);
        }
    }
    const float r = 1.0f - (gmy + gcy);
    if (gcy >= 1.0f || gmy >= 1.0f || r < 0.0001f) {
        emptytrack(groove, "グルーブ"_sj);
        return;
    }
    copytrack(workB, center);
    vmdinvertrot(workB.keys, *workB.count);
    zeropos(workB);
    mixtuned(groove, workB, groove, e2);
    setnames(groove, "グルーブ"_sj);
    vmdscalepos(groove.keys, *groove.count, r, r, r);
    identityrot(groove);
}

// The center moved back out into the lower body, about the lower body's pivot.
void centertolowerbody()
{
    if (!nonzero(RevLowerBodyToCenter) || lowerbodymoved != 0 || !haskeys(tkCenterBone)) return;
    const float e2 = halfadmittance();
    const mixtrack lower = trk(tkLowerBody), center = trk(tkCenterBone), upper = trk(tkUpperBody);
    stepannounce();
    if (haskeys(tkLowerBody)) {
        emptytrack(lower, "下半身"_sj);
        lowerbodymoved = 0;
    }
    const float d[3] = {0.0f, lowerbodycenterdh * mixkmodelportiontmp, lowerbodycenterdz};
    copytracknamed(lower, center, "下半身"_sj);
    copytrack(workB, lower);
    zeropos(workB);
    copytrack(workA, lower);
    identityrot(workA);
    vmdsetpos(workA.keys, *workA.count, d[0], d[1], d[2]);
    mixfailed(mixkept(workA, workB, workA, e2));
    setnames(workA, "下半身"_sj);
    identityrot(workA);
    vmdaddpos(workA.keys, *workA.count, -d[0], -d[1], -d[2]);
    mixfailed(mixkept(lower, workA, lower, e2));
    setnames(workA, "下半身"_sj);
    copytrack(workA, lower);
    mixfailed(mixkept(upper, workA, upper, e2));
    setnames(upper, "上半身"_sj);
    emptytrack(center, "センター"_sj);
    emptytrack(workB, "(不使用)"_sj);
    emptytrack(workA, "(不使用)"_sj);
}

// Shoulder P into the shoulder, and undone in the arm, by the weight MixShoulderP.
void shoulderp()
{
    const float w = MixShoulderP;
    struct side {
        trackid p, shoulder, arm;
        const char *pname, *shouldername, *armname;
    };
    static constexpr std::array<side, 2> sides = {{
        {tkLeftShoulderP, tkLeftShoulder, tkLeftArm, "左肩P"_sj, "左肩"_sj, "左腕"_sj},
        {tkRightShoulderP, tkRightShoulder, tkRightArm, "右肩P"_sj, "右肩"_sj, "右腕"_sj},
    }};
    const float e2 = halfadmittance();
    for (const side& s : sides) {
        if (!haskeys(s.p) || !nonzero(w)) continue;
        stepannounce();
        const mixtrack p = trk(s.p);
        struct part {
            trackid track;
            const char* name;
            float sign;  // the arm takes the inverse turn and offset
        };
        const part parts[2] = {{s.shoulder, s.shouldername, 1.0f}, {s.arm, s.armname, -1.0f}};
        for (const part& pt : parts) {
            copytrack(workB, p);
            vmdscalerot(workB.keys, *workB.count, w);
            if (pt.sign < 0.0f) vmdconjrot(workB.keys, *workB.count);
            vmdscalepos(workB.keys, *workB.count, pt.sign * w, pt.sign * w, pt.sign * w);
            const mixtrack t = trk(pt.track);
            char name[17];
            takename(name, t, pt.name);
            if (haskeys(pt.track))
                mixfailed(mixkept(t, workB, t, e2));
            else
                copytracknamed(t, workB, pt.name);
            setnames(t, name);
        }
        if (w == 1.0f) {
            emptytrack(p, s.pname);
        } else {
            vmdscalepos(p.keys, *p.count, 1.0f - w, 1.0f - w, 1.0f - w);
            vmdscalerot(p.keys, *p.count, 1.0f - w);
        }
    }
}

// Thumb 0 into thumb 1 by the weight MixThumbZero.
void thumbzero()
{
    const float w = MixThumbZero;
    struct side {
        trackid zero, one;
        const char *zeroname, *onename;
    };
    static constexpr std::array<side, 2> sides = {{
        {tkLeftThumb0, tkLeftThumb1, "左親指０"_sj, "左親指１"_sj},
        {tkRightThumb0, tkRightThumb1, "右親指０"_sj, "右親指１"_sj},
    }};
    for (const side& s : sides) {
        if (!haskeys(s.zero) || !nonzero(w)) continue;
        stepannounce();
        const mixtrack zero = trk(s.zero), one = trk(s.one);
        char name[17];
        takename(name, one, s.onename);
        if (haskeys(s.one)) {
            const float wA[4] = {w, w, w, w};
            mixfailed(mixkept(one, zero, one, halfadmittance(), wA));
        } else {
            copytrack(workB, zero);
            vmdscalepos(workB.keys, *workB.count, w, w, w);
            vmdscalerot(workB.keys, *workB.count, w);
            copytracknamed(one, workB, s.onename);
        }
        setnames(one, name);
        if (w != 1.0f) {
            vmdscalepos(zero.keys, *zero.count, 1.0f - w, 1.0f - w, 1.0f - w);
            vmdscalerot(zero.keys, *zero.count, 1.0f - w);
        } else {
            emptytrack(zero, s.zeroname);
        }
    }
}

// The wrist's roll into the hand-twist tracks, then the twist keys back into the
// arms and elbows, so that the twist conversion separates the whole rotation afresh.
void armtwistmix()
{
    if ((twistmixmask & 15) != 0) {
        std::printf(" \n");
        std::fputs(japanesemode() ? "統合処理を行っています ... \n"_sj : "Mixing motion ... \n", stdout);
    }
    struct side {
        bool on;
        trackid wrist, handtwist;
        const quat& axis;
        float ratio;
        const char* wristname;
        worktrackid mix;
        const char* mixname;
        std::uint8_t bit;
    };
    const bool wte = WristToElbow.autocorrect != 0;
    const side sides[2] = {
        {convlefthand != 0 && static_cast<std::int8_t>(LeftHandMode) > 1 && wte, tkLeftWrist, tkLeftHandTwist,
         twistaxisLH, kLW, LeftWristName, wkLeftArmMix, "左腕混"_sj, 4},
        {convrighthand != 0 && static_cast<std::int8_t>(RightHandMode) > 1 && wte, tkRightWrist, tkRightHandTwist,
         twistaxisRH, kRW, RightWristName, wkRightArmMix, "右腕混"_sj, 8},
    };
    for (const side& s : sides) {
        if (!s.on) continue;
        stepannounce();
        bonetrack& w = bonetracks[s.wrist];
        bonetrack& m = worktracks[s.mix];
        vmdseparatetwistFWD(w.keys, w.count, w.flags, &s.axis, s.wristname, s.ratio, m.keys, &m.count, m.flags);
    }
    for (const side& s : sides) {
        if (!s.on || (twistkeysmask & s.bit) == 0) continue;
        stepannounce();
        const mixtrack hand = trk(s.handtwist);
        mixfailed(mixtuned(hand, hand, trk(worktracks[s.mix]), ErrorAdmittance));
    }
    for (const side& s : sides) {
        if (!s.on || (twistkeysmask & s.bit) != 0) continue;
        stepannounce();
        copytrack(trk(s.handtwist), trk(worktracks[s.mix]));
        twistkeysmask = static_cast<std::uint8_t>(twistkeysmask | s.bit);
        twistmixmask = static_cast<std::int8_t>(twistmixmask | s.bit);
        emptytrack(trk(worktracks[s.mix]), s.mixname);
    }

    struct back {
        std::uint8_t bit;
        trackid bone, twist;
    };
    static constexpr std::array<back, 4> backs = {{{1, tkLeftArm, tkLeftArmTwist},
                                                   {4, tkLeftElbow, tkLeftHandTwist},
                                                   {2, tkRightArm, tkRightArmTwist},
                                                   {8, tkRightElbow, tkRightHandTwist}}};
    for (const back& b : backs) {
        if ((twistmixmask & b.bit) == 0 || (twistkeysmask & b.bit) == 0) continue;
        stepannounce();
        mixfailed(mixtuned(trk(b.bone), trk(b.bone), trk(b.twist), ErrorAdmittance));
    }
}

}  // namespace

void trunkmixsequence()
{
    mothertochildren();
    legikparents();
    groovetocenter();
    partiallowerbody();
    waisttocenter();
    lowerbodytocenter();
    swingback();
    grooveredistribute();
    centertolowerbody();
    shoulderp();
    thumbzero();
    armtwistmix();
}
