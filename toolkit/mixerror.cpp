// The error of a tuned mix against the exact composite of its two sources, span by
// span, and the insertion of keys where it errs more than the caller admits.
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <algorithm>
#include <array>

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

// What the error-driven insertion of one mixing call spends on measuring (the
// offsets it examines over all its measurements) follows the keys it had and the
// keys it puts in, whatever their frames and the accuracy asked. A span is measured
// as above (every inner frame up to 100,000 of them) while
//   - the call has examined fewer than mixfinebase + mixfineperkey a key it had +
//     mixfineperinsert a key it put in, at most mixfinecap, offsets; a real mix
//     needs far less (a dance slowed a hundredfold, at accuracy 0, some 540,000;
//     one with a key a million frames out, 14 million);
//   - the frames measured along the span's lineage (the span, the span it was cut
//     from, and so on up to a span the call began with) stay within
//     mixlineagefactor times that first span's frames. Cutting spans in two (as
//     errors spread over a span do) measures each frame once a level, some twice
//     that first span's frames down a lineage; real mixes stay below 8. A key put
//     in next to the start of a long span, again and again (as the turn-backs of a
//     composite swinging far out do), measures the rest of it once a key;
//   - its keys lie within mixframesbase + mixframesperkey frames a key of each
//     other (a motion of 482 keys may span a million frames).
// Past these the call goes on with a cheaper measure, so that the rest of the bone
// still gets keys where it finds the error: coarseoffsets offsets at an even stride
// (every frame of a span of up to coarseoffsets + 1 frames) while the call has
// examined no more than coarseoffsets times (coarsescansbase + coarsescansperkey a
// key it had), at most mixcoarsecap, offsets past its first share; a span past its
// lineage's share is measured at fewer (coarseoffsets times the share over the
// frames measured); leastoffsets offsets after all that. A span measured at a stride
// is not divided for an error at or below roundingerror, and once a call has
// measured at a stride it puts in at most mixcoarseinsertbase + mixcoarseinsertperkey
// a key it had more keys (each costs more than its measures: its curves are cut and
// fitted again); the rest of the bone is still measured, for the notice. So a call
// ends after at most some 20 million offsets and 32,767 keys, a few keys' call after
// some 3 million offsets, and no real mix notices any of it.
constexpr std::int64_t mixfinebase = 500000;
constexpr std::int64_t mixfineperkey = 32768;
constexpr std::int64_t mixfineperinsert = 32;
constexpr std::int64_t mixfinecap = 16000000;
constexpr std::int64_t mixlineagefactor = 16;
constexpr std::int64_t mixframesbase = 100000;
constexpr std::int64_t mixframesperkey = 2048;
constexpr std::int64_t coarseoffsets = 1000;
constexpr std::int64_t coarsescansbase = 100;
constexpr std::int64_t coarsescansperkey = 3;
constexpr std::int64_t mixcoarsecap = 4000000;
constexpr std::int64_t leastoffsets = 16;
constexpr std::int64_t mixcoarseinsertbase = 4096;
constexpr std::int64_t mixcoarseinsertperkey = 32;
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

mixleftrecord mixerrorleft;

void mixerrorleftclear()
{
    mixerrorleft = mixleftrecord{};
}

