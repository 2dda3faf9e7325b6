// Per-key twist separation: every key of a bone track is split into the rest that
// stays on the bone and the twist that goes to its twist bone, and the rotation
// curves of both tracks are refitted span by span so that the two motions played
// together follow the source's motion.
//
// Values are floats, as the curves and rotations they come from; the frame span and
// the parent indexes are whole numbers kept in 64 bits so that no frame difference
// can overflow.
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "options/options.h"
#include "support/support.h"
#include "toolkit/toolkit.h"
#include "twist.h"

namespace {

constexpr std::int32_t modestd = 0;
constexpr std::int32_t modefwd = 3;
constexpr std::int32_t modeelbow = 0xEC;
constexpr std::int32_t modesleeve = 0xEF;
constexpr std::int32_t modeyaxis = 0xFF;
constexpr std::int8_t sideleft = 12;
constexpr std::int8_t sideright = 3;
constexpr std::int32_t nosampleframe = -1;  // the frame the split gets for an interpolated rotation
constexpr int noupdate = 0;
constexpr int update = 255;
constexpr double samekeys = 1e-9;   // squared distance below which two keys' rotations are equal
constexpr double samesplit = 1e-7;  // squared distance below which two twists (rests) are equal
constexpr float curveunits = 127.0f;
constexpr int maxfitpoints = 3;

constexpr quat identity{0.0f, 0.0f, 0.0f, 1.0f};

// Interpolation bytes of the rotation curve x1, y1, x2, y2 of a key.
constexpr int curvebyteRx1 = 33;
constexpr int curvebyteRy1 = 7;
constexpr int curvebyteRx2 = 11;
constexpr int curvebyteRy2 = 15;

quat canonicalof(quat q)
{
    if (q.w < 0.0f) q = quat{-q.x, -q.y, -q.z, -q.w};
    return q;
}

float distance2(const quat& a, const quat& b)
{
    float dx = a.x - b.x;
    float dy = a.y - b.y;
    float dz = a.z - b.z;
    float dw = a.w - b.w;
    return dx * dx + dy * dy + dz * dz + dw * dw;
}

// What every split of one call shares.
struct sepsetup {
    std::int32_t mode;
    std::int8_t side;
    const quat* axis;
    const quat* axis2;
    float ratio;
    float hingeoffset;
    const quat* parentrots;
    std::int32_t parentlast;  // 0 or more
};

// The parent rotation at frame b: the index limited to 0 .. parentlast.
const quat* parentat(const sepsetup& s, std::int64_t b)
{
    std::int64_t i = std::clamp<std::int64_t>(b, 0, s.parentlast);
    return &s.parentrots[i];
}

// A trial split: the state is only read (update 0), so the working copy stays as it is.
void trialsplit(const sepsetup& s, quat* rest, quat* twist, const quat* q, armsplitstate* work, std::int32_t frame,
                std::int64_t parentframe)
{
    const quat* parent = parentat(s, parentframe);
    armsplitstate* w = work;
    switch (s.mode) {
    case modestd:
        armtwistsplitStd(rest, twist, q, s.axis, s.ratio, &w->lastArm, &w->valArm, &w->lastHand, &w->valHand,
                         noupdate);
        break;
    case modefwd:
        armtwistsplitFWD(rest, twist, q, s.axis, s.ratio, &w->lastArm, &w->valArm, &w->lastHand, &w->valHand,
                         noupdate);
        break;
    case modeelbow:
        (s.side == sideleft ? armtwistsplitElbowL : armtwistsplitElbowR)(
            rest, twist, q, s.axis, s.ratio, parent, &w->lastArm, &w->valArm, &w->lastHand, &w->valHand, noupdate,
            s.hingeoffset, frame);
        break;
    case modesleeve:
        (s.side == sideleft ? armtwistsplitSleeveL : armtwistsplitSleeveR)(
            rest, twist, q, s.axis, s.axis2, s.ratio, parent, &w->lastArm, &w->valArm, &w->lastHand, &w->valHand,
            &w->lastSleeve, &w->valSleeve, noupdate, s.hingeoffset, frame);
        break;
    default:
        quatswingtwistY(rest, twist, q);
        break;
    }
}

// What the next-key split reports to the watch, preset as the X shapes expect.
struct splitreport {
    std::int32_t jumpframe = -1;
    float foutP = -999.0f;
    float foutM = -999.0f;
    std::uint8_t nnused = 0;
    std::uint8_t tanginrange = 0;
};

// The next-key split: the state itself advances (update 255).
void nextsplit(const sepsetup& s, quat* rest, quat* twist, const quat* q, armsplitstate* st, std::int32_t frame,
               splitreport* rep)
{
    const quat* parent = parentat(s, frame);
    switch (s.mode) {
    case modestd:
        armtwistsplitStd(rest, twist, q, s.axis, s.ratio, &st->lastArm, &st->valArm, &st->lastHand, &st->valHand,
                         update);
        break;
    case modefwd:
        armtwistsplitFWD(rest, twist, q, s.axis, s.ratio, &st->lastArm, &st->valArm, &st->lastHand, &st->valHand,
                         update);
        break;
    case modeelbow:
        (s.side == sideleft ? armtwistsplitElbowLX : armtwistsplitElbowRX)(
            rest, twist, q, s.axis, s.ratio, parent, &st->lastArm, &st->valArm, &st->lastHand, &st->valHand, update,
            &rep->jumpframe, &rep->foutP, &rep->foutM, &rep->nnused, &rep->tanginrange, s.hingeoffset, frame);
        break;
    case modesleeve:
        (s.side == sideleft ? armtwistsplitSleeveLX : armtwistsplitSleeveRX)(
            rest, twist, q, s.axis, s.axis2, s.ratio, parent, &st->lastArm, &st->valArm, &st->lastHand,
            &st->valHand, &st->lastSleeve, &st->valSleeve, update, &rep->jumpframe, &rep->foutP, &rep->foutM,
            &rep->nnused, &rep->tanginrange, s.hingeoffset, frame);
        break;
    default:
        quatswingtwistY(rest, twist, q);
        break;
    }
}

bool inresetlist(std::int8_t side, std::int32_t frame)
{
    const std::int32_t* list = side == sideleft ? resetframesL : resetframesR;
    std::int32_t n = std::clamp(side == sideleft ? numresetframesL : numresetframesR, 0, framelistsize);
    for (std::int32_t i = 0; i < n; i++)
        if (list[i] == frame) return true;
    return false;
}

// One span between two keys, with the splits of its ends.
struct sepspan {
    float cp[4];          // the span's rotation curve x1, y1, x2, y2 (0..127)
    std::int64_t n;       // frames, at least 1
    std::int32_t frame0;  // frame of the first key
    quat qcur, qnext;     // the keys' rotations, canonical
    quat ra, ta, rb, tb;  // rest and twist of the first and the last key
    armsplitstate work;   // the state the trial splits read
};

// The twist progress pt and rest progress pr of the source's rotation at the
// curve time x (0..127), split with the parent rotation of frame b.
void spansample(const sepsetup& s, sepspan* sp, float x, std::int64_t b, float* pt, float* pr)
{
    float y = bezierinterp(x, sp->cp[0], sp->cp[1], sp->cp[2], sp->cp[3]);
    quat q;
    quatslerp(&q, y / curveunits, &sp->qcur, &sp->qnext);
    quat r, t;
    trialsplit(s, &r, &t, &q, &sp->work, nosampleframe, b);
    quatprogress(pt, &t, &sp->ta, &sp->tb);
    quatprogress(pr, &r, &sp->ra, &sp->rb);
}

// Fit points of one curve: (x, y) in curve units.
struct fitpoints {
    float xs[maxfitpoints];
    float ys[maxfitpoints];
    int n = 0;
};

void addpoint(fitpoints* p, float x, float y)
{
    p->xs[p->n] = x;
    p->ys[p->n] = y;
    p->n++;
}

// Of the two quarter points (the first two of three) the one whose y lies farther
// from the middle goes; the second on a tie.
void thin(fitpoints* p)
{
    const float middle = curveunits / 2.0f;
    int drop = std::fabs(p->ys[0] - middle) > std::fabs(p->ys[1] - middle) ? 0 : 1;
    for (int k = drop; k + 1 < p->n; k++) {
        p->xs[k] = p->xs[k + 1];
        p->ys[k] = p->ys[k + 1];
    }
    p->n--;
}

struct curve {
    std::uint8_t x1, y1, x2, y2;
};
constexpr curve linearcurve{20, 20, 107, 107};

// The fitted curve through the points with the end slopes ka and kb; the linear
// curve when the ends are the same or no point exists, and when the fit comes out
// undefined (a rotation holding NaN).
curve fitcurve(bool same, float ka, float kb, const fitpoints& p, const char* label)
{
    if (same || p.n < 1) return linearcurve;
    if (Info.displayLevel >= 2)
        std::printf("  %s ka=%g  (cx,cy)=(%g,%g)  kb=%g \n", label, static_cast<double>(ka),
                    static_cast<double>(p.xs[0]), static_cast<double>(p.ys[0]), static_cast<double>(kb));
    float v[4];
    bezierfit(&v[0], &v[1], &v[2], &v[3], ka, kb, p.n, p.xs, p.ys);
    for (float f : v)
        if (std::isnan(f)) return linearcurve;
    auto cut = [](float f) { return static_cast<std::uint8_t>(std::clamp(static_cast<int>(f + 0.5f), 0, 127)); };
    return curve{cut(v[0]), cut(v[1]), cut(v[2]), cut(v[3])};
}

// The refit of one span: samples near both ends give the end slopes, one or two
// middle samples choose the middle frame, and up to three samples around it are
// the points both curves are fitted to.
void refitspan(const sepsetup& s, sepspan* sp, curve* twistcurve, curve* restcurve)
{
    const bool twistsame = static_cast<double>(distance2(sp->tb, sp->ta)) < samesplit;
    const bool restsame = static_cast<double>(distance2(sp->rb, sp->ra)) < samesplit;
    const float nf = static_cast<float>(sp->n);
    const std::int64_t f0 = sp->frame0;
    float pt, pr;

    // End slopes, a quarter frame inside each end.
    const float xs = curveunits * 0.25f / nf;
    spansample(s, sp, xs, f0, &pt, &pr);
    const float kat = pt / (xs / curveunits);
    const float kar = pr / (xs / curveunits);
    const float xe = curveunits * (nf - 0.25f) / nf;
    spansample(s, sp, xe, f0 + sp->n, &pt, &pr);
    const float kbt = (1.0f - pt) / (1.0f - xe / curveunits);
    const float kbr = (1.0f - pr) / (1.0f - xe / curveunits);

    // The middle frame: of the two middle frames of an odd span the one whose twist
    // and rest lie nearer half-way (the later on a tie).
    std::int64_t mid = sp->n / 2;
    if (sp->n % 2 != 0) {
        const std::int64_t m1 = (sp->n - 1) / 2;
        const std::int64_t m2 = (sp->n + 1) / 2;
        float pt1, pr1, pt2, pr2;
        spansample(s, sp, curveunits * static_cast<float>(m1) / nf, f0 + m1, &pt1, &pr1);
        spansample(s, sp, curveunits * static_cast<float>(m2) / nf, f0 + m2, &pt2, &pr2);
        const float d1 = (pt1 - 0.5f) * (pt1 - 0.5f) + (pr1 - 0.5f) * (pr1 - 0.5f);
        const float d2 = (pt2 - 0.5f) * (pt2 - 0.5f) + (pr2 - 0.5f) * (pr2 - 0.5f);
        mid = d2 > d1 ? m1 : m2;
    }
    const float midf = static_cast<float>(mid);
    const bool oneframe = sp->n == 1;

    // The fit points: the quarter points (half-way to the middle from either end),
    // then the middle. A span of one frame has no frame inside: fixed times.
    fitpoints tw, rs;
    auto point = [&](float d, float xone, double round) {
        float x = oneframe ? xone : curveunits * d / nf;
        std::int64_t b = f0 + static_cast<std::int64_t>(static_cast<double>(d) + round);
        spansample(s, sp, x, b, &pt, &pr);
        addpoint(&tw, x, curveunits * pt);
        addpoint(&rs, x, curveunits * pr);
    };
    if (Fitting.level > 1) {
        point(midf / 2.0f, static_cast<float>(127.0 * 0.35), 0.33);
        point((nf + midf) / 2.0f, static_cast<float>(127.0 * 0.65), 0.67);
    }
    point(midf, curveunits / 2.0f, 0.5);
    if (Fitting.level <= 2 && tw.n == 3) {
        thin(&tw);
        thin(&rs);
    }

    *twistcurve = fitcurve(twistsame, kat, kbt, tw, "X ");
    *restcurve = fitcurve(restsame, kar, kbr, rs, "YZ");
}

// Appends the twist key of source key i: a whole copy of it with the twist name,
// its flag and the twist rotation. Returns its index, -1 when the track is full
// (never for a twist track of no more keys than its source).
std::int32_t appendtwistkey(bonekey* twistkeys, std::int32_t* twistcount, std::uint8_t* twistflags,
                            const bonekey* keys, const std::uint8_t* flags, std::int32_t i, const char* twistname,
                            const quat& twist)
{
    std::int32_t k = *twistcount;
    if (vmdinsertvacantblocks(twistkeys, k, 1, twistcount) != 0) return -1;
    vmdcopyblock(twistkeys, k, keys, i);
    vmdsetblockname(twistkeys, k, twistname);
    twistflags[k] = flags[i];
    twistkeys[k].rot = twist;
    return k;
}

bool validmode(std::int32_t mode, std::int8_t side)
{
    if (mode == modestd || mode == modefwd || mode == modeyaxis) return true;
    return (mode == modeelbow || mode == modesleeve) && (side == sideleft || side == sideright);
}

}  // namespace

