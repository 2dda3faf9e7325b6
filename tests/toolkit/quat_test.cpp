#include <cmath>
#include <random>

#include <gtest/gtest.h>

#include "toolkit/toolkit.h"

namespace {

constexpr double pi = 3.141592653589793;
constexpr float tol = 1e-5f;

void expectquat(const quat& got, const quat& want, float eps = tol)
{
    EXPECT_NEAR(got.x, want.x, eps);
    EXPECT_NEAR(got.y, want.y, eps);
    EXPECT_NEAR(got.z, want.z, eps);
    EXPECT_NEAR(got.w, want.w, eps);
}

// The rotation by angle a (radians) about the unit axis (x, y, z), built in double.
quat rotation(double x, double y, double z, double a)
{
    return quat{static_cast<float>(x * std::sin(a / 2)), static_cast<float>(y * std::sin(a / 2)),
                static_cast<float>(z * std::sin(a / 2)), static_cast<float>(std::cos(a / 2))};
}

// Seeded random unit axes and rotations, normalised in double.
class Randomquats {
public:
    explicit Randomquats(unsigned seed) : gen(seed) {}
    quat unitquat()
    {
        double v[4], s = 0;
        for (double& c : v) {
            c = normal(gen);
            s += c * c;
        }
        s = std::sqrt(s);
        return quat{static_cast<float>(v[0] / s), static_cast<float>(v[1] / s), static_cast<float>(v[2] / s),
                    static_cast<float>(v[3] / s)};
    }
    void unitaxis(double* x, double* y, double* z)
    {
        double s;
        do {
            *x = normal(gen);
            *y = normal(gen);
            *z = normal(gen);
            s = std::sqrt(*x * *x + *y * *y + *z * *z);
        } while (s < 1e-3);
        *x /= s;
        *y /= s;
        *z /= s;
    }
    double uniform(double lo, double hi) { return std::uniform_real_distribution<double>(lo, hi)(gen); }

private:
    std::mt19937 gen;
    std::normal_distribution<double> normal{0.0, 1.0};
};

// v turned by q as q·(v, 0)·conj(q), with two plain products.
quat turn(const quat& q, const quat& v)
{
    quat c{-q.x, -q.y, -q.z, q.w}, t, r;
    quatmul(&t, &v, &c);
    quatmul(&r, &q, &t);
    return r;
}

}  // namespace

TEST(Rotation, ProductsOfKnownRotations)
{
    quat id{0, 0, 0, 1}, q{0.1f, -0.2f, 0.3f, 0.9273618f}, out;
    quatmul(&out, &id, &q);
    expectquat(out, q);

    quat z90{0, 0, 0.7071068f, 0.7071068f};
    quat turned = turn(z90, quat{1, 0, 0, 0});
    EXPECT_NEAR(turned.x, 0, tol);
    EXPECT_NEAR(turned.y, 1, tol);
    EXPECT_NEAR(turned.z, 0, tol);

    // 150° about X twice: the plain product has w < 0, the canonical one is negated.
    quat x150 = rotation(1, 0, 0, 5 * pi / 6);
    quatmul(&out, &x150, &x150);
    EXPECT_LT(out.w, -0.8f);
    quat pos;
    quatmulpos(&pos, &x150, &x150);
    expectquat(pos, quat{-out.x, -out.y, -out.z, -out.w}, 0);

    // 90° about X twice: w is exactly 0 and the product is left as it is.
    quat x90{0.7071068f, 0, 0, 0.7071068f};
    quatmulpos(&pos, &x90, &x90);
    EXPECT_EQ(pos.w, 0.0f);
    EXPECT_GT(pos.x, 0.99f);

    // The output may be an input.
    quat p = z90;
    quatmul(&p, &p, &z90);
    expectquat(p, quat{0, 0, 1, 0});
}

