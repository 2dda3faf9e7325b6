// Shared helpers of the mixing tests: the tracks of a mix and a builder of keys
// with their own curves.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "tests/toolkit/tracktest.h"

// Static tracks of the mixing tests: the mix, its two sources and spare copies.
enum mixtrackid : int { tkM, tkA, tkB, tkA0, tkB0, tkM0 };
inline bonetrack& mixtrack(int k)
{
    static bonetrack tracks[6];
    return tracks[k];
}

using curve4 = std::array<std::uint8_t, 4>;  // x1, y1, x2, y2
inline constexpr curve4 lin{20, 20, 107, 107};

inline void setkeycurve(bonekey* keys, int i, int ch, const curve4& c)
{
    switch (ch) {
    case bezierchR: vmdsetbezierR(keys, i, c[0], c[1], c[2], c[3]); break;
    case bezierchX: vmdsetbezierX(keys, i, c[0], c[1], c[2], c[3]); break;
    case bezierchY: vmdsetbezierY(keys, i, c[0], c[1], c[2], c[3]); break;
    default: vmdsetbezierZ(keys, i, c[0], c[1], c[2], c[3]); break;
    }
}

// One key of a built track: its curves are those of the span that ends at it.
struct mixkeyinit {
    int frame;
    vec3 pos{0.0f, 0.0f, 0.0f};
    quat rot{0.0f, 0.0f, 0.0f, 1.0f};
    curve4 r = lin;
    curve4 x = lin;
    curve4 y = lin;
    curve4 z = lin;
};

// Track k holds the keys, named name, with flags 0xFF.
inline bonetrack& buildtrack(int k, const std::vector<mixkeyinit>& keys, const char* name = "bone")
{
    bonetrack& t = mixtrack(k);
    t.count = static_cast<std::int32_t>(keys.size());
    for (std::size_t i = 0; i < keys.size(); i++) {
        const mixkeyinit& in = keys[i];
        t.keys[i] = makekey(name, in.frame, in.pos, in.rot);
        int ii = static_cast<int>(i);
        setkeycurve(t.keys, ii, bezierchR, in.r);
        setkeycurve(t.keys, ii, bezierchX, in.x);
        setkeycurve(t.keys, ii, bezierchY, in.y);
        setkeycurve(t.keys, ii, bezierchZ, in.z);
        t.flags[i] = 0xFF;
    }
    return t;
}

inline void copytrack(int dst, int src)
{
    bonetrack& s = mixtrack(src);
    bonetrack& d = mixtrack(dst);
    vmdcopyall(d.keys, &d.count, d.flags, s.keys, s.count, s.flags);
}

// A track as the bone mixers take it: keys, count and flags.
struct trk {
    bonekey* keys;
    std::int32_t* count;
    std::uint8_t* flags;
};
inline trk of(bonetrack& t)
{
    return {t.keys, &t.count, t.flags};
}

// The mixing calls on the static tracks M, A and B.
inline int mixMAB(float threshold, int mode = 0)
{
    bonetrack& m = mixtrack(tkM);
    bonetrack& a = mixtrack(tkA);
    bonetrack& b = mixtrack(tkB);
    return mode == 0 ? vmdmixkeyframes(m.keys, &m.count, m.flags, a.keys, &a.count, a.flags, b.keys, &b.count,
                                       b.flags, threshold)
                     : vmdmixkeyframesFWD(m.keys, &m.count, m.flags, a.keys, &a.count, a.flags, b.keys, &b.count,
                                          b.flags, threshold);
}

inline int measureMAB(int* errframe, float* errang, int blkno, int calframeN, int mode = 0)
{
    const bonetrack& m = mixtrack(tkM);
    const bonetrack& a = mixtrack(tkA);
    const bonetrack& b = mixtrack(tkB);
    return vmdmixspanerrorcore(errframe, errang, m.keys, m.count, a.keys, a.count, b.keys, b.count, blkno, calframeN,
                               mode);
}

// mixprogressat on span i of the sources a and b as the mixing reads them (rotations
// canonical, the curves of key i+1); ratios and the composite.
inline void spanprogress(float ratios[4], quat* rot, float pos[3], const bonetrack& a, const bonetrack& b, int i,
                         float r, int mode)
{
    struct side {
        quat rot0, rot1, pos0, pos1;
        float x1[4], y1[4], x2[4], y2[4];
    } s[2];
    const bonetrack* t[2] = {&a, &b};
    for (int k = 0; k < 2; k++) {
        auto canonical = [](quat q) { return q.w < 0 ? quat{-q.x, -q.y, -q.z, -q.w} : q; };
        const bonekey& k0 = t[k]->keys[i];
        const bonekey& k1 = t[k]->keys[i + 1];
        s[k].rot0 = canonical(k0.rot);
        s[k].rot1 = canonical(k1.rot);
        s[k].pos0 = quat{k0.pos.x, k0.pos.y, k0.pos.z, 0};
        s[k].pos1 = quat{k1.pos.x, k1.pos.y, k1.pos.z, 0};
        for (int ch = 0; ch < 4; ch++) {
            float cp[4];
            beziergetcurve(cp, k1.interp, ch);
            s[k].x1[ch] = cp[0];
            s[k].y1[ch] = cp[1];
            s[k].x2[ch] = cp[2];
            s[k].y2[ch] = cp[3];
        }
    }
    float ea[4], pa[4], eb[4], pb[4];
    quat ra, qa, rb, qb;
    mixprogressat(ratios, rot, pos, ea, &ra, &qa, pa, eb, &rb, &qb, pb, r, &s[0].rot0, &s[0].rot1, &s[0].pos0,
                  &s[0].pos1, s[0].x1, s[0].y1, s[0].x2, s[0].y2, &s[1].rot0, &s[1].rot1, &s[1].pos0, &s[1].pos1,
                  s[1].x1, s[1].y1, s[1].x2, s[1].y2, mode);
}

// Settings as at start-up, ErrorAdmittancePosition included.
class MixTest : public TrackTest {
protected:
    void SetUp() override
    {
        TrackTest::SetUp();
        ErrorAdmittancePosition = 0.06f;
        mixtrack(tkM).count = 0;
        mixerrorleftclear();
    }
    void TearDown() override
    {
        ErrorAdmittancePosition = 0.06f;
        TrackTest::TearDown();
    }
};
