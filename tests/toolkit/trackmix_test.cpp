// Mixing two tracks into a third: composition, curve tuning and the three-track insertion.
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/toolkit/mixtest.h"

namespace {

// Adds nothing to MixTest; gtest builds a fresh fixture for every TEST_F below.
class TrackMix : public MixTest {};

// Identity rotation with w last, used as A's first key in the insertion test.
const quat ident{0, 0, 0, 1};

// The largest distance of a curve from the diagonal, in curve units.
double offdiagonal(const bonekey& key, int ch)
{
    // Samples every integer x from 0 to 127 and keeps the largest |curve(x) - x|, so a channel
    // that matches the diagonal gives 0.
    std::vector<float> c = curveof(key, ch);
    double worst = 0.0;
    for (int x = 0; x <= 127; x++)
        worst = std::max(worst, std::fabs(static_cast<double>(bezierinterp(static_cast<float>(x), c[0], c[1], c[2],
                                                                            c[3])) - x));
    return worst;
}

// The first sample x of every "  L ka=" line.
std::vector<double> firstsamplexs(const std::string& out)
{
    std::vector<double> xs;
    const std::string tag = "(cx,cy)=(";
    // Each search starts one past the last hit so no occurrence is counted twice; stod reads the
    // number right after the tag and stops at the comma that follows it.
    for (std::size_t at = out.find(tag); at != std::string::npos; at = out.find(tag, at + 1))
        xs.push_back(std::stod(out.substr(at + tag.size())));
    return xs;
}

// Any nonzero mode selects the FWD variant; both take M, A and B as key arrays with counts plus
// the block to tune, and the tests below expect -2 whenever the arguments are refused.
int tune(int blkno, int mode = 0)
{
    bonetrack& m = mixtrack(tkM);
    const bonetrack& a = mixtrack(tkA);
    const bonetrack& b = mixtrack(tkB);
    return mode == 0 ? vmdmixbeziertune(m.keys, m.count, a.keys, a.count, b.keys, b.count, blkno)
                     : vmdmixbeziertuneFWD(m.keys, m.count, a.keys, a.count, b.keys, b.count, blkno);
}

// Counts go by pointer because an insertion grows all three tracks; blk is read and may be written
// back, and the tests check both it and the return value.
int insertMAB(int* blk, int frame, int mode = 0)
{
    bonetrack& m = mixtrack(tkM);
    bonetrack& a = mixtrack(tkA);
    bonetrack& b = mixtrack(tkB);
    return vmdforcemixinsertkeyframe(blk, m.keys, &m.count, m.flags, a.keys, &a.count, a.flags, b.keys, &b.count,
                                     b.flags, 1.5f, frame, mode);
}

}  // namespace

TEST_F(TrackMix, TurnAboutYWithChildOffsetOnTheAxis)
{
    // A turns 90 degrees about Y while B's offset (0, 1, 0) lies on that axis, so the composite
    // position stays (0, 1, 0) at both keys.
    buildtrack(tkA, {{0}, {10, {0, 0, 0}, axisangle(0, 1, 0, 90)}});
    buildtrack(tkB, {{0, {0, 1, 0}}, {10, {0, 1, 0}}});
    bonetrack& m = mixtrack(tkM);
    // A marker in both flag slots of M: any write by the composition would change it.
    m.flags[0] = m.flags[1] = 0x5A;
    // The mix returns the number of keys written into M, one per source key here.
    ASSERT_EQ(mixMAB(1.5f), 2);
    EXPECT_EQ(framesof(m), (std::vector<int>{0, 10}));
    EXPECT_EQ(m.keys[0].pos.x, 0.0f);
    EXPECT_EQ(m.keys[0].pos.y, 1.0f);
    EXPECT_NEAR(m.keys[1].pos.x, 0.0f, 1e-6);
    EXPECT_NEAR(m.keys[1].pos.y, 1.0f, 1e-6);
    EXPECT_NEAR(m.keys[1].pos.z, 0.0f, 1e-6);
    // The position never moves, so every position channel of the second key keeps a linear curve.
    for (int ch = bezierchX; ch <= bezierchZ; ch++) EXPECT_EQ(curveof(m.keys[1], ch), linearcurve) << ch;
    // The rotation channel must stay within one curve unit of the diagonal.
    EXPECT_LT(offdiagonal(m.keys[1], bezierchR), 1.0);
    EXPECT_EQ(m.flags[0], 0x5A);  // the composition writes no flag of M
    EXPECT_EQ(m.flags[1], 0x5A);
}

