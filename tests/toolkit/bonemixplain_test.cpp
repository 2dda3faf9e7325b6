// The bone mixer that keeps the second track's key set, and its per-key mix.
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/toolkit/mixtest.h"

namespace {

// Track t holds the keys, named name, all with flag 0xFF.
void fill(bonetrack& t, const std::vector<mixkeyinit>& keys, const char* name)
{
    // Curves come from each init entry, linear unless given. Every flag is 0xFF, so tests that
    // check flags must override them afterwards.
    t.count = static_cast<std::int32_t>(keys.size());
    for (std::size_t i = 0; i < keys.size(); i++) {
        const mixkeyinit& in = keys[i];
        t.keys[i] = makekey(name, in.frame, in.pos, in.rot);
        int ii = static_cast<int>(i);
        setkeycurve(t.keys, ii, bezierchR, in.r);
        setkeycurve(t.keys, ii, bezierchX, in.x);
        setkeycurve(t.keys, ii, bezierchY, in.y);
        setkeycurve(t.keys, ii, bezierchZ, in.z);
        t.flags[i] = 0xFF;
    }
}

std::string nameof(const bonekey& k)
{
    // strnlen keeps the read inside the name field even when the name has no terminator.
    return std::string(k.name, strnlen(k.name, namebytes));
}

// The composite of a parent (rotation p, position pp) and a child (c, cp) in double,
// apart from the toolkit: rotation p*c, position pp + p(cp).
struct pose {
    // These four fields hold the rotation quaternion, with w as the scalar part.
    double x, y, z, w;  // rotation
    double px, py, pz;  // position
};
pose composite(const pose& p, const pose& c)
{
    pose r;
    r.x = p.w * c.x + p.x * c.w + p.y * c.z - p.z * c.y;
    r.y = p.w * c.y - p.x * c.z + p.y * c.w + p.z * c.x;
    r.z = p.w * c.z + p.x * c.y - p.y * c.x + p.z * c.w;
    r.w = p.w * c.w - p.x * c.x - p.y * c.y - p.z * c.z;
    // v' = v + 2w(u x v) + 2u x (u x v), u the vector part of p.
    double tx = 2 * (p.y * c.pz - p.z * c.py), ty = 2 * (p.z * c.px - p.x * c.pz), tz = 2 * (p.x * c.py - p.y * c.px);
    // Adding the cross terms to the child's position rotates it by p, and then the parent's
    // position is added. Example: p = 90 degrees about x and child position (0,1,0) give (0,0,1).
    r.px = p.px + c.px + p.w * tx + (p.y * tz - p.z * ty);
    r.py = p.py + c.py + p.w * ty + (p.z * tx - p.x * tz);
    r.pz = p.pz + c.pz + p.w * tz + (p.x * ty - p.y * tx);
    return r;
}

pose turn(double ax, double ay, double az, double degrees, double px = 0, double py = 0, double pz = 0)
{
    // The half-angle is in radians, and the axis is assumed to be unit length. Example:
    // turn(1,0,0,90) gives (0.7071, 0, 0, 0.7071).
    double h = degrees * 3.141592653589793 / 360.0;
    return {ax * std::sin(h), ay * std::sin(h), az * std::sin(h), std::cos(h), px, py, pz};
}

void expectpose(const bonekey& k, const pose& p, double tol)
{
    // The sign is chosen as in expectsamerotation, so q and -q both pass.
    double s = k.rot.x * p.x + k.rot.y * p.y + k.rot.z * p.z + k.rot.w * p.w < 0 ? -1.0 : 1.0;
    EXPECT_NEAR(k.rot.x, s * p.x, tol);
    EXPECT_NEAR(k.rot.y, s * p.y, tol);
    EXPECT_NEAR(k.rot.z, s * p.z, tol);
    EXPECT_NEAR(k.rot.w, s * p.w, tol);
    EXPECT_NEAR(k.pos.x, p.px, tol);
    EXPECT_NEAR(k.pos.y, p.py, tol);
    EXPECT_NEAR(k.pos.z, p.pz, tol);
}

quat quatof(const pose& p)
{
    return quat{static_cast<float>(p.x), static_cast<float>(p.y), static_cast<float>(p.z), static_cast<float>(p.w)};
}

int plaincore(float wArot, std::uint8_t keep)
{
    bonetrack& m = mixtrack(tkM);
    bonetrack& a = mixtrack(tkA);
    bonetrack& b = mixtrack(tkB);
    // A is the parent (mode 0). Only A's rotation weight varies, and keep is passed through.
    return vmdmixbonesplaincore(m.keys, &m.count, m.flags, a.keys, &a.count, a.flags, b.keys, &b.count, b.flags, 1, 1,
                                1, wArot, 1, 1, 1, 1, 0, keep);
}

// B's keys carry this non-linear curve so the test can check that the mix keeps B's curves.
const curve4 bcurve{30, 5, 90, 120};  // B's own curve, to be found in the result

class PlainMix : public MixTest {
protected:
    void SetUp() override
    {
        MixTest::SetUp();
        // Each test starts its Processing count from 0.
        processingcount = 0;
    }
    void TearDown() override
    {
        EXPECT_EQ(tmpmixcount, 0);
        processingcount = 0;
        // The mix tracks are emptied for the next test, over the consecutive range tkM through
        // tkM0.
        for (int k = tkM; k <= tkM0; k++) mixtrack(k).count = 0;
        MixTest::TearDown();
    }
};

}  // namespace

