// Mixing of two tracks into a third: key composition, curve tuning of the mix's
// spans against the exact composite, and the key insertion that keeps all three
// tracks in step.
#include <cassert>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "options/options.h"
#include "toolkit.h"
#include "trackint.h"

namespace {

constexpr double stilltiny = 1e-7;  // a mix position component whose keys differ less does not move
constexpr double midvalue = 63.5;   // the middle of the curve square
constexpr double endoffset = 0.25;  // frames: the end slopes are measured over a quarter frame

const char* const countsdiffer = "Err: maxarmblock (%d) != maxtwistblock (%d) \n";
const char* const mixcountdiffers = "Err: maxmixblock (%d) != maxarmblock (%d) \n";

// A key's name as a terminated string: a 16-byte name may fill its field.
struct keyname {
    char text[namebytes + 1];
};
keyname nameof(const bonekey& key)
{
    keyname n;
    std::memcpy(n.text, key.name, namebytes);
    n.text[namebytes] = 0;
    return n;
}

void setchannelcurve(bonekey* keys, int i, int ch, std::uint8_t x1, std::uint8_t y1, std::uint8_t x2, std::uint8_t y2)
{
    switch (ch) {
    case bezierchR: vmdsetbezierR(keys, i, x1, y1, x2, y2); break;
    case bezierchX: vmdsetbezierX(keys, i, x1, y1, x2, y2); break;
    case bezierchY: vmdsetbezierY(keys, i, x1, y1, x2, y2); break;
    default: vmdsetbezierZ(keys, i, x1, y1, x2, y2); break;
    }
}

// A fitted value as a curve byte: the integer part of v + 0.5, clamped to 0..127
// first (a NaN becomes 0), so that the conversion is always defined.
std::uint8_t fitbyte(float v)
{
    double d = static_cast<double>(v);
    if (!(d >= 0.0)) d = 0.0;
    if (d > 127.0) d = 127.0;
    return static_cast<std::uint8_t>(static_cast<int>(d + 0.5));
}

float poscomponent(const vec3& p, int ch)
{
    return ch == bezierchX ? p.x : ch == bezierchY ? p.y : p.z;
}

// Opens slot pos with its flag byte: later keys and flags move up, the new flag is 0
// and the slot still holds the key that was there. The caller has checked the room.
void openslot(bonekey* keys, std::int32_t* count, std::uint8_t* flags, int pos)
{
    vmdinsertvacantblocks(keys, pos, 1, count);
    if (*count - 1 > pos) std::memmove(&flags[pos + 1], &flags[pos], static_cast<std::size_t>(*count - 1 - pos));
    flags[pos] = 0;
}

// M[i] = the composite of A[i] and B[i]: A's key with the composite's rotation and position.
void composekey(bonekey* M, int i, const bonekey* A, const bonekey* B, int mode)
{
    const quat posA{A[i].pos.x, A[i].pos.y, A[i].pos.z, 0.0f};
    const quat posB{B[i].pos.x, B[i].pos.y, B[i].pos.z, 0.0f};
    quat rot;
    quat pos{0.0f, 0.0f, 0.0f, 0.0f};
    bonecompose(&rot, &pos, &A[i].rot, &posA, &B[i].rot, &posB, mode);
    M[i].rot = rot;
    M[i].pos = vec3{pos.x, pos.y, pos.z};
}

}  // namespace

