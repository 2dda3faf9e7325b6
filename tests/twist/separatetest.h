// Shared by the tests of the per-key twist separation: a small track builder (heap
// tracks sized to their keys), a sampler of its own in double, and a fixture that
// sets and restores every global the separation reads or writes.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "tests/twist/armsplittest.h"

namespace separatetest {

using namespace armsplittest;

constexpr std::int32_t modeYaxis = 0xFF;

struct curve4 {
    std::uint8_t x1, y1, x2, y2;
};
constexpr curve4 linear{20, 20, 107, 107};

// A track of keys on the heap, with room for one more key than it holds.
struct testtrack {
    std::vector<bonekey> keys;
    std::vector<std::uint8_t> flags;
    std::int32_t count = 0;

    explicit testtrack(int capacity = 64) : keys(static_cast<std::size_t>(capacity) + 1), flags(keys.size(), 0xA5) {}

    // Appends a key: name, frame, rotation, rotation curve; position and the X, Y, Z
    // curves are made distinct per key so that a copy can be told from the source.
    void add(std::int32_t frame, const quat& rot, curve4 r = linear, std::uint8_t flag = 0xFF,
             const char* name = "src")
    {
        bonekey& k = keys[static_cast<std::size_t>(count)];
        k = bonekey{};
        std::strncpy(k.name, name, sizeof k.name - 1);
        k.frame = frame;
        k.pos = vec3{0.5f * static_cast<float>(count), -1.25f, 3.0f + static_cast<float>(frame)};
        k.rot = rot;
        std::uint8_t c = static_cast<std::uint8_t>(10 + count % 50);
        vmdsetbezierX(keys.data(), count, c, 11, 90, 100);
        vmdsetbezierY(keys.data(), count, 30, c, 80, 110);
        vmdsetbezierZ(keys.data(), count, 40, 50, c, 120);
        vmdsetbezierR(keys.data(), count, r.x1, r.y1, r.x2, r.y2);
        flags[static_cast<std::size_t>(count)] = flag;
        count++;
    }
    bonekey* data() { return keys.data(); }
    std::uint8_t* flagdata() { return flags.data(); }
};

inline curve4 rcurve(const bonekey& k)
{
    return curve4{k.interp[33], k.interp[7], k.interp[11], k.interp[15]};
}

inline bool operator==(curve4 a, curve4 b)
{
    return a.x1 == b.x1 && a.y1 == b.y1 && a.x2 == b.x2 && a.y2 == b.y2;
}

// Positions, the X, Y and Z curve values, and the frame of two keys are the same.
inline bool samebody(const bonekey& a, const bonekey& b)
{
    static constexpr int xyzbytes[12] = {0, 4, 8, 12, 1, 5, 9, 13, 32, 6, 10, 14};
    for (int i : xyzbytes)
        if (a.interp[i] != b.interp[i]) return false;
    return a.frame == b.frame && samebits(a.pos.x, b.pos.x) && samebits(a.pos.y, b.pos.y) &&
           samebits(a.pos.z, b.pos.z);
}

inline quat canonical(quat q)
{
    return q.w < 0.0f ? negated(q) : q;
}

// Double-precision sampler of a track as a player shows it: the later key's
// rotation curve, found by bisection, and the short-way slerp of the canonical keys.
struct qd {
    double x, y, z, w;
};

inline qd toqd(const quat& q)
{
    quat c = canonical(q);
    return qd{c.x, c.y, c.z, c.w};
}

inline double bezd(double t, double p1, double p2)
{
    double s = 1.0 - t;
    return 3.0 * s * s * t * p1 + 3.0 * s * t * t * p2 + t * t * t * 127.0;
}

inline double curveprogress(const curve4& c, double x)
{
    double lo = 0.0, hi = 1.0;
    for (int i = 0; i < 60; i++) {
        double m = (lo + hi) / 2.0;
        if (bezd(m, c.x1, c.x2) < x)
            lo = m;
        else
            hi = m;
    }
    return bezd((lo + hi) / 2.0, c.y1, c.y2) / 127.0;
}

inline qd slerpd(qd a, qd b, double s)
{
    double d = a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
    if (d < 0.0) {
        b = qd{-b.x, -b.y, -b.z, -b.w};
        d = -d;
    }
    double wa = 1.0 - s, wb = s;
    if (d < 0.9999999) {
        double th = std::acos(d);
        wa = std::sin((1.0 - s) * th) / std::sin(th);
        wb = std::sin(s * th) / std::sin(th);
    }
    return qd{wa * a.x + wb * b.x, wa * a.y + wb * b.y, wa * a.z + wb * b.z, wa * a.w + wb * b.w};
}

inline qd sampletrack(const bonekey* keys, int count, double f)
{
    if (f <= keys[0].frame) return toqd(keys[0].rot);
    if (f >= keys[count - 1].frame) return toqd(keys[count - 1].rot);
    int i = 0;
    while (keys[i + 1].frame <= f) i++;
    double n = static_cast<double>(keys[i + 1].frame) - keys[i].frame;
    double s = curveprogress(rcurve(keys[i + 1]), 127.0 * (f - keys[i].frame) / n);
    return slerpd(toqd(keys[i].rot), toqd(keys[i + 1].rot), s);
}

inline qd muld(const qd& p, const qd& q)
{
    return qd{p.w * q.x + p.x * q.w + p.y * q.z - p.z * q.y, p.w * q.y + p.y * q.w + p.z * q.x - p.x * q.z,
              p.w * q.z + p.z * q.w + p.x * q.y - p.y * q.x, p.w * q.w - p.x * q.x - p.y * q.y - p.z * q.z};
}

// Degrees between two rotations of any length.
inline double angledegd(const qd& p, const qd& q)
{
    double lp = std::sqrt(p.x * p.x + p.y * p.y + p.z * p.z + p.w * p.w);
    double lq = std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w);
    double d = std::fabs(p.x * q.x + p.y * q.y + p.z * q.z + p.w * q.w) / (lp * lq);
    return 2.0 * std::acos(std::min(1.0, d)) * 180.0 / pi;
}

// The twist report of the current file as strings.
inline std::vector<std::string> reportlines()
{
    std::vector<std::string> out;
    for (int i = 0; i < numtwistwarn && i < twistwarnlines; i++) out.emplace_back(twistwarnlist[i]);
    return out;
}

// ArmSplit's globals, and further the fitting level, the conversion range, the
// abnormal-frame lists and the report switch, all restored after each test.
class Separate : public ArmSplit {
protected:
    void SetUp() override
    {
        ArmSplit::SetUp();
        savedlevel = Fitting.level;
        savedfrom = convFromFrame;
        savedwarnoff = twistwarnoff;
        Fitting.level = 3;
        convFromFrame = 0;
        twistwarnoff = 0;
        clearabnormal();
    }
    void TearDown() override
    {
        Fitting.level = savedlevel;
        convFromFrame = savedfrom;
        twistwarnoff = savedwarnoff;
        clearabnormal();
        ArmSplit::TearDown();
    }
    static void clearabnormal()
    {
        std::fill(std::begin(abnormalframesL), std::end(abnormalframesL), -1);
        std::fill(std::begin(abnormalframesR), std::end(abnormalframesR), -1);
        numabnormalframesL = 0;
        numabnormalframesR = 0;
    }

private:
    std::int8_t savedlevel = 3;
    std::int32_t savedfrom = 0;
    std::uint8_t savedwarnoff = 0;
};

}  // namespace separatetest