TEST(Rotation, ShortestArcBetweenDirections)
{
    quat xa{1, 0, 0, 0}, ya{0, 1, 0, 0}, minusx{-1, 0, 0, 0}, out;
    quatfromto(&out, &xa, &ya);
    expectquat(out, quat{0, 0, 0.7071068f, 0.7071068f});
    quatfromto(&out, &xa, &xa);
    expectquat(out, quat{0, 0, 0, 1}, 0);
    quatfromto(&out, &xa, &minusx);  // opposite directions: no half-turn
    expectquat(out, quat{0, 0, 0, -1}, 0);

    // Random pairs: the result turns a into b.
    Randomquats r(7);
    for (int i = 0; i < 1000; i++) {
        double x, y, z;
        r.unitaxis(&x, &y, &z);
        quat a{static_cast<float>(x), static_cast<float>(y), static_cast<float>(z), 0};
        r.unitaxis(&x, &y, &z);
        quat b{static_cast<float>(x), static_cast<float>(y), static_cast<float>(z), 0};
        quatfromto(&out, &a, &b);
        if (veclength(&out) < 1e-3f) continue;  // nearly parallel: the identity is the answer
        quat t = turn(out, a);
        EXPECT_NEAR(t.x, b.x, 1e-4f);
        EXPECT_NEAR(t.y, b.y, 1e-4f);
        EXPECT_NEAR(t.z, b.z, 1e-4f);
    }
}

TEST(Rotation, AngleOfPointTakesXFirst)
{
    struct Row {
        float x, y;
        double want;
    };
    const Row rows[] = {
        {1, 1, pi / 4},  {-1, 0, pi},         {0, -1, -pi / 2},  {-1, -0.5f, std::atan(0.5) - pi},
        {0, 1, pi / 2},  {2, -1, std::atan(-0.5)}, {-1, 2, pi / 2 + std::atan(0.5)}, {0, 0, 0},
    };
    for (const Row& row : rows) EXPECT_NEAR(atan2xy(row.x, row.y), row.want, 1e-6) << row.x << ", " << row.y;
}

TEST(Rotation, PowerAndInterpolationOfKnownRotations)
{
    quat q{0, 0, 0, -1};
    quatpow(&q, 0.5f);  // canonical, then too short a vector part to scale
    expectquat(q, quat{0, 0, 0, 1}, 0);

    q = rotation(1, 0, 0, pi / 2);
    quatpow(&q, 0.5f);
    expectquat(q, rotation(1, 0, 0, pi / 4));
    q = rotation(0, 1, 0, 1.0);
    quatpow(&q, -1);
    expectquat(q, rotation(0, 1, 0, -1.0));
    q = rotation(0, 1, 0, 1.0);
    quatpow(&q, 0);
    expectquat(q, quat{0, 0, 0, 1});

    quat id{0, 0, 0, 1}, minusid{0, 0, 0, -1}, out;
    for (float t : {0.0f, 0.3f, 1.0f, 1.5f}) {
        quatslerp(&out, t, &id, &minusid);
        expectquat(out, id, 0);
    }
    quat y90 = rotation(0, 1, 0, pi / 2);
    quatslerp(&out, 0.5f, &id, &y90);
    expectquat(out, rotation(0, 1, 0, pi / 4));
    quat negy90{-y90.x, -y90.y, -y90.z, -y90.w};  // the same rotation: same result
    quatslerp(&out, 0.5f, &id, &negy90);
    expectquat(out, rotation(0, 1, 0, pi / 4));
}