int vmdmixbeziertunecore(bonekey* M, int countM, const bonekey* A, int countA, const bonekey* B, int countB,
                         int blkno, int mode)
{
    const int i = blkno;
    if (countA != countB) {
        std::printf(countsdiffer, countA, countB);
        return -2;
    }
    if (countM != countA) {
        std::printf(mixcountdiffers, countM, countA);
        return -2;
    }
    if (i < 0) {
        std::printf("Err: blkno<0. (%d) \n", i);
        return -2;
    }
    if (i >= countM - 1) {
        std::printf("Err: (blkno+1)>(maxmixblocknow-1). (%d) \n", i);
        return -2;
    }
    const std::int64_t frames = static_cast<std::int64_t>(M[i + 1].frame) - M[i].frame;
    if (frames <= 0) return 0;  // keys at one frame: no time to fit a curve over
    const float n = static_cast<float>(frames);
    const double nd = static_cast<double>(n);

    mixspan a;
    mixspan b;
    mixgetspan(&a, A, i);
    mixgetspan(&b, B, i);

    // The samples' time ratios: a quarter frame after the start and before the end,
    // the quarter points from level 2, the middle.
    const int level = Fitting.level;
    float u[5];
    int nu = 0;
    u[nu++] = static_cast<float>(endoffset / nd);
    u[nu++] = static_cast<float>((nd - endoffset) / nd);
    if (level >= 2) {
        u[nu++] = 0.25f;
        u[nu++] = 0.75f;
    }
    u[nu++] = 0.5f;
    float p[5][4];
    for (int s = 0; s < nu; s++) {
        quat rot;
        float pos[3];
        mixspanprogress(p[s], &rot, pos, u[s], &a, &b, mode);
    }

    // Position progress beyond 0..1 cannot be followed by a curve: clamped, and the
    // channel falls back to the linear curve.
    bool overshoot[4] = {false, false, false, false};
    for (int k = bezierchX; k <= bezierchZ; k++) {
        for (int s = 0; s < nu; s++) {
            if (p[s][k] < 0.0f) {
                p[s][k] = 0.0f;
                overshoot[k] = true;
            } else if (p[s][k] > 1.0f) {
                p[s][k] = 1.0f;
                overshoot[k] = true;
            }
        }
    }

    const double du = endoffset / nd;
    for (int k = bezierchR; k <= bezierchZ; k++) {
        bool linear;
        if (k == bezierchR) {
            linear = a.rotstill && b.rotstill;
        } else {
            float d = poscomponent(M[i + 1].pos, k) - poscomponent(M[i].pos, k);
            linear = std::fabs(static_cast<double>(d)) < stilltiny || overshoot[k];
        }
        if (linear) {
            setchannelcurve(M, i + 1, k, 20, 20, 107, 107);
            continue;
        }
        const float ka = static_cast<float>(static_cast<double>(p[0][k]) / du);
        const float kb = static_cast<float>((1.0 - static_cast<double>(p[1][k])) / du);
        float xs[3];
        float ys[3];
        int n2 = 0;
        if (level >= 2) {
            xs[n2] = 31.75f;
            ys[n2++] = static_cast<float>(127.0 * static_cast<double>(p[2][k]));
            xs[n2] = 95.25f;
            ys[n2++] = static_cast<float>(127.0 * static_cast<double>(p[3][k]));
        }
        xs[n2] = 63.5f;
        ys[n2++] = static_cast<float>(127.0 * static_cast<double>(p[nu - 1][k]));
        if (level <= 2 && n2 == 3) {
            // Of the quarter points the one farther from the middle value goes (the
            // second on a tie).
            double d0 = std::fabs(static_cast<double>(ys[0]) - midvalue);
            double d1 = std::fabs(static_cast<double>(ys[1]) - midvalue);
            if (d0 > d1) {
                xs[0] = xs[1];
                ys[0] = ys[1];
            }
            xs[1] = xs[2];
            ys[1] = ys[2];
            n2 = 2;
        }
        if (Info.displayLevel >= 2)
            std::printf("  L ka=%g  (cx,cy)=(%g,%g)  kb=%g \n", static_cast<double>(ka), static_cast<double>(xs[0]),
                        static_cast<double>(ys[0]), static_cast<double>(kb));
        float x1, y1, x2, y2;
        bezierfit(&x1, &y1, &x2, &y2, ka, kb, n2, xs, ys);
        setchannelcurve(M, i + 1, k, fitbyte(x1), fitbyte(y1), fitbyte(x2), fitbyte(y2));
    }
    return overshoot[bezierchX] || overshoot[bezierchY] || overshoot[bezierchZ] ? -1 : 0;
}

int vmdmixbeziertune(bonekey* M, int countM, const bonekey* A, int countA, const bonekey* B, int countB, int blkno)
{
    return vmdmixbeziertunecore(M, countM, A, countA, B, countB, blkno, 0);
}

int vmdmixbeziertuneFWD(bonekey* M, int countM, const bonekey* A, int countA, const bonekey* B, int countB, int blkno)
{
    return vmdmixbeziertunecore(M, countM, A, countA, B, countB, blkno, 3);
}

