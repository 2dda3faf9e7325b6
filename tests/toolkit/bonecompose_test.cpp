// Composition of two bones at a key and the progress of the exact composite inside a span.
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/toolkit/mixtest.h"

namespace {

// Quaternions hold x, y, z, w, so this is the identity; zero also serves as a zero offset, whose w
// the composition never writes.
const quat ident{0, 0, 0, 1};
const quat zero{0, 0, 0, 0};

// Bitwise comparison tells -0 from 0 and a rotation from its negation, which float equality would
// not.
bool samebits(const quat& a, const quat& b)
{
    return std::memcmp(&a, &b, sizeof a) == 0;
}

// v turned by q, in double.
std::array<double, 3> turnd(const quat& q, const quat& v)
{
    // Rotates v's x, y, z by q in double as a reference, assuming q is unit; v's w is ignored. A
    // 90 degree turn about z sends (1, 0, 0) to (0, 1, 0).
    double x = q.x, y = q.y, z = q.z, w = q.w;
    double vx = v.x, vy = v.y, vz = v.z;
    // t = q x v; v' = v + 2w t + 2 q x t (unit q)
    double tx = y * vz - z * vy, ty = z * vx - x * vz, tz = x * vy - y * vx;
    return {vx + 2 * (w * tx + y * tz - z * ty), vy + 2 * (w * ty + z * tx - x * tz),
            vz + 2 * (w * tz + x * ty - y * tx)};
}

}  // namespace

TEST(bonecompose, ShortCutsAndProductsByMode)
{
    const quat z90 = axisangle(0, 0, 1, 90);
    const quat x90 = axisangle(1, 0, 0, 90);
    const quat y90 = axisangle(0, 1, 0, 90);
    const quat negw{0.0f, 0.0f, -0.70710677f, -0.70710677f};  // a rotation stored with w < 0
    const quat negzeroid{-0.0f, -0.0f, -0.0f, 1.0f};          // the identity as real files hold it
    quat ab, ba, zx;
    quatmulpos(&zx, &z90, &x90);
    quatmulpos(&ab, &x90, &y90);
    quatmulpos(&ba, &y90, &x90);
    struct composecase {
        const char* what;
        quat rotA, posA, rotB, posB;
        int mode;
        quat rot;          // expected, bit for bit
        vec3 pos;          // expected within 1e-6
    };
    // Worked positions: in mode 0, z90 turns B's (1, 0, 0) to (0, 1, 0) and A's (1, 0, 0) is
    // added, giving (1, 1, 0); in mode 3 B's z90 turns A's (1, 0, 0) and B's (0, 0, 2) is added,
    // giving (0, 1, 2). An identity side, even with -0 components, yields the other rotation bit
    // for bit, so w < 0 survives; negw turns like z90, hence (1, 3, 3).
    const std::vector<composecase> cases{
        {"mode 0 turns B's offset by A", z90, {1, 0, 0, 0}, ident, {1, 0, 0, 0}, 0, z90, {1, 1, 0}},
        {"mode 1 with B the identity adds", z90, {1, 0, 0, 0}, ident, {1, 0, 0, 0}, 1, z90, {2, 0, 0}},
        {"mode 3 turns A's offset by B", ident, {1, 0, 0, 0}, z90, {0, 0, 2, 0}, 3, z90, {0, 1, 2}},
        {"copied rotation keeps w < 0", ident, zero, negw, zero, 0, negw, {0, 0, 0}},
        {"copied rotation keeps w < 0, mode 3", negw, zero, ident, zero, 3, negw, {0, 0, 0}},
        {"-0 components count as the identity", negw, {1, 2, 3, 0}, negzeroid, {1, 0, 0, 0}, 0, negw, {1, 3, 3}},
        {"an identity parent adds the offsets", negzeroid, {1, 2, 3, 0}, negw, {1, 0, 0, 0}, 0, negw, {2, 2, 3}},
        {"zero child offset ignores the parent", z90, {1, 2, 3, 0}, x90, {-0.0f, 0, -0.0f, 0}, 0, zx, {1, 2, 3}},
        {"mode 0 product A B", x90, zero, y90, zero, 0, ab, {0, 0, 0}},
        {"mode 3 product B A", x90, zero, y90, zero, 3, ba, {0, 0, 0}},
    };
    for (const composecase& c : cases) {
        // Sentinels: every rotation component and the offset's x, y, z must be overwritten, while
        // the offset's w of 7 must survive.
        quat rot{9, 9, 9, 9};
        quat pos{9, 9, 9, 7};
        EXPECT_EQ(bonecompose(&rot, &pos, &c.rotA, &c.posA, &c.rotB, &c.posB, c.mode), 0);
        EXPECT_TRUE(samebits(rot, c.rot)) << c.what << ": " << rot.x << " " << rot.y << " " << rot.z << " " << rot.w;
        EXPECT_NEAR(pos.x, c.pos.x, 1e-6) << c.what;
        EXPECT_NEAR(pos.y, c.pos.y, 1e-6) << c.what;
        EXPECT_NEAR(pos.z, c.pos.z, 1e-6) << c.what;
        EXPECT_EQ(pos.w, 7.0f) << c.what << ": w is not written";
    }
    // The two products differ, so the mode 0 and mode 3 product rows really test the order.
    EXPECT_FALSE(samebits(ab, ba));
}