TEST_F(PlainMix, ResultHasBsKeysWithComposedValues)
{
    // A at 0 and 20 (linear), B at 0, 10 and 30: A is cut at 10, given a copy of its
    // last key at 30 and loses its key at 20.
    const pose a0 = turn(1, 0, 0, 0, 0, 0, 0);
    const pose a1 = turn(1, 0, 0, 90, 2, 0, 0);
    fill(mixtrack(tkA), {{0}, {20, {2, 0, 0}, quatof(a1)}}, "boneA");
    const pose b[3] = {turn(0, 1, 0, 10, 0, 1, 0), turn(0, 1, 0, 30, 0, 1, 1), turn(0, 0, 1, 40, 1, 0, 0)};
    fill(mixtrack(tkB),
         {{0, {0, 1, 0}, quatof(b[0]), bcurve, bcurve, bcurve, bcurve},
          {10, {0, 1, 1}, quatof(b[1]), bcurve, lin, bcurve, lin},
          {30, {1, 0, 0}, quatof(b[2]), lin, bcurve, lin, bcurve}},
         "boneB");
    bonetrack& m = mixtrack(tkB);
    bonetrack& a = mixtrack(tkA);
    // B is the destination, so its curves are recorded before the mix overwrites its keys.
    std::vector<std::vector<float>> curves;
    for (int i = 0; i < 3; i++)
        for (int ch = 0; ch < 4; ch++) curves.push_back(curveof(m.keys[i], ch));
    capture();
    EXPECT_EQ(vmdmixbonesplain(m.keys, &m.count, m.flags, a.keys, &a.count, a.flags, m.keys, &m.count, m.flags), 0);
    std::string out = captured();
    // The plain mixer adds two Processing steps, so the counter goes from 0 to 2.
    EXPECT_EQ(processingcount, 2);
    EXPECT_NE(out.find("Processing ... (1) \n"), std::string::npos);
    EXPECT_NE(out.find("Processing ... (2) \n"), std::string::npos);
    ASSERT_EQ(framesof(m), (std::vector<int>{0, 10, 30}));
    // A at 10: halfway along its linear span.
    const pose ahalf = turn(1, 0, 0, 45, 1, 0, 0);
    // At frame 30, A uses the copy of its last key, a1.
    const pose apose[3] = {a0, ahalf, a1};
    for (int i = 0; i < 3; i++) {
        SCOPED_TRACE(i);
        EXPECT_EQ(nameof(m.keys[i]), "boneB");
        for (int ch = 0; ch < 4; ch++) EXPECT_EQ(curveof(m.keys[i], ch), curves[static_cast<std::size_t>(i * 4 + ch)]);
        expectpose(m.keys[i], composite(apose[i], b[i]), 1e-5);
    }
    // A is used up by the mix.
    EXPECT_EQ(a.count, 0);
}

