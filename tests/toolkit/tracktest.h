// Shared helpers of the track tests: scratch tracks, keys and captured output.
#pragma once

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "options/options.h"
#include "support/support.h"
#include "toolkit/toolkit.h"

// Scratch tracks in static storage (a track never lives on the stack).
inline bonetrack& scratchtrack(int k)
{
    static bonetrack tracks[4];
    return tracks[k];
}

struct keyinit {
    int frame;
    vec3 pos{0.0f, 0.0f, 0.0f};
    quat rot{0.0f, 0.0f, 0.0f, 1.0f};
};

// A key with linear curves; every interpolation byte is set.
inline bonekey makekey(const char* name, int frame, vec3 pos = {0, 0, 0}, quat rot = {0, 0, 0, 1})
{
    bonekey k{};
    std::strncpy(k.name, name, namebytes - 1);
    k.frame = frame;
    k.pos = pos;
    k.rot = rot;
    vmdmakebezierblock(k.interp, 20, 20, 20, 20, 20, 20, 20, 20, 107, 107, 107, 107, 107, 107, 107, 107);
    return k;
}

// Fills track t with keys named "bone", flags 0xFF.
inline bonetrack& filltrack(int t, const std::vector<keyinit>& keys)
{
    bonetrack& tr = scratchtrack(t);
    tr.count = static_cast<std::int32_t>(keys.size());
    for (std::size_t i = 0; i < keys.size(); i++) {
        tr.keys[i] = makekey("bone", keys[i].frame, keys[i].pos, keys[i].rot);
        tr.flags[i] = 0xFF;
    }
    return tr;
}

inline std::vector<int> framesof(const bonetrack& t)
{
    std::vector<int> f;
    for (int i = 0; i < t.count; i++) f.push_back(t.keys[i].frame);
    return f;
}

// The key bytes and flags in use, for "nothing changed" checks.
inline std::string snapshot(const bonetrack& t)
{
    std::string s(reinterpret_cast<const char*>(&t.count), sizeof t.count);
    s.append(reinterpret_cast<const char*>(t.keys), sizeof(bonekey) * static_cast<std::size_t>(t.count));
    s.append(reinterpret_cast<const char*>(t.flags), static_cast<std::size_t>(t.count));
    return s;
}

// The curve (x1, y1, x2, y2) of channel ch of a key, as the toolkit reads it.
inline std::vector<float> curveof(const bonekey& key, int ch)
{
    float cp[4];
    beziergetcurve(cp, key.interp, ch);
    return {cp[0], cp[1], cp[2], cp[3]};
}

inline const std::vector<float> linearcurve{20, 20, 107, 107};

// The curve computed apart from the toolkit, in double: one coordinate at the
// parameter t, the parameter of the time x by 60 halvings (x(t) never decreases for
// control points in 0..127), and the value y (0..127) at the time x.
inline double refcoord(double t, double p1, double p2)
{
    double w = 1.0 - t;
    return 3.0 * w * w * t * p1 + 3.0 * w * t * t * p2 + 127.0 * t * t * t;
}

inline double refparam(double x, double x1, double x2)
{
    double lo = 0.0;
    double hi = 1.0;
    for (int k = 0; k < 60; k++) {
        double mid = (lo + hi) / 2.0;
        if (refcoord(mid, x1, x2) < x)
            lo = mid;
        else
            hi = mid;
    }
    return (lo + hi) / 2.0;
}

inline double refcurve(double x, double x1, double y1, double x2, double y2)
{
    return refcoord(refparam(x, x1, x2), y1, y2);
}

inline quat axisangle(float ax, float ay, float az, double degrees)
{
    double h = degrees * 3.141592653589793 / 360.0;
    float s = static_cast<float>(std::sin(h));
    return quat{ax * s, ay * s, az * s, static_cast<float>(std::cos(h))};
}

inline double degreesbetween(const quat& a, const quat& b)
{
    return static_cast<double>(quatanglebetween(&a, &b)) * 180.0 / 3.141592653589793;
}

// Settings and console state as at start-up, before and after every test.
class TrackTest : public testing::Test {
protected:
    void SetUp() override { reset(); }
    void TearDown() override { reset(); }
    static void reset()
    {
        Fitting.level = 3;
        Info.displayLevel = 0;
        japaneseuser = 0;
        sjisconsole = 0;
    }
    static void capture() { testing::internal::CaptureStdout(); }
    static std::string captured() { return testing::internal::GetCapturedStdout(); }
};
