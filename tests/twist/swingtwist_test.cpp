// Swing-twist decomposition: known splits, axis length, the properties that define
// the split, and the behaviour for an axis opposite +Y and for a zero axis.
#include <bit>
#include <cmath>
#include <cstdint>
#include <random>

#include <gtest/gtest.h>

#include "toolkit/toolkit.h"
#include "twist/twist.h"

namespace {

// Used as the default bound in near() and as the limit for the cross length, the dot product and
// the distance checks below.
constexpr float tol = 1e-5f;

// The rotation by angle a (degrees) about the unit axis (x, y, z), built in double.
quat rotation(double x, double y, double z, double deg)
{
    // h is half the angle in radians, so the quaternion is (axis·sin h, cos h). For example, 40
    // degrees about Y gives h = 20°, which is about (0, 0.342, 0, 0.940).
    double h = deg * 3.141592653589793 / 360.0;
    return quat{static_cast<float>(x * std::sin(h)), static_cast<float>(y * std::sin(h)),
                static_cast<float>(z * std::sin(h)), static_cast<float>(std::cos(h))};
}

// q and -q stand for the same rotation. The tests use this to check that the sign of the input
// does not change the split.
quat negated(const quat& q)
{
    return quat{-q.x, -q.y, -q.z, -q.w};
}

// Compares bit patterns, so 0.0 and -0.0 differ. It is used where a result must be identical, not
// merely equal.
bool samebits(const quat& a, const quat& b)
{
    return std::bit_cast<std::uint32_t>(a.x) == std::bit_cast<std::uint32_t>(b.x) &&
           std::bit_cast<std::uint32_t>(a.y) == std::bit_cast<std::uint32_t>(b.y) &&
           std::bit_cast<std::uint32_t>(a.z) == std::bit_cast<std::uint32_t>(b.z) &&
           std::bit_cast<std::uint32_t>(a.w) == std::bit_cast<std::uint32_t>(b.w);
}

// Uses float ==, so -0.0 equals 0.0. It is used where only the sign of a zero component may
// differ.
bool equal(const quat& a, const quat& b)
{
    return a.x == b.x && a.y == b.y && a.z == b.z && a.w == b.w;
}

// Largest component difference of a and b, or of a and -b when that is smaller.
float distanceuptosign(const quat& a, const quat& b)
{
    // same is the largest distance to b and opp the largest distance to -b. For a = (0,0,0,1) and
    // b = (0,0,0,-1), same is 2 and opp is 0, so the result is 0: the two are the same rotation.
    float same = std::fmax(std::fmax(std::fabs(a.x - b.x), std::fabs(a.y - b.y)),
                           std::fmax(std::fabs(a.z - b.z), std::fabs(a.w - b.w)));
    float opp = std::fmax(std::fmax(std::fabs(a.x + b.x), std::fabs(a.y + b.y)),
                          std::fmax(std::fabs(a.z + b.z), std::fabs(a.w + b.w)));
    return std::fmin(same, opp);
}

::testing::AssertionResult near(const quat& got, const quat& want, float eps = tol)
{
    // Each component must lie within eps. On failure, both quaternions are printed.
    if (std::fabs(got.x - want.x) <= eps && std::fabs(got.y - want.y) <= eps && std::fabs(got.z - want.z) <= eps &&
        std::fabs(got.w - want.w) <= eps)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "(" << got.x << ", " << got.y << ", " << got.z << ", " << got.w
                                         << ") vs (" << want.x << ", " << want.y << ", " << want.z << ", " << want.w
                                         << ")";
}

// Seeded generator, so each test sees the same cases on every run, and the case index in a message
// is enough to reproduce a failure.
class Randomquats {
public:
    explicit Randomquats(unsigned seed) : gen(seed) {}
    quat unitquat()
    {
        // Four independent standard normals divided by their length give a direction uniform on
        // the unit 4-sphere. This is done in double, then rounded to float.
        double v[4], s = 0;
        for (double& c : v) {
            c = normal(gen);
            s += c * c;
        }
        s = std::sqrt(s);
        return quat{static_cast<float>(v[0] / s), static_cast<float>(v[1] / s), static_cast<float>(v[2] / s),
                    static_cast<float>(v[3] / s)};
    }
    // A unit axis whose y stays above -0.9: away from the band opposite +Y.
    quat unitaxis()
    {
        for (;;) {
            quat a = unitquat();
            // Length of the vector part in double. A part shorter than 1e-3 is drawn again rather
            // than divided by.
            double s = std::sqrt(static_cast<double>(a.x) * a.x + static_cast<double>(a.y) * a.y +
                                 static_cast<double>(a.z) * a.z);
            if (s < 1e-3) continue;
            // w is set to 0 because an axis is a pure vector here. The loop repeats until y >
            // -0.9.
            quat n{static_cast<float>(a.x / s), static_cast<float>(a.y / s), static_cast<float>(a.z / s), 0.0f};
            if (n.y > -0.9f) return n;
        }
    }

private:
    std::mt19937 gen;
    std::normal_distribution<double> normal{0.0, 1.0};
};

}  // namespace

