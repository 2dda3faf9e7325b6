// A key put inside a curved span keeps the motion: the span's curve is cut into its
// two exact pieces, and a piece that does not fit in bytes is fitted. Checked with
// the test's own curve and rotation arithmetic in double, every 0.01 frame.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/toolkit/tracktest.h"

namespace {

using curve = std::array<double, 4>;  // x1, y1, x2, y2

double progress(const curve& c, double x)
{
    return refcurve(x, c[0], c[1], c[2], c[3]) / 127;
}

// The two pieces of c cut at the time x, each in its own square, by the polynomial
// form of the pieces' control points.
std::array<curve, 2> pieces(const curve& c, double x)
{
    const double t = refparam(x, c[0], c[2]);
    const double u = 1 - t;
    std::array<double, 2> p1{c[0], c[1]}, p2{c[2], c[3]};
    std::array<curve, 2> out;
    for (int k = 0; k < 2; k++) {
        double cut = refcoord(t, p1[k], p2[k]);
        double l1 = t * p1[k];
        double l2 = t * t * p2[k] + 2 * t * u * p1[k];
        double r1 = u * u * p1[k] + 2 * t * u * p2[k] + t * t * 127;
        double r2 = u * p2[k] + t * 127;
        out[0][static_cast<std::size_t>(k)] = l1 * 127 / cut;
        out[0][static_cast<std::size_t>(k) + 2] = l2 * 127 / cut;
        out[1][static_cast<std::size_t>(k)] = (r1 - cut) * 127 / (127 - cut);
        out[1][static_cast<std::size_t>(k) + 2] = (r2 - cut) * 127 / (127 - cut);
    }
    return out;
}

struct rot {
    double x, y, z, w;
};

rot torot(const quat& q)
{
    rot r{q.x, q.y, q.z, q.w};
    if (r.w < 0) r = rot{-r.x, -r.y, -r.z, -r.w};
    return r;
}

rot slerp(rot a, rot b, double s)
{
    double d = a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
    if (d < 0) {
        b = rot{-b.x, -b.y, -b.z, -b.w};
        d = -d;
    }
    double th = std::acos(std::min(1.0, d));
    double wa = 1 - s, wb = s;
    if (th > 1e-9) {
        wa = std::sin((1 - s) * th) / std::sin(th);
        wb = std::sin(s * th) / std::sin(th);
    }
    return rot{wa * a.x + wb * b.x, wa * a.y + wb * b.y, wa * a.z + wb * b.z, wa * a.w + wb * b.w};
}

double degrees(const rot& a, const rot& b)
{
    double la = std::sqrt(a.x * a.x + a.y * a.y + a.z * a.z + a.w * a.w);
    double lb = std::sqrt(b.x * b.x + b.y * b.y + b.z * b.z + b.w * b.w);
    double d = std::fabs(a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w) / (la * lb);
    return 2 * std::acos(std::min(1.0, d)) * 180 / 3.141592653589793;
}

curve rcurveof(const bonekey& k)
{
    std::vector<float> c = curveof(k, bezierchR);
    return curve{c[0], c[1], c[2], c[3]};
}

// The rotation of a track at frame f (between its first and last key).
rot rotationat(const bonetrack& t, double f)
{
    int i = 0;
    while (i + 2 < t.count && t.keys[i + 1].frame <= f) i++;
    const bonekey& a = t.keys[i];
    const bonekey& b = t.keys[i + 1];
    double x = 127 * (f - a.frame) / (b.frame - a.frame);
    return slerp(torot(a.rot), torot(b.rot), progress(rcurveof(b), x));
}

// The largest angle between the two tracks over [from, to], every 0.01 frame.
double largestangle(const bonetrack& a, const bonetrack& b, int from, int to)
{
    double most = 0;
    for (int k = 0; k <= (to - from) * 100; k++) {
        double f = from + k / 100.0;
        most = std::max(most, degrees(rotationat(a, f), rotationat(b, f)));
    }
    return most;
}

// The rotations of a bone's keys at two frames of the dance.
std::array<quat, 2> dancekeys(const char* bone, int f0, int f1)
{
    std::array<quat, 2> out{};
    testing::internal::CaptureStdout();
    EXPECT_EQ(vmdreadpath(TESTDATA "/wavefile/wavefile_v2.vmd", 0), 0);
    testing::internal::GetCapturedStdout();
    int found = 0;
    for (int i = 0; i < numdat; i++) {
        if (std::strcmp(vmddat[i].name, bone) != 0) continue;
        if (vmddat[i].frame == f0) out[0] = vmddat[i].rot, found |= 1;
        if (vmddat[i].frame == f1) out[1] = vmddat[i].rot, found |= 2;
    }
    vmdfreeblockmem();
    EXPECT_EQ(found, 3);
    return out;
}

class CurveSplit : public TrackTest {
protected:
    // A two-key track (track 0) turning from q0 to q1 over [f0, f1] along the rotation
    // curve c, and its copy (track 1) with a key inserted at frame.
    void insert(int f0, int f1, const quat& q0, const quat& q1, const curve& c, int frame)
    {
        bonetrack& old = filltrack(0, {{f0, {}, q0}, {f1, {}, q1}});
        vmdsetbezierR(old.keys, 1, static_cast<std::uint8_t>(c[0]), static_cast<std::uint8_t>(c[1]),
                      static_cast<std::uint8_t>(c[2]), static_cast<std::uint8_t>(c[3]));
        bonetrack& t = filltrack(1, {});
        vmdcopyall(t.keys, &t.count, t.flags, old.keys, old.count, old.flags);
        int blk = 0;
        ASSERT_EQ(vmdforceinsertkeyframe(&blk, t.keys, &t.count, t.flags, frame), 1);
    }
};

}  // namespace

