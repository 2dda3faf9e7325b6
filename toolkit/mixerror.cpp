// The error of a tuned mix against the exact composite of its two sources, span by
// span, and the insertion of keys where it errs more than the caller admits.
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "options/options.h"
#include "toolkit.h"
#include "trackint.h"

namespace {

constexpr double startratio = 1e-5;        // at or below: a channel takes its start value
constexpr double endratio = 0.99999;       // at or above: its end value
constexpr double stilltiny = 1e-7;         // a mix position component whose keys differ less does not move
constexpr double turntiny = 1e-4;          // moves smaller than this are no turn-back
constexpr double halfdegrees = 57.29577951308238 / 2.0;  // radians to half the angle in degrees
constexpr double positionband = 90.0;      // error of a position deviation: 90 + |d|
constexpr double turnband = 100.0;         // error of a turn-back: 100 + ...
// A span is examined at every inner frame up to this many; a longer one (only a
// damaged or hand-made motion holds one: 100,000 frames are 55 minutes at 30 fps) at
// an even stride that keeps the count of offsets within it, so that a key near the
// last frame a VMD can hold costs no more than a real span.
constexpr std::int64_t spanscanoffsets = 100000;

// The error-driven insertion of one mixing call costs what its keys cost, whatever
// their frames and the accuracy asked:
//   - it puts in at most mixinsertbase + mixinsertperkey keys a key on entry (a real
//     motion mixed at accuracy 0, where every rounding error calls for a key, puts in
//     some 16 a key); the spans after the last key it may put in keep their tuned
//     curves;
//   - it examines its spans as above while its keys lie within mixframesbase +
//     mixframesperkey frames a key of each other: every real motion (482 keys may
//     span a million frames). A call whose keys lie further apart is examined
//     coarsely: each span at no more than coarseoffsets offsets (every frame of a
//     span of up to coarseoffsets + 1 frames, so the spans of the real part of such
//     a motion are examined as they always are), no span divided for an error at or
//     below roundingerror, and at most coarsescansbase + coarsescansperkey span
//     measurements a key on entry.
constexpr std::int64_t mixinsertbase = 1024;
constexpr std::int64_t mixinsertperkey = 32;
constexpr std::int64_t mixframesbase = 100000;
constexpr std::int64_t mixframesperkey = 2048;
constexpr std::int64_t coarseoffsets = 1000;
constexpr std::int64_t coarsescansbase = 100;
constexpr std::int64_t coarsescansperkey = 3;
// The largest rotation error that float rounding alone gives the measure: the half
// angle, in degrees, of 2^-19 radians, 32 times the resolution of a unit quaternion's
// components (2^-24). The slerps and products that the measure compares differ by a
// few of these (up to 8) where the two rotations agree exactly, and dividing a span
// does not make that difference smaller: asked for an accuracy below it, a span of
// 2^31 frames would be divided until its pieces stop turning, over ten thousand keys.
constexpr double roundingerror = 0x1p-19 / 2.0 * 57.29577951308238;

int clampint(std::int64_t v)
{
    return v > INT_MAX ? INT_MAX : v < INT_MIN ? INT_MIN : static_cast<int>(v);
}

float component(const quat& v, int k)  // k = 1 x, 2 y, 3 z
{
    return k == bezierchX ? v.x : k == bezierchY ? v.y : v.z;
}

// M's own interpolation at u inside its span: rotation and position. p holds the
// curve parameters already solved at u's curve time.
void mixat(quat* rot, float pos[3], const mixspan& m, float u, mixparams* p)
{
    const double ud = static_cast<double>(u);
    if (m.rotstill || ud <= startratio) {
        *rot = m.rot0;
    } else if (ud >= endratio) {
        *rot = m.rot1;
    } else {
        float t = mixparam(p, m.x1[bezierchR], m.x2[bezierchR]);
        float y = static_cast<float>(static_cast<double>(bezierval(t, m.y1[bezierchR], m.y2[bezierchR])) / 127.0);
        quatslerp(rot, y, &m.rot0, &m.rot1);
    }
    for (int k = bezierchX; k <= bezierchZ; k++) {
        const float m0 = component(m.pos0, k);
        const float m1 = component(m.pos1, k);
        float v;
        if (std::fabs(static_cast<double>(m1 - m0)) < stilltiny || ud <= startratio) {
            v = m0;
        } else if (ud >= endratio) {
            v = m1;
        } else {
            float y = static_cast<float>(static_cast<double>(bezierval(mixparam(p, m.x1[k], m.x2[k]), m.y1[k],
                                                                       m.y2[k])) /
                                         127.0);
            double yd = static_cast<double>(y);
            v = static_cast<float>(static_cast<double>(m0) * (1.0 - yd) + static_cast<double>(m1) * yd);
        }
        pos[k - 1] = v;
    }
}

// The two worst offsets of a span so far: best (E1 at J) and second (E2 at L).
struct worst {
    float e1 = -1.0f;
    std::int64_t j = -1;
    float e2 = -2.0f;
    std::int64_t l = -1;
};

void rank(worst* w, float e, std::int64_t at)
{
    if (e > w->e1) {
        if (w->e1 > w->e2) {
            w->e2 = w->e1;
            w->l = w->j;
        }
        w->e1 = e;
        w->j = at;
    } else if (e > w->e2) {
        w->e2 = e;
        w->l = at;
    }
}

// A turn-back (or a large deviation) found at an offset is credited to prev, the
// offset examined before it, where the composite was last seen going the old way.
void credit(worst* w, float e, std::int64_t prev)
{
    if (w->j == prev) {
        if (e > w->e1) w->e1 = e;
    } else if (w->l == prev) {
        if (e > w->e1) {
            w->e1 = e;
            w->j = prev;
            w->e2 = -2.0f;
            w->l = -1;
        } else if (e > w->e2) {
            w->e2 = e;
        }
    } else {
        rank(w, e, prev);
    }
}

}  // namespace

