// Twist-aware key insertion: its edge cases, the wrappers, idempotence, properties
// on random tracks, a full track, parent indexes and frames outside the usual
// range, and an admittance of 0.
#include <cstdio>
#include <functional>
#include <random>

#include "tests/twist/separatetest.h"

using namespace separatetest;

namespace {

// Tests the twist-aware key insertion core vmdautoinskeyframecore and its wrappers on hand-built
// and seeded random tracks. runcore hands a testtrack and an inscall to the core, capture collects
// what the core prints, and the helpers either compare tracks byte for byte or evaluate the old
// track's motion (toolkitmotion in float with the toolkit's slerp, samplepos in double) to check
// that added keys lie on it. The AutoIns fixture extends Separate: it saves the three step
// admittances and the run-wide maxima maxTA, maxSA and maxSR, which the core raises but never
// lowers, then sets fixed limits and zeroed maxima and restores everything afterwards. Tests that
// loop over rows reset the maxima, Info.displayLevel and Fitting.level themselves for each row.
// identityq is the unit rotation, with w = 1.
constexpr quat identityq{0.0f, 0.0f, 0.0f, 1.0f};
// The capacity line is matched as an exact substring, so its spaces and final newline must stay as
// they are; FullTrackStaysAsItIs expects it for a track holding trackmaxkeys keys.
constexpr const char* fullline = "  block memory over capacity. (32767+1 > 32767) \n";

// Every argument of one core call.
struct inscall {
    // In these tests a side is needed only by the elbow and sleeve modes: 12 for the L wrappers
    // and 3 for the R ones. modeElbow with side 0, or modeSleeve with side 5, leaves the track
    // untouched.
    std::int32_t mode = modeStd;
    std::int8_t side = 0;
    quat axis{1.0f, 0.0f, 0.0f, 0.0f};
    quat axis2{1.0f, 0.0f, 0.0f, 0.0f};
    // An admittance of 0 makes every span that is examined fail, so such spans are halved down to
    // one frame (see AdmittanceZeroPutsAKeyOnEveryFrame).
    float ea = 1.5f;  // degrees
    float hinge = 0.0f;
    // The default is a one-entry parent list with last index 0. Tests that pass their own list set
    // parentlast to its last index, except the one that passes -3 on purpose.
    std::vector<quat> parents{identityq};
    std::int32_t parentlast = 0;
};

// The count goes by pointer so the core can grow the track in place, up to the capacity the
// testtrack reserved. The result is the number of keys added, which the tests compare with the
// count difference.
std::int32_t runcore(testtrack& t, const inscall& c)
{
    return vmdautoinskeyframecore(t.data(), &t.count, c.ea, t.flagdata(), &c.axis, &c.axis2, c.mode, c.side, c.hinge,
                                  c.parents.data(), c.parentlast);
}

// Redirects stdout around run so a test can compare the core's printed notes exactly; an empty
// string means nothing was printed.
std::string capture(const std::function<void()>& run)
{
    testing::internal::CaptureStdout();
    run();
    return testing::internal::GetCapturedStdout();
}

// Picks the four interp bytes of channel ch from a fixed index table. toolkitmotion uses channel 0
// for the rotation and channels 1 to 3 for position x, y and z. The bytes are returned as x1, y1,
// x2, y2.
curve4 channelcurve(const bonekey& k, int ch)
{
    static constexpr int bytes[4][4] = {{33, 7, 11, 15}, {0, 4, 8, 12}, {1, 5, 9, 13}, {32, 6, 10, 14}};
    const int* b = bytes[ch];
    return curve4{k.interp[b[0]], k.interp[b[1]], k.interp[b[2]], k.interp[b[3]]};
}

// Every control value of all four channels must be at most 127; a single larger byte makes the key
// fail.
bool curvesinrange(const bonekey& k)
{
    for (int ch = 0; ch < 4; ch++) {
        curve4 c = channelcurve(k, ch);
        if (c.x1 > 127 || c.y1 > 127 || c.x2 > 127 || c.y2 > 127) return false;
    }
    return true;
}

// The count is compared first, then only the first count keys and flags, byte for byte, so spare
// capacity past the count never affects the result.
bool samekeys(const testtrack& a, const testtrack& b)
{
    if (a.count != b.count) return false;
    std::size_t n = static_cast<std::size_t>(a.count);
    return std::memcmp(a.keys.data(), b.keys.data(), sizeof(bonekey) * n) == 0 &&
           std::memcmp(a.flags.data(), b.flags.data(), n) == 0;
}

// 4-vector distance to the nearer sign.
double quatdistance(const quat& a, const quat& b)
{
    // q and -q are the same rotation, so the smaller of the two Euclidean distances is taken. For
    // example, identity against its negation gives 0, not 2.
    auto d = [](const quat& p, const quat& q) {
        double x = static_cast<double>(p.x) - q.x, y = static_cast<double>(p.y) - q.y;
        double z = static_cast<double>(p.z) - q.z, w = static_cast<double>(p.w) - q.w;
        return std::sqrt(x * x + y * y + z * z + w * w);
    };
    return std::min(d(a, b), d(a, negated(b)));
}

double quatdistance(const quat& a, const qd& b)
{
    // The double quaternion is rounded to float first, so differences below float rounding do not
    // count.
    return quatdistance(a, quat{static_cast<float>(b.x), static_cast<float>(b.y), static_cast<float>(b.z),
                                static_cast<float>(b.w)});
}

// The old track's value at frame f inside span i as the toolkit evaluates it: the
// span's curves at the time 127 (f - cur) / s, the slerp of its two rotations.
void toolkitmotion(const testtrack& t, int i, std::int32_t f, quat* rot, vec3* pos)
{
    // Needs i + 1 < count and a later frame on key i + 1. The span's curves are read from its end
    // key b, not from a.
    const bonekey& a = t.keys[static_cast<std::size_t>(i)];
    const bonekey& b = t.keys[static_cast<std::size_t>(i) + 1];
    // Maps f onto the curve's 0..127 time axis in float. Example: a span from 0 to 10 at f = 5
    // gives x = 63.5.
    float x = 127.0f * static_cast<float>(f - a.frame) / static_cast<float>(b.frame - a.frame);
    auto progress = [&](int ch) {
        curve4 c = channelcurve(b, ch);
        // The curve's value is divided by 127 to get the fraction of the span's change reached at
        // x.
        return bezierinterp(x, c.x1, c.y1, c.x2, c.y2) / 127.0f;
    };
    // The rotation follows channel 0 through the toolkit's slerp of the two stored rotations. Each
    // position coordinate then moves by its own channel's fraction.
    quatslerp(rot, progress(0), &a.rot, &b.rot);
    float px = progress(1), py = progress(2), pz = progress(3);
    *pos = vec3{a.pos.x + (b.pos.x - a.pos.x) * px, a.pos.y + (b.pos.y - a.pos.y) * py,
                a.pos.z + (b.pos.z - a.pos.z) * pz};
}

// Double-precision position of a track at frame f, each coordinate on its curve.
vec3 samplepos(const testtrack& t, double f)
{
    // Needs at least one key with rising frames. Unlike toolkitmotion, the time and the curve are
    // evaluated in double and the result is rounded only at the end.
    const bonekey* k = t.keys.data();
    int n = t.count;
    // Outside the track the position holds the value of the nearer end key.
    if (f <= k[0].frame) return k[0].pos;
    if (f >= k[n - 1].frame) return k[n - 1].pos;
    int i = 0;
    while (k[i + 1].frame <= f) i++;
    // Example: a span from 10 to 40 at f = 25 gives x = 63.5.
    double x = 127.0 * (f - k[i].frame) / (static_cast<double>(k[i + 1].frame) - k[i].frame);
    double r[3];
    for (int ch = 1; ch <= 3; ch++) r[ch - 1] = curveprogress(channelcurve(k[i + 1], ch), x);
    return vec3{static_cast<float>(k[i].pos.x + (static_cast<double>(k[i + 1].pos.x) - k[i].pos.x) * r[0]),
                static_cast<float>(k[i].pos.y + (static_cast<double>(k[i + 1].pos.y) - k[i].pos.y) * r[1]),
                static_cast<float>(k[i].pos.z + (static_cast<double>(k[i + 1].pos.z) - k[i].pos.z) * r[2])};
}

double posdistance(const vec3& a, const vec3& b)
{
    double x = static_cast<double>(a.x) - b.x, y = static_cast<double>(a.y) - b.y, z = static_cast<double>(a.z) - b.z;
    return std::sqrt(x * x + y * y + z * z);
}

// Used to scale the position tolerances to 1e-4 (1 + |p|), so large positions get room in
// proportion to their size.
double length(const vec3& p)
{
    return std::sqrt(static_cast<double>(p.x) * p.x + static_cast<double>(p.y) * p.y + static_cast<double>(p.z) * p.z);
}

// The insertion's settings and the run-wide maxima, restored after each test; the
// step limits start at their defaults and the maxima at 0.
class AutoIns : public Separate {
protected:
    // The base SetUp runs first, so these settings are applied on top of Separate's. The expected
    // notes and splits in the tests below depend on the limits 140, 90 and 5.5.
    void SetUp() override
    {
        Separate::SetUp();
        savedTA = TwistAngleStepAdmittance;
        savedSA = SumAngleStepAdmittance;
        savedSR = SumAngleRatioAdmittance;
        savedmax[0] = maxTA;
        savedmax[1] = maxSA;
        savedmax[2] = maxSR;
        TwistAngleStepAdmittance = 140.0f;
        SumAngleStepAdmittance = 90.0f;
        SumAngleRatioAdmittance = 5.5f;
        maxTA = maxSA = maxSR = 0.0f;
    }
    // Restores in the reverse order of SetUp, with the base class last.
    void TearDown() override
    {
        TwistAngleStepAdmittance = savedTA;
        SumAngleStepAdmittance = savedSA;
        SumAngleRatioAdmittance = savedSR;
        maxTA = savedmax[0];
        maxSA = savedmax[1];
        maxSR = savedmax[2];
        Separate::TearDown();
    }

private:
    float savedTA = 0.0f, savedSA = 0.0f, savedSR = 0.0f;
    // The saved maxima in the order maxTA, maxSA, maxSR.
    float savedmax[3] = {};
};

// A seeded random track: rising frames with gaps of 1 to maxgap, random rotations
// (either sign, now and then the previous one or its negation), curves and flags;
// room for every frame of its range.
testtrack randomtrack(std::mt19937& rng, int nkeys, int maxgap, bool linearonly, std::int32_t first = 0)
{
    // Each gap is 1 + rng() % maxgap, so between 1 and maxgap frames; maxgap must be positive. The
    // order of rng calls fixes every seeded track, so changing it changes what every seeded test
    // sees.
    std::vector<std::int32_t> frames;
    std::int32_t f = first;
    for (int i = 0; i < nkeys; i++) {
        frames.push_back(f);
        f += 1 + static_cast<std::int32_t>(rng() % static_cast<unsigned>(maxgap));
    }
    // Capacity is the frame range plus nkeys plus 4. Example: frames 0, 3, 7 give 7 + 3 + 4 = 14,
    // enough for a key on every frame plus spare.
    testtrack t(frames.back() - frames.front() + nkeys + 4);
    quat prev = randomrotation(rng);
    for (int i = 0; i < nkeys; i++) {
        quat q = randomrotation(rng);
        // About one key in six repeats the previous rotation or its negation, which produces the
        // equal-rotation and opposite-sign spans that EdgeCases treats separately.
        if (i > 0 && rng() % 6 == 0) q = rng() % 2 == 0 ? prev : negated(prev);
        auto cv = [&]() { return static_cast<std::uint8_t>(rng() % 128); };
        curve4 r = linearonly ? linear : curve4{cv(), cv(), cv(), cv()};
        // About one key in three gets flag 0x00 and the rest 0xFF.
        t.add(frames[static_cast<std::size_t>(i)], q, r, rng() % 3 == 0 ? 0x00 : 0xFF);
        bonekey& k = t.keys[static_cast<std::size_t>(i)];
        // x and z are uniform in -5..5; y alternates randomly between 1.5 and -0.25.
        k.pos = vec3{static_cast<float>(uniform(rng, -5.0, 5.0)), rng() % 2 == 0 ? 1.5f : -0.25f,
                     static_cast<float>(uniform(rng, -5.0, 5.0))};
        // Each control point has x equal to y, so the cubic curve's value equals its time
        // everywhere, which makes the position channels linear.
        if (linearonly) {
            vmdsetbezierX(t.data(), i, 20, 20, 107, 107);
            vmdsetbezierY(t.data(), i, 20, 20, 107, 107);
            vmdsetbezierZ(t.data(), i, 20, 20, 107, 107);
        } else {
            // The Y channel keeps whatever the add call gave it; only X and Z get random curves
            // here.
            vmdsetbezierX(t.data(), i, cv(), cv(), cv(), cv());
            vmdsetbezierZ(t.data(), i, cv(), cv(), cv(), cv());
        }
        prev = q;
    }
    return t;
}

}  // namespace