TEST_F(TrackMix, UnequalSourceCountsChangeNothing)
{
    // Key counts for A and B and the exact error text one refused mix prints for them.
    struct countcase {
        int a, b;
        std::string lines;
    };
    // An arm or twist name line appears only when that track has keys, as the zero-count cases
    // show.
    const std::vector<countcase> cases{
        {5, 6, "Err: maxarmblock (5) != maxtwistblock (6) \n  arm bone name = armA \n  tws bone name = twsB \n"},
        {0, 2, "Err: maxarmblock (0) != maxtwistblock (2) \n  tws bone name = twsB \n"},
        {3, 0, "Err: maxarmblock (3) != maxtwistblock (0) \n  arm bone name = armA \n"},
    };
    for (const countcase& c : cases) {
        std::vector<mixkeyinit> ka, kb;
        for (int i = 0; i < c.a; i++) ka.push_back({10 * i, {1, 0, 0}, axisangle(1, 0, 0, 10.0 * i)});
        for (int i = 0; i < c.b; i++) kb.push_back({10 * i, {0, 1, 0}});
        buildtrack(tkA, ka, "armA");
        buildtrack(tkB, kb, "twsB");
        // M gets two keys of its own so that any change by a refused mix shows in its snapshot.
        buildtrack(tkM, {{0}, {3}}, "old");
        std::string m = snapshot(mixtrack(tkM)), a = snapshot(mixtrack(tkA)), b = snapshot(mixtrack(tkB));
        capture();
        // Mode 0 and mode 3 both refuse, so the captured text holds the lines twice and every
        // track keeps its snapshot.
        EXPECT_EQ(mixMAB(1.5f), -1);
        EXPECT_EQ(mixMAB(1.5f, 3), -1);
        EXPECT_EQ(captured(), c.lines + c.lines);
        EXPECT_EQ(snapshot(mixtrack(tkM)), m);
        EXPECT_EQ(snapshot(mixtrack(tkA)), a);
        EXPECT_EQ(snapshot(mixtrack(tkB)), b);
    }
}

TEST_F(TrackMix, TuningRefusesBadArguments)
{
    buildtrack(tkA, {{0}, {10, {0, 0, 0}, axisangle(0, 1, 0, 90)}, {20}});
    buildtrack(tkB, {{0}, {10}, {20}});
    // Three keys in each source give M three keys and two spans, so only blocks 0 and 1 can be
    // tuned.
    ASSERT_EQ(mixMAB(1e9f), 3);
    bonetrack& m = mixtrack(tkM);
    bonetrack& b = mixtrack(tkB);
    struct tunecase {
        int blkno, countM, countB;
        std::string line;
    };
    // With 3 keys, blkno 2 is refused since 2 + 1 > 3 - 1; the count cases set B against A and M
    // against A.
    const std::vector<tunecase> cases{
        {-1, 3, 3, "Err: blkno<0. (-1) \n"},
        {2, 3, 3, "Err: (blkno+1)>(maxmixblocknow-1). (2) \n"},
        {7, 3, 3, "Err: (blkno+1)>(maxmixblocknow-1). (7) \n"},
        {0, 3, 2, "Err: maxarmblock (3) != maxtwistblock (2) \n"},
        {0, 2, 3, "Err: maxmixblock (2) != maxarmblock (3) \n"},
    };
    std::string before = snapshot(m);
    for (const tunecase& c : cases) {
        // Both tuning variants refuse each case with -2 and the same message.
        for (int mode : {0, 3}) {
            // Counts are forced per case and restored after the loop, so the snapshot compares the
            // same number of keys.
            m.count = c.countM;
            b.count = c.countB;
            capture();
            EXPECT_EQ(tune(c.blkno, mode), -2) << c.line;
            EXPECT_EQ(captured(), c.line);
        }
    }
    m.count = 3;
    b.count = 3;
    // The refused calls left every key of M as it was.
    EXPECT_EQ(snapshot(m), before);
}