std::int32_t vmdseparatetwistcore(bonekey* keys, std::int32_t count, std::uint8_t* flags, const quat* axis,
                                  const quat* axis2, const char* twistname, float ratio, bonekey* twistkeys,
                                  std::int32_t* twistcount, std::uint8_t* twistflags, std::int32_t mode,
                                  std::int8_t side, float hingeoffset, const quat* parentrots,
                                  std::int32_t parentlast)
{
    if (!validmode(mode, side)) return 0;
    if (count < 1) {
        *twistcount = 0;
        return 0;
    }
    const sepsetup s{mode, side, axis, axis2, ratio, hingeoffset, parentrots, std::max(parentlast, 0)};
    const bool estimated = mode == modeelbow || mode == modesleeve;

    // The old twist track's first key, when it lies in the conversion range, is
    // carried over in front of the first new twist.
    const std::int32_t oldcount = *twistcount;
    bool carry = false;
    quat carryrot = identity;
    if (oldcount > 0 && vmdfindframeblock(twistkeys, convFromFrame, oldcount) == 0) {
        carry = true;
        carryrot = twistkeys[0].rot;
    }
    *twistcount = 0;

    armsplitstate st{};
    twistwatchstate watch;
    twistwatchinit(&watch);

    sepspan sp;
    sp.qcur = canonicalof(keys[0].rot);
    for (std::int32_t i = 0; i < count; i++) {
        const bool last = i + 1 >= count;
        if (NeuralNet != 0 && estimated && inresetlist(side, keys[last ? i : i + 1].frame)) st = armsplitstate{};
        sp.work = st;

        trialsplit(s, &sp.ra, &sp.ta, &sp.qcur, &sp.work, keys[i].frame, keys[i].frame);
        if (i == 0) {
            if (carry) quatmulpos(&sp.ta, &carryrot, &sp.ta);
            appendtwistkey(twistkeys, twistcount, twistflags, keys, flags, 0, twistname, sp.ta);
            keys[0].rot = sp.ra;
        }
        if (last) continue;

        const bonekey& next = keys[i + 1];
        sp.cp[0] = next.interp[curvebyteRx1];
        sp.cp[1] = next.interp[curvebyteRy1];
        sp.cp[2] = next.interp[curvebyteRx2];
        sp.cp[3] = next.interp[curvebyteRy2];
        sp.n = static_cast<std::int64_t>(next.frame) - keys[i].frame;
        sp.frame0 = keys[i].frame;
        sp.qnext = canonicalof(next.rot);

        splitreport rep;
        nextsplit(s, &sp.rb, &sp.tb, &sp.qnext, &st, next.frame, &rep);
        twistwatchstep(&watch, next.frame, rep.tanginrange, rep.nnused, rep.foutP, rep.foutM, st.lastHand,
                       rep.jumpframe, mode, side);

        // Equal rotations (of either sign) and spans without length keep their curves.
        const bool unchanged = static_cast<double>(distance2(sp.qnext, sp.qcur)) < samekeys || sp.n <= 0;
        std::int32_t k = appendtwistkey(twistkeys, twistcount, twistflags, keys, flags, i + 1, twistname, sp.tb);
        if (!unchanged) {
            curve tc, rc;
            refitspan(s, &sp, &tc, &rc);
            if (k >= 0) vmdsetbezierR(twistkeys, k, tc.x1, tc.y1, tc.x2, tc.y2);
            vmdsetbezierR(keys, i + 1, rc.x1, rc.y1, rc.x2, rc.y2);
        }
        keys[i + 1].rot = sp.rb;
        sp.qcur = sp.qnext;
    }
    return *twistcount - oldcount;
}

