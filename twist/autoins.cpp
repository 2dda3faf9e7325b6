// Twist-aware key insertion: keys are added to a bone track in the middle of every
// span that the twist separation could not split cleanly, and a span is halved
// until it passes. A new key keeps the motion: it takes the track's own rotation
// and position at its frame, and the span's four curves are cut there and refitted
// by the toolkit's span split.
//
// Angles of the tests and the maxima are degrees (radians times raddeg); values are
// floats as the rotations and curves they come from; frame differences and parent
// indexes are kept in 64 bits so that no frame difference can overflow.
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "options/options.h"
#include "support/support.h"
#include "toolkit/toolkit.h"
#include "twist.h"

namespace {

constexpr std::int32_t modestd = 0;
constexpr std::int32_t modeelbow = 0xEC;
constexpr std::int32_t modesleeve = 0xEF;
constexpr std::int32_t modeyaxis = 0xFF;
constexpr std::int8_t sideleft = 12;
constexpr std::int8_t sideright = 3;
constexpr std::int32_t nosampleframe = -1;  // the frame a split gets for an interpolated rotation
constexpr int noupdate = 0;
constexpr int update = 255;
constexpr double samekeys = 1e-9;          // squared distance below which two stored rotations are equal
constexpr double unchangedcoord = 1e-9;    // a coordinate that moves less keeps its value over the span
constexpr double raddeg = 57.29577951308238;
constexpr double tinyspanangle = 1e-7;     // degrees: below it a span has no sum-angle ratio
constexpr float curveunits = 127.0f;
constexpr float curvemiddle = 63.5f;
constexpr quat identity{0.0f, 0.0f, 0.0f, 1.0f};
constexpr std::uint8_t linearx1 = 20, lineary1 = 20, linearx2 = 107, lineary2 = 107;

// Interpolation bytes of the rotation curve x1, y1, x2, y2 of a key.
constexpr int curvebyteRx1 = 33;
constexpr int curvebyteRy1 = 7;
constexpr int curvebyteRx2 = 11;
constexpr int curvebyteRy2 = 15;

// The squared 4-component distance, summed in float in the order the toolkit's span
// split sums it for its unchanged-rotation test.
double distance2(const quat& a, const quat& b)
{
    float dx = b.x - a.x;
    float dy = b.y - a.y;
    float dz = b.z - a.z;
    float dw = b.w - a.w;
    return static_cast<double>(dx * dx + dy * dy + dz * dz + dw * dw);
}

float todegrees(float radians)
{
    return static_cast<float>(static_cast<double>(radians) * raddeg);
}

// What every split of one call shares.
struct inssetup {
    std::int32_t mode;
    std::int8_t side;
    const quat* axis;
    const quat* axis2;
    float hingeoffset;
    const quat* parentrots;
    std::int32_t parentlast;  // 0 or more
};

// The split of q into rest and twist with ratio 1. The parent rotation is the one at
// parentframe, its index limited to 0 .. parentlast. upd 0 only reads the state.
void split(const inssetup& s, quat* rest, quat* twist, const quat* q, armsplitstate* st, int upd,
           std::int32_t frame, std::int64_t parentframe)
{
    const quat* parent = &s.parentrots[std::clamp<std::int64_t>(parentframe, 0, s.parentlast)];
    switch (s.mode) {
    case modestd:
        armtwistsplitStdK1(rest, twist, q, s.axis, &st->lastArm, &st->valArm, &st->lastHand, &st->valHand, upd);
        break;
    case modeelbow:
        (s.side == sideleft ? armtwistsplitElbowLK1 : armtwistsplitElbowRK1)(
            rest, twist, q, s.axis, parent, &st->lastArm, &st->valArm, &st->lastHand, &st->valHand, upd,
            s.hingeoffset, frame);
        break;
    case modesleeve:
        (s.side == sideleft ? armtwistsplitSleeveLK1 : armtwistsplitSleeveRK1)(
            rest, twist, q, s.axis, s.axis2, parent, &st->lastArm, &st->valArm, &st->lastHand, &st->valHand,
            &st->lastSleeve, &st->valSleeve, upd, s.hingeoffset, frame);
        break;
    default:
        quatswingtwistY(rest, twist, q);
        break;
    }
}

// A trial split: the working copy is only read.
void trialsplit(const inssetup& s, quat* rest, quat* twist, const quat* q, const armsplitstate& work,
                std::int32_t frame, std::int64_t parentframe)
{
    armsplitstate w = work;
    split(s, rest, twist, q, &w, noupdate, frame, parentframe);
}

bool inresetlist(std::int8_t side, std::int32_t frame)
{
    const std::int32_t* list = side == sideleft ? resetframesL : resetframesR;
    std::int32_t n = std::clamp(side == sideleft ? numresetframesL : numresetframesR, 0, framelistsize);
    for (std::int32_t i = 0; i < n; i++)
        if (list[i] == frame) return true;
    return false;
}

// One span under examination: its keys' stored rotations, their splits and the
// span's rotation curve.
struct insspan {
    std::int32_t cur;     // frame of the first key
    std::int64_t s;       // frames, at least 2 once examined
    quat qa, qb;          // the keys' rotations as stored
    quat ra, ta, rb, tb;  // rest and twist of both keys
    float cp[4];          // rotation curve x1, y1, x2, y2 (0..127)
};

// The span's rotation curve is irregular when it never reaches the middle time, or
// its progress there lies outside 0..1 or falls.
bool irregularcurve(const insspan& sp)
{
    float roots[3];
    float t = 0.5f;
    bool irregular = false;
    if (bezierroots(roots, curvemiddle, sp.cp[0], sp.cp[2]) < 1)
        irregular = true;
    else
        t = roots[0];
    float y = bezierval(t, sp.cp[1], sp.cp[3]) / curveunits;
    if (y > 1.0f || y < 0.0f) irregular = true;
    if (bezierslope(t, sp.cp[0], sp.cp[1], sp.cp[2], sp.cp[3]) < 0.0f) irregular = true;
    return irregular;
}

// The twist and rest progress of the track's rotation at the frame offset d.
void progressat(const inssetup& s, const insspan& sp, const armsplitstate& work, std::int64_t d, float* pt,
                float* pr)
{
    float x = curveunits * static_cast<float>(d) / static_cast<float>(sp.s);
    float y = bezierinterp(x, sp.cp[0], sp.cp[1], sp.cp[2], sp.cp[3]);
    quat q;
    quatslerp(&q, y / curveunits, &sp.qa, &sp.qb);
    quat r, t;
    trialsplit(s, &r, &t, &q, work, nosampleframe, sp.cur + d);
    quatprogress(pt, &t, &sp.ta, &sp.tb);
    quatprogress(pr, &r, &sp.ra, &sp.rb);
}

// The middle offset: s / 2 for an even span; of the two middle frames of an odd one
// the one whose twist and rest lie nearer half-way (the later on a tie).
std::int64_t middleoffset(const inssetup& s, const insspan& sp, const armsplitstate& work)
{
    if (sp.s % 2 == 0) return sp.s / 2;
    const std::int64_t m1 = (sp.s - 1) / 2;
    const std::int64_t m2 = (sp.s + 1) / 2;
    float pt1, pr1, pt2, pr2;
    progressat(s, sp, work, m1, &pt1, &pr1);
    progressat(s, sp, work, m2, &pt2, &pr2);
    const float d1 = (pt1 - 0.5f) * (pt1 - 0.5f) + (pr1 - 0.5f) * (pr1 - 0.5f);
    const float d2 = (pt2 - 0.5f) * (pt2 - 0.5f) + (pr2 - 0.5f) * (pr2 - 0.5f);
    return d2 > d1 ? m1 : m2;
}

// Opens slot pos: the keys from pos on and their flags move up one place, the new
// flag is 0 and the slot still holds the key that was there. The caller has made
// sure that the track has room.
void openslot(bonekey* keys, std::int32_t* n, std::uint8_t* flags, std::int32_t pos)
{
    vmdinsertvacantblocks(keys, pos, 1, n);
    for (std::int32_t j = *n - 1; j > pos; j--) flags[j] = flags[j - 1];
    flags[pos] = 0;
}

void setlinear(bonekey* keys, std::int32_t i)
{
    vmdsetbezierR(keys, i, linearx1, lineary1, linearx2, lineary2);
    vmdsetbezierX(keys, i, linearx1, lineary1, linearx2, lineary2);
    vmdsetbezierY(keys, i, linearx1, lineary1, linearx2, lineary2);
    vmdsetbezierZ(keys, i, linearx1, lineary1, linearx2, lineary2);
}

float coordinate(const vec3& p, int ch)
{
    return ch == bezierchX ? p.x : ch == bezierchY ? p.y : p.z;
}

float* coordinateof(vec3* p, int ch)
{
    return ch == bezierchX ? &p->x : ch == bezierchY ? &p->y : &p->z;
}

// Puts a key at cur + mid into the span from key i to key i+1 (both inside the
// track, cur + mid strictly between their frames, room for one more key).
void insertmiddle(bonekey* keys, std::int32_t* n, std::uint8_t* flags, std::int32_t i, std::int32_t frame)
{
    vmdspan span;
    vmdgetspan(&span, keys, i);
    // The rotations as stored, not in canonical form: they differ (the span was
    // examined), so the split refits the rotation curve also for two keys that hold
    // one rotation in opposite signs. The new key's rotation is the same either way,
    // as the slerp takes both ends in canonical form.
    span.rot0 = keys[i].rot;
    span.rot1 = keys[i + 1].rot;

    openslot(keys, n, flags, i + 1);
    vmdcopyblock(keys, i + 1, keys, i);
    keys[i + 1].frame = frame;
    for (int ch = bezierchR; ch <= bezierchZ; ch++) vmdsplitchannel(keys, i, ch, &span, frame);
    // A coordinate that does not move over the span: the split gives the new key
    // key i's value; it takes the value of the span's last key (now key i+2).
    for (int ch = bezierchX; ch <= bezierchZ; ch++) {
        float p0 = coordinate(span.pos0, ch);
        float p1 = coordinate(span.pos1, ch);
        if (std::fabs(static_cast<double>(p1) - static_cast<double>(p0)) < unchangedcoord)
            *coordinateof(&keys[i + 1].pos, ch) = coordinate(keys[i + 2].pos, ch);
    }
}

bool validmode(std::int32_t mode, std::int8_t side)
{
    if (mode == modestd || mode == modeyaxis) return true;
    return (mode == modeelbow || mode == modesleeve) && (side == sideleft || side == sideright);
}

void raisemax(float* maximum, float v)
{
    if (v > *maximum) *maximum = v;
}

}  // namespace