TEST(Rotation, AnglesAndProgress)
{
    quat q = rotation(0, 0, -1, pi / 6), ref = rotation(0, 0, 1, pi / 18);
    EXPECT_NEAR(quatsignedangle(&q, &ref), -0.5235988f, tol);
    EXPECT_NEAR(quatsignedangle(&ref, &ref), pi / 18, tol);

    quat from = rotation(1, 0, 0, 0.2), to = rotation(0, 1, 0, 0.8);
    float p = -1;
    quatprogress(&p, &from, &from, &to);
    EXPECT_EQ(p, 0.0f);
    quatprogress(&p, &to, &from, &to);
    EXPECT_NEAR(p, 1.0f, tol);
    quatprogress(&p, &from, &from, &from);
    EXPECT_EQ(p, 0.0f);

    quat v{0, 0, 1e-7f, 5};
    vecnormalize(&v);
    expectquat(v, quat{0, 0, 1e-7f, 5}, 0);
    v = quat{3, 0, 4, 9};
    vecnormalize(&v);
    expectquat(v, quat{0.6f, 0, 0.8f, 9}, 1e-7f);
}

TEST(Rotation, RandomRotationsMatchClosedForms)
{
    Randomquats r(20240601);
    for (int i = 0; i < 2000; i++) {
        quat p = r.unitquat(), q = r.unitquat(), out;

        quatmul(&out, &p, &q);
        double len = std::sqrt(double(out.x) * out.x + double(out.y) * out.y + double(out.z) * out.z +
                               double(out.w) * out.w);
        EXPECT_NEAR(len, 1.0, 1e-5);
        quatmulpos(&out, &p, &q);
        EXPECT_GE(out.w, 0.0f);

        quat c{-q.x, -q.y, -q.z, q.w};
        quatmul(&out, &q, &c);
        expectquat(out, quat{0, 0, 0, 1});

        // Turning a vector matches q's rotation matrix, in double.
        double x = q.x, y = q.y, z = q.z, w = q.w;
        double vx = r.uniform(-1, 1), vy = r.uniform(-1, 1), vz = r.uniform(-1, 1);
        double mx = (1 - 2 * (y * y + z * z)) * vx + 2 * (x * y - z * w) * vy + 2 * (x * z + y * w) * vz;
        double my = 2 * (x * y + z * w) * vx + (1 - 2 * (x * x + z * z)) * vy + 2 * (y * z - x * w) * vz;
        double mz = 2 * (x * z - y * w) * vx + 2 * (y * z + x * w) * vy + (1 - 2 * (x * x + y * y)) * vz;
        quat t = turn(q, quat{static_cast<float>(vx), static_cast<float>(vy), static_cast<float>(vz), 0});
        EXPECT_NEAR(t.x, mx, 1e-5);
        EXPECT_NEAR(t.y, my, 1e-5);
        EXPECT_NEAR(t.z, mz, 1e-5);

        // The angle between two rotations does not depend on their order and
        // agrees with 2·acos(|p·q|); progress stays in [0, 1].
        double dot = std::fabs(double(p.x) * q.x + double(p.y) * q.y + double(p.z) * q.z + double(p.w) * q.w);
        double want = 2 * std::acos(std::min(dot, 1.0));
        float ab = quatanglebetween(&p, &q), ba = quatanglebetween(&q, &p);
        EXPECT_NEAR(ab, ba, 1e-3);
        if (want < 3.0) {
            EXPECT_NEAR(ab, want, 1e-4);  // near pi the arc sine is steep
        }
        quat m = r.unitquat();
        float prog = -1;
        quatprogress(&prog, &m, &p, &q);
        EXPECT_GE(prog, 0.0f);
        EXPECT_LE(prog, 1.0f);
    }
}

TEST(Rotation, PowerAndInterpolationScaleTheAngleAboutOneAxis)
{
    Randomquats r(99);
    for (int i = 0; i < 2000; i++) {
        double x, y, z;
        r.unitaxis(&x, &y, &z);
        double a = r.uniform(0.01, 3.0), f = r.uniform(-1.5, 1.5);
        quat q = rotation(x, y, z, a);
        quatpow(&q, static_cast<float>(f));
        expectquat(q, rotation(x, y, z, a * f), 1e-5f);

        double a0 = r.uniform(-pi / 2, pi / 2), a1 = r.uniform(-pi / 2, pi / 2), t = r.uniform(0, 1);
        quat from = rotation(x, y, z, a0), to = rotation(x, y, z, a1), out;
        quatslerp(&out, static_cast<float>(t), &from, &to);
        expectquat(out, rotation(x, y, z, a0 + t * (a1 - a0)), 1e-5f);
    }
}