TEST_F(PlainMix, KeysOfAOutsideBsKeyTimesAreDropped)
{
    struct row {
        std::uint8_t keep;
        std::vector<int> aframes;
    };
    // With keep 0, A is emptied. With keep 255, A survives aligned to B's frames and loses its key
    // at 15.
    const row rows[] = {{0, {}}, {255, {0, 10, 30}}};
    for (const row& r : rows) {
        SCOPED_TRACE(static_cast<int>(r.keep));
        fill(mixtrack(tkA), {{0}, {15, {3, 0, 0}}, {30}}, "boneA");
        fill(mixtrack(tkB), {{0}, {10}, {30}}, "boneB");
        mixtrack(tkM).count = 0;
        capture();
        EXPECT_EQ(plaincore(1.0f, r.keep), 0);
        captured();
        EXPECT_EQ(framesof(mixtrack(tkM)), (std::vector<int>{0, 10, 30}));
        EXPECT_EQ(framesof(mixtrack(tkA)), r.aframes);
        // The key at 15 lives on only in A's value at 10.
        EXPECT_NEAR(mixtrack(tkM).keys[1].pos.x, 2.0, 1e-3);
        // keep also decides whether B survives.
        EXPECT_EQ(mixtrack(tkB).count, r.keep == 0 ? 0 : 3);
    }
}

TEST_F(PlainMix, RotationWeightOfAHalvesItsAnglesOnlyInTheMix)
{
    const quat q = quatof(turn(1, 0, 0, 90));
    fill(mixtrack(tkA), {{0, {0, 0, 0}, q}, {10, {0, 0, 0}, q}}, "boneA");
    fill(mixtrack(tkB), {{0, {0, 1, 0}}, {10, {0, 1, 0}}}, "boneB");
    const std::string a = snapshot(mixtrack(tkA));
    mixtrack(tkM).count = 0;
    capture();
    EXPECT_EQ(plaincore(0.5f, 255), 0);
    captured();
    // The weight must change only the mix, not A's stored keys.
    EXPECT_EQ(snapshot(mixtrack(tkA)), a);
    ASSERT_EQ(mixtrack(tkM).count, 2);
    // The parent is turned 45 degrees about x, and the child's (0,1,0) becomes (0, 0.7071,
    // 0.7071).
    const pose expected = composite(turn(1, 0, 0, 45), turn(1, 0, 0, 0, 0, 1, 0));
    for (int i = 0; i < 2; i++) expectpose(mixtrack(tkM).keys[i], expected, 1e-6);
    // Both weighted-copy counts must be 0 after the weighted mix.
    EXPECT_EQ(tmpforecount, 0);
    EXPECT_EQ(tmpbackcount, 0);
}

TEST_F(PlainMix, PerKeyMixRefusesUnequalCounts)
{
    fill(mixtrack(tkA), {{0}, {5}}, "boneA");
    fill(mixtrack(tkB), {{0}, {5}, {9}}, "boneB");
    fill(mixtrack(tkM), {{0}}, "old");
    const std::string m = snapshot(mixtrack(tkM));
    bonetrack& M = mixtrack(tkM);
    bonetrack& A = mixtrack(tkA);
    bonetrack& B = mixtrack(tkB);
    capture();
    EXPECT_EQ(vmdmixkeyframesplain(M.keys, &M.count, M.flags, A.keys, &A.count, A.flags, B.keys, &B.count, B.flags),
              -1);
    // The message gives A's count as maxarmblock and B's as maxtwistblock, and the test requires M
    // to be untouched.
    EXPECT_EQ(captured(), "Err: maxarmblock (2) != maxtwistblock (3) \n  arm bone name = boneA \n"
                          "  tws bone name = boneB \n");
    EXPECT_EQ(snapshot(mixtrack(tkM)), m);
    // With A empty, the arm name line is left out of the message.
    A.count = 0;
    capture();
    EXPECT_EQ(vmdmixkeyframesplainFWD(M.keys, &M.count, M.flags, A.keys, &A.count, A.flags, B.keys, &B.count,
                                      B.flags),
              -1);
    EXPECT_EQ(captured(), "Err: maxarmblock (0) != maxtwistblock (3) \n  tws bone name = boneB \n");
}