std::int32_t vmdautoinskeyframecore(bonekey* keys, std::int32_t* count, float erroradmittance, std::uint8_t* flags,
                                    const quat* axis, const quat* axis2, std::int32_t mode, std::int8_t side,
                                    float hingeoffset, const quat* parentrots, std::int32_t parentlast)
{
    if (!validmode(mode, side)) return 0;
    std::int32_t n = *count;
    if (n < 1) return 0;
    const std::int32_t oldcount = n;
    const inssetup s{mode, side, axis, axis2, hingeoffset, parentrots, std::max(parentlast, 0)};
    const bool estimated = mode == modeelbow || mode == modesleeve;

    bool fullreported = false;
    auto reportfull = [&]() {
        if (!fullreported)
            std::printf("  block memory over capacity. (%ld+%ld > %ld) \n", static_cast<long>(n), 1L,
                        static_cast<long>(trackmaxkeys));
        fullreported = true;
    };

    // A first key after frame 0 gets the identity key at frame 0 in front of it,
    // named like it (the opened slot still holds it).
    if (keys[0].frame > 0) {
        if (n >= trackmaxkeys) {
            reportfull();
        } else {
            openslot(keys, &n, flags, 0);
            keys[0].frame = 0;
            keys[0].pos = vec3{0.0f, 0.0f, 0.0f};
            keys[0].rot = identity;
            setlinear(keys, 0);
            *count = n;
        }
    }

    armsplitstate st{};
    armsplitstate work{};
    bool anyspan = false;  // the largest end frame exists once a span was examined
    std::int32_t largestend = 0;

    // The loop ends: an insertion makes the span examined next shorter than the one
    // split, spans of one frame or less are passed by, and a full track takes no key.
    std::int32_t i = 0;
    while (i < n - 1) {
        insspan sp;
        sp.cur = keys[i].frame;
        const std::int32_t next = keys[i + 1].frame;
        sp.s = static_cast<std::int64_t>(next) - sp.cur;
        // Keys out of frame order or at one frame make no span.
        if (sp.s <= 0) {
            i++;
            continue;
        }
        if (!estimated && sp.s == 1) {
            i++;
            continue;
        }
        // A span is new when it reaches further than every span before: only then
        // does the state advance. The halves of a span that was split are not new.
        const bool isnew = !anyspan || next > largestend;
        if (isnew) {
            anyspan = true;
            largestend = next;
            if (NeuralNet != 0 && estimated && inresetlist(side, next)) st = armsplitstate{};
            work = st;
        } else if (sp.s == 1) {
            i++;
            continue;
        }

        sp.qa = keys[i].rot;
        sp.qb = keys[i + 1].rot;
        if (distance2(sp.qa, sp.qb) < samekeys) {
            i++;
            continue;
        }
        if (sp.s > 1) trialsplit(s, &sp.ra, &sp.ta, &sp.qa, work, sp.cur, sp.cur);
        if (isnew) {
            split(s, &sp.rb, &sp.tb, &sp.qb, &st, update, next, next);
        } else {
            trialsplit(s, &sp.rb, &sp.tb, &sp.qb, work, next, next);
        }
        if (sp.s == 1) {
            i++;
            continue;
        }
        const bonekey& last = keys[i + 1];
        sp.cp[0] = last.interp[curvebyteRx1];
        sp.cp[1] = last.interp[curvebyteRy1];
        sp.cp[2] = last.interp[curvebyteRx2];
        sp.cp[3] = last.interp[curvebyteRy2];

        const bool irregular = irregularcurve(sp);

        // Half-way: the rotation against the recomposition of the half-way twist and rest.
        quat qh, th, rh, recomposed;
        quatslerp(&qh, 0.5f, &sp.qa, &sp.qb);
        quatslerp(&th, 0.5f, &sp.ta, &sp.tb);
        quatslerp(&rh, 0.5f, &sp.ra, &sp.rb);
        if (mode == modestd)
            quatmulpos(&recomposed, &rh, &th);
        else
            quatmulpos(&recomposed, &th, &rh);
        const float err = todegrees(quatanglebetween(&qh, &recomposed)) / 2.0f;

        const float spanangle = todegrees(quatanglebetween(&sp.qa, &sp.qb));
        const float ta = todegrees(std::fabs(quatsignedangle(&sp.ta, axis) - quatsignedangle(&sp.tb, axis)));
        const float swingstep = todegrees(quatanglebetween(&sp.ra, &sp.rb));
        const float sa = std::fabs(ta) + std::fabs(swingstep);
        const float sr =
            std::fabs(static_cast<double>(spanangle)) >= tinyspanangle ? std::fabs(sa / spanangle) : 0.0f;
        const bool bigstep = std::fabs(ta) >= SumAngleStepAdmittance || std::fabs(swingstep) >= SumAngleStepAdmittance;
        const bool rulesr = sa > SumAngleRatioAdmittance * spanangle && bigstep;
        const bool tastep = ta >= TwistAngleStepAdmittance;
        const bool passeserror = erroradmittance > err;

        if (tastep) {
            if (passeserror) std::printf(" (TA%6.1f)", static_cast<double>(ta));
            raisemax(&maxTA, ta);
        }
        if (rulesr) {
            if (passeserror) std::printf(" (SR%5.2f)", static_cast<double>(sr));
            raisemax(&maxSR, sr);
            raisemax(&maxSA, std::fabs(ta));
            raisemax(&maxSA, std::fabs(swingstep));
        }
        if ((tastep || rulesr) && passeserror) std::printf("\n");
        if (passeserror) {
            raisemax(&maxTA, ta);
            raisemax(&maxSA, sa);
            if (bigstep) raisemax(&maxSR, sr);
        }

        if (!(err >= erroradmittance || tastep || irregular || rulesr)) {
            i++;
            continue;
        }
        // A full track takes no key: the span stays as it is.
        if (n >= trackmaxkeys) {
            reportfull();
            i++;
            continue;
        }
        const std::int64_t mid = middleoffset(s, sp, work);
        insertmiddle(keys, &n, flags, i, static_cast<std::int32_t>(sp.cur + mid));
        *count = n;
        // The first half is examined next, as a span that is not new.
    }
    *count = n;
    return n - oldcount;
}