// The edge cases of the insertion, one row each: how the track is built and set up,
// and what must hold afterwards.
TEST_F(AutoIns, EdgeCases)
{
    // Two fixed, unrelated rotations that the rows use as stored values.
    const quat qa = rotation(0.3, 1.0, 0.2, 70.0);
    const quat qb = rotation(-0.5, 0.2, 0.9, 40.0);
    const curve4 curved{40, 10, 90, 120};

    // Each row builds its track and settings in setup, and check then sees the track as built, the
    // track after the call, the result and the printed text.
    struct row {
        const char* what;
        std::function<void(testtrack&, inscall&)> setup;
        std::function<void(const testtrack& before, const testtrack& t, std::int32_t result, const std::string& out)>
            check;
    };
    const std::vector<row> rows = {
        {"a first key at frame 10 gains the identity key at frame 0, and the result counts it",
         [&](testtrack& t, inscall&) {
             // A pure roll about the axis: the span from the identity passes.
             t.add(10, rotation(1.0, 0.0, 0.0, 20.0), curved, 0xFF, "upperarm");
             // Both keys are rolls about the call's default axis (1, 0, 0), so no split is
             // expected beyond the added frame-0 key.
             t.add(30, rotation(1.0, 0.0, 0.0, 20.0), curved, 0xFF, "upperarm");
         },
         [&](const testtrack& before, const testtrack& t, std::int32_t result, const std::string& out) {
             EXPECT_EQ(result, 1);
             ASSERT_EQ(t.count, 3);
             const bonekey& k = t.keys[0];
             EXPECT_STREQ(k.name, "upperarm");
             EXPECT_EQ(k.frame, 0);
             EXPECT_TRUE(samebits(k.rot, identityq));
             EXPECT_TRUE(k.pos.x == 0.0f && k.pos.y == 0.0f && k.pos.z == 0.0f);
             for (int ch = 0; ch < 4; ch++) EXPECT_TRUE(channelcurve(k, ch) == linear) << ch;
             EXPECT_EQ(t.flags[0], 0x00);
             // The two old keys must follow the new frame-0 key unchanged, shifted up by one
             // place.
             EXPECT_EQ(std::memcmp(&t.keys[1], &before.keys[0], 2 * sizeof(bonekey)), 0);
             EXPECT_EQ(t.flags[1], 0xFF);
             EXPECT_EQ(out, "");
         }},
        {"equal stored rotations are never split, however far apart and however bad the curve",
         [&](testtrack& t, inscall& c) {
             // Even with admittance 0, equal rotations leave the track untouched, so the equality
             // check decides before the error test does.
             c.ea = 0.0f;
             t.add(0, qa);
             t.add(5000, qa, curve4{20, 127, 107, 0});
         },
         [&](const testtrack& before, const testtrack& t, std::int32_t result, const std::string&) {
             EXPECT_EQ(result, 0);
             EXPECT_TRUE(samekeys(t, before));
         }},
        {"opposite signs of one rotation are examined, and the rotation curve is refitted",
         [&](testtrack& t, inscall& c) {
             c.ea = 0.0f;
             t.add(0, qa);
             // A two-frame span whose end key is the negation of its start key.
             t.add(2, negated(qa), curved);
         },
         [&](const testtrack& before, const testtrack& t, std::int32_t result, const std::string&) {
             EXPECT_EQ(result, 1);
             ASSERT_EQ(t.count, 3);
             // Frame 1 is the middle of 0..2. Since qa and -qa are one rotation, the new key must
             // be qa up to sign.
             EXPECT_EQ(t.keys[1].frame, 1);
             EXPECT_LE(quatdistance(t.keys[1].rot, qa), 1e-6);
             // The curves are those of the toolkit's split of a span that moves.
             testtrack moving = before;
             moving.keys[1].rot = qb;
             int blk = 0;
             // blk is an output of the toolkit call, not read afterwards; 1 means one key was
             // inserted.
             ASSERT_EQ(vmdforceinsertkeyframe(&blk, moving.data(), &moving.count, moving.flagdata(), 1), 1);
             EXPECT_FALSE(rcurve(moving.keys[1]) == linear);
             EXPECT_TRUE(rcurve(t.keys[1]) == rcurve(moving.keys[1]));
             EXPECT_TRUE(rcurve(t.keys[2]) == rcurve(moving.keys[2]));
         }},
        {"a span that passes adds nothing and prints nothing",
         [&](testtrack& t, inscall& c) {
             // displayLevel 2 is set inside setup, after the loop's reset, so this row prints at
             // full detail; an empty output still shows that passing spans print nothing.
             Info.displayLevel = 2;
             t.add(0, rotation(1.0, 0.0, 0.0, 10.0));
             t.add(30, rotation(1.0, 0.2, 0.0, 25.0), curved);
             c.axis = c.axis2 = quat{1.0f, 0.0f, 0.0f, 0.0f};
         },
         [&](const testtrack& before, const testtrack& t, std::int32_t result, const std::string& out) {
             EXPECT_EQ(result, 0);
             EXPECT_TRUE(samekeys(t, before));
             EXPECT_EQ(out, "");
         }},
        {"a twist step of 150 degrees within the error admittance prints its note and is split; an unchanged "
         "coordinate takes the last key's value and linear curves on both halves",
         [&](testtrack& t, inscall& c) {
             t.add(0, identityq);
             t.add(10, rotation(1.0, 0.0, 0.0, 150.0));
             t.keys[0].pos.y = 0.0f;
             t.keys[1].pos.y = 1e-10f;  // differs, by less than counts as a move
             c.axis = c.axis2 = quat{1.0f, 0.0f, 0.0f, 0.0f};
         },
         [&](const testtrack& before, const testtrack& t, std::int32_t result, const std::string& out) {
             // The twist step of 150 degrees is printed as the only note, and maxTA records it.
             EXPECT_EQ(out, " (TA 150.0)\n");
             EXPECT_EQ(result, 1);
             ASSERT_EQ(t.count, 3);
             // Frame 5 is the middle of 0..10, and the new key is a roll of 75 degrees, half of
             // 150.
             EXPECT_EQ(t.keys[1].frame, 5);
             EXPECT_EQ(t.flags[1], 0x00);
             EXPECT_LE(quatdistance(t.keys[1].rot, rotation(1.0, 0.0, 0.0, 75.0)), 1e-6);
             // y counts as unchanged, so the new key takes the last key's y bit for bit rather
             // than an interpolated value.
             EXPECT_TRUE(samebits(t.keys[1].pos.y, 1e-10f));
             EXPECT_TRUE(channelcurve(t.keys[1], 2) == linear && channelcurve(t.keys[2], 2) == linear);
             quat rot;
             vec3 pos;
             // x and z are checked against the toolkit's own evaluation of the old span at frame
             // 5.
             toolkitmotion(before, 0, 5, &rot, &pos);
             EXPECT_NEAR(t.keys[1].pos.x, pos.x, 1e-6);
             EXPECT_NEAR(t.keys[1].pos.z, pos.z, 1e-5);
             EXPECT_FLOAT_EQ(maxTA, 150.0f);
         }},
        {"twist angles of 170 and -170 degrees with a swing step of 10 over two frames: the notes of both "
         "steps, and maxSA takes the summed step",
         [&](testtrack& t, inscall& c) {
             // The twist goes from 170 to -170 degrees while the swing moves 10 degrees about z.
             t.add(0, product(rotation(0.0, 0.0, 1.0, 0.0), rotation(1.0, 0.0, 0.0, 170.0)));
             t.add(2, product(rotation(0.0, 0.0, 1.0, 10.0), rotation(1.0, 0.0, 0.0, -170.0)));
             c.axis = c.axis2 = quat{1.0f, 0.0f, 0.0f, 0.0f};
         },
         [&](const testtrack& before, const testtrack& t, std::int32_t result, const std::string& out) {
             // The note's SR value is 350, the twist step 340 plus the swing step 10, divided by
             // the span's rotation angle.
             double span = angledegd(toqd(before.keys[0].rot), toqd(before.keys[1].rot));
             char want[64];
             std::snprintf(want, sizeof want, " (TA 340.0) (SR%5.2f)\n", 350.0 / span);
             EXPECT_EQ(out, want);
             EXPECT_EQ(result, 1);
             EXPECT_EQ(t.keys[1].frame, 1);
             EXPECT_NEAR(maxTA, 340.0f, 1e-3f);
             EXPECT_NEAR(maxSA, 350.0f, 1e-3f);
             EXPECT_NEAR(maxSR, 350.0 / span, 1e-3);
         }},
        {"the same steps failing the error test raise maxSA by the single step, not by the sum",
         [&](testtrack& t, inscall& c) {
             // Admittance 0 makes the span fail the error test, so no note is printed and maxSA
             // takes 340 instead of 350.
             c.ea = 0.0f;
             t.add(0, product(rotation(0.0, 0.0, 1.0, 0.0), rotation(1.0, 0.0, 0.0, 170.0)));
             t.add(2, product(rotation(0.0, 0.0, 1.0, 10.0), rotation(1.0, 0.0, 0.0, -170.0)));
             c.axis = c.axis2 = quat{1.0f, 0.0f, 0.0f, 0.0f};
         },
         [&](const testtrack& before, const testtrack&, std::int32_t result, const std::string& out) {
             double span = angledegd(toqd(before.keys[0].rot), toqd(before.keys[1].rot));
             EXPECT_EQ(result, 1);
             EXPECT_EQ(out, "");
             EXPECT_NEAR(maxTA, 340.0f, 1e-3f);
             EXPECT_NEAR(maxSA, 340.0f, 1e-3f);
             EXPECT_NEAR(maxSR, 350.0 / span, 1e-3);
         }},
        {"an irregular rotation curve is split although the motion passes every other test",
         [&](testtrack& t, inscall&) {
             t.add(0, rotation(1.0, 0.0, 0.0, 10.0));
             // Only one degree of motion, but the curve's control values make it irregular; frame
             // 4 is the middle of 0..8.
             t.add(8, rotation(1.0, 0.0, 0.0, 11.0), curve4{20, 127, 107, 0});
         },
         [&](const testtrack&, const testtrack& t, std::int32_t result, const std::string& out) {
             EXPECT_GE(result, 1);
             bool at4 = false;
             for (int i = 0; i < t.count; i++) at4 = at4 || t.keys[static_cast<std::size_t>(i)].frame == 4;
             EXPECT_TRUE(at4);
             EXPECT_EQ(out, "");
         }},
        {"the maxima are never reset: a quiet second call leaves them",
         [&](testtrack& t, inscall&) {
             // Preset maxima that are larger than anything this span produces, so a reset would
             // show as a change.
             maxTA = 200.0f;
             maxSA = 210.0f;
             maxSR = 9.0f;
             t.add(0, rotation(1.0, 0.0, 0.0, 10.0));
             t.add(30, rotation(1.0, 0.2, 0.0, 25.0));
         },
         [&](const testtrack&, const testtrack&, std::int32_t result, const std::string&) {
             EXPECT_EQ(result, 0);
             EXPECT_EQ(maxTA, 200.0f);
             EXPECT_EQ(maxSA, 210.0f);
             EXPECT_EQ(maxSR, 9.0f);
         }},
    };
    // The fixture's SetUp runs once for the whole test, so each row resets the maxima and the
    // levels itself. setup runs after these resets, so a row can override them.
    for (const row& r : rows) {
        SCOPED_TRACE(r.what);
        maxTA = maxSA = maxSR = 0.0f;
        Info.displayLevel = 0;
        Fitting.level = 3;
        testtrack t;
        inscall c;
        r.setup(t, c);
        // Copied after setup, so check compares against the track exactly as the row built it.
        const testtrack before = t;
        std::int32_t result = 0;
        std::string out = capture([&]() { result = runcore(t, c); });
        r.check(before, t, result, out);
    }
}