// The right elbow's span 503-511 of the dance, where the fitted left piece once
// strayed by 12 degrees, and a curve that ends on the square's top edge.
TEST_F(CurveSplit, CurvedSpansBecomeTheirExactPieces)
{
    const std::array<quat, 2> dance = dancekeys("右ひじ"_sj, 503, 511);
    const struct {
        const char* label;
        int f0;
        quat q0, q1;
        curve c;
    } cases[] = {
        {"dance", 503, dance[0], dance[1], {20, 20, 48, 118}},
        {"edge", 0, axisangle(0.6f, 0.8f, 0, 10), axisangle(0.6f, 0.8f, 0, 109), {20, 20, 56, 127}},
    };
    for (const auto& k : cases) {
        for (int d : {2, 4, 6}) {
            SCOPED_TRACE(std::string(k.label) + " cut at " + std::to_string(d));
            insert(k.f0, k.f0 + 8, k.q0, k.q1, k.c, k.f0 + d);
            const bonetrack& t = scratchtrack(1);
            std::array<curve, 2> want = pieces(k.c, 127.0 * d / 8);
            std::array<curve, 2> got{rcurveof(t.keys[1]), rcurveof(t.keys[2])};
            for (int p = 0; p < 2; p++)
                for (int j = 0; j < 4; j++)
                    EXPECT_LT(std::fabs(got[p][j] - want[p][j]), 1.0) << "piece " << p << " value " << j;
            // Only the rounding to bytes is left.
            EXPECT_LT(largestangle(scratchtrack(0), t, k.f0, k.f0 + 8), 0.25);
        }
    }
}

// Spans whose exact pieces leave the byte square: the piece is fitted, and the
// motion stays near the old one (the rotation by at most a tenth of the span's).
TEST_F(CurveSplit, PiecesOutsideTheSquareAreFittedClose)
{
    const struct {
        curve c;
        int frames, cut;
    } cases[] = {
        {{0, 127, 127, 0}, 39, 36},    // the left piece's y1 lies above 127
        {{0, 127, 127, 0}, 39, 3},     // the right piece's y2 below 0
        {{113, 75, 24, 103}, 45, 20},  // the right piece's x2 below 0
    };
    const quat q0 = axisangle(0, 0.6f, 0.8f, -20);
    const quat q1 = axisangle(0, 0.6f, 0.8f, 100);
    for (const auto& k : cases) {
        SCOPED_TRACE("curve " + std::to_string(k.c[0]) + " " + std::to_string(k.c[1]) + " " +
                     std::to_string(k.c[2]) + " " + std::to_string(k.c[3]) + " cut at " + std::to_string(k.cut));
        std::array<curve, 2> exact = pieces(k.c, 127.0 * k.cut / k.frames);
        bool outside = false;
        for (const curve& p : exact)
            for (double v : p) outside = outside || v < -0.5 || v >= 127.5;
        ASSERT_TRUE(outside);
        insert(0, k.frames, q0, q1, k.c, k.cut);
        const bonetrack& t = scratchtrack(1);
        for (int p = 1; p <= 2; p++)
            for (float v : curveof(t.keys[p], bezierchR)) EXPECT_TRUE(v >= 0 && v <= 127);
        EXPECT_LT(largestangle(scratchtrack(0), t, 0, k.frames), 12.0);
    }
}
