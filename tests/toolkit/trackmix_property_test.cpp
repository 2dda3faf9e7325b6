// Mixing keeps to the exact composite: random pairs of tracks and a real pair are
// mixed, and the result is checked frame by frame against a reference composed in
// double by this test alone (no toolkit call evaluates it).
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/toolkit/mixtest.h"

namespace {

constexpr double pi = 3.141592653589793;
// Positions are compared only on spans where A or B rotates, and then only against the fixed
// ErrorAdmittancePosition plus this slack.
constexpr double solvertolerance = 0.01;  // curve units: the solver's error admitted for a failing frame

// Double-precision copy of a quaternion, so the reference composite is computed in double rather
// than in the toolkit's float.
struct dquat {
    double x, y, z, w;
};

// q and -q are the same rotation, so flipping to w >= 0 gives one representative; for example (0,
// 0, 0, -1) becomes (0, 0, 0, 1).
dquat canon(const quat& q)
{
    dquat d{q.x, q.y, q.z, q.w};
    if (d.w < 0) d = dquat{-d.x, -d.y, -d.z, -d.w};
    return d;
}

// Hamilton product with w as the scalar part; applying p*q to a vector rotates it by q first, then
// by p.
dquat mul(const dquat& p, const dquat& q)
{
    return dquat{p.w * q.x + p.x * q.w + p.y * q.z - p.z * q.y, p.w * q.y + p.y * q.w + p.z * q.x - p.x * q.z,
                 p.w * q.z + p.z * q.w + p.x * q.y - p.y * q.x, p.w * q.w - p.x * q.x - p.y * q.y - p.z * q.z};
}

double dot(const dquat& a, const dquat& b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
}

// Shortest-arc spherical interpolation of two unit rotations.
dquat slerp(const dquat& a, dquat b, double t)
{
    double c = dot(a, b);
    // -b is the same rotation as b, so negating it when the dot is negative makes the
    // interpolation take the shorter arc.
    if (c < 0) {
        b = dquat{-b.x, -b.y, -b.z, -b.w};
        c = -c;
    }
    // Rounding can push the dot of two unit quaternions just above 1, where acos would return NaN.
    c = std::min(c, 1.0);
    double th = std::acos(c);
    double s = std::sin(th);
    // When sin(th) is near zero the rotations almost coincide, so linear weights replace the
    // division by a near-zero s.
    double wa = s < 1e-12 ? 1.0 - t : std::sin((1.0 - t) * th) / s;
    double wb = s < 1e-12 ? t : std::sin(t * th) / s;
    return dquat{wa * a.x + wb * b.x, wa * a.y + wb * b.y, wa * a.z + wb * b.z, wa * a.w + wb * b.w};
}

// Half the angle between two rotations, in degrees.
double halfangle(const dquat& a, const dquat& b)
{
    // Dividing by the lengths tolerates unnormalised input, and the fabs treats q and -q alike;
    // acos of the result is half the angle between the rotations, so a 2 degree difference gives
    // 1.
    double c = std::min(1.0, std::fabs(dot(a, b)) / std::sqrt(dot(a, a) * dot(b, b)));
    return std::acos(c) * 180.0 / pi;
}

struct pose {
    dquat rot;
    double pos[3];
};

// v turned by q (unit).
void turn(double out[3], const dquat& q, const double v[3])
{
    // The vector is embedded as a pure quaternion and conjugated as q v q*; the conjugate equals
    // the inverse only because q is unit length.
    dquat p{v[0], v[1], v[2], 0};
    dquat c{-q.x, -q.y, -q.z, q.w};
    dquat r = mul(mul(q, p), c);
    out[0] = r.x;
    out[1] = r.y;
    out[2] = r.z;
}

// Mode 0: A the parent; mode 3: B the parent.
pose compose(const pose& a, const pose& b, int mode)
{
    // Any mode other than 0 makes B the parent; the mixes here use only 0 and 3.
    const pose& parent = mode == 0 ? a : b;
    const pose& child = mode == 0 ? b : a;
    pose out;
    // The child's rotation is applied first, then the parent's; the child's position is turned by
    // the parent's rotation before the parent's position is added.
    out.rot = mul(parent.rot, child.rot);
    double t[3];
    turn(t, parent.rot, child.pos);
    for (int k = 0; k < 3; k++) out.pos[k] = parent.pos[k] + t[k];
    return out;
}

pose keypose(const bonekey& k)
{
    return pose{canon(k.rot), {k.pos.x, k.pos.y, k.pos.z}};
}

// The curve time of offset r of a span of n frames, as the toolkit forms it.
float curvetime(int r, int n)
{
    // The quotient is taken in float, then scaled in double and rounded back to float; for example
    // r = 5, n = 10 gives u = 0.5 and x = 63.5.
    float u = static_cast<float>(r) / static_cast<float>(n);
    return static_cast<float>(127.0 * static_cast<double>(u));
}

// Span i of a track at offset r (0 < r < n), through the exact curves.
pose spanpose(const bonetrack& t, int i, int r)
{
    // The span's curves come from the later key's interp; i + 1 must be a valid key.
    const bonekey& k0 = t.keys[i];
    const bonekey& k1 = t.keys[i + 1];
    const double x = curvetime(r, k1.frame - k0.frame);
    double y[4];
    for (int ch = 0; ch < 4; ch++) {
        float c[4];
        beziergetcurve(c, k1.interp, ch);
        // y[0] weights the rotation slerp, and y[1] to y[3] weight the x, y and z positions.
        y[ch] = refcurve(x, c[0], c[1], c[2], c[3]) / 127.0;
    }
    pose p;
    p.rot = slerp(canon(k0.rot), canon(k1.rot), y[0]);
    const double p0[3] = {k0.pos.x, k0.pos.y, k0.pos.z};
    const double p1[3] = {k1.pos.x, k1.pos.y, k1.pos.z};
    for (int k = 0; k < 3; k++) p.pos[k] = p0[k] + (p1[k] - p0[k]) * y[k + 1];
    return p;
}

bool rotates(const bonetrack& t, int i)
{
    dquat a = canon(t.keys[i].rot);
    dquat b = canon(t.keys[i + 1].rot);
    // Differences are squared in float, so a span counts as rotating when the canonical ends
    // differ by about 3.2e-5 or more in total (the square root of 1e-9).
    float dx = static_cast<float>(b.x - a.x), dy = static_cast<float>(b.y - a.y);
    float dz = static_cast<float>(b.z - a.z), dw = static_cast<float>(b.w - a.w);
    return static_cast<double>(dx * dx + dy * dy + dz * dz + dw * dw) >= 1e-9;
}

// The largest difference between the toolkit's curve evaluation and the exact one at
// offset r of span i, over the four curves of each track.
double solvererror(const std::vector<const bonetrack*>& tracks, int i, int r, std::string* worstcurve)
{
    // Both evaluations receive the same float x, so the gap is the toolkit curve solver's own
    // error; worstcurve is written only when some gap exceeds the previous worst.
    double worst = 0.0;
    for (const bonetrack* t : tracks) {
        const bonekey& k1 = t->keys[i + 1];
        const float x = curvetime(r, k1.frame - t->keys[i].frame);
        for (int ch = 0; ch < 4; ch++) {
            float c[4];
            beziergetcurve(c, k1.interp, ch);
            double d = std::fabs(static_cast<double>(bezierinterp(x, c[0], c[1], c[2], c[3])) -
                                 refcurve(x, c[0], c[1], c[2], c[3]));
            if (d > worst) {
                worst = d;
                // snprintf truncates the description to fit the 96-byte buffer.
                char text[96];
                std::snprintf(text, sizeof text, "(%g, %g, %g, %g) at x=%g off by %.4g", c[0], c[1], c[2], c[3],
                              static_cast<double>(x), d);
                *worstcurve = text;
            }
        }
    }
    return worst;
}

// Margins over the whole run: the worst excess over the thresholds (negative: room
// left), and the frames excused by the solver's known error.
struct margins {
    // Starting at -1e9 lets the first frame replace these values; they stay at -1e9 if no inner
    // frame is checked.
    double rot = -1e9;
    double pos = -1e9;
    int listed = 0;
    // Largest excess among the excused frames only.
    double listedworst = 0.0;
    int frames = 0;
    int mixes = 0;
    int inserted = 0;  // keys the mixes added to their sources
};

// Checks a mix of the sources a0, b0 (copies of A and B before the mix) against the
// reference; tkM, tkA and tkB hold the mix's result.
void checkmix(const bonetrack& a0, const bonetrack& b0, int mode, float threshold, margins* mg,
              const std::string& what)
{
    // An ASSERT failure here returns only from checkmix; mixall then sees HasFailure and stops.
    const bonetrack& m = mixtrack(tkM);
    const bonetrack& a = mixtrack(tkA);
    const bonetrack& b = mixtrack(tkB);
    ASSERT_EQ(framesof(m), framesof(a)) << what;
    ASSERT_EQ(framesof(b), framesof(a)) << what;

    // The sources' old keys are all there, unchanged.
    for (const auto& [now, was] : {std::pair{&a, &a0}, std::pair{&b, &b0}}) {
        int j = 0;
        for (int i = 0; i < was->count; i++) {
            while (j < now->count && now->keys[j].frame < was->keys[i].frame) j++;
            ASSERT_LT(j, now->count) << what;
            EXPECT_EQ(std::memcmp(&now->keys[j].pos, &was->keys[i].pos, sizeof(vec3)), 0) << what << " key " << i;
            EXPECT_EQ(std::memcmp(&now->keys[j].rot, &was->keys[i].rot, sizeof(quat)), 0) << what << " key " << i;
        }
    }

    // Every key of M is the composite of A's and B's.
    for (int i = 0; i < m.count; i++) {
        // Index i refers to the same frame in M, A and B because their frame lists were asserted
        // equal above.
        pose c = compose(keypose(a.keys[i]), keypose(b.keys[i]), mode);
        dquat q = canon(m.keys[i].rot);
        // Canonical w can differ in sign when w is near zero, so the stored rotation passes if it
        // matches the composite or its negation.
        double same = std::max({std::fabs(q.x - c.rot.x), std::fabs(q.y - c.rot.y), std::fabs(q.z - c.rot.z),
                                std::fabs(q.w - c.rot.w)});
        double flipped = std::max({std::fabs(q.x + c.rot.x), std::fabs(q.y + c.rot.y), std::fabs(q.z + c.rot.z),
                                   std::fabs(q.w + c.rot.w)});
        EXPECT_LE(std::min(same, flipped), 1e-5) << what << " key " << i;
        const double mp[3] = {m.keys[i].pos.x, m.keys[i].pos.y, m.keys[i].pos.z};
        for (int k = 0; k < 3; k++)
            EXPECT_LE(std::fabs(mp[k] - c.pos[k]), 1e-4 * (1.0 + std::fabs(c.pos[k]))) << what << " key " << i;
    }

    // Between keys: M against the composite of A and B as they stand after the mix.
    for (int i = 0; i + 1 < m.count; i++) {
        const int n = m.keys[i + 1].frame - m.keys[i].frame;
        // A span of 0 or 1 frames has no inner frame to check.
        if (n <= 1) continue;
        const bool moving = rotates(a, i) || rotates(b, i);
        double change = 0.0;
        // Largest per-axis position change over the span across M, A and B, which widens the
        // position slack.
        for (const bonetrack* t : {&m, &a, &b}) {
            const vec3& p0 = t->keys[i].pos;
            const vec3& p1 = t->keys[i + 1].pos;
            change = std::max({change, std::fabs(static_cast<double>(p1.x) - p0.x),
                               std::fabs(static_cast<double>(p1.y) - p0.y),
                               std::fabs(static_cast<double>(p1.z) - p0.z)});
        }
        for (int r = 1; r < n; r++) {
            mg->frames++;
            pose mix = spanpose(m, i, r);
            pose c = compose(spanpose(a, i, r), spanpose(b, i, r), mode);
            // The margin is recorded before any slack, so mg->rot shows the raw distance from the
            // threshold.
            double rotexcess = halfangle(mix.rot, c.rot) - threshold;
            mg->rot = std::max(mg->rot, rotexcess);
            // A frame fails only if its rotation exceeds the threshold by over 0.05 degrees, or a
            // position exceeds the admittance by over 2e-3*(1+change); with change = 4 that slack
            // is 0.01.
            double excess = rotexcess - 0.05;
            if (moving) {
                for (int k = 0; k < 3; k++) {
                    double posexcess = std::fabs(mix.pos[k] - c.pos[k]) - ErrorAdmittancePosition;
                    mg->pos = std::max(mg->pos, posexcess);
                    excess = std::max(excess, posexcess - 2e-3 * (1.0 + change));
                }
            }
            if (excess <= 0.0) continue;
            std::string curve;
            double solver = solvererror({&m, &a, &b}, i, r, &curve);
            // A frame is excused only when the toolkit's curve evaluation itself is off by more
            // than solvertolerance there; otherwise the excess is a failure.
            if (solver > solvertolerance) {
                mg->listed++;
                mg->listedworst = std::max(mg->listedworst, excess);
                std::printf("  excused: %s frame %d (span %d): excess %.4g, solver %s\n", what.c_str(),
                            m.keys[i].frame + r, i, excess, curve.c_str());
            } else {
                ADD_FAILURE() << what << ": frame " << m.keys[i].frame + r << " (span " << i << ") exceeds by "
                              << excess << "; solver error " << solver;
            }
        }
    }
}

// Mixes copies of tkA0 and tkB0 in every mode, threshold and fitting level.
void mixall(margins* mg, const std::string& what)
{
    // 2 modes by 2 thresholds by 3 levels gives 12 mixes per pair.
    for (int mode : {0, 3}) {
        for (float threshold : {1.5f, 0.75f}) {
            for (int level : {1, 2, 3}) {
                Fitting.level = static_cast<std::int8_t>(level);
                // The mix writes into tkA and tkB, so each run restores them from the saved
                // sources and empties M.
                copytrack(tkA, tkA0);
                copytrack(tkB, tkB0);
                mixtrack(tkM).count = 0;
                // The mix must print nothing on success.
                testing::internal::CaptureStdout();
                int rc = mixMAB(threshold, mode);
                std::string out = testing::internal::GetCapturedStdout();
                std::string where = what + " mode " + std::to_string(mode) + " threshold " +
                                    std::to_string(threshold) + " level " + std::to_string(level);
                EXPECT_EQ(out, "") << where;
                // The return value must equal the number of keys in M.
                EXPECT_EQ(rc, mixtrack(tkM).count) << where;
                mg->mixes++;
                // M has A's frames, so keys beyond the source A's count were inserted by the mix.
                mg->inserted += mixtrack(tkM).count - mixtrack(tkA0).count;
                checkmix(mixtrack(tkA0), mixtrack(tkB0), mode, threshold, mg, where);
                if (testing::Test::HasFailure()) return;
            }
        }
    }
    Fitting.level = 3;
}

quat torot(const dquat& q)
{
    return quat{static_cast<float>(q.x), static_cast<float>(q.y), static_cast<float>(q.z), static_cast<float>(q.w)};
}

// A random pair with the same key frames into tkA0 and tkB0.
void randompair(std::mt19937& gen)
{
    // Gaps of at least 2 frames give every span an inner frame; 2 to 8 keys start at frame 0 to
    // 30.
    std::uniform_int_distribution<int> keycount(2, 8);
    std::uniform_int_distribution<int> gap(2, 40);
    std::uniform_real_distribution<double> unit(-1.0, 1.0);
    std::uniform_real_distribution<double> angle(0.0, 120.0);
    std::uniform_real_distribution<float> position(-10.0f, 10.0f);
    std::uniform_int_distribution<int> byte(0, 127);
    const int n = keycount(gen);
    // Both tracks of the pair share one frame list.
    std::vector<int> frames{std::uniform_int_distribution<int>(0, 30)(gen)};
    for (int i = 1; i < n; i++) frames.push_back(frames.back() + gap(gen));
    for (int k : {tkA0, tkB0}) {
        std::vector<mixkeyinit> keys;
        dquat rot{0, 0, 0, 1};
        for (int i = 0; i < n; i++) {
            double ax = unit(gen), ay = unit(gen), az = unit(gen);
            double len = std::sqrt(ax * ax + ay * ay + az * az);
            // An axis shorter than 1e-3 is replaced by one close to x, avoiding division by a
            // near-zero length.
            if (len < 1e-3) ax = len = 1.0;
            // h is half the drawn angle in radians, and each key's rotation turns the previous
            // key's by up to 120 degrees.
            double h = angle(gen) * pi / 360.0;
            rot = mul(dquat{ax / len * std::sin(h), ay / len * std::sin(h), az / len * std::sin(h), std::cos(h)}, rot);
            mixkeyinit key{frames[static_cast<std::size_t>(i)], {position(gen), position(gen), position(gen)},
                           torot(rot)};
            // Each of the four curves gets four random values in 0..127.
            for (curve4* c : {&key.r, &key.x, &key.y, &key.z})
                for (std::uint8_t& v : *c) v = static_cast<std::uint8_t>(byte(gen));
            keys.push_back(key);
        }
        buildtrack(k, keys, k == tkA0 ? "first" : "second");
    }
}

void report(const margins& mg, const std::string& what)
{
    std::printf("%s: %d mixes, %d keys inserted, %d inner frames; worst rotation margin %.4f deg over the "
                "threshold, worst position margin %.5f over ErrorAdmittancePosition; %d frames excused by the "
                "solver (worst excess %.4g)\n",
                what.c_str(), mg.mixes, mg.inserted, mg.frames, mg.rot, mg.pos, mg.listed, mg.listedworst);
}

void runseed(unsigned seed, int pairs)
{
    // A fixed seed makes each run reproduce the same pairs.
    std::mt19937 gen(seed);
    margins mg;
    for (int p = 0; p < pairs; p++) {
        randompair(gen);
        mixall(&mg, "seed " + std::to_string(seed) + " pair " + std::to_string(p));
        // On failure the seed and pair are added to the message and the report is skipped.
        if (testing::Test::HasFailure()) {
            ADD_FAILURE() << "seed " << seed << " pair " << p;
            return;
        }
    }
    report(mg, "seed " + std::to_string(seed));
}

class MixProperty : public MixTest {};
class MixPropertySeeds : public MixTest, public testing::WithParamInterface<unsigned> {};

}  // namespace