TEST_F(TrackMix, OvershootingPositionGetsLinearCurve)
{
    // B's offset (0, 1, 0) under A turning 150 degrees about Z: the composite x runs
    // from 0 through -1 back to -0.5, beyond its end value.
    buildtrack(tkA, {{0}, {20, {0, 0, 0}, axisangle(0, 0, 1, 150), lin, {60, 10, 70, 120}}});
    buildtrack(tkB, {{0, {0, 1, 0}}, {20, {0, 1, 0}}});
    ASSERT_EQ(mixMAB(1e9f), 2);
    bonetrack& m = mixtrack(tkM);
    // At each fitting level the X channel overshoots its end value, so tuning returns -1 and sets
    // that channel linear.
    for (int level : {1, 2, 3}) {
        Fitting.level = static_cast<std::int8_t>(level);
        // X is given an eased curve again before each call, so the linear result can only come
        // from the tune.
        vmdsetbezierX(m.keys, 1, 60, 10, 70, 120);
        EXPECT_EQ(tune(0), -1) << level;
        EXPECT_EQ(curveof(m.keys[1], bezierchX), linearcurve) << level;
        // The composite y is the cosine of the angle, running from 1 to about -0.87 without
        // passing its end value, so Y is fitted rather than made linear.
        EXPECT_GT(offdiagonal(m.keys[1], bezierchY), 1.0) << "y does not overshoot and is fitted";
    }
}

TEST_F(TrackMix, FittingLevelChoosesTheSamples)
{
    // Only the rotation moves, along an eased curve: one fitted channel, one line.
    const curve4 ease{100, 10, 120, 60};
    buildtrack(tkA, {{0}, {30, {0, 0, 0}, axisangle(0, 1, 0, 90), ease}});
    buildtrack(tkB, {{0}, {30}});
    ASSERT_EQ(mixMAB(1e9f), 2);
    // The quarter point nearer to the middle value, from the exact composite.
    float p25[4], p75[4], pos[3];
    quat rot;
    spanprogress(p25, &rot, pos, mixtrack(tkA), mixtrack(tkB), 0, 0.25f, 0);
    spanprogress(p75, &rot, pos, mixtrack(tkA), mixtrack(tkB), 0, 0.75f, 0);
    // On the 0..127 scale the middle is 63.5 and the quarter points are 31.75 and 95.25; the
    // quarter whose progress lies nearer 63.5 is the one level 2 is expected to sample.
    const double nearer = std::fabs(127.0 * p25[0] - 63.5) <= std::fabs(127.0 * p75[0] - 63.5) ? 31.75 : 95.25;
    ASSERT_EQ(nearer, 95.25) << "the curve is chosen so that level 2 differs from level 3";

    // Display level 2 makes tune print its sample lines; at level 1 further down it prints
    // nothing.
    Info.displayLevel = 2;
    struct levelcase {
        int level;
        double x;
    };
    // Levels 1 and 0 sample the middle, level 2 the nearer quarter and level 3 the first quarter;
    // each run returns 0 and prints exactly one sample.
    for (const levelcase& c : std::vector<levelcase>{{1, 63.5}, {2, nearer}, {3, 31.75}, {0, 63.5}}) {
        Fitting.level = static_cast<std::int8_t>(c.level);
        capture();
        EXPECT_EQ(tune(0), 0);
        std::string out = captured();
        EXPECT_EQ(firstsamplexs(out), std::vector<double>{c.x}) << "level " << c.level << ": " << out;
        // The output must begin with the sample line itself.
        EXPECT_EQ(out.rfind("  L ka=", 0), 0u) << out;
    }
    Info.displayLevel = 1;
    capture();
    tune(0);
    EXPECT_EQ(captured(), "");
}