TEST(Rotation, AxisImagesAreTheTurnedUnitAxes)
{
    Randomquats r(21);
    for (int i = 0; i < 200; i++) {
        const quat q = r.unitquat();
        quat got[3];
        quataxisx(&got[0], &q);
        quataxisy(&got[1], &q);
        quataxisz(&got[2], &q);
        const quat axes[3] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}};
        for (int a = 0; a < 3; a++) {
            quat want = turn(q, axes[a]);
            want.w = 0;
            expectquat(got[a], want, 1e-5f);
        }
    }
}

TEST(Rotation, AngleAndRotationFromAxisCosine)
{
    // The angle of q and of -q, of the identity, and of a half turn.
    const quat x60 = rotation(1, 0, 0, pi / 3);
    const quat neg{-x60.x, -x60.y, -x60.z, -x60.w};
    EXPECT_NEAR(quatangle(&x60), pi / 3, 1e-6);
    EXPECT_NEAR(quatangle(&neg), pi / 3, 1e-6);
    const quat id{0, 0, 0, 1}, half{0, 1, 0, 0};
    EXPECT_EQ(quatangle(&id), 0.0f);
    EXPECT_NEAR(quatangle(&half), pi, 1e-6);

    // a and b 60° apart about Z: the rotation about Z by 60°; a cosine past 1 from
    // rounding is clamped, giving the identity.
    const vec3 a{1, 0, 0}, b{0.5f, 0.8660254f, 0}, z{0, 0, 1};
    quat out;
    quatfromaxiscos(&out, &a, &b, &z);
    expectquat(out, rotation(0, 0, 1, pi / 3));
    const vec3 longer{1.0000001f, 0, 0};
    quatfromaxiscos(&out, &a, &longer, &z);
    expectquat(out, quat{0, 0, 0, 1}, 0);
}

TEST(Rotation, TurnAboutAxisByCase)
{
    const quat zaxis{0, 0, 1, 0};
    struct Row {
        const char* what;
        vec3 a, b;
        quat axis;
        int rc;
        quat want;
        bool message;
    };
    const quat z90 = rotation(0, 0, 1, pi / 2);
    const Row rows[] = {
        // a and b leave the axis: their projections are a quarter turn apart.
        {"tilted", {1, 0, 0.7f}, {0, 2, -3}, zaxis, 0, z90, false},
        {"along the axis", {0, 0, 1}, {1, 0, 0}, zaxis, -1, {0, 0, 0, 1}, false},
        {"same direction", {1, 0, 5}, {2, 0, -1}, zaxis, 0, {0, 0, 0, 1}, false},
        {"opposite", {1, 0, 0}, {-1, 0, 3}, zaxis, 0, {0, 0, 0, -1}, false},
        // An axis of length 0.5: the projections keep a part along it and the turn's
        // direction leaves the axis.
        {"short axis", {1, 0, 1}, {0, 1, 1}, {0, 0, 0.5f, 0}, 1, {0, 0, 0, 0}, true},
    };
    for (const Row& row : rows) {
        testing::internal::CaptureStdout();
        quat out{9, 9, 9, 9};
        int rc = quatturnaboutaxis(&out, &row.a, &row.b, &row.axis);
        std::string text = testing::internal::GetCapturedStdout();
        EXPECT_EQ(rc, row.rc) << row.what;
        EXPECT_EQ(text.find("  ** cip=") == 0, row.message) << row.what << ": " << text;
        if (!row.message) expectquat(out, row.want);
    }
}
