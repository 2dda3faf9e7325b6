/*
 * Checks the cubic curve helpers whose curves run from (0, 0) to (127, 127) with two inner control
 * points: the value and slope at a parameter, roots and parameters for an x, interpolated y, and
 * reading channel curves from a motion file. Hand-worked points come first, then exhaustive and
 * seeded random sweeps against double-precision references with error bounds. Last come the keys
 * of a real VMD file, parsed by a small local reader that keeps pointers into the file image.
 */
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/testfiles.h"
#include "tests/toolkit/tracktest.h"

namespace {

// VMD layout: a 30-byte signature and a 20-byte model name, the bone-key count,
// then 111-byte keys: name 15, frame 4, position 12, rotation 16, curves 64.
constexpr std::size_t vmdcountat = 50;
// The n-th key starts at 54 + 111 n: the 50 header bytes plus the 4-byte count; its 64-byte curve
// block sits 47 bytes in.
constexpr std::size_t vmdbonebytes = 15 + 4 + 3 * 4 + 4 * 4 + 64;
constexpr std::size_t vmdcurveat = 15 + 4 + 3 * 4 + 4 * 4;
static_assert(vmdbonebytes == 111);

// The curves pointer aims into the string the keys were read from, so it is valid only while that
// string lives unchanged.
struct filekey {
    std::string name;
    std::int32_t frame;
    const std::uint8_t* curves;  // the 64 bytes inside the file image
};

// Reads the 32-bit count at offset 50 with memcpy, in host byte order, then steps 111 bytes per
// key up to the smaller of the count and the whole keys present. An image under 54 bytes, or a
// zero or negative count, yields an empty vector.
std::vector<filekey> bonekeys(const std::string& data)
{
    std::vector<filekey> keys;
    std::int32_t count = 0;
    if (data.size() < vmdcountat + 4) return keys;
    std::memcpy(&count, data.data() + vmdcountat, 4);
    const auto* at = reinterpret_cast<const std::uint8_t*>(data.data()) + vmdcountat + 4;
    // Example: an image of 54 + 250 bytes gives room 2, so a count of 5 reads two keys and never
    // touches the partial third.
    std::size_t room = (data.size() - vmdcountat - 4) / vmdbonebytes;  // whole keys the file holds
    for (std::int32_t i = 0; i < count && static_cast<std::size_t>(i) < room; i++, at += vmdbonebytes) {
        filekey key;
        // strnlen stops at 15, so a name filling its field without a terminator is read whole and
        // never past the field.
        key.name.assign(reinterpret_cast<const char*>(at), strnlen(reinterpret_cast<const char*>(at), 15));
        std::memcpy(&key.frame, at + 15, 4);
        key.curves = at + vmdcurveat;
        keys.push_back(key);
    }
    return keys;
}

}  // namespace

TEST(Bezier, ValueAndSlopeAtKnownPoints)
{
    // With ends 0 and 127: 0.375 * 10 + 0.375 * 120 + 0.125 * 127 = 64.625.
    EXPECT_FLOAT_EQ(bezierval(0.5f, 10, 120), 64.625f);
    EXPECT_EQ(bezierval(0, 10, 120), 0.0f);
    EXPECT_EQ(bezierval(1, 10, 120), 127.0f);

    struct Row {
        float t, x1, y1, x2, y2, want;
    };
    // The rows cover the special cases: x1 = 0 with y1 = 10 (steeper than 127) returns 255, zero
    // over zero returns 1, and at the ends the slope is y1 / x1 = 10 / 40 or (127 - y2) / (127 -
    // x2) = 7 / 27.
    const Row rows[] = {
        {0.5f, 127, 0, 0, 0, -1},      // dx = -15.875, dy = 15.875
        {0.5f, 127, 127, 0, 0, 1},     // both -15.875
        {0, 20, 20, 107, 107, 1},
        {0, 0, 10, 64, 64, 255},       // steeper than 127
        {0, 0, 0, 64, 64, 1},          // stationary in both
        {0, 10, 0, 64, 64, 0},
        {0.5f, 40, 10, 100, 120, 43.375f / 30.875f},
        {0, 40, 10, 100, 120, 0.25f},  // y1 / x1 at the start
        {1, 40, 10, 100, 120, 7.0f / 27.0f},  // (127 - y2) / (127 - x2) at the end
    };
    for (const Row& r : rows)
        EXPECT_NEAR(bezierslope(r.t, r.x1, r.y1, r.x2, r.y2), r.want, 1e-6)
            << r.t << " " << r.x1 << " " << r.y1 << " " << r.x2 << " " << r.y2;
}