std::int32_t vmdseparatetwistYaxis(bonekey* keys, std::int32_t count, std::uint8_t* flags, const char* twistname,
                                   bonekey* twistkeys, std::int32_t* twistcount, std::uint8_t* twistflags)
{
    const quat yaxis{0.0f, 1.0f, 0.0f, 0.0f};
    return vmdseparatetwistcore(keys, count, flags, &yaxis, &yaxis, twistname, 1.0f, twistkeys, twistcount,
                                twistflags, modeyaxis, 0, 0.0f, &identity, 0);
}

std::int32_t vmdseparatetwistStd(bonekey* keys, std::int32_t count, std::uint8_t* flags, const quat* axis,
                                 const char* twistname, float ratio, bonekey* twistkeys, std::int32_t* twistcount,
                                 std::uint8_t* twistflags)
{
    const quat axis2 = *axis;
    return vmdseparatetwistcore(keys, count, flags, axis, &axis2, twistname, ratio, twistkeys, twistcount,
                                twistflags, modestd, 0, 0.0f, &identity, 0);
}

std::int32_t vmdseparatetwistFWD(bonekey* keys, std::int32_t count, std::uint8_t* flags, const quat* axis,
                                 const char* twistname, float ratio, bonekey* twistkeys, std::int32_t* twistcount,
                                 std::uint8_t* twistflags)
{
    const quat axis2 = *axis;
    return vmdseparatetwistcore(keys, count, flags, axis, &axis2, twistname, ratio, twistkeys, twistcount,
                                twistflags, modefwd, 0, 0.0f, &identity, 0);
}