TEST_F(PlainMix, PerKeyMixTakesBsKeysWithComposedValues)
{
    const pose pa[2] = {turn(1, 0, 0, 90, 1, 0, 0), turn(0, 1, 0, 60, 0, 2, 0)};
    const pose pb[2] = {turn(0, 0, 1, 90, 0, 1, 0), turn(1, 0, 0, 30, 0, 0, 3)};
    struct row {
        int mode;
        int before;  // M's count on entry
    };
    const row rows[] = {{0, 0}, {0, 5}, {3, 2}};
    for (const row& r : rows) {
        // The label combines mode and entry count, for example 305 for mode 3 with 5 keys.
        SCOPED_TRACE(r.mode * 100 + r.before);
        fill(mixtrack(tkA), {{0, {1, 0, 0}, quatof(pa[0])}, {8, {0, 2, 0}, quatof(pa[1])}}, "boneA");
        fill(mixtrack(tkB), {{0, {0, 1, 0}, quatof(pb[0]), bcurve}, {8, {0, 0, 3}, quatof(pb[1]), lin, bcurve}},
             "boneB");
        mixtrack(tkB).flags[1] = 0x3C;
        bonetrack& M = mixtrack(tkM);
        M.count = r.before;
        // The 0x5A fill shows that the per-key mix never writes flags, not even B's 0x3C.
        std::memset(M.flags, 0x5A, 8);
        bonetrack& A = mixtrack(tkA);
        bonetrack& B = mixtrack(tkB);
        // The return value is M's new count minus its count on entry: 2, -3 and 0 for entry counts
        // 0, 5 and 2.
        EXPECT_EQ(vmdmixkeyframesplaincore(M.keys, &M.count, M.flags, A.keys, &A.count, A.flags, B.keys, &B.count,
                                           B.flags, r.mode),
                  2 - r.before);
        ASSERT_EQ(M.count, 2);
        for (int i = 0; i < 2; i++) {
            // The interpolation bytes are copied unchanged from B.
            EXPECT_EQ(std::memcmp(B.keys[i].interp, M.keys[i].interp, interpbytes), 0);
            EXPECT_EQ(nameof(M.keys[i]), "boneB");
            EXPECT_EQ(M.keys[i].frame, B.keys[i].frame);
            // Mode 0 makes A the parent, and mode 3 makes B the parent.
            expectpose(M.keys[i], r.mode == 0 ? composite(pa[i], pb[i]) : composite(pb[i], pa[i]), 1e-6);
        }
        EXPECT_EQ(M.flags[0], 0x5A);
        EXPECT_EQ(M.flags[1], 0x5A);
    }
}

TEST_F(PlainMix, RefusedMixLeavesTracksAsTheCutLeftThem)
{
    // A full A (frames 0..32766) and a full B ending at 40000: A cannot take 40000,
    // loses 32766 in the cut and ends one key short of B.
    bonetrack& a = mixtrack(tkA);
    bonetrack& b = mixtrack(tkB);
    a.count = trackmaxkeys;
    b.count = trackmaxkeys;
    for (int i = 0; i < trackmaxkeys; i++) {
        a.keys[i] = makekey("boneA", i);
        b.keys[i] = makekey("boneB", i == trackmaxkeys - 1 ? 40000 : i);
        a.flags[i] = 0xFF;
        b.flags[i] = 0xFF;
    }
    const std::string sb = snapshot(b);
    // The counter starts at 4, so the second Processing step prints 6.
    processingcount = 4;
    capture();
    int rc = vmdmixbonesplain(b.keys, &b.count, b.flags, a.keys, &a.count, a.flags, b.keys, &b.count, b.flags);
    std::string out = captured();
    EXPECT_LT(rc, 0);
    EXPECT_EQ(processingcount, 6);
    // B, the destination, must be left unchanged byte for byte.
    EXPECT_EQ(snapshot(b), sb);
    ASSERT_EQ(a.count, trackmaxkeys - 1);
    EXPECT_EQ(nameof(a.keys[0]), "boneA");
    // A's last remaining key is at frame 32765, one short of 32766, which A lost in the cut.
    EXPECT_EQ(a.keys[trackmaxkeys - 2].frame, trackmaxkeys - 2);
    const char* const lines[] = {
        " vmddeletevacantkeyframe( )==0 *maxforeblock=32766 *maxbackblock=32767 \n",
        " 0: boneA ftime=0  boneB ftime=0 \n",
        " 32766:        ftime=0  boneB ftime=40000 \n",
        "Processing ... (6) \n",
        "Err: maxarmblock (32766) != maxtwistblock (32767) \n",
        "err: vmdmixkeyframes( ) (-1) \n",
    };
    std::size_t at = 0;
    for (const char* line : lines) {
        std::size_t found = out.find(line, at);
        ASSERT_NE(found, std::string::npos) << line;
        // Each line is searched for from the start of the previous match, so the lines must appear
        // in this order.
        at = found;
    }
}