int vmdforcemixinsertkeyframe(int* blkno, bonekey* M, std::int32_t* countM, std::uint8_t* flagsM, bonekey* A,
                              std::int32_t* countA, std::uint8_t* flagsA, bonekey* B, std::int32_t* countB,
                              std::uint8_t* flagsB, float threshold, int frame, int mode)
{
    (void)threshold;
    assert(M != A && M != B);
    if (*countA != *countB || *countM != *countA) {
        // The three tracks must stay in step; only a caller that broke them gets here.
        if (*countA != *countB)
            std::printf(countsdiffer, static_cast<int>(*countA), static_cast<int>(*countB));
        else
            std::printf(mixcountdiffers, static_cast<int>(*countM), static_cast<int>(*countA));
        return -3;
    }
    const int i = *blkno >= 0 && *blkno < *countA ? *blkno : 0;
    if (i >= *countA - 1) {
        std::printf("Assert fail: Cannot insert [%d] frame after the last key (blk%d) of %d keys. \n", frame, i,
                    static_cast<int>(*countA));
        return -3;
    }
    const int f0 = A[i].frame;
    const int f1 = A[i + 1].frame;
    if (frame == f0 || frame == f1) {
        sjisprintf("Cannot insert [%d] frame between [%d](blk%d)-[%d](blk%d) in [%s] bone. \n", frame, f0, i, f1,
                    i + 1, nameof(A[i]).text);
        return -2;
    }
    if (frame > f1 || frame < f0) {
        sjisprintf("Assert fail: Cannot insert [%d] frame between [%d](blk%d)-[%d](blk%d) in [%s] bone. \n", frame,
                    f0, i, f1, i + 1, nameof(A[i]).text);
        return -3;
    }
    *blkno = i;
    if (static_cast<std::int64_t>(f1) - f0 == 1) {
        std::printf("Assert fail: Cannot devide 1-frame span. \n");
        return -4;
    }
    // All three tracks need a slot before any of them changes.
    for (const std::int32_t* count : {countM, countA, countB}) {
        if (*count >= trackmaxkeys) {
            std::printf("  block memory over capacity. (%ld+%ld > %ld) \n", static_cast<long>(*count), 1L,
                        static_cast<long>(trackmaxkeys));
            return -5;
        }
    }

    const std::int32_t countAonentry = *countA;
    vmdspan spanA;
    vmdspan spanB;
    vmdgetspan(&spanA, A, i);
    vmdgetspan(&spanB, B, i);
    struct trackref {
        bonekey* keys;
        std::int32_t* count;
        std::uint8_t* flags;
    };
    for (const trackref& t : {trackref{M, countM, flagsM}, trackref{A, countA, flagsA}, trackref{B, countB, flagsB}}) {
        openslot(t.keys, t.count, t.flags, i + 1);
        vmdcopyblock(t.keys, i + 1, t.keys, i);
        t.keys[i + 1].frame = frame;  // key i's frame + the offset of frame
    }
    for (int ch = bezierchR; ch <= bezierchZ; ch++) vmdsplitchannel(A, i, ch, &spanA, frame);
    for (int ch = bezierchR; ch <= bezierchZ; ch++) vmdsplitchannel(B, i, ch, &spanB, frame);

    vmdcopyblockbody(M, i + 1, A, i + 1);
    composekey(M, i + 1, A, B, mode);

    const char* const left =
        mode == 0 ? "err: vmdmixbeziertune( )-1 (%d). \n" : "err: vmdmixbeziertuneFWD( )-1 (%d). \n";
    const char* const right =
        mode == 0 ? "err: vmdmixbeziertune( )-2 (%d). \n" : "err: vmdmixbeziertuneFWD( )-2 (%d). \n";
    int rc = vmdmixbeziertunecore(M, *countM, A, *countA, B, *countB, i, mode);
    if (rc != 0 && rc != -1) std::printf(left, rc);
    rc = vmdmixbeziertunecore(M, *countM, A, *countA, B, *countB, i + 1, mode);
    if (rc != 0 && rc != -1) std::printf(right, rc);
    return *countA - countAonentry;
}

int vmdmixkeyframescore(bonekey* M, std::int32_t* countM, std::uint8_t* flagsM, bonekey* A, std::int32_t* countA,
                        std::uint8_t* flagsA, bonekey* B, std::int32_t* countB, std::uint8_t* flagsB, float threshold,
                        int mode)
{
    // The composition overwrites M while it reads A and B.
    assert(M != A && M != B);
    const std::int32_t countMonentry = *countM;
    if (*countA != *countB) {
        std::printf(countsdiffer, static_cast<int>(*countA), static_cast<int>(*countB));
        if (*countA != 0) sjisprintf("  arm bone name = %s \n", nameof(A[0]).text);
        if (*countB != 0) sjisprintf("  tws bone name = %s \n", nameof(B[0]).text);
        return -1;
    }
    *countM = *countA;
    for (int i = 0; i < *countM; i++) {
        vmdcopyblock(M, i, A, i);
        composekey(M, i, A, B, mode);
    }
    for (int i = 0; i < *countM - 1; i++) {
        int rc = vmdmixbeziertunecore(M, *countM, A, *countA, B, *countB, i, mode);
        if (rc < 0 && rc != -1) std::printf("Err: in vmdmixbeziertune( ) (%d). \n", rc);
    }
    mixinsertkeys(M, countM, flagsM, A, countA, flagsA, B, countB, flagsB, threshold, mode);
    return *countM - countMonentry;
}

int vmdmixkeyframes(bonekey* M, std::int32_t* countM, std::uint8_t* flagsM, bonekey* A, std::int32_t* countA,
                    std::uint8_t* flagsA, bonekey* B, std::int32_t* countB, std::uint8_t* flagsB, float threshold)
{
    return vmdmixkeyframescore(M, countM, flagsM, A, countA, flagsA, B, countB, flagsB, threshold, 0);
}

int vmdmixkeyframesFWD(bonekey* M, std::int32_t* countM, std::uint8_t* flagsM, bonekey* A, std::int32_t* countA,
                       std::uint8_t* flagsA, bonekey* B, std::int32_t* countB, std::uint8_t* flagsB, float threshold)
{
    return vmdmixkeyframescore(M, countM, flagsM, A, countA, flagsA, B, countB, flagsB, threshold, 3);
}