TEST_F(TrackMix, ModesComposeInOppositeOrders)
{
    const quat x90 = axisangle(1, 0, 0, 90);
    const quat y90 = axisangle(0, 1, 0, 90);
    quat ab, ba;
    quatmulpos(&ab, &x90, &y90);
    quatmulpos(&ba, &y90, &x90);
    struct modecase {
        int mode;
        quat rot;
        vec3 pos;
    };
    // Mode 0 is expected to give x90·y90 and (1, -1, 0): A's (1, 0, 0) plus B's (0, 0, 1) turned
    // 90 degrees about X, which is (0, -1, 0); mode 3 gives y90·x90 and the zero position.
    for (const modecase& c : std::vector<modecase>{{0, ab, {1, -1, 0}}, {3, ba, {0, 0, 0}}}) {
        buildtrack(tkA, {{0, {1, 0, 0}, x90}, {10, {1, 0, 0}, x90}});
        buildtrack(tkB, {{0, {0, 0, 1}, y90}, {10, {0, 0, 1}, y90}});
        // Count 0 empties M so each mode writes both keys afresh.
        mixtrack(tkM).count = 0;
        ASSERT_EQ(mixMAB(1.5f, c.mode), 2);
        for (int i = 0; i < 2; i++) {
            const bonekey& k = mixtrack(tkM).keys[i];
            // Rotations are compared bit for bit, positions to within 1e-6.
            EXPECT_EQ(std::memcmp(&k.rot, &c.rot, sizeof k.rot), 0) << c.mode;
            EXPECT_NEAR(k.pos.x, c.pos.x, 1e-6) << c.mode;
            EXPECT_NEAR(k.pos.y, c.pos.y, 1e-6) << c.mode;
            EXPECT_NEAR(k.pos.z, c.pos.z, 1e-6) << c.mode;
        }
    }
    // The two products differ by more than 60 degrees, so the two modes cannot pass with one
    // answer.
    EXPECT_GT(degreesbetween(ab, ba), 60.0);
}

