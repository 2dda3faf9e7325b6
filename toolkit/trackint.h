// Inside the toolkit: small helpers its track operations share.
#pragma once

#include <cstdint>

#include "toolkit.h"

// Writes name into the key's 16-byte field: at most 15 bytes, a dangling Shift-JIS
// lead byte dropped, the rest zero.
void tracksetname(bonekey* key, const char* name);
// The neutral key's values: frame 0, position 0, rotation (0, 0, 0, 1), all four
// curves linear (bytes 31, 46, 47 and 61-63 keep their contents). Name untouched.
void tracksetneutral(bonekey* key);
void tracksetlinear(bonekey* keys, int i);  // all four curves of keys[i] linear
quat trackcanonical(quat q);                // w >= 0: all four negated when w < 0
// v turned by q: q·(v, 0)·conj(q), two plain products, (v, 0)·conj(q) first; w as
// the products leave it.
quat trackturn(const quat* v, const quat* q);

// One source track's span as the mixing reads it: its two keys' values and the
// curves of the later key.
struct mixspan {
    quat rot0, rot1;                   // rotations, canonical
    quat pos0, pos1;                   // positions, w = 0
    float x1[4], y1[4], x2[4], y2[4];  // control points (0..127) per channel R, X, Y, Z
    bool rotstill;                     // the rotations' squared difference is below 1e-9
};
int mixgetspan(mixspan* span, const bonekey* keys, int i);  // the span from keys[i] to keys[i+1]
// The curve parameters solved at one curve time x (bezierparam(x, x1, x2)), by the
// pair of x control points: the channels of the three tracks of a mix that share
// their x1 and x2 (all linear curves, say) share one solve.
struct mixparams {
    float x;
    int n;
    float x1[12], x2[12], t[12];
};
void mixparamsat(mixparams* p, float x);  // empties p for the time x
float mixparam(mixparams* p, float x1, float x2);  // bezierparam(p->x, x1, x2)
// The exact composite at r on two spans (rotation, position), as mixprogressat
// gives it, without the progress values. p holds the parameters solved at the curve
// time of r (float(127 r)), for the caller to reuse.
int mixcompositeat(quat* rot, float pos[3], float r, const mixspan* a, const mixspan* b, int mode, mixparams* p);
// mixprogressat at r on two spans, keeping only the progress and the composite.
int mixspanprogress(float ratios[4], quat* rot, float pos[3], float r, const mixspan* a, const mixspan* b, int mode);
// The error-driven insertion over all spans of a mix (the last step of the mixing);
// mode 0 or 3 as the mixing's. Three tracks of equal counts and frames.
int mixinsertkeys(bonekey* M, std::int32_t* countM, std::uint8_t* flagsM, bonekey* A, std::int32_t* countA,
                  std::uint8_t* flagsA, bonekey* B, std::int32_t* countB, std::uint8_t* flagsB, float threshold,
                  int mode);

// The steps the two bone mixers share. A track as the mixers pass it.
struct mixtrackref {
    bonekey* keys;
    std::int32_t* count;
    std::uint8_t* flags;
};
// Marks a mix as running; asserts that none was running (the work tracks are shared).
void mixenter();
void mixleave();
// True when a weight is not exactly 1.0 (a NaN included).
bool mixweighted(float wx, float wy, float wz, float wrot);
// Duplicate cleanup of A, then B, and the empty sources: both empty makes D the
// neutral key named after A's bone; an empty A becomes that neutral key; an empty B
// beside an unweighted A makes D a copy of A; an empty B beside a weighted A becomes
// the neutral key "(tmp)". Returns true when the mix is done (result 0).
bool mixcleanandfill(const mixtrackref& D, const mixtrackref& A, const mixtrackref& B, bool weightedA);
// The side-by-side listing of two tracks' keys, one line per index.
void mixlisttracks(const bonekey* A, int countA, const bonekey* B, int countB);
// tmpforekeys = A, tmpbackkeys = B, each then scaled by its side's weights
// (w[0..3] A's x, y, z, rotation, w[4..7] B's).
void mixweightedcopies(const mixtrackref& A, const mixtrackref& B, const float w[8], bool weightedA, bool weightedB);
// vmdcopyall, or nothing but the count when dst and src are one track.
int mixcopytrack(const mixtrackref& dst, const bonekey* src, int n, const std::uint8_t* srcflags);
// keep 0: A, then B, each unless it is D, becomes its reset name's neutral key with count 0.
void mixresetsources(const mixtrackref& D, const mixtrackref& A, const mixtrackref& B, std::uint8_t keep);
// tmpmixkeys, and after a weighted mix tmpbackkeys and tmpforekeys, back to their idle state.
void mixresetwork(bool weighted);