TEST(quatswingtwist, KnownSplitsAndTheNegatedRotation)
{
    // c makes (c, c, c) a unit vector.
    const double c = 1.0 / std::sqrt(3.0);
    const quat y{0, 1, 0, 0};
    const quat diag{static_cast<float>(c), static_cast<float>(c), static_cast<float>(c), 0};
    const quat identity{0, 0, 0, 1};
    const quat twistY = rotation(0, 1, 0, 40);
    const quat swingX = rotation(1, 0, 0, 70);
    const quat twistdiag = rotation(c, c, c, -130);
    // Turning about an axis perpendicular to the diagonal.
    const double s = 1.0 / std::sqrt(2.0);
    // The dot product of (s, -s, 0) with (c, c, c) is sc - sc + 0 = 0.
    const quat swingperp = rotation(s, -s, 0, 55);
    quat ts, st, tsdiag, stdiag;
    // ts = twist·swing pairs with order 255 and st = swing·twist pairs with order 0. This matches
    // the reconstruction used in the property test below.
    quatmul(&ts, &twistY, &swingX);
    quatmul(&st, &swingX, &twistY);
    quatmul(&tsdiag, &twistdiag, &swingperp);
    quatmul(&stdiag, &swingperp, &twistdiag);

    struct row {
        const char* what;
        quat q, axis;
        std::uint8_t order;
        quat twist, swing;
    };
    // For a half turn about X with axis Y, q has no Y component, so the expected twist is the
    // identity and the swing is q itself.
    const row rows[] = {
        {"rotation about the axis alone", twistY, y, 255, twistY, identity},
        {"the same with w < 0", negated(twistY), y, 255, twistY, identity},
        {"rotation about a general axis alone", twistdiag, diag, 0, twistdiag, identity},
        {"half turn about X", quat{1, 0, 0, 0}, y, 255, identity, quat{1, 0, 0, 0}},
        {"half turn about X, swing first", quat{1, 0, 0, 0}, y, 0, identity, quat{1, 0, 0, 0}},
        {"twist after swing", ts, y, 255, twistY, swingX},
        {"twist before swing", st, y, 0, twistY, swingX},
        {"twist after swing about the diagonal", tsdiag, diag, 255, twistdiag, swingperp},
        {"twist before swing about the diagonal", stdiag, diag, 0, twistdiag, swingperp},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.what);
        quat swing, twist;
        ASSERT_EQ(quatswingtwist(&swing, &twist, &r.q, &r.axis, r.order), 0);
        // The expected twists are built with w >= 0 except the diagonal one.
        quat want = r.twist.w < 0 ? negated(r.twist) : r.twist;
        EXPECT_TRUE(near(twist, want));
        EXPECT_GE(twist.w, 0.0f);
        EXPECT_TRUE(near(swing, r.swing));

        // -q gives the same twist, bit for bit, and the same swing (zero components
        // may differ in sign), except when the swing's w is 0: a w of -0.0 is not
        // below 0 and keeps its sign.
        quat nswing, ntwist;
        quat nq = negated(r.q);
        ASSERT_EQ(quatswingtwist(&nswing, &ntwist, &nq, &r.axis, r.order), 0);
        EXPECT_TRUE(samebits(ntwist, twist));
        if (swing.w != 0.0f) {
            EXPECT_TRUE(equal(nswing, swing));
        }
    }
}

// quatswingtwistY must match the general call with axis +Y and order 255 bit for bit over 200
// random quaternions.
TEST(quatswingtwist, YEntryIsTheYAxisWithTwistAfterSwing)
{
    Randomquats rnd(7);
    const quat y{0, 1, 0, 0};
    for (int k = 0; k < 200; k++) {
        quat q = rnd.unitquat();
        quat s1, t1, s2, t2;
        ASSERT_EQ(quatswingtwistY(&s1, &t1, &q), 0);
        quatswingtwist(&s2, &t2, &q, &y, 255);
        EXPECT_TRUE(samebits(s1, s2) && samebits(t1, t2)) << "case " << k;
    }
}

// Checks that results do not change when an output points at the input.
TEST(quatswingtwist, OutputsMayBeTheInput)
{
    const quat q = rotation(0.6, 0.8, 0, 100);
    quat swing, twist;
    quatswingtwistY(&swing, &twist, &q);
    quat a = q, b = q;
    // Here a is both the swing output and the input; in the next call, b is both the twist output
    // and the input. Fresh s and t from q are the reference.
    quatswingtwistY(&a, &twist, &a);
    quatswingtwistY(&swing, &b, &b);
    quat s, t;
    quatswingtwistY(&s, &t, &q);
    EXPECT_TRUE(samebits(a, s));
    EXPECT_TRUE(samebits(b, t));
}

