// Shared by the tests of the arm twist split: rotations, comparisons, a fixture
// that sets and restores the globals the split reads and writes, and one call of
// the core with every argument named.
#pragma once

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <random>

#include <gtest/gtest.h>

#include "options/options.h"
#include "support/support.h"
#include "toolkit/toolkit.h"
#include "twist/twist.h"

namespace armsplittest {

constexpr std::int32_t modeStd = 0;
constexpr std::int32_t modeFWD = 3;
constexpr std::int32_t modeElbow = 0xEC;
constexpr std::int32_t modeSleeve = 0xEF;
constexpr double pi = 3.141592653589793;

// The rotation by deg degrees about the direction (x, y, z), built in double.
inline quat rotation(double x, double y, double z, double deg)
{
    double len = std::sqrt(x * x + y * y + z * z);
    double h = deg * pi / 360.0;
    double s = std::sin(h) / len;
    return quat{static_cast<float>(x * s), static_cast<float>(y * s), static_cast<float>(z * s),
                static_cast<float>(std::cos(h))};
}

// A uniformly random unit rotation, of either sign.
inline quat randomrotation(std::mt19937& rng)
{
    std::normal_distribution<double> n(0.0, 1.0);
    double x = n(rng), y = n(rng), z = n(rng), w = n(rng);
    double len = std::sqrt(x * x + y * y + z * z + w * w);
    return quat{static_cast<float>(x / len), static_cast<float>(y / len), static_cast<float>(z / len),
                static_cast<float>(w / len)};
}

inline double uniform(std::mt19937& rng, double lo, double hi)
{
    return std::uniform_real_distribution<double>(lo, hi)(rng);
}

inline quat negated(const quat& q)
{
    return quat{-q.x, -q.y, -q.z, -q.w};
}

inline bool samebits(float a, float b)
{
    return std::bit_cast<std::uint32_t>(a) == std::bit_cast<std::uint32_t>(b);
}

inline bool samebits(const quat& a, const quat& b)
{
    return samebits(a.x, b.x) && samebits(a.y, b.y) && samebits(a.z, b.z) && samebits(a.w, b.w);
}

inline bool samebits(const armsplitstate& a, const armsplitstate& b)
{
    return std::memcmp(&a, &b, sizeof a) == 0;
}

inline double distance(const quat& a, const quat& b)
{
    return std::fmax(std::fmax(std::fabs(static_cast<double>(a.x) - b.x), std::fabs(static_cast<double>(a.y) - b.y)),
                     std::fmax(std::fabs(static_cast<double>(a.z) - b.z), std::fabs(static_cast<double>(a.w) - b.w)));
}

inline double distanceuptosign(const quat& a, const quat& b)
{
    return std::fmin(distance(a, b), distance(a, negated(b)));
}

// p * q in double, rounded to float at the end.
inline quat product(const quat& p, const quat& q)
{
    double px = p.x, py = p.y, pz = p.z, pw = p.w, qx = q.x, qy = q.y, qz = q.z, qw = q.w;
    return quat{static_cast<float>(pw * qx + px * qw + py * qz - pz * qy),
                static_cast<float>(pw * qy + py * qw + pz * qx - px * qz),
                static_cast<float>(pw * qz + pz * qw + px * qy - py * qx),
                static_cast<float>(pw * qw - px * qx - py * qy - pz * qz)};
}

// The rotation angle of q in degrees, 0..360 (w may be negative).
inline double angledeg(const quat& q)
{
    double s = std::sqrt(static_cast<double>(q.x) * q.x + static_cast<double>(q.y) * q.y +
                         static_cast<double>(q.z) * q.z);
    return 2.0 * std::atan2(s, static_cast<double>(q.w)) * 180.0 / pi;
}

inline ::testing::AssertionResult near(const quat& got, const quat& want, double eps)
{
    if (distance(got, want) <= eps) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "(" << got.x << ", " << got.y << ", " << got.z << ", " << got.w
                                         << ") vs (" << want.x << ", " << want.y << ", " << want.z << ", "
                                         << want.w << ")";
}

// Every argument of one core call; the defaults are a plain call without state.
struct splitargs {
    quat rot{0.0f, 0.0f, 0.0f, 1.0f};
    quat axis{1.0f, 0.0f, 0.0f, 0.0f};
    quat axis2{1.0f, 0.0f, 0.0f, 0.0f};
    float ratio = 1.0f;
    float hinge = 0.0f;
    quat parent{0.0f, 0.0f, 0.0f, 1.0f};
    armsplitstate st{};
    std::uint8_t update = 0;
    bool collector = false;  // pass jumpframe
    std::int32_t jumpframe = 0;
    bool outputs = false;  // pass arguments 17 to 20
    std::int32_t mode = modeStd;
    std::int8_t side = 0;
    std::int32_t frame = 0;
};

// What a call left: outputs 17 to 20 start as sentinels so an unwritten one shows.
struct splitresult {
    quat rest{};
    quat twist{};
    armsplitstate st{};
    std::int32_t jumpframe = 0;
    float foutP = -999.0f;
    float foutM = -999.0f;
    std::uint8_t nnused = 0xA5;
    std::uint8_t tanginrange = 0xA5;
};

inline splitresult callcore(const splitargs& c)
{
    splitresult r;
    r.st = c.st;
    r.jumpframe = c.jumpframe;
    armtwistsplitcore(&r.rest, &r.twist, &c.rot, &c.axis, &c.axis2, c.ratio, c.hinge, &c.parent, &r.st.lastArm,
                      &r.st.valArm, &r.st.lastHand, &r.st.valHand, &r.st.lastSleeve, &r.st.valSleeve, c.update,
                      c.collector ? &r.jumpframe : nullptr, c.outputs ? &r.foutP : nullptr,
                      c.outputs ? &r.foutM : nullptr, c.outputs ? &r.nnused : nullptr,
                      c.outputs ? &r.tanginrange : nullptr, c.mode, c.side, c.frame);
    return r;
}

inline bool samebits(const splitresult& a, const splitresult& b)
{
    return samebits(a.rest, b.rest) && samebits(a.twist, b.twist) && samebits(a.st, b.st) &&
           a.jumpframe == b.jumpframe && samebits(a.foutP, b.foutP) && samebits(a.foutM, b.foutM) &&
           a.nnused == b.nnused && a.tanginrange == b.tanginrange;
}

// Sets the globals the split reads to quiet defaults (networks ready, no
// diagnostics, no report lines, no reset frames, English) and restores them after.
class ArmSplit : public ::testing::Test {
protected:
    void SetUp() override
    {
        nninit();
        savedNeuralNet = NeuralNet;
        savedDisplayLevel = Info.displayLevel;
        savedSleeveMode = SleeveMode;
        savedkSLV = kSLV;
        savedjapaneseuser = japaneseuser;
        savedsjisconsole = sjisconsole;
        NeuralNet = 0;
        Info.displayLevel = 0;
        SleeveMode = 0;
        kSLV = 1.0f;
        japaneseuser = 0;
        sjisconsole = 0;
        clearreport();
    }
    void TearDown() override
    {
        NeuralNet = savedNeuralNet;
        Info.displayLevel = savedDisplayLevel;
        SleeveMode = savedSleeveMode;
        kSLV = savedkSLV;
        japaneseuser = savedjapaneseuser;
        sjisconsole = savedsjisconsole;
        clearreport();
    }
    static void clearreport()
    {
        std::memset(twistwarnlist, 0, sizeof twistwarnlist);
        std::memset(twistwarnlistdlg, 0, sizeof twistwarnlistdlg);
        numtwistwarn = 0;
        twistwarnoff = 0;
        std::memset(resetframesL, 0, sizeof resetframesL);
        std::memset(resetframesR, 0, sizeof resetframesR);
        numresetframesL = 0;
        numresetframesR = 0;
    }

private:
    std::uint8_t savedNeuralNet = 0;
    std::int8_t savedDisplayLevel = 0;
    std::uint8_t savedSleeveMode = 0;
    float savedkSLV = 0.0f;
    std::uint8_t savedjapaneseuser = 0;
    std::uint8_t savedsjisconsole = 0;
};

}  // namespace armsplittest