TEST(bonecompose, GeneralCaseMatchesTheCompositeInDouble)
{
    const quat qa = axisangle(0.6f, 0.0f, 0.8f, 71);
    const quat qb = axisangle(0.0f, 1.0f, 0.0f, -33);
    const quat pa{0.5f, -1.25f, 2.0f, 0};
    const quat pb{-3.0f, 0.75f, 1.5f, 0};
    // Neither side is the identity or a zero offset, so the general path runs: the offset must
    // equal the parent's offset plus the child's turned in double, the parent being A in mode 0
    // and B in mode 3, and w comes out at or above 0.
    for (int mode : {0, 3}) {
        quat rot, pos;
        bonecompose(&rot, &pos, &qa, &pa, &qb, &pb, mode);
        const quat& parent = mode == 0 ? qa : qb;
        const quat& ppos = mode == 0 ? pa : pb;
        const quat& cpos = mode == 0 ? pb : pa;
        std::array<double, 3> t = turnd(parent, cpos);
        EXPECT_NEAR(pos.x, ppos.x + t[0], 1e-5) << mode;
        EXPECT_NEAR(pos.y, ppos.y + t[1], 1e-5) << mode;
        EXPECT_NEAR(pos.z, ppos.z + t[2], 1e-5) << mode;
        EXPECT_GE(rot.w, 0.0f);
    }
}

namespace {

// One bone's span for mixprogressat.
struct bonespan {
    quat rot0, rot1, pos0, pos1;
    // One curve per channel, rotation then x, y, z.
    curve4 cr = lin, cx = lin, cy = lin, cz = lin;
};

// All outputs of mixprogressat: the four composite ratios, the composite rotation and position,
// and per bone each channel's eased value and solved parameter plus the bone's rotation and offset
// at r.
struct progress {
    float ratios[4];
    quat rot;
    float pos[3];
    float easedA[4], paramA[4], easedB[4], paramB[4];
    quat rotAt, posAt, rotBt, posBt;
};

progress progressat(float r, const bonespan& a, const bonespan& b, int mode)
{
    // mixprogressat takes each control coordinate as an array over the four channels, so each
    // bone's curves are split by coordinate: x1[k] holds x1 of channel k.
    auto arrays = [](const bonespan& s, float x1[4], float y1[4], float x2[4], float y2[4]) {
        const curve4* c[4] = {&s.cr, &s.cx, &s.cy, &s.cz};
        for (int k = 0; k < 4; k++) {
            x1[k] = (*c[k])[0];
            y1[k] = (*c[k])[1];
            x2[k] = (*c[k])[2];
            y2[k] = (*c[k])[3];
        }
    };
    float x1A[4], y1A[4], x2A[4], y2A[4], x1B[4], y1B[4], x2B[4], y2B[4];
    arrays(a, x1A, y1A, x2A, y2A);
    arrays(b, x1B, y1B, x2B, y2B);
    progress p;
    mixprogressat(p.ratios, &p.rot, p.pos, p.easedA, &p.rotAt, &p.posAt, p.paramA, p.easedB, &p.rotBt, &p.posBt,
                  p.paramB, r, &a.rot0, &a.rot1, &a.pos0, &a.pos1, x1A, y1A, x2A, y2A, &b.rot0, &b.rot1, &b.pos0,
                  &b.pos1, x1B, y1B, x2B, y2B, mode);
    return p;
}

}  // namespace