// Scaling by 2 or 0.5 changes only the exponent, so bit-for-bit equality is demanded. general has
// length 1 (0.2304 + 0.36 + 0.4096) and general3 is it times 3, which is not exact, so only 1e-6
// is asked.
TEST(quatswingtwist, AxisLengthDoesNotMatter)
{
    Randomquats rnd(11);
    const quat unit{0, 1, 0, 0};
    const quat longer{0, 2, 0, 0};
    const quat shorter{0, 0.5f, 0, 0};
    const quat general{0.48f, -0.6f, 0.64f, 0};
    const quat general3{1.44f, -1.8f, 1.92f, 0};
    for (int k = 0; k < 100; k++) {
        quat q = rnd.unitquat();
        for (std::uint8_t order : {std::uint8_t{0}, std::uint8_t{255}}) {
            quat s0, t0, s1, t1;
            quatswingtwist(&s0, &t0, &q, &unit, order);
            quatswingtwist(&s1, &t1, &q, &longer, order);
            EXPECT_TRUE(samebits(s0, s1) && samebits(t0, t1)) << "length 2, case " << k;
            quatswingtwist(&s1, &t1, &q, &shorter, order);
            EXPECT_TRUE(samebits(s0, s1) && samebits(t0, t1)) << "length 0.5, case " << k;

            quatswingtwist(&s0, &t0, &q, &general, order);
            quatswingtwist(&s1, &t1, &q, &general3, order);
            EXPECT_TRUE(near(s0, s1, 1e-6f)) << "case " << k;
            EXPECT_TRUE(near(t0, t1, 1e-6f)) << "case " << k;
        }
    }
}