// The fit points of each half, seen through the first point of the first half's
// line: level 1 the middle alone, level 2 the quarter point nearer to the middle
// value (on a curve that starts slowly, the later one), level 3 both.
TEST_F(AutoIns, FittingLevelSetsTheFitPointsOfEachHalf)
{
    // The expected first control point of the first half's fit line for each level: 63.5 = 127 /
    // 2, 95.25 = 127 * 3 / 4, and 31.75 = 127 / 4.
    const struct {
        std::int8_t level;
        const char* firstpoint;
    } rows[] = {{1, "(cx,cy)=(63.5,"}, {2, "(cx,cy)=(95.25,"}, {3, "(cx,cy)=(31.75,"}};
    for (const auto& r : rows) {
        SCOPED_TRACE(static_cast<int>(r.level));
        Info.displayLevel = 2;
        Fitting.level = r.level;
        testtrack t;
        t.add(0, identityq);
        // The control values 127, 0, 127, 0 make the curve start slowly.
        t.add(10, rotation(1.0, 0.0, 0.0, 80.0), curve4{127, 0, 127, 0});
        inscall c;
        // Admittance 0 forces a split, and displayLevel 2 prints both halves' fit lines, marked "
        // L ka=" and "  R ka=".
        c.ea = 0.0f;
        std::string out = capture([&]() { runcore(t, c); });
        std::size_t at = out.find("  L ka=");
        ASSERT_NE(at, std::string::npos) << out;
        // Only the L line is searched, so a match in the R line cannot pass the check.
        std::string line = out.substr(at, out.find('\n', at) - at);
        EXPECT_NE(line.find(r.firstpoint), std::string::npos) << line;
        EXPECT_NE(out.find("  R ka="), std::string::npos) << out;
    }
}