TEST_F(TrackMix, InsertionRefusesFramesOutsideTheSpan)
{
    // Both sources have keys at 0, 10 and 20; A is named armA, the name the messages print.
    buildtrack(tkA, {{0}, {10, {1, 0, 0}, axisangle(0, 0, 1, 40)}, {20}}, "armA");
    buildtrack(tkB, {{0}, {10, {0, 1, 0}}, {20}});
    ASSERT_EQ(mixMAB(1e9f), 3);
    const std::string m = snapshot(mixtrack(tkM)), a = snapshot(mixtrack(tkA)), b = snapshot(mixtrack(tkB));
    struct refusecase {
        int blk, frame, rc, blkafter;
        std::string line;
    };
    // A frame on an existing key gives -2; a frame outside the span of blk gives -3 with an Assert
    // line; blk 9, past the end, is refused with -2 and the message for span 0.
    const std::vector<refusecase> cases{
        {0, 0, -2, 0, "Cannot insert [0] frame between [0](blk0)-[10](blk1) in [armA] bone. \n"},
        {0, 10, -2, 0, "Cannot insert [10] frame between [0](blk0)-[10](blk1) in [armA] bone. \n"},
        {1, 20, -2, 1, "Cannot insert [20] frame between [10](blk1)-[20](blk2) in [armA] bone. \n"},
        {0, 15, -3, 0, "Assert fail: Cannot insert [15] frame between [0](blk0)-[10](blk1) in [armA] bone. \n"},
        {1, 5, -3, 1, "Assert fail: Cannot insert [5] frame between [10](blk1)-[20](blk2) in [armA] bone. \n"},
        {2, 25, -3, 2, "Assert fail: Cannot insert [25] frame after the last key (blk2) of 3 keys. \n"},
        {9, 10, -2, 9, "Cannot insert [10] frame between [0](blk0)-[10](blk1) in [armA] bone. \n"},
    };
    for (const refusecase& c : cases) {
        for (int mode : {0, 3}) {
            // blk is set afresh for each call and must come back unchanged after every refusal.
            int blk = c.blk;
            capture();
            EXPECT_EQ(insertMAB(&blk, c.frame, mode), c.rc) << c.line;
            EXPECT_EQ(captured(), c.line);
            EXPECT_EQ(blk, c.blkafter) << c.line;
        }
    }
    // No refused insertion touched any of the three tracks.
    EXPECT_EQ(snapshot(mixtrack(tkM)), m);
    EXPECT_EQ(snapshot(mixtrack(tkA)), a);
    EXPECT_EQ(snapshot(mixtrack(tkB)), b);
}