// The direction of an axis at any finite length: a squared length beyond a float, or
// below its normal range, is no reason for a direction that is not of unit length. A
// squared length of 0 in float is no direction.
TEST(twistunitaxis, EveryFiniteLengthGivesTheUnitDirection)
{
    struct Row {
        quat axis;
        bool direction;
        quat unit;  // when it has one
    };
    // In float, 2e19 squared is 4e38, above the largest float. 3e-23 squared, about 9e-46, rounds
    // to the smallest subnormal and is not 0. 1e-30 squared, 1e-60, rounds to 0. The last row has
    // a zero vector part, and its w of 1 does not count.
    const Row rows[] = {
        {{0.0f, 0.6f, 0.8f, 0}, true, {0.0f, 0.6f, 0.8f, 0}},
        {{2e19f, 0.0f, 0.0f, 0}, true, {1.0f, 0.0f, 0.0f, 0}},
        {{3e-23f, 0.0f, 0.0f, 0}, true, {1.0f, 0.0f, 0.0f, 0}},
        {{0.0f, 4e-23f, -3e-23f, 0}, true, {0.0f, 0.8f, -0.6f, 0}},
        {{1e-22f, 1e-22f, 1e-22f, 0}, true, {0.57735027f, 0.57735027f, 0.57735027f, 0}},
        {{1e-19f, 0.0f, 1e-19f, 0}, true, {0.70710678f, 0.0f, 0.70710678f, 0}},
        {{1e-30f, 0.0f, 0.0f, 0}, false, {}},
        {{1e-45f, 0.0f, 0.0f, 0}, false, {}},
        {{0.0f, 0.0f, 0.0f, 1.0f}, false, {}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(testing::Message() << r.axis.x << " " << r.axis.y << " " << r.axis.z);
        // Filled with 9s so that a false result can be shown to leave the output untouched.
        quat out{9.0f, 9.0f, 9.0f, 9.0f};
        ASSERT_EQ(twistunitaxis(&out, &r.axis), r.direction);
        if (!r.direction) {
            EXPECT_TRUE(samebits(out, quat{9.0f, 9.0f, 9.0f, 9.0f}));
            continue;
        }
        EXPECT_NEAR(out.x, r.unit.x, 1e-7f);
        EXPECT_NEAR(out.y, r.unit.y, 1e-7f);
        EXPECT_NEAR(out.z, r.unit.z, 1e-7f);
        EXPECT_EQ(out.w, 0.0f);
        // Length measured in double, so the check is not limited by float rounding of the sum.
        const double len = std::sqrt(static_cast<double>(out.x) * out.x + static_cast<double>(out.y) * out.y +
                                     static_cast<double>(out.z) * out.z);
        EXPECT_NEAR(len, 1.0, 1e-6);
    }
}

TEST(quatswingtwist, TwistAlongAxisSwingAcrossItAndTheyComposeToQ)
{
    // The seed is printed in every message along with the case index.
    constexpr unsigned seed = 2024;
    Randomquats rnd(seed);
    for (int k = 0; k < 2000; k++) {
        quat q = rnd.unitquat();
        quat axis = rnd.unitaxis();
        // Axis lengths other than 1 are part of the contract.
        float scale = (k % 3 == 0) ? 1.0f : (k % 3 == 1 ? 0.25f : 4.0f);
        quat scaled{axis.x * scale, axis.y * scale, axis.z * scale, 0};
        for (std::uint8_t order : {std::uint8_t{0}, std::uint8_t{255}}) {
            quat swing, twist;
            quatswingtwist(&swing, &twist, &q, &scaled, order);
            quat cross;
            // The twist's vector part must be parallel to the unscaled axis, so its cross product
            // with the axis has near-zero length.
            veccross(&cross, &twist, &axis);
            EXPECT_LE(veclength(&cross), tol) << "seed " << seed << " case " << k;
            EXPECT_GE(twist.w, 0.0f) << "seed " << seed << " case " << k;
            // The swing's vector part must be perpendicular to the axis.
            float dot = swing.x * axis.x + swing.y * axis.y + swing.z * axis.z;
            EXPECT_LE(std::fabs(dot), tol) << "seed " << seed << " case " << k;
            quat back;
            // Order 0 reconstructs as swing·twist and any other order as twist·swing. The product
            // is compared with q up to sign.
            if (order != 0)
                quatmul(&back, &twist, &swing);
            else
                quatmul(&back, &swing, &twist);
            EXPECT_LE(distanceuptosign(back, q), tol) << "seed " << seed << " case " << k << " order " << int{order};

            // Negating q must give a bit-identical twist and a swing equal under float ==.
            quat nq = negated(q), nswing, ntwist;
            quatswingtwist(&nswing, &ntwist, &nq, &scaled, order);
            EXPECT_TRUE(samebits(ntwist, twist) && equal(nswing, swing)) << "seed " << seed << " case " << k;
        }
    }
}

// The axes -Y and +Y must give the same swing and twist up to sign.
TEST(quatswingtwist, AxisOppositeYTwistsLikeY)
{
    Randomquats rnd(5);
    const quat up{0, 1, 0, 0};
    const quat down{0, -1, 0, 0};
    const quat nearlydown{2e-5f, -1, 0, 0};  // inside the band where no shortest arc is built
    for (int k = 0; k < 200; k++) {
        quat q = rnd.unitquat();
        for (std::uint8_t order : {std::uint8_t{0}, std::uint8_t{255}}) {
            quat s0, t0, s1, t1;
            quatswingtwist(&s0, &t0, &q, &up, order);
            quatswingtwist(&s1, &t1, &q, &down, order);
            EXPECT_LE(distanceuptosign(t0, t1), 1e-6f) << "case " << k;
            EXPECT_LE(distanceuptosign(s0, s1), 1e-6f) << "case " << k;

            // Near -Y the results must still be finite, keep the twist along the axis, and rebuild
            // q.
            quatswingtwist(&s1, &t1, &q, &nearlydown, order);
            EXPECT_TRUE(std::isfinite(t1.x) && std::isfinite(t1.y) && std::isfinite(t1.z) && std::isfinite(t1.w));
            quat cross;
            veccross(&cross, &t1, &nearlydown);
            EXPECT_LE(veclength(&cross), tol) << "case " << k;
            quat back;
            if (order != 0)
                quatmul(&back, &t1, &s1);
            else
                quatmul(&back, &s1, &t1);
            EXPECT_LE(distanceuptosign(back, q), tol) << "case " << k;
        }
    }
}

TEST(quatswingtwist, ZeroAxisGivesIdentityTwistAndCanonicalQ)
{
    const quat zero{0, 0, 0, 0.5f};  // w of the axis is never read
    const quat identity{0, 0, 0, 1};
    // One w > 0 case, one w < 0 case, and a half turn with w = 0, which is not below 0 and so is
    // expected unchanged.
    const quat qs[] = {rotation(0.6, 0.8, 0, 100), negated(rotation(0, 0.6, 0.8, 30)), quat{1, 0, 0, 0}};
    for (const quat& q : qs) {
        for (std::uint8_t order : {std::uint8_t{0}, std::uint8_t{255}}) {
            quat swing, twist;
            ASSERT_EQ(quatswingtwist(&swing, &twist, &q, &zero, order), 0);
            // With a zero axis the twist must be exactly (0,0,0,1) and the swing must be q with w
            // made non-negative, bit for bit.
            EXPECT_TRUE(samebits(twist, identity));
            quat want = q.w < 0 ? negated(q) : q;
            EXPECT_TRUE(samebits(swing, want));
        }
    }
}