std::int32_t vmdautoinskeyframe(bonekey* keys, std::int32_t* count, float erroradmittance, std::uint8_t* flags)
{
    const quat yaxis{0.0f, 1.0f, 0.0f, 0.0f};
    return vmdautoinskeyframecore(keys, count, erroradmittance, flags, &yaxis, &yaxis, modeyaxis, 0, 0.0f,
                                  &identity, 0);
}

std::int32_t vmdautoinskeyframeStd(bonekey* keys, std::int32_t* count, float erroradmittance, std::uint8_t* flags,
                                   const quat* axis)
{
    const quat axis2 = *axis;
    return vmdautoinskeyframecore(keys, count, erroradmittance, flags, axis, &axis2, modestd, 0, 0.0f, &identity,
                                  0);
}

std::int32_t vmdautoinskeyframeElbowL(bonekey* keys, std::int32_t* count, float erroradmittance,
                                      std::uint8_t* flags, const quat* axis, float hingeoffset,
                                      const quat* parentrots, std::int32_t parentlast)
{
    const quat axis2 = *axis;
    return vmdautoinskeyframecore(keys, count, erroradmittance, flags, axis, &axis2, modeelbow, sideleft,
                                  hingeoffset, parentrots, parentlast);
}

std::int32_t vmdautoinskeyframeElbowR(bonekey* keys, std::int32_t* count, float erroradmittance,
                                      std::uint8_t* flags, const quat* axis, float hingeoffset,
                                      const quat* parentrots, std::int32_t parentlast)
{
    const quat axis2 = *axis;
    return vmdautoinskeyframecore(keys, count, erroradmittance, flags, axis, &axis2, modeelbow, sideright,
                                  hingeoffset, parentrots, parentlast);
}