TEST(mixprogressat, RatiosByCase)
{
    const quat y90 = axisangle(0, 1, 0, 90);
    const quat z40 = axisangle(0, 0, 1, 40);
    const curve4 ease{90, 5, 100, 60};
    struct progresscase {
        const char* what;
        bonespan a, b;
        int mode;
        std::vector<float> rs;
        // Expected ratios; NAN: not checked. A negative value -1 stands for r.
        float r0, rx, ry, rz;
        double tol;
    };
    // R marks a ratio expected to equal the r under test; a tol of 0 demands exact equality.
    constexpr float R = -1.0f;
    // Case 1: nothing moves, so the rotation ratio is 0 while each position ratio reports r. Case
    // 2: linear curves give r for A's moving x and y, and r too for the still z. Case 3: A turns
    // to z40 and B to its inverse under the same curve, so the composite stays at the identity and
    // its ratio is 0.
    const std::vector<progresscase> cases{
        {"equal end keys give (0, r, r, r)",
         {z40, z40, {1, 2, 3, 0}, {1, 2, 3, 0}, ease, ease, ease, ease},
         {y90, y90, {0, 1, 0, 0}, {0, 1, 0, 0}},
         0, {0.1f, 0.5f, 0.93f}, 0, R, R, R, 0},
        {"linear curves with a fixed B give r for A's moving components",
         {ident, ident, {0, 0, 0, 0}, {4, -2, 0, 0}},
         {ident, ident, {1, 1, 1, 0}, {1, 1, 1, 0}},
         0, {0.2f, 0.5f, 0.8f}, 0, R, R, R, 1e-5},
        {"composite rotation that does not move gives 0",
         {ident, z40, zero, zero, ease},
         {ident, {-z40.x, -z40.y, -z40.z, z40.w}, zero, zero, ease},
         0, {0.3f, 0.6f}, 0, R, R, R, 1e-5},
    };
    for (const progresscase& c : cases) {
        for (float r : c.rs) {
            progress p = progressat(r, c.a, c.b, c.mode);
            const float expected[4] = {c.r0, c.rx, c.ry, c.rz};
            for (int k = 0; k < 4; k++) {
                float e = expected[k] == R ? r : expected[k];
                if (c.tol == 0)
                    EXPECT_EQ(p.ratios[k], e) << c.what << " r=" << r << " channel " << k;
                else
                    EXPECT_NEAR(p.ratios[k], e, c.tol) << c.what << " r=" << r << " channel " << k;
            }
        }
    }
}