namespace {

// Why a span keeps an error above the accuracy, or may.
enum : std::uint8_t { leftrounding = 1, leftfull = 2, leftcoarse = 4, leftkeys = 8 };

// Records that the mix track M (its bone) left span i: with the error measured and
// the frame where a key would have gone (errang < 0 when no error above the accuracy
// was seen: the span was only measured at a stride).
void noteleft(const bonekey* M, int i, float errang, std::int64_t at, std::uint8_t why)
{
    mixleftrecord& r = mixerrorleft;
    r.why |= why;
    char name[namebytes + 1];
    std::memcpy(name, M[i].name, namebytes);
    name[namebytes] = 0;
    int b = 0;
    while (b < r.bones && std::strcmp(r.bone[static_cast<std::size_t>(b)].data(), name) != 0) b++;
    if (b == r.bones) {
        if (r.bones < static_cast<int>(r.bone.size()))
            std::memcpy(r.bone[static_cast<std::size_t>(r.bones++)].data(), name, namebytes + 1);
        else
            r.more = true;
    }
    if (errang >= 0.0f && errang > r.largest) {
        r.largest = errang;
        r.frame = clampint(static_cast<std::int64_t>(M[i].frame) + at);
        std::memcpy(r.largestbone.data(), name, namebytes + 1);
    }
}

}  // namespace

void mixerrorleftreport()
{
    const mixleftrecord& r = mixerrorleft;
    if (r.why == 0) return;
    // An error seen above the accuracy is named with where it lies; spans only measured
    // at a stride may hold one unseen.
    const bool seen = r.largest >= 0.0f;
    std::string line = seen ? " Attn: mixing left errors above the accuracy in" :
                              " Attn: mixing may have left errors above the accuracy in";
    for (int b = 0; b < r.bones; b++) line += " [" + std::string(r.bone[static_cast<std::size_t>(b)].data()) + "]";
    if (r.more) line += " ...";
    if (seen) {
        line += ":";
        char text[96 + namebytes];
        std::snprintf(text, sizeof text, " the largest found %g at frame %ld of [%s]", static_cast<double>(r.largest),
                      static_cast<long>(r.frame), r.largestbone.data());
        line += text;
    }
    constexpr std::array<const char*, 4> why{"below what float rotations tell apart", "a full track",
                                             "measured coarsely", "as many keys as a coarse mix may put in"};
    const char* sep = " (";
    for (std::size_t k = 0; k < why.size(); k++) {
        if ((r.why & (1u << k)) == 0) continue;
        line += sep;
        line += why[k];
        sep = ", ";
    }
    line += "). \n";
    sjisprintf("%s", line.c_str());
    mixerrorleftclear();
}

namespace {

// Per span of the call: the frames measured along its lineage and the frames of the
// span the call began with that it was cut from. Kept beside the three tracks (key
// i's entry for span i), opened like their slots.
struct lineage {
    std::int64_t measured;
    std::int64_t root;
};
std::array<lineage, trackmaxkeys> mixlineage;

// What one mixing call has spent on measuring, and what it may.
struct scanbudget {
    std::int64_t keys = 0;     // keys on entry
    bool farapart = false;     // keys further apart than a real motion holds them
    std::int64_t spent = 0;    // offsets examined
    std::int64_t inserts = 0;  // keys put in
    std::int64_t coarseinserts = 0;  // of them, after a measure at a stride
    bool coarse = false;       // a measure at a stride was taken
};

std::int64_t fineallowance(const scanbudget& s)
{
    return std::min(mixfinecap, mixfinebase + mixfineperkey * s.keys + mixfineperinsert * s.inserts);
}

std::int64_t coarseallowance(const scanbudget& s)
{
    return std::min(mixcoarsecap, coarseoffsets * (coarsescansbase + coarsescansperkey * s.keys));
}

// The most offsets the measure of a span of n frames (n >= 2) may examine, with its
// lineage l; spanscanoffsets for the measure as it always is.
std::int64_t scanoffsets(const scanbudget& s, std::int64_t n, const lineage& l)
{
    const std::int64_t full = std::min(n - 1, spanscanoffsets);
    const std::int64_t share = mixlineagefactor * l.root;
    if (!s.farapart && l.measured <= share && s.spent + full <= fineallowance(s)) return spanscanoffsets;
    if (s.spent + std::min(n - 1, coarseoffsets) > fineallowance(s) + coarseallowance(s)) return leastoffsets;
    if (l.measured <= share) return coarseoffsets;
    // coarseoffsets * share / measured, in double: the product can pass int64.
    const double d = static_cast<double>(coarseoffsets) * static_cast<double>(share) /
                     static_cast<double>(l.measured);
    return std::max(leastoffsets, static_cast<std::int64_t>(d));
}

// Opens the lineage entry i + 1 for a key put in at slot i + 1, count keys now: the
// spans after it move up one, and both pieces of span i keep its lineage.
void openlineage(int i, std::int32_t count)
{
    const auto at = static_cast<std::size_t>(i) + 1;
    const int later = count - 3 - i;  // spans after the new key's, each the one of the key after it
    if (later > 0)
        std::memmove(&mixlineage[at + 1], &mixlineage[at], static_cast<std::size_t>(later) * sizeof(lineage));
    mixlineage[at] = mixlineage[at - 1];
}

}  // namespace