// Spans of one frame, with differing rotations and an irregular curve, are never
// split in any mode.
TEST_F(AutoIns, OneFrameSpansAreNeverSplit)
{
    const struct {
        std::int32_t mode;
        std::int8_t side;
    } rows[] = {{modeStd, 0}, {modeYaxis, 0}, {modeElbow, 12}, {modeSleeve, 3}};
    for (const auto& r : rows) {
        SCOPED_TRACE(r.mode);
        testtrack t;
        // Four keys one frame apart, alternating linear and irregular curves. With admittance 0
        // every longer span would be split.
        for (int f = 0; f < 4; f++)
            t.add(f, rotation(0.3, 1.0, 0.2, 50.0 * f), f % 2 == 0 ? linear : curve4{20, 127, 107, 0});
        const testtrack before = t;
        inscall c;
        c.mode = r.mode;
        c.side = r.side;
        c.axis = c.axis2 = quat{0.8f, -0.55f, 0.05f, 0.0f};
        c.ea = 0.0f;
        EXPECT_EQ(runcore(t, c), 0);
        EXPECT_TRUE(samekeys(t, before));
    }
}

TEST_F(AutoIns, UnknownModeOrMissingSideChangesNothing)
{
    const struct {
        std::int32_t mode;
        std::int8_t side;
    } rows[] = {{modeFWD, 0}, {modeElbow, 0}, {modeSleeve, 5}, {1, 12}};
    for (const auto& r : rows) {
        SCOPED_TRACE(r.mode);
        testtrack t;
        t.add(10, identityq);
        // The first key is at frame 10, yet no frame-0 key is added either, so these calls change
        // nothing at all.
        t.add(30, rotation(1.0, 0.0, 0.0, 170.0), curve4{20, 127, 107, 0});
        const testtrack before = t;
        inscall c;
        c.mode = r.mode;
        c.side = r.side;
        EXPECT_EQ(runcore(t, c), 0);
        EXPECT_TRUE(samekeys(t, before));
    }
}