TEST(mixprogressat, StartValuesAtOrBelowTheFirstRatio)
{
    const bonespan a{axisangle(1, 0, 0, 10), axisangle(1, 0, 0, 80), {0, 0, 0, 0}, {2, 0, 5, 0},
                     {60, 0, 90, 127}, {70, 10, 90, 30}, lin, {10, 80, 20, 100}};
    const bonespan b{ident, axisangle(0, 0, 1, 45), {1, 0, 0, 0}, {1, 0, 0, 0}, {30, 90, 40, 100}};
    // Values of r up to 1e-5 all count as the start: the bones sit on their start keys bit for bit
    // and each eased value and parameter equals r.
    for (float r : {0.0f, 1e-6f, 1e-5f}) {
        for (int mode : {0, 3}) {
            progress p = progressat(r, a, b, mode);
            EXPECT_TRUE(samebits(p.rotAt, a.rot0)) << r;
            EXPECT_TRUE(samebits(p.rotBt, b.rot0)) << r;
            EXPECT_TRUE(samebits(p.posAt, a.pos0)) << r;
            EXPECT_TRUE(samebits(p.posBt, b.pos0)) << r;
            for (int k = 0; k < 4; k++) {
                EXPECT_EQ(p.easedA[k], r);
                EXPECT_EQ(p.paramA[k], r);
                EXPECT_EQ(p.easedB[k], r);
                EXPECT_EQ(p.paramB[k], r);
            }
            EXPECT_NEAR(p.ratios[0], 0.0f, 1e-6) << r;
            // x and z of the composite move over the span in both modes, y only in mode 3
            // (A's offset turned by B's rotation about Z); in mode 0 it does not move and
            // reports r.
            EXPECT_EQ(p.ratios[1], 0.0f) << r;
            EXPECT_EQ(p.ratios[3], 0.0f) << r;
            EXPECT_EQ(p.ratios[2], mode == 0 ? r : 0.0f) << r << " mode " << mode;
        }
    }
}

TEST(mixprogressat, InnerRatioFollowsEachBonesCurves)
{
    const bonespan a{ident, axisangle(1, 0, 0, 80), {0, 0, 0, 0}, {2, 0, 5, 0},
                     {60, 0, 90, 127}, {70, 10, 90, 30}, lin, {10, 80, 20, 100}};
    const bonespan b{ident, ident, {0, 0, 0, 0}, {0, 0, 0, 0}};
    const float r = 0.4f;
    // At r = 0.4, x = 50.8 on the 0 to 127 scale, and each eased value is the curve's y there over
    // 127.
    progress p = progressat(r, a, b, 0);
    const float x = static_cast<float>(127.0 * r);
    const float er = bezierinterp(x, 60, 0, 90, 127) / 127.0f;
    EXPECT_NEAR(p.easedA[0], er, 1e-6);
    EXPECT_NEAR(p.paramA[0], bezierparam(x, 60, 90), 1e-6);
    quat expect;
    quatslerp(&expect, er, &a.rot0, &a.rot1);
    EXPECT_LT(degreesbetween(p.rotAt, expect), 1e-4);
    EXPECT_LT(degreesbetween(p.rot, expect), 1e-4);  // B is the identity
    const float ex = bezierinterp(x, 70, 10, 90, 30) / 127.0f;
    const float ez = bezierinterp(x, 10, 80, 20, 100) / 127.0f;
    EXPECT_NEAR(p.posAt.x, 2.0f * ex, 1e-5);
    EXPECT_NEAR(p.posAt.z, 5.0f * ez, 1e-5);
    EXPECT_EQ(p.posAt.w, 0.0f);
    EXPECT_NEAR(p.ratios[1], ex, 1e-5);
    EXPECT_EQ(p.ratios[2], r);  // y does not move
    EXPECT_NEAR(p.ratios[3], ez, 1e-5);
    EXPECT_NEAR(p.ratios[0], er, 1e-4);  // the rotation's progress along its own arc

    // At the end the end values, eased and parameter r.
    progress q = progressat(1.0f, a, b, 0);
    // At r = 1 the bone sits on its end keys bit for bit.
    EXPECT_TRUE(samebits(q.rotAt, a.rot1));
    EXPECT_TRUE(samebits(q.posAt, a.pos1));
    EXPECT_EQ(q.easedA[0], 1.0f);
    EXPECT_EQ(q.paramA[1], 1.0f);
    EXPECT_NEAR(q.ratios[1], 1.0f, 1e-6);
}

namespace {

float rotprogress(float r, const bonespan& a, const bonespan& b, int mode)
{
    // out starts at -1 so a call that writes nothing cannot pass; only rotations and each bone's
    // rotation curve go in.
    float out = -1;
    mixprogressrot(&out, r, &a.rot0, &a.rot1, a.cr[0], a.cr[1], a.cr[2], a.cr[3], &b.rot0, &b.rot1, b.cr[0], b.cr[1],
                   b.cr[2], b.cr[3], mode);
    return out;
}

}  // namespace