TEST_F(TrackMix, InsertionKeepsTheThreeTracksInStep)
{
    const curve4 c1{90, 5, 100, 60};
    const curve4 c2{10, 70, 50, 127};
    // A and B have keys at 0, 10 and 30 with different curves per channel, so a key at 17 falls
    // inside the span from 10 to 30.
    buildtrack(tkA, {{0, {0, 0, 0}, ident},
                     {10, {1, 2, 0}, axisangle(0, 0, 1, 40), c1, c2},
                     {30, {4, 2, -1}, axisangle(0.6f, 0.8f, 0, 100), c2, c1, c1, c2}}, "armA");
    buildtrack(tkB, {{0, {0, 1, 0}, axisangle(1, 0, 0, 20)},
                     {10, {0, 1, 0}, axisangle(1, 0, 0, 20)},
                     {30, {0, 2, 1}, axisangle(0, 1, 0, -60), c2, c1, lin, c1}}, "twsB");
    ASSERT_EQ(mixMAB(1e9f), 3);
    bonetrack& m = mixtrack(tkM);
    bonetrack& a = mixtrack(tkA);
    bonetrack& b = mixtrack(tkB);
    // M's keys are renamed so the test can see the new key take M's name.
    vmdrenamebonetrack(m.keys, m.count, "mix");
    for (int i = 0; i < 3; i++) {
        // Distinct flags per track and key show where each flag ends up after the insertion.
        m.flags[i] = static_cast<std::uint8_t>(0xC1 + i);
        a.flags[i] = static_cast<std::uint8_t>(0xA1 + i);
        b.flags[i] = static_cast<std::uint8_t>(0xB1 + i);
    }
    // Copies of all three tracks as they were, for comparing old keys and sampling the old motion.
    copytrack(tkA0, tkA);
    copytrack(tkB0, tkB);
    copytrack(tkM0, tkM);

    int blk = 1;
    // Frame 17 lies in span 1, between 10 and 30; the call returns 1 and leaves blk at 1.
    ASSERT_EQ(insertMAB(&blk, 17), 1);
    EXPECT_EQ(blk, 1);
    for (bonetrack* t : {&m, &a, &b}) EXPECT_EQ(framesof(*t), (std::vector<int>{0, 10, 17, 30}));
    // The new key gets flag 0 and the old key at 30 keeps its flag at index 3.
    const std::vector<std::uint8_t> mflags{0xC1, 0xC2, 0, 0xC3};
    const std::vector<std::uint8_t> aflags{0xA1, 0xA2, 0, 0xA3};
    const std::vector<std::uint8_t> bflags{0xB1, 0xB2, 0, 0xB3};
    EXPECT_EQ(std::vector<std::uint8_t>(m.flags, m.flags + 4), mflags);
    EXPECT_EQ(std::vector<std::uint8_t>(a.flags, a.flags + 4), aflags);
    EXPECT_EQ(std::vector<std::uint8_t>(b.flags, b.flags + 4), bflags);

    // Old keys keep their values; the new key of A and B lies on the old motion.
    const int oldindex[4] = {0, 1, -1, 2};
    for (int k : {tkM, tkA, tkB}) {
        const bonetrack& now = mixtrack(k);
        const bonetrack& was = mixtrack(k == tkM ? tkM0 : k == tkA ? tkA0 : tkB0);
        for (int i = 0; i < 4; i++) {
            if (oldindex[i] < 0) continue;
            EXPECT_EQ(std::memcmp(&now.keys[i].pos, &was.keys[oldindex[i]].pos, sizeof(vec3)), 0) << k << " " << i;
            EXPECT_EQ(std::memcmp(&now.keys[i].rot, &was.keys[oldindex[i]].rot, sizeof(quat)), 0) << k << " " << i;
        }
        if (k == tkM) continue;
        quat before;
        // The new key of A and of B must match the old rotation sampled at frame 17 to within 1e-3
        // degrees.
        vmdcalrotatframe(&before, 0, was.keys, was.count, 17);
        EXPECT_LT(degreesbetween(before, now.keys[2].rot), 1e-3) << k;
    }
    // M's new key is the composite of A's and B's, under M's name.
    quat rot, pos;
    // Positions enter bonecompose as quaternions with w 0, and mode 0 matches the default of
    // insertMAB.
    const quat pa{a.keys[2].pos.x, a.keys[2].pos.y, a.keys[2].pos.z, 0};
    const quat pb{b.keys[2].pos.x, b.keys[2].pos.y, b.keys[2].pos.z, 0};
    bonecompose(&rot, &pos, &a.keys[2].rot, &pa, &b.keys[2].rot, &pb, 0);
    EXPECT_EQ(std::memcmp(&m.keys[2].rot, &rot, sizeof rot), 0);
    EXPECT_EQ(m.keys[2].pos.x, pos.x);
    EXPECT_EQ(m.keys[2].pos.y, pos.y);
    EXPECT_EQ(m.keys[2].pos.z, pos.z);
    EXPECT_STREQ(m.keys[2].name, "mix");
    // Both new spans of M were tuned: tuning them again changes nothing.
    const std::string tuned = snapshot(m);
    EXPECT_GE(tune(1), -1);
    EXPECT_GE(tune(2), -1);
    EXPECT_EQ(snapshot(m), tuned);
    // The curve bytes of the key at 30 differ from the ones it had before, so the span ending
    // there was retuned.
    EXPECT_NE(std::memcmp(m.keys[3].interp, mixtrack(tkM0).keys[2].interp, interpbytes), 0);
}

TEST_F(TrackMix, MixTrackMustNotBeASource)
{
    // The threadsafe style runs each death statement in a freshly started process.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    buildtrack(tkA, {{0}, {10}});
    buildtrack(tkB, {{0}, {10}});
    bonetrack& a = mixtrack(tkA);
    bonetrack& b = mixtrack(tkB);
    // A's arrays passed as both M and A must end the process; the FWD call below passes B's arrays
    // as both M and B.
    EXPECT_DEATH(vmdmixkeyframes(a.keys, &a.count, a.flags, a.keys, &a.count, a.flags, b.keys, &b.count, b.flags, 1.5f),
                 "");
    EXPECT_DEATH(vmdmixkeyframesFWD(b.keys, &b.count, b.flags, a.keys, &a.count, a.flags, b.keys, &b.count, b.flags,
                                    1.5f),
                 "");
}