TEST_F(AutoIns, WrappersAreTheCoreWithTheirSettings)
{
    std::mt19937 rng(1805);
    NeuralNet = 255;
    const quat axis{0.8f, -0.55f, 0.05f, 0.0f};
    const quat axis2{0.3f, 0.9f, -0.2f, 0.0f};
    const quat yaxis{0.0f, 1.0f, 0.0f, 0.0f};
    // One hinge value shared by the wrappers that take one; the unlimited wrappers are matched
    // with hinge 0 and the default one-entry parent list.
    const float hinge = 15.0f;
    std::vector<quat> parents;
    for (int i = 0; i < 40; i++) parents.push_back(randomrotation(rng));
    // The first frame is 3, so every wrapper also adds the frame-0 key.
    const testtrack base = randomtrack(rng, 10, 12, false, 3);

    struct row {
        const char* name;
        std::function<std::int32_t(testtrack&)> wrapper;
        inscall core;
    };
    // With list set, the call passes the 40 parents with last index 39, the same arguments the
    // wrappers get.
    auto call = [&](std::int32_t mode, std::int8_t side, const quat& a, const quat& second, float h, bool list) {
        inscall c;
        c.mode = mode;
        c.side = side;
        c.axis = a;
        c.axis2 = second;
        c.hinge = h;
        if (list) {
            c.parents = parents;
            c.parentlast = 39;
        }
        return c;
    };
    const float ea = 1.5f;
    const std::vector<row> rows = {
        {"Yaxis", [&](testtrack& t) { return vmdautoinskeyframe(t.data(), &t.count, ea, t.flagdata()); },
         call(modeYaxis, 0, yaxis, yaxis, 0.0f, false)},
        {"Std", [&](testtrack& t) { return vmdautoinskeyframeStd(t.data(), &t.count, ea, t.flagdata(), &axis); },
         call(modeStd, 0, axis, axis, 0.0f, false)},
        {"ElbowL",
         [&](testtrack& t) {
             return vmdautoinskeyframeElbowL(t.data(), &t.count, ea, t.flagdata(), &axis, hinge, parents.data(), 39);
         },
         call(modeElbow, 12, axis, axis, hinge, true)},
        {"ElbowR",
         [&](testtrack& t) {
             return vmdautoinskeyframeElbowR(t.data(), &t.count, ea, t.flagdata(), &axis, hinge, parents.data(), 39);
         },
         call(modeElbow, 3, axis, axis, hinge, true)},
        {"SleeveL",
         [&](testtrack& t) {
             return vmdautoinskeyframeSleeveL(t.data(), &t.count, ea, t.flagdata(), &axis, &axis2, hinge,
                                              parents.data(), 39);
         },
         call(modeSleeve, 12, axis, axis2, hinge, true)},
        {"SleeveR",
         [&](testtrack& t) {
             return vmdautoinskeyframeSleeveR(t.data(), &t.count, ea, t.flagdata(), &axis, &axis2, hinge,
                                              parents.data(), 39);
         },
         call(modeSleeve, 3, axis, axis2, hinge, true)},
        {"UnlimitL",
         [&](testtrack& t) { return vmdautoinskeyframeUnlimitL(t.data(), &t.count, ea, t.flagdata(), &axis); },
         call(modeElbow, 12, axis, axis, 0.0f, false)},
        {"UnlimitR",
         [&](testtrack& t) { return vmdautoinskeyframeUnlimitR(t.data(), &t.count, ea, t.flagdata(), &axis); },
         call(modeElbow, 3, axis, axis, 0.0f, false)},
    };
    // Set once for all rows, so the wrapper and its core call both run under the same sleeve
    // settings.
    SleeveMode = 1;
    kSLV = 0.5f;
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        testtrack t1 = base, t2 = base;
        // The maxima are zeroed before each of the two calls and then compared bit for bit, so the
        // wrappers must raise them exactly as the core does.
        maxTA = maxSA = maxSR = 0.0f;
        std::int32_t got = r.wrapper(t1);
        const float m1[3] = {maxTA, maxSA, maxSR};
        maxTA = maxSA = maxSR = 0.0f;
        std::int32_t want = runcore(t2, r.core);
        EXPECT_GT(want, 1);  // the frame-0 key and at least one inside
        EXPECT_EQ(got, want);
        EXPECT_TRUE(samekeys(t1, t2));
        EXPECT_TRUE(samebits(m1[0], maxTA) && samebits(m1[1], maxSA) && samebits(m1[2], maxSR));
    }
}