std::int32_t vmdseparatetwistElbowL(bonekey* keys, std::int32_t count, std::uint8_t* flags, const quat* axis,
                                    const char* twistname, float ratio, float hingeoffset, bonekey* twistkeys,
                                    std::int32_t* twistcount, std::uint8_t* twistflags, const quat* parentrots,
                                    std::int32_t parentlast)
{
    const quat axis2 = *axis;
    return vmdseparatetwistcore(keys, count, flags, axis, &axis2, twistname, ratio, twistkeys, twistcount,
                                twistflags, modeelbow, sideleft, hingeoffset, parentrots, parentlast);
}

std::int32_t vmdseparatetwistElbowR(bonekey* keys, std::int32_t count, std::uint8_t* flags, const quat* axis,
                                    const char* twistname, float ratio, float hingeoffset, bonekey* twistkeys,
                                    std::int32_t* twistcount, std::uint8_t* twistflags, const quat* parentrots,
                                    std::int32_t parentlast)
{
    const quat axis2 = *axis;
    return vmdseparatetwistcore(keys, count, flags, axis, &axis2, twistname, ratio, twistkeys, twistcount,
                                twistflags, modeelbow, sideright, hingeoffset, parentrots, parentlast);
}

std::int32_t vmdseparatetwistSleeveL(bonekey* keys, std::int32_t count, std::uint8_t* flags, const quat* axis,
                                     const quat* axis2, const char* twistname, float ratio, float hingeoffset,
                                     bonekey* twistkeys, std::int32_t* twistcount, std::uint8_t* twistflags,
                                     const quat* parentrots, std::int32_t parentlast)
{
    return vmdseparatetwistcore(keys, count, flags, axis, axis2, twistname, ratio, twistkeys, twistcount,
                                twistflags, modesleeve, sideleft, hingeoffset, parentrots, parentlast);
}