int vmdmixerrframe(int best, int second, int single)
{
    if (single != 0 || second < 0 || std::abs(best - second) < 2) return best;
    const std::int64_t sum = static_cast<std::int64_t>(best) + second;
    if (sum % 2 == 0) return static_cast<int>(sum / 2);
    const std::int64_t lo = sum / 2;  // the two middles: lo and lo + 1 (sum > 0)
    return static_cast<int>(std::llabs(best - lo) < std::llabs(best - (lo + 1)) ? lo : lo + 1);
}

namespace {

// The measure of a span with at most maxoffsets offsets examined (at an even stride
// when the span has more inner frames).
int spanerror(int* errframe, float* errang, const bonekey* M, int countM, const bonekey* A, int countA,
              const bonekey* B, int countB, int blkno, int calframeN, int mode, std::int64_t maxoffsets)
{
    const int i = blkno;
    if (countA != countB) {
        std::printf("Err: maxarmblock (%d) != maxtwistblock (%d) \n", countA, countB);
        return -1;
    }
    if (countM != countA) {
        std::printf("Err: maxmixblock (%d) != maxarmblock (%d) \n", countM, countA);
        return -1;
    }
    if (i < 0) {
        std::printf("Err: blkno<0. (%d) \n", i);
        return -1;
    }
    if (i >= countM - 1) {
        std::printf("Err: (blkno+1)>(maxmixblocknow-1). (%d) \n", i);
        return -1;
    }
    const std::int64_t n = static_cast<std::int64_t>(M[i + 1].frame) - M[i].frame;
    const bool single = calframeN >= 0;
    if (single && calframeN > n) {
        std::printf("Err: calframeN is not in ((%d) 0 <= %d <= %d (%d)). \n", i, calframeN, clampint(n), i + 1);
        return -1;
    }
    // A span of one frame has no inner frame (nor has one of no frames, whose keys
    // share a frame: nothing to divide by).
    if (n <= 1) {
        *errframe = 0;
        *errang = 0.0f;
        return 0;
    }

    mixspan m;
    mixspan a;
    mixspan b;
    mixgetspan(&m, M, i);
    mixgetspan(&a, A, i);
    mixgetspan(&b, B, i);
    if (m.rotstill && a.rotstill && b.rotstill) {
        *errframe = 0;
        *errang = 0.0f;
        return 0;
    }

    const float nf = static_cast<float>(n);
    // Stride 1 for every span of up to maxoffsets + 1 frames. The offsets examined
    // are r = stride, 2 stride, ... up to n - 1, and the two worst are kept in units
    // of the stride (r / stride), so that neighbours stay neighbours for the choice
    // of the key's frame.
    const std::int64_t stride = single || n - 1 <= maxoffsets ? 1 : (n - 2) / maxoffsets + 1;
    const std::int64_t first = single ? calframeN : stride;
    const std::int64_t last = single ? calframeN : n - 1;
    worst w;
    float firstv[3] = {0.0f, 0.0f, 0.0f};  // the composite position at the first offset examined
    float prevv[3] = {0.0f, 0.0f, 0.0f};   // and at the previous one
    for (std::int64_t r = first; r <= last; r += stride) {
        const float u = static_cast<float>(r) / nf;
        quat q;
        float v[3];
        mixparams params;
        mixcompositeat(&q, v, u, &a, &b, mode, &params);
        quat mrot;
        float mpos[3];
        mixat(&mrot, mpos, m, u, &params);

        float e = static_cast<float>(static_cast<double>(quatanglebetween(&mrot, &q)) * halfdegrees);
        for (int k = 0; k < 3; k++) {
            float d = std::fabs(mpos[k] - v[k]);
            if (d > ErrorAdmittancePosition) e = static_cast<float>(positionband + static_cast<double>(d));
        }
        if (r > first) {
            for (int k = 0; k < 3; k++) {
                const double vk = static_cast<double>(v[k]);
                const double wk = static_cast<double>(firstv[k]);
                const double dv = static_cast<double>(v[k] - prevv[k]);
                if ((vk > wk + turntiny && dv < -turntiny) || (vk < wk - turntiny && dv > turntiny)) {
                    const float m0 = component(m.pos0, k + 1);
                    const float m1 = component(m.pos1, k + 1);
                    e = static_cast<float>(turnband + static_cast<double>(std::fabs(v[k] - m0)) +
                                           static_cast<double>(std::fabs(m1 - v[k])));
                }
            }
            if (static_cast<double>(e) >= turnband) credit(&w, e, r / stride - 1);
        } else {
            for (int k = 0; k < 3; k++) firstv[k] = v[k];
        }
        rank(&w, e, r / stride);
        for (int k = 0; k < 3; k++) prevv[k] = v[k];
    }
    *errang = w.e1;
    const int at = vmdmixerrframe(clampint(w.j), clampint(w.l), single ? 1 : 0);
    *errframe = at < 0 ? at : clampint(static_cast<std::int64_t>(at) * stride);
    return 0;
}

}  // namespace