// In modes 0 and 0xFF every final span was examined and passed: a second call
// adds nothing and changes no byte.
TEST_F(AutoIns, SecondCallAddsNothing)
{
    for (unsigned seed = 1; seed <= 6; seed++) {
        for (std::int32_t mode : {modeStd, modeYaxis}) {
            SCOPED_TRACE(testing::Message() << "seed " << seed << " mode " << mode);
            std::mt19937 rng(seed);
            // A fitting level from 1 to 3, and a first frame from 0 to 19.
            Fitting.level = static_cast<std::int8_t>(1 + rng() % 3);
            testtrack t = randomtrack(rng, 12, 40, false, static_cast<std::int32_t>(rng() % 20));
            inscall c;
            c.mode = mode;
            quat d = randomrotation(rng);
            // The axis is the vector part of a random unit rotation, with w set to 0.
            c.axis = c.axis2 = quat{d.x, d.y, d.z, 0.0f};
            std::int32_t first = runcore(t, c);
            EXPECT_GT(first, 0);
            const testtrack once = t;
            // Every span left by the first call already passed, so the second call must return 0
            // and leave every byte as it was.
            EXPECT_EQ(runcore(t, c), 0);
            EXPECT_TRUE(samekeys(t, once));
        }
    }
}

// On seeded random tracks in every mode: old keys keep their frame, rotation,
// position and flag; new keys have flag 0; frames rise; the result is the count
// difference; the first key added in each old span (at its middle frame, one of the
// two middles of an odd span) lies on the old motion as the toolkit plays it; every
// curve value stays in 0..127.
TEST_F(AutoIns, RandomTracksKeepTheirKeysAndTheMotionAtTheMiddle)
{
    const std::int32_t modes[] = {modeStd, modeYaxis, modeElbow, modeSleeve};
    for (unsigned seed = 1; seed <= 10; seed++) {
        for (std::int32_t mode : modes) {
            SCOPED_TRACE(testing::Message() << "seed " << seed << " mode " << mode);
            // The seed mixes in the mode, so each mode sees different tracks and settings.
            std::mt19937 rng(seed * 31 + static_cast<unsigned>(mode));
            NeuralNet = rng() % 2 == 0 ? 0 : 255;
            // Unlike the other tests, this one includes fitting level 0.
            Fitting.level = static_cast<std::int8_t>(rng() % 4);
            SleeveMode = static_cast<std::uint8_t>(rng() % 3);
            inscall c;
            c.mode = mode;
            c.side = mode == modeElbow || mode == modeSleeve ? (rng() % 2 == 0 ? 12 : 3) : 0;
            quat d = randomrotation(rng), d2 = randomrotation(rng);
            c.axis = quat{d.x, d.y, d.z, 0.0f};
            c.axis2 = mode == modeSleeve ? quat{d2.x, d2.y, d2.z, 0.0f} : c.axis;
            c.hinge = static_cast<float>(uniform(rng, -30.0, 30.0));
            c.ea = static_cast<float>(uniform(rng, 0.5, 3.0));
            if (mode == modeElbow || mode == modeSleeve) {
                c.parents.clear();
                // Elbow and sleeve calls get a random parent list of 1 to 200 entries, with its
                // last index.
                int n = 1 + static_cast<int>(rng() % 200);
                for (int i = 0; i < n; i++) c.parents.push_back(randomrotation(rng));
                c.parentlast = n - 1;
            }
            // Tracks of 2 to 15 keys with gaps of up to 50 frames, starting at frame 0, 7 or 14.
            testtrack t = randomtrack(rng, 2 + static_cast<int>(rng() % 14), 50, false,
                                      static_cast<std::int32_t>(rng() % 3) * 7);
            const testtrack before = t;
            std::int32_t result = runcore(t, c);

            EXPECT_EQ(result, t.count - before.count);
            ASSERT_GE(t.count, before.count);
            // Old keys are matched by frame, in order; a new key can never share an old frame,
            // because the frames strictly rise.
            int j = 0;  // the next old key
            for (int i = 0; i < t.count; i++) {
                const bonekey& k = t.keys[static_cast<std::size_t>(i)];
                EXPECT_TRUE(curvesinrange(k)) << i;
                if (i > 0) {
                    EXPECT_GT(k.frame, t.keys[static_cast<std::size_t>(i) - 1].frame) << i;
                }
                if (j < before.count && k.frame == before.keys[static_cast<std::size_t>(j)].frame) {
                    const bonekey& old = before.keys[static_cast<std::size_t>(j)];
                    EXPECT_TRUE(samebits(k.rot, old.rot)) << i;
                    EXPECT_TRUE(samebits(k.pos.x, old.pos.x) && samebits(k.pos.y, old.pos.y) &&
                                samebits(k.pos.z, old.pos.z))
                        << i;
                    EXPECT_EQ(t.flags[static_cast<std::size_t>(i)], before.flags[static_cast<std::size_t>(j)]) << i;
                    j++;
                } else {
                    // Any key that matches no old frame is new, including the frame-0 key, and
                    // must carry flag 0.
                    EXPECT_EQ(t.flags[static_cast<std::size_t>(i)], 0x00) << i;
                }
            }
            EXPECT_EQ(j, before.count);

            // The middle keys of every old span that received keys.
            for (int s = 0; s + 1 < before.count; s++) {
                std::int32_t a = before.keys[static_cast<std::size_t>(s)].frame;
                std::int32_t b = before.keys[static_cast<std::size_t>(s) + 1].frame;
                std::int32_t n = b - a;
                std::vector<const bonekey*> middles;
                for (int i = 0; i < t.count; i++) {
                    const bonekey& k = t.keys[static_cast<std::size_t>(i)];
                    if (k.frame == a + n / 2 || (n % 2 != 0 && k.frame == a + n / 2 + 1)) middles.push_back(&k);
                }
                if (middles.empty()) continue;
                bool onmotion = false;
                for (const bonekey* k : middles) {
                    quat rot;
                    vec3 pos;
                    toolkitmotion(before, s, k->frame, &rot, &pos);
                    // It is enough for one of the middle keys to lie on the old motion, within
                    // 1e-4 in rotation and in relative position.
                    onmotion = onmotion || (quatdistance(k->rot, rot) <= 1e-4 &&
                                            posdistance(k->pos, pos) <= 1e-4 * (1.0 + length(pos)));
                }
                EXPECT_TRUE(onmotion) << "span " << a << "-" << b;
            }
        }
    }
}