std::int32_t vmdseparatetwistSleeveR(bonekey* keys, std::int32_t count, std::uint8_t* flags, const quat* axis,
                                     const quat* axis2, const char* twistname, float ratio, float hingeoffset,
                                     bonekey* twistkeys, std::int32_t* twistcount, std::uint8_t* twistflags,
                                     const quat* parentrots, std::int32_t parentlast)
{
    return vmdseparatetwistcore(keys, count, flags, axis, axis2, twistname, ratio, twistkeys, twistcount,
                                twistflags, modesleeve, sideright, hingeoffset, parentrots, parentlast);
}

std::int32_t vmdseparatetwistUnlimitL(bonekey* keys, std::int32_t count, std::uint8_t* flags, const quat* axis,
                                      const char* twistname, float ratio, float hingeoffset, bonekey* twistkeys,
                                      std::int32_t* twistcount, std::uint8_t* twistflags)
{
    const quat axis2 = *axis;
    return vmdseparatetwistcore(keys, count, flags, axis, &axis2, twistname, ratio, twistkeys, twistcount,
                                twistflags, modeelbow, sideleft, hingeoffset, &identity, 0);
}

std::int32_t vmdseparatetwistUnlimitR(bonekey* keys, std::int32_t count, std::uint8_t* flags, const quat* axis,
                                      const char* twistname, float ratio, float hingeoffset, bonekey* twistkeys,
                                      std::int32_t* twistcount, std::uint8_t* twistflags)
{
    const quat axis2 = *axis;
    return vmdseparatetwistcore(keys, count, flags, axis, &axis2, twistname, ratio, twistkeys, twistcount,
                                twistflags, modeelbow, sideright, hingeoffset, &identity, 0);
}