int vmdmixspanerrorcore(int* errframe, float* errang, const bonekey* M, int countM, const bonekey* A, int countA,
                        const bonekey* B, int countB, int blkno, int calframeN, int mode)
{
    return spanerror(errframe, errang, M, countM, A, countA, B, countB, blkno, calframeN, mode, spanscanoffsets);
}

int vmdmixspanerror(int* errframe, float* errang, const bonekey* M, int countM, const bonekey* A, int countA,
                    const bonekey* B, int countB, int blkno, int calframeN)
{
    return vmdmixspanerrorcore(errframe, errang, M, countM, A, countA, B, countB, blkno, calframeN, 0);
}

int vmdmixspanerrorFWD(int* errframe, float* errang, const bonekey* M, int countM, const bonekey* A, int countA,
                       const bonekey* B, int countB, int blkno, int calframeN)
{
    return vmdmixspanerrorcore(errframe, errang, M, countM, A, countA, B, countB, blkno, calframeN, 3);
}

bool mixerrorleftnoted = false;

namespace {

// Why a mixing call leaves spans as they are.
enum class leftwhy { rounding, keys, measurements };

// The line that tells, once a run, that a mixing call left spans from key first to
// key last as they are: with the error found (for rounding and keys) or the limit
// that was reached (keys, measurements: the spans after the first are not
// measured).
void noteerrorleft(const bonekey* M, int first, int last, float errang, leftwhy why, std::int64_t limit)
{
    if (mixerrorleftnoted) return;
    mixerrorleftnoted = true;
    char name[namebytes + 1];
    std::memcpy(name, M[first].name, namebytes);
    name[namebytes] = 0;
    const long f0 = static_cast<long>(M[first].frame);
    const long f1 = static_cast<long>(M[last].frame);
    switch (why) {
    case leftwhy::rounding:
        sjisprintf(" Attn: [%s] frames %ld-%ld: mixing error %g left, below what float rotations tell apart. \n",
                   name, f0, f1, static_cast<double>(errang));
        break;
    case leftwhy::keys:
        sjisprintf(" Attn: [%s] frames %ld-%ld: mixing error %g left, the mix put in as many keys as it may (%ld). \n",
                   name, f0, f1, static_cast<double>(errang), static_cast<long>(limit));
        break;
    case leftwhy::measurements:
        sjisprintf(" Attn: [%s] frames %ld-%ld: mixing error left unchecked, the mix measured as often as it may "
                   "(%ld). \n",
                   name, f0, f1, static_cast<long>(limit));
        break;
    }
}

}  // namespace