TEST(Bezier, RootsAndParameters)
{
    float roots[3];
    // x(0.5) with x1 = 127 and x2 = 0 is 0.375 * 127 + 0.125 * 127 = 63.5.
    ASSERT_GE(bezierroots(roots, 63.5f, 127, 0), 1);  // flat in x at t = 0.5
    EXPECT_NEAR(roots[0], 0.5f, 1e-3);

    // Diagonal control points make y equal x, so each quarter step from 0 to 127 must come back
    // unchanged.
    for (int i = 0; i <= 127 * 4; i++) {
        float x = static_cast<float>(i) / 4;
        EXPECT_NEAR(bezierinterp(x, 20, 20, 107, 107), x, 1e-4) << x;
        EXPECT_NEAR(bezierinterp(x, 64, 64, 90, 90), x, 1e-4) << x;
    }

    // Outside the curve no root lies in [0, 1]: the fallback.
    EXPECT_EQ(bezierroots(roots, -5, 20, 107), 0);
    EXPECT_EQ(bezierparam(-5, 20, 107), 0.0f);
    EXPECT_EQ(bezierparam(130, 20, 107), 1.0f);
}

// Float control points with x2 - x1 near 127/3 (where the fitting starts) leave the
// cubic a leading coefficient near 0: the parameter must still solve x(t) = x.
TEST(Bezier, ParameterSolvedWhereTheCubicAlmostVanishes)
{
    // x(t) has leading coefficient 127 + 3 x1 - 3 x2, zero at x2 - x1 = 42.333...; these gaps
    // straddle it by about a float step.
    for (float x1 : {0.0f, 10.0f, 26.7f, 40.0f, 55.0f, 84.6f}) {
        for (float gap : {42.333332f, 42.33334f, 42.3333f}) {
            const float x2 = x1 + gap;
            for (int i = 1; i < 127 * 2; i++) {
                const float x = static_cast<float>(i) / 2;
                // Mapping the parameter back must hit x within 2e-3 for the float solver and 1e-9
                // for the double one.
                EXPECT_NEAR(refcoord(bezierparam(x, x1, x2), x1, x2), x, 2e-3) << x1 << " " << x2 << " at " << x;
                EXPECT_NEAR(refcoord(bezierparamexact(x, x1, x2), x1, x2), x, 1e-9) << x1 << " " << x2 << " at " << x;
            }
        }
    }
    // Byte curves, where the closed form finds a root, keep its parameters.
    for (int x1 = 0; x1 <= 127; x1 += 7)
        for (int x2 = 0; x2 <= 127; x2 += 5)
            for (float x : {0.5f, 31.0f, 63.5f, 100.25f}) {
                float roots[3];
                ASSERT_GE(bezierroots(roots, x, static_cast<float>(x1), static_cast<float>(x2)), 1);
                // With integer control points bezierparam must return the first closed-form root
                // exactly.
                EXPECT_EQ(bezierparam(x, static_cast<float>(x1), static_cast<float>(x2)), roots[0]);
                EXPECT_NEAR(refcoord(bezierparamexact(x, x1, x2), x1, x2), x, 1e-9) << x1 << " " << x2 << " at " << x;
            }
    EXPECT_EQ(bezierparamexact(-1, 30, 90), 0.0);
    EXPECT_EQ(bezierparamexact(128, 30, 90), 1.0);
}

TEST(Bezier, EndTimesGiveEndParameters)
{
    float worst = 0;
    // All 16384 byte curves; the largest end miss is printed.
    for (int x1 = 0; x1 <= 127; x1++) {
        for (int x2 = 0; x2 <= 127; x2++) {
            float t0 = bezierparam(0, static_cast<float>(x1), static_cast<float>(x2));
            float t1 = bezierparam(127, static_cast<float>(x1), static_cast<float>(x2));
            EXPECT_NEAR(t0, 0, 0.01) << x1 << " " << x2;
            EXPECT_NEAR(t1, 1, 0.01) << x1 << " " << x2;
            worst = std::max({worst, std::fabs(t0), std::fabs(1 - t1)});
        }
    }
    std::printf("worst end parameter error: %g\n", static_cast<double>(worst));
}