// On tracks whose curves are all linear and whose spans are at most 120 frames
// long, every added key lies on the old motion as a player shows it.
TEST_F(AutoIns, LinearTracksKeepTheMotionAtEveryAddedKey)
{
    for (unsigned seed = 1; seed <= 8; seed++) {
        for (std::int32_t mode : {modeStd, modeYaxis, modeElbow}) {
            SCOPED_TRACE(testing::Message() << "seed " << seed << " mode " << mode);
            std::mt19937 rng(seed * 7 + static_cast<unsigned>(mode));
            Fitting.level = static_cast<std::int8_t>(1 + rng() % 3);
            inscall c;
            c.mode = mode;
            // Side 12 goes to elbow calls only; the other two modes take no side.
            c.side = mode == modeElbow ? 12 : 0;
            quat d = randomrotation(rng);
            c.axis = c.axis2 = quat{d.x, d.y, d.z, 0.0f};
            c.ea = static_cast<float>(uniform(rng, 0.2, 2.0));
            // Eight keys starting at frame 0 with gaps of up to 120 frames, and linear curves
            // everywhere.
            testtrack t = randomtrack(rng, 8, 120, true);
            const testtrack before = t;
            EXPECT_GT(runcore(t, c), 0);
            double worst = 0.0;
            for (int i = 0; i < t.count; i++) {
                const bonekey& k = t.keys[static_cast<std::size_t>(i)];
                // The old keys with nonzero flags and the frame-0 key are skipped. Old keys that
                // were given flag 0 are checked too, and they lie on the motion by definition.
                if (t.flags[static_cast<std::size_t>(i)] != 0 || k.frame == 0) continue;
                // Every added key is checked in rotation and position against the old track
                // sampled at the key's frame.
                worst = std::max(worst, quatdistance(k.rot, sampletrack(before.keys.data(), before.count, k.frame)));
                vec3 p = samplepos(before, k.frame);
                EXPECT_LE(posdistance(k.pos, p), 1e-4 * (1.0 + length(p))) << k.frame;
            }
            EXPECT_LE(worst, 1e-4);
        }
    }
}

// A track of 32,767 keys with spans that fail: nothing changes, the capacity line is
// printed once, and the call returns.
TEST_F(AutoIns, FullTrackStaysAsItIs)
{
    // With first frame 10 the frame-0 key cannot be added either, because the track is full.
    for (std::int32_t first : {0, 10}) {
        SCOPED_TRACE(first);
        testtrack t(trackmaxkeys);
        for (int i = 0; i < trackmaxkeys; i++)
            t.add(first + 4 * i, rotation(1.0, 0.0, 0.0, i % 2 == 0 ? 0.0 : 150.0), curve4{20, 127, 107, 0});
        const testtrack before = t;
        inscall c;
        std::int32_t result = 0;
        std::string out = capture([&]() { result = runcore(t, c); });
        EXPECT_EQ(result, 0);
        EXPECT_TRUE(samekeys(t, before));
        // find equal to rfind means at most one copy of the line; the next check requires at least
        // one.
        EXPECT_EQ(out.find(fullline), out.rfind(fullline)) << "printed more than once";
        EXPECT_NE(out.find(fullline), std::string::npos);
        // One below full: only the first failing span gets its key.
        testtrack u = before;
        // One slot is free, so only the first failing span gets a key, and the capacity line is
        // still printed after that.
        u.count = trackmaxkeys - 1;
        out = capture([&]() { result = runcore(u, c); });
        EXPECT_EQ(result, 1);
        EXPECT_EQ(u.count, trackmaxkeys);
        EXPECT_NE(out.find(fullline), std::string::npos);
    }
}