int mixinsertkeys(bonekey* M, std::int32_t* countM, std::uint8_t* flagsM, bonekey* A, std::int32_t* countA,
                  std::uint8_t* flagsA, bonekey* B, std::int32_t* countB, std::uint8_t* flagsB, float threshold,
                  int mode)
{
    // Every insertion cuts span i at an inner frame and every span left moves on to
    // the next, so the loop ends: after at most one pass plus one measurement per key
    // added, and no track holds more than trackmaxkeys keys.
    scanbudget s;
    s.keys = *countM;
    const std::int64_t frames = s.keys > 1 ? static_cast<std::int64_t>(M[s.keys - 1].frame) - M[0].frame : 0;
    s.farapart = frames > mixframesbase + mixframesperkey * s.keys;
    for (int k = 0; k + 1 < *countM; k++) {
        const std::int64_t n = static_cast<std::int64_t>(M[k + 1].frame) - M[k].frame;
        mixlineage[static_cast<std::size_t>(k)] = lineage{0, n};
    }
    const std::int64_t maxcoarseinserts = mixcoarseinsertbase + mixcoarseinsertperkey * s.keys;
    int i = 0;
    while (i < *countM) {
        if (i == *countM - 1 || static_cast<std::int64_t>(M[i + 1].frame) - M[i].frame <= 1) {
            i++;
            continue;
        }
        const std::int64_t n = static_cast<std::int64_t>(M[i + 1].frame) - M[i].frame;
        lineage& l = mixlineage[static_cast<std::size_t>(i)];
        l.measured += n;
        const std::int64_t maxoffsets = scanoffsets(s, n, l);
        const bool strided = maxoffsets < spanscanoffsets && n - 1 > maxoffsets;
        s.spent += std::min(n - 1, maxoffsets);
        if (strided) {
            // Errors between the offsets examined go unseen: the notice says so.
            s.coarse = true;
            noteleft(M, i, -1.0f, 0, leftcoarse);
        }
        int errframe = 0;
        float errang = 0.0f;
        spanerror(&errframe, &errang, M, *countM, A, *countA, B, *countB, i, -1, mode, maxoffsets);
        if (!(errang > threshold)) {
            i++;
            continue;
        }
        if ((s.farapart || strided) && static_cast<double>(errang) <= roundingerror) {
            noteleft(M, i, errang, errframe, leftrounding);
            i++;
            continue;
        }
        if (*countM >= trackmaxkeys || *countA >= trackmaxkeys || *countB >= trackmaxkeys) {
            noteleft(M, i, errang, errframe, leftfull);
            i++;
            continue;
        }
        if (s.coarse && s.coarseinserts >= maxcoarseinserts) {
            noteleft(M, i, errang, errframe, leftkeys);
            i++;
            continue;
        }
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
        s.inserts++;
        if (s.coarse) s.coarseinserts++;
        openlineage(i, *countM);
        if (blk != i) std::printf("fi(%d): changed to (%d). \n", i, blk);
        // i stays: span i, now ending at the new key, is measured again.
    }
    return 0;
}
