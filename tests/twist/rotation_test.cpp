// What the swing-twist decomposition relies on of the rotation primitives.
#include <cmath>

#include <gtest/gtest.h>

#include "toolkit/toolkit.h"

namespace {

bool equal(const quat& a, const quat& b)
{
    return a.x == b.x && a.y == b.y && a.z == b.z && a.w == b.w;
}

bool finite(const quat& q)
{
    return std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z) && std::isfinite(q.w);
}

}  // namespace

TEST(quatmul, OutputMayBeEitherOperand)
{
    const quat p{0.1f, -0.2f, 0.3f, 0.9273618f};
    const quat q{-0.5f, 0.1f, 0.7f, 0.5f};
    quat want;
    quatmul(&want, &p, &q);
    EXPECT_FLOAT_EQ(want.w, 0.9273618f * 0.5f + 0.05f + 0.02f - 0.21f);

    quat a = p;
    quatmul(&a, &a, &q);
    EXPECT_TRUE(equal(a, want));
    quat b = q;
    quatmul(&b, &p, &b);
    EXPECT_TRUE(equal(b, want));
}

TEST(quatmulpos, NegatesAProductWithNegativeWButNotMinusZero)
{
    // Two turns of 120 degrees about Z: the plain product has w = -0.5.
    const quat t{0, 0, 0.8660254f, 0.5f};
    quat plain, pos;
    quatmul(&plain, &t, &t);
    ASSERT_LT(plain.w, 0.0f);
    quatmulpos(&pos, &t, &t);
    EXPECT_TRUE(equal(pos, quat{-plain.x, -plain.y, -plain.z, -plain.w}));
    quat alias = t;
    quatmulpos(&alias, &alias, &t);
    EXPECT_TRUE(equal(alias, pos));

    // A half turn about X written with w = -0.0, times the identity: the product's
    // w is -0.0, which is not below 0, so nothing is negated.
    const quat half{1, 0, 0, -0.0f};
    const quat id{0, 0, 0, 1};
    quatmulpos(&pos, &half, &id);
    EXPECT_EQ(pos.x, 1.0f);
    EXPECT_EQ(pos.w, 0.0f);
    EXPECT_TRUE(std::signbit(pos.w));
}

TEST(quatfromto, ShortestArcAndTheParallelBand)
{
    const quat x{1, 0, 0, 0}, y{0, 1, 0, 0};
    quat r;
    quatfromto(&r, &x, &y);
    EXPECT_TRUE(equal(r, quat{0, 0, 0.70710677f, 0.70710677f}));

    const quat dirs[] = {x, y, {0, 0, 1, 0}, {0.48f, -0.6f, 0.64f, 0}};
    for (const quat& a : dirs) {
        quat minus{-a.x, -a.y, -a.z, 0};
        quatfromto(&r, &a, &a);
        EXPECT_TRUE(equal(r, quat{0, 0, 0, 1}));
        quatfromto(&r, &a, &minus);
        EXPECT_TRUE(equal(r, quat{0, 0, 0, -1}));
    }

    // |a x b| below 1e-4 counts as parallel or opposite. Just past the band the
    // opposite direction gives a near half turn about -Z instead of (0, 0, 0, -1).
    struct row {
        double angle;  // radians from +X towards +Y
        bool parallel;
    };
    const row rows[] = {{5e-5, true}, {-9e-5, true}, {1.5e-4, false}, {1e-3, false}};
    for (const row& c : rows) {
        quat b{static_cast<float>(std::cos(c.angle)), static_cast<float>(std::sin(c.angle)), 0, 0};
        quat nb{-b.x, -b.y, 0, 0};
        quatfromto(&r, &x, &nb);
        if (c.parallel) {
            EXPECT_TRUE(equal(r, quat{0, 0, 0, -1})) << "angle " << c.angle;
            quatfromto(&r, &x, &b);
            EXPECT_TRUE(equal(r, quat{0, 0, 0, 1})) << "angle " << c.angle;
        } else {
            EXPECT_GE(r.w, 0.0f) << "angle " << c.angle;
            EXPECT_LT(r.z, -0.999f) << "angle " << c.angle;
        }
    }
}

TEST(quatfromto, DotJustPastOneStillGivesFiniteRoots)
{
    // Slightly long directions: the cross product is outside the band but the dot
    // product passes +1 or -1.
    const quat a{1, 0, 0, 0};
    const quat b{1.00001f, 2e-4f, 0, 0};
    const quat c{-1.00001f, 2e-4f, 0, 0};
    ASSERT_GT(a.x * b.x, 1.0f);
    ASSERT_LT(a.x * c.x, -1.0f);
    quat r;
    quatfromto(&r, &a, &b);
    EXPECT_TRUE(finite(r));
    EXPECT_EQ(r.z, 0.0f);  // sin of the half angle taken as 0
    quatfromto(&r, &a, &c);
    EXPECT_TRUE(finite(r));
    EXPECT_EQ(r.w, 0.0f);  // cos of the half angle taken as 0
    EXPECT_GT(r.z, 1.0f - 1e-5f);
}