// The curve against a double-precision bisection, on seeded random byte curves.
TEST(Bezier, InterpolationMatchesDoubleBisection)
{
    struct Case {
        double err;
        int x1, y1, x2, y2;
        float x;
    };
    std::mt19937 gen(4711);
    std::uniform_int_distribution<int> byte(0, 127);
    std::uniform_real_distribution<float> time(0.0f, 127.0f);
    constexpr int cases = 100000;
    std::vector<Case> all;
    all.reserve(cases);
    for (int i = 0; i < cases; i++) {
        Case c{0, byte(gen), byte(gen), byte(gen), byte(gen), time(gen)};
        float y = bezierinterp(c.x, static_cast<float>(c.x1), static_cast<float>(c.y1), static_cast<float>(c.x2),
                               static_cast<float>(c.y2));
        c.err = std::fabs(y - refcurve(c.x, c.x1, c.y1, c.x2, c.y2));
        all.push_back(c);
    }
    // After sorting, index 50000 is the median and the last five are the worst; at least 99000
    // cases must lie within 0.01.
    std::sort(all.begin(), all.end(), [](const Case& a, const Case& b) { return a.err < b.err; });
    double median = all[cases / 2].err;
    auto within = std::count_if(all.begin(), all.end(), [](const Case& c) { return c.err <= 0.01; });
    EXPECT_LE(median, 1e-4);
    EXPECT_GE(within, cases * 99 / 100);
    EXPECT_LE(all.back().err, 8.0);
    std::printf("median %g, %ld of %d within 0.01, worst:\n", median, static_cast<long>(within), cases);
    for (int i = cases - 5; i < cases; i++) {
        const Case& c = all[static_cast<std::size_t>(i)];
        std::printf("  %g at x = %.9g with (%d, %d, %d, %d)\n", c.err, static_cast<double>(c.x), c.x1, c.y1, c.x2,
                    c.y2);
    }
}

TEST(Bezier, CurvesReadFromInterpolationBlock)
{
    std::string data = readfile(TESTDATA "/babylon-mmd-tests/physics_toggle_test_yyb10th.vmd");
    std::vector<filekey> keys = bonekeys(data);
    ASSERT_EQ(keys.size(), 454u);

    // A key whose bytes 2 and 3 hold 0x63 0x0F: not curve values.
    auto marked = std::find_if(keys.begin(), keys.end(),
                               [](const filekey& k) { return k.curves[2] == 0x63 && k.curves[3] == 0x0F; });
    ASSERT_NE(marked, keys.end());
    // Every channel of this key falls back to 20, 20, 107, 107, a diagonal that maps 50 to 50.
    for (int ch : {bezierchR, bezierchX, bezierchY, bezierchZ}) {
        float cp[4] = {-1, -1, -1, -1};
        ASSERT_EQ(beziergetcurve(cp, marked->curves, ch), 0);
        EXPECT_EQ(cp[0], 20.0f) << ch;
        EXPECT_EQ(cp[1], 20.0f) << ch;
        EXPECT_EQ(cp[2], 107.0f) << ch;
        EXPECT_EQ(cp[3], 107.0f) << ch;
        EXPECT_NEAR(bezierinterp(50, cp[0], cp[1], cp[2], cp[3]), 50, 1e-4) << ch;
    }

    // A key with four different curves; x1 of Z and R come from row 2.
    auto curved =
        std::find_if(keys.begin(), keys.end(), [](const filekey& k) { return k.name == "D4" && k.frame == 20; });
    ASSERT_NE(curved, keys.end());
    // One row of x1, y1, x2, y2 per channel index 0 to 3; the rows differ, so bytes read for the
    // wrong channel fail.
    const float want[4][4] = {{0, 17, 127, 117}, {0, 127, 127, 0}, {0, 93, 33, 127}, {90, 0, 127, 52}};
    for (int ch = 0; ch < 4; ch++) {
        float cp[4];
        ASSERT_EQ(beziergetcurve(cp, curved->curves, ch), 0);
        for (int i = 0; i < 4; i++) EXPECT_EQ(cp[i], want[ch][i]) << ch << " " << i;
    }

    // Channel 4 is out of range: -1 comes back and the sentinel shows the output untouched.
    float cp[4] = {-1, -1, -1, -1};
    EXPECT_EQ(beziergetcurve(cp, curved->curves, 4), -1);
    EXPECT_EQ(cp[0], -1.0f);
}