// Parent indexes of the odd-span samples and of the keys stay inside the list, also
// for the one-entry list of the unlimited wrappers (the sanitizer build checks the
// reads): every span with two rotations is split down to one frame.
TEST_F(AutoIns, ParentIndexesStayInsideTheList)
{
    std::mt19937 rng(19);
    const quat axis{0.8f, -0.55f, 0.05f, 0.0f};
    std::vector<quat> three = {randomrotation(rng), randomrotation(rng), randomrotation(rng)};
    std::vector<quat> one = {identityq};
    struct row {
        const char* name;
        std::function<std::int32_t(testtrack&)> run;
    };
    const std::vector<row> rows = {
        {"UnlimitL", [&](testtrack& t) { return vmdautoinskeyframeUnlimitL(t.data(), &t.count, 0.0f, t.flagdata(), &axis); }},
        {"UnlimitR", [&](testtrack& t) { return vmdautoinskeyframeUnlimitR(t.data(), &t.count, 0.0f, t.flagdata(), &axis); }},
        {"ElbowL with three entries",
         [&](testtrack& t) {
             return vmdautoinskeyframeElbowL(t.data(), &t.count, 0.0f, t.flagdata(), &axis, 15.0f, three.data(), 2);
         }},
        {"SleeveR with a last index below 0",
         [&](testtrack& t) {
             // A negative last index with a one-entry list must still keep every read inside the
             // list.
             return vmdautoinskeyframeSleeveR(t.data(), &t.count, 0.0f, t.flagdata(), &axis, &axis, 15.0f, one.data(),
                                              -3);
         }},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        testtrack t;
        t.add(0, rotation(0.2, -0.4, 1.0, 95.0));
        t.add(7, rotation(-0.3, 0.5, 1.0, 20.0), curve4{40, 10, 90, 120});
        // The span 0..7 gets its six inner frames 1..6, for 8 keys in all.
        EXPECT_EQ(r.run(t), 6);
        ASSERT_EQ(t.count, 8);
        for (int i = 0; i < 8; i++) EXPECT_EQ(t.keys[static_cast<std::size_t>(i)].frame, i);
    }
}

// Frames below 0 and two keys at one frame: every call ends, keeps the frame order
// and every old key, puts no key at frame 0 in front of a negative first key, and
// reads no parent entry outside the list.
TEST_F(AutoIns, NegativeAndSharedFramesEnd)
{
    // A negative first frame, a frame shared by two keys, and a negative frame shared by two keys.
    const std::vector<std::vector<std::int32_t>> tracks = {{-20, -5, 10}, {0, 5, 5, 12}, {-8, -8, 3}};
    const std::int32_t modes[] = {modeStd, modeYaxis, modeElbow, modeSleeve};
    std::mt19937 rng(2);
    std::vector<quat> parents;
    for (int i = 0; i < 11; i++) parents.push_back(randomrotation(rng));
    for (const auto& frames : tracks) {
        for (std::int32_t mode : modes) {
            SCOPED_TRACE(testing::Message() << "first frame " << frames[0] << " mode " << mode);
            // Room for 64 keys; the count must never pass it.
            testtrack t(64);
            for (std::int32_t f : frames) t.add(f, randomrotation(rng), curve4{40, 10, 90, 120});
            const testtrack before = t;
            inscall c;
            c.mode = mode;
            c.side = mode == modeElbow || mode == modeSleeve ? 3 : 0;
            c.axis = c.axis2 = quat{0.8f, -0.55f, 0.05f, 0.0f};
            c.ea = 0.0f;
            c.parents = parents;
            c.parentlast = 10;
            std::int32_t result = runcore(t, c);
            EXPECT_EQ(result, t.count - before.count);
            EXPECT_LE(t.count, 64);
            std::size_t j = 0;
            for (int i = 0; i < t.count; i++) {
                const bonekey& k = t.keys[static_cast<std::size_t>(i)];
                if (i > 0) {
                    // Shared frames are allowed here, so the order check is not strict.
                    EXPECT_GE(k.frame, t.keys[static_cast<std::size_t>(i) - 1].frame) << i;
                }
                // Old keys are counted in order by a nonzero flag and an unchanged rotation; new
                // keys carry flag 0.
                if (j < static_cast<std::size_t>(before.count) && t.flags[static_cast<std::size_t>(i)] != 0 &&
                    samebits(k.rot, before.keys[j].rot))
                    j++;
            }
            EXPECT_EQ(j, static_cast<std::size_t>(before.count));
            // When the first frame is negative, no key is added in front of it.
            if (frames[0] < 0) {
                EXPECT_EQ(t.keys[0].frame, frames[0]);
            }
        }
    }
}

// An admittance of 0 halves every span down to one frame: a 600-frame span gets a
// key on every frame.
TEST_F(AutoIns, AdmittanceZeroPutsAKeyOnEveryFrame)
{
    testtrack t(700);
    t.add(0, identityq);
    t.add(600, rotation(0.3, 1.0, 0.2, 120.0), curve4{40, 10, 90, 120});
    inscall c;
    c.ea = 0.0f;
    // The span 0..600 gets all 599 inner frames, for 601 keys on frames 0 to 600.
    EXPECT_EQ(runcore(t, c), 599);
    ASSERT_EQ(t.count, 601);
    for (int i = 0; i <= 600; i++) EXPECT_EQ(t.keys[static_cast<std::size_t>(i)].frame, i);
}

// Of the two middle frames of an odd span the key goes to the one whose twist and
// rest progress lie nearer half-way: a roll of 150 degrees over 3 frames reaches 61%
// at frame 1 on a curve that starts fast, 38% at frame 2 on one that starts slowly.
TEST_F(AutoIns, OddSpanTakesTheMiddleNearerHalfWay)
{
    const struct {
        curve4 r;
        std::int32_t frame;
    } rows[] = {{curve4{20, 50, 60, 127}, 1}, {curve4{50, 20, 127, 60}, 2}};
    for (const auto& r : rows) {
        SCOPED_TRACE(r.frame);
        testtrack t;
        t.add(0, identityq);
        t.add(3, rotation(1.0, 0.0, 0.0, 150.0), r.r);
        // The default admittance of 1.5 applies; the roll of 150 degrees prints its note and is
        // split once.
        inscall c;
        std::int32_t result = 0;
        std::string out = capture([&]() { result = runcore(t, c); });
        EXPECT_EQ(out, " (TA 150.0)\n");
        EXPECT_EQ(result, 1);
        EXPECT_EQ(t.keys[1].frame, r.frame);
    }
}
