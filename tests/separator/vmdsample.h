// A VMD reader and a sampler of the tests' own, apart from the motion store and the
// toolkit: the bone and morph records of a file, and a bone's rotation and position
// at any frame as a player computes them (per channel Bezier easing from the later
// key's curve, spherical path for the rotation, the first and last key held).
#pragma once

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace vmdsample {

struct bonerec {
    std::string name;  // the 15 name bytes up to the first NUL
    std::int32_t frame = 0;
    std::array<float, 3> pos{};
    std::array<float, 4> rot{};
    std::array<std::uint8_t, 64> interp{};
};

struct morphrec {
    std::string name;
    std::int32_t frame = 0;
    float weight = 0.0f;
};

struct motion {
    bool ok = false;
    std::vector<bonerec> bones;
    std::vector<morphrec> morphs;
};

inline std::uint32_t get32(const std::string& d, std::size_t at)
{
    std::uint32_t v = 0;
    for (int k = 3; k >= 0; k--) v = v << 8 | static_cast<std::uint8_t>(d[at + static_cast<std::size_t>(k)]);
    return v;
}

inline float getfloat(const std::string& d, std::size_t at)
{
    const std::uint32_t v = get32(d, at);
    float f;
    std::memcpy(&f, &v, sizeof f);
    return f;
}

inline std::string getname(const std::string& d, std::size_t at, std::size_t width)
{
    std::string s = d.substr(at, width);
    return s.substr(0, s.find('\0'));
}

// Bones and morphs of a VMD's bytes; ok is false when the file is cut short.
inline motion read(const std::string& d)
{
    motion m;
    std::size_t at = 30 + 20;
    if (d.size() < at + 4) return m;
    const std::uint32_t nb = get32(d, at);
    at += 4;
    if (nb > (d.size() - at) / 111) return m;
    for (std::uint32_t i = 0; i < nb; i++, at += 111) {
        bonerec b;
        b.name = getname(d, at, 15);
        b.frame = static_cast<std::int32_t>(get32(d, at + 15));
        for (int k = 0; k < 3; k++) b.pos[static_cast<std::size_t>(k)] = getfloat(d, at + 19 + 4 * static_cast<std::size_t>(k));
        for (int k = 0; k < 4; k++) b.rot[static_cast<std::size_t>(k)] = getfloat(d, at + 31 + 4 * static_cast<std::size_t>(k));
        std::memcpy(b.interp.data(), d.data() + at + 47, 64);
        m.bones.push_back(b);
    }
    if (d.size() < at + 4) return m;
    const std::uint32_t nm = get32(d, at);
    at += 4;
    if (nm > (d.size() - at) / 23) return m;
    for (std::uint32_t i = 0; i < nm; i++, at += 23)
        m.morphs.push_back({getname(d, at, 15), static_cast<std::int32_t>(get32(d, at + 15)), getfloat(d, at + 19)});
    m.ok = true;
    return m;
}

// The keys of one bone in frame order.
inline std::vector<bonerec> keysof(const motion& m, const std::string& name)
{
    std::vector<bonerec> keys;
    for (const bonerec& b : m.bones)
        if (b.name == name) keys.push_back(b);
    std::stable_sort(keys.begin(), keys.end(), [](const bonerec& a, const bonerec& b) { return a.frame < b.frame; });
    return keys;
}

inline std::vector<int> framesof(const motion& m, const std::string& name)
{
    std::vector<int> f;
    for (const bonerec& b : keysof(m, name)) f.push_back(b.frame);
    return f;
}

// The eased progress (0..1) at the time ratio r of a curve with control points in
// 0..127, found by halving the curve's parameter.
inline double ease(double r, double x1, double y1, double x2, double y2)
{
    auto coord = [](double t, double p1, double p2) {
        const double w = 1.0 - t;
        return 3.0 * w * w * t * p1 + 3.0 * w * t * t * p2 + t * t * t;
    };
    double lo = 0.0, hi = 1.0;
    for (int k = 0; k < 60; k++) {
        const double mid = (lo + hi) / 2.0;
        if (coord(mid, x1 / 127.0, x2 / 127.0) < r)
            lo = mid;
        else
            hi = mid;
    }
    return coord((lo + hi) / 2.0, y1 / 127.0, y2 / 127.0);
}

// Channel ch (0 X, 1 Y, 2 Z, 3 R) of a key's curve; the first point's x of Z and R
// stands in the third row.
inline double easech(const bonerec& k, int ch, double r)
{
    const auto& b = k.interp;
    const std::size_t c = static_cast<std::size_t>(ch);
    const double x1 = ch >= 2 ? b[32 + c - 2] : b[c];
    return ease(r, x1, b[4 + c], b[8 + c], b[12 + c]);
}

struct pose {
    std::array<double, 3> pos{};
    std::array<double, 4> rot{0, 0, 0, 1};
};

inline std::array<double, 4> slerp(std::array<double, 4> a, std::array<double, 4> b, double t)
{
    double dot = a[0] * b[0] + a[1] * b[1] + a[2] * b[2] + a[3] * b[3];
    if (dot < 0) {
        for (double& v : b) v = -v;
        dot = -dot;
    }
    std::array<double, 4> out{};
    if (dot > 0.9999995) {
        for (int k = 0; k < 4; k++) out[static_cast<std::size_t>(k)] = a[static_cast<std::size_t>(k)] + t * (b[static_cast<std::size_t>(k)] - a[static_cast<std::size_t>(k)]);
    } else {
        const double th = std::acos(std::min(1.0, dot));
        const double s = std::sin(th);
        const double wa = std::sin((1 - t) * th) / s, wb = std::sin(t * th) / s;
        for (std::size_t k = 0; k < 4; k++) out[k] = wa * a[k] + wb * b[k];
    }
    const double n = std::sqrt(out[0] * out[0] + out[1] * out[1] + out[2] * out[2] + out[3] * out[3]);
    for (double& v : out) v /= n;
    return out;
}

inline pose keypose(const bonerec& k)
{
    pose p;
    for (std::size_t c = 0; c < 3; c++) p.pos[c] = k.pos[c];
    for (std::size_t c = 0; c < 4; c++) p.rot[c] = k.rot[c];
    return p;
}

// The bone's pose at frame; the rest pose for a bone without keys. Of keys sharing a
// frame the last one counts.
inline pose sample(const std::vector<bonerec>& keys, int frame)
{
    if (keys.empty()) return pose{};
    if (frame <= keys.front().frame) return keypose(keys.front());
    for (std::size_t i = 0; i + 1 < keys.size(); i++) {
        const bonerec& a = keys[i];
        const bonerec& b = keys[i + 1];
        if (frame >= b.frame) continue;
        const double r = static_cast<double>(frame - a.frame) / static_cast<double>(b.frame - a.frame);
        pose p;
        for (int c = 0; c < 3; c++) {
            const std::size_t u = static_cast<std::size_t>(c);
            p.pos[u] = a.pos[u] + easech(b, c, r) * (static_cast<double>(b.pos[u]) - a.pos[u]);
        }
        p.rot = slerp(keypose(a).rot, keypose(b).rot, easech(b, 3, r));
        return p;
    }
    return keypose(keys.back());
}

inline pose sample(const motion& m, const std::string& name, int frame) { return sample(keysof(m, name), frame); }

// The angle between two rotations, degrees.
inline double degreesapart(const std::array<double, 4>& a, const std::array<double, 4>& b)
{
    double dot = std::fabs(a[0] * b[0] + a[1] * b[1] + a[2] * b[2] + a[3] * b[3]);
    const double na = std::sqrt(a[0] * a[0] + a[1] * a[1] + a[2] * a[2] + a[3] * a[3]);
    const double nb = std::sqrt(b[0] * b[0] + b[1] * b[1] + b[2] * b[2] + b[3] * b[3]);
    dot = std::min(1.0, dot / (na * nb));
    return 2.0 * std::acos(dot) * 180.0 / 3.141592653589793;
}

// Hamilton product a·b and the vector v turned by q.
inline std::array<double, 4> mul(const std::array<double, 4>& a, const std::array<double, 4>& b)
{
    return {a[3] * b[0] + a[0] * b[3] + a[1] * b[2] - a[2] * b[1], a[3] * b[1] - a[0] * b[2] + a[1] * b[3] + a[2] * b[0],
            a[3] * b[2] + a[0] * b[1] - a[1] * b[0] + a[2] * b[3], a[3] * b[3] - a[0] * b[0] - a[1] * b[1] - a[2] * b[2]};
}

inline std::array<double, 3> turn(const std::array<double, 4>& q, const std::array<double, 3>& v)
{
    const std::array<double, 4> r = mul(mul(q, {v[0], v[1], v[2], 0.0}), {-q[0], -q[1], -q[2], q[3]});
    return {r[0], r[1], r[2]};
}

}  // namespace vmdsample