int mixinsertkeys(bonekey* M, std::int32_t* countM, std::uint8_t* flagsM, bonekey* A, std::int32_t* countA,
                  std::uint8_t* flagsA, bonekey* B, std::int32_t* countB, std::uint8_t* flagsB, float threshold,
                  int mode)
{
    // Every insertion cuts span i at an inner frame and every failure moves on to the
    // next span, so the loop ends: after at most one pass plus one measurement per
    // key added, and the keys added are limited too.
    const std::int64_t keys = *countM;
    const std::int64_t frames = keys > 1 ? static_cast<std::int64_t>(M[keys - 1].frame) - M[0].frame : 0;
    const bool coarse = frames > mixframesbase + mixframesperkey * keys;
    const std::int64_t maxscans = coarsescansbase + coarsescansperkey * keys;
    const std::int64_t maxinserts = mixinsertbase + mixinsertperkey * keys;
    std::int64_t scans = 0;
    std::int64_t inserts = 0;
    int i = 0;
    while (i < *countM) {
        if (i == *countM - 1 || static_cast<std::int64_t>(M[i + 1].frame) - M[i].frame <= 1) {
            i++;
            continue;
        }
        if (coarse && scans == maxscans) {
            noteerrorleft(M, i, *countM - 1, 0.0f, leftwhy::measurements, maxscans);
            break;
        }
        scans++;
        int errframe = 0;
        float errang = 0.0f;
        spanerror(&errframe, &errang, M, *countM, A, *countA, B, *countB, i, -1, mode,
                  coarse ? coarseoffsets : spanscanoffsets);
        if (!(errang > threshold)) {
            i++;
            continue;
        }
        if (coarse && static_cast<double>(errang) <= roundingerror) {
            noteerrorleft(M, i, i + 1, errang, leftwhy::rounding, 0);
            i++;
            continue;
        }
        if (inserts == maxinserts) {
            noteerrorleft(M, i, *countM - 1, errang, leftwhy::keys, maxinserts);
            break;
        }
        const std::int64_t n = static_cast<std::int64_t>(M[i + 1].frame) - M[i].frame;
        std::int64_t f = errframe;
        if (f == 0) f = 1;
        if (f == n) f = n - 1;
        int blk = i;
        int rc = vmdforcemixinsertkeyframe(&blk, M, countM, flagsM, A, countA, flagsA, B, countB, flagsB, threshold,
                                           static_cast<int>(A[i].frame + f), mode);
        if (rc < 0) {
            // The span did not shrink: measuring it again would find the same error
            // for ever, so the next span follows and the tracks stay as they were.
            std::printf("Err: vmdforcemixinsertkeyframe() (%d) \n", rc);
            std::printf("errframe=%d errang=%g \n", errframe, static_cast<double>(errang));
            i++;
            continue;
        }
        inserts++;
        if (blk != i) std::printf("fi(%d): changed to (%d). \n", i, blk);
        // i stays: span i, now ending at the new key, is measured again.
    }
    return 0;
}