std::int32_t vmdautoinskeyframeSleeveL(bonekey* keys, std::int32_t* count, float erroradmittance,
                                       std::uint8_t* flags, const quat* axis, const quat* axis2, float hingeoffset,
                                       const quat* parentrots, std::int32_t parentlast)
{
    return vmdautoinskeyframecore(keys, count, erroradmittance, flags, axis, axis2, modesleeve, sideleft,
                                  hingeoffset, parentrots, parentlast);
}

std::int32_t vmdautoinskeyframeSleeveR(bonekey* keys, std::int32_t* count, float erroradmittance,
                                       std::uint8_t* flags, const quat* axis, const quat* axis2, float hingeoffset,
                                       const quat* parentrots, std::int32_t parentlast)
{
    return vmdautoinskeyframecore(keys, count, erroradmittance, flags, axis, axis2, modesleeve, sideright,
                                  hingeoffset, parentrots, parentlast);
}

std::int32_t vmdautoinskeyframeUnlimitL(bonekey* keys, std::int32_t* count, float erroradmittance,
                                        std::uint8_t* flags, const quat* axis)
{
    const quat axis2 = *axis;
    return vmdautoinskeyframecore(keys, count, erroradmittance, flags, axis, &axis2, modeelbow, sideleft, 0.0f,
                                  &identity, 0);
}

std::int32_t vmdautoinskeyframeUnlimitR(bonekey* keys, std::int32_t* count, float erroradmittance,
                                        std::uint8_t* flags, const quat* axis)
{
    const quat axis2 = *axis;
    return vmdautoinskeyframecore(keys, count, erroradmittance, flags, axis, &axis2, modeelbow, sideright, 0.0f,
                                  &identity, 0);
}