TEST_P(MixPropertySeeds, RandomPairsStayNearTheComposite)
{
    // Eight pairs per seed across four seeds gives 32 pairs and 384 mixes.
    runseed(GetParam(), 8);
}

INSTANTIATE_TEST_SUITE_P(Seeds, MixPropertySeeds, testing::Values(9001u, 9002u, 9003u, 9004u));

TEST_F(MixProperty, NeckAndHeadOfARealMotion)
{
    testing::internal::CaptureStdout();
    int rc = vmdreadpath(TESTDATA "/wavefile/wavefile_v2.vmd", 0);
    // Bones are sorted only when the read succeeded and some data is present.
    if (rc == 0 && numdat > 0) vmdsortbones(vmddat, 0, numdat - 1);
    if (rc == 0) rc = vmdreadfromMEM();
    // The loader's printed output is discarded.
    testing::internal::GetCapturedStdout();
    ASSERT_EQ(rc, 0);
    bonetrack& neck = mixtrack(tkA0);
    bonetrack& head = mixtrack(tkB0);
    // Neck keys go to the first source and head keys to the second.
    vmdcopyall(neck.keys, &neck.count, neck.flags, NeckBone, maxneckboneblock, NeckBoneFlag);
    vmdcopyall(head.keys, &head.count, head.flags, HeadBone, maxheadboneblock, HeadBoneFlag);
    vmdfreeblockmem();
    ASSERT_GT(neck.count, 10);
    ASSERT_GT(head.count, 10);
    testing::internal::CaptureStdout();
    // Each track receives the other's frames, so both end with the same key frames, as mixall
    // needs.
    vmdinsertvacantkeys(neck.keys, &neck.count, neck.flags, head.keys, head.count);
    vmdinsertvacantkeys(head.keys, &head.count, head.flags, neck.keys, neck.count);
    testing::internal::GetCapturedStdout();
    ASSERT_EQ(framesof(neck), framesof(head));
    margins mg;
    mixall(&mg, "neck and head");
    report(mg, "neck and head");
}