TEST(mixprogressrot, MatchesTheFullProgressForMovingBonesAndIsRWhenNoneMoves)
{
    const bonespan a{axisangle(0, 0, 1, 10), axisangle(1, 0, 0, 70), zero, zero, {60, 0, 90, 127}};
    const bonespan b{axisangle(0, 1, 0, -20), axisangle(0, 1, 0, 35), zero, zero, {10, 80, 20, 100}};
    const bonespan still{axisangle(0, 1, 0, 35), axisangle(0, 1, 0, 35), zero, zero, {10, 80, 20, 100}};
    struct Row {
        const char* what;
        const bonespan& a;
        const bonespan& b;
    };
    // The rotation-only call must match ratios[0] of the full call whether both bones move or only
    // one.
    const Row rows[] = {{"both move", a, b}, {"only A moves", a, still}, {"only B moves", still, b}};
    for (const Row& row : rows) {
        for (int mode : {0, 3}) {
            for (float r : {0.1f, 0.25f, 0.5f, 0.8f}) {
                progress p = progressat(r, row.a, row.b, mode);
                EXPECT_NEAR(rotprogress(r, row.a, row.b, mode), p.ratios[0], 1e-5) << row.what << " r " << r;
            }
        }
    }
    // With neither bone moving it returns r itself, 0.3, where the full call gave 0 for the still
    // rotation in RatiosByCase.
    EXPECT_EQ(rotprogress(0.3f, still, still, 0), 0.3f);
}

TEST(mixprogressrot2, HalfTheAngleBetweenReferenceAndComposite)
{
    // Reference 0° to 80° about X, linear; A 0° to 40° about X, linear; B does not
    // move (10° about X): at r = 0.5 the reference is at 40°, the composite at 30°.
    const quat x10 = axisangle(1, 0, 0, 10);
    const quat x40 = axisangle(1, 0, 0, 40), x80 = axisangle(1, 0, 0, 80);
    for (int mode : {0, 3}) {
        float out = -1;
        // Arguments run reference span, A, B, each with its four curve values; both results are
        // half the 10 degree gap.
        mixprogressrot2(&out, 0.5f, &ident, &x80, 20, 20, 107, 107, &ident, &x40, 20, 20, 107, 107, &x10, &x10, 20,
                        20, 107, 107, mode);
        EXPECT_NEAR(out, 5.0f, 1e-3) << mode;
        // At r = 0 the reference is the identity, the composite 10°.
        mixprogressrot2(&out, 0.0f, &ident, &x80, 20, 20, 107, 107, &ident, &x40, 20, 20, 107, 107, &x10, &x10, 20,
                        20, 107, 107, mode);
        EXPECT_NEAR(out, 5.0f, 1e-3) << mode;
    }
    // Composition order matters for rotations about different axes.
    const quat y90 = axisangle(0, 1, 0, 90), z90 = axisangle(0, 0, 1, 90);
    quat ab, ba;
    quatmulpos(&ab, &y90, &z90);
    quatmulpos(&ba, &z90, &y90);
    float m0 = -1, m3 = -1;
    // The reference stays at ab, the mode 0 product of y90 and z90: mode 0 composes A with B and
    // matches it, giving 0, while mode 3 composes B with A, giving half the angle between the two
    // orders.
    mixprogressrot2(&m0, 0.5f, &ab, &ab, 20, 20, 107, 107, &y90, &y90, 20, 20, 107, 107, &z90, &z90, 20, 20, 107, 107,
                    0);
    mixprogressrot2(&m3, 0.5f, &ab, &ab, 20, 20, 107, 107, &y90, &y90, 20, 20, 107, 107, &z90, &z90, 20, 20, 107, 107,
                    3);
    EXPECT_NEAR(m0, 0.0f, 1e-3);
    EXPECT_NEAR(m3, degreesbetween(ab, ba) / 2, 1e-3);
}
