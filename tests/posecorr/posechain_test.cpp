// Limb-chain pose conversion: the projection, the roll correction, how a roll
// correction travels down a chain, the count checks, and the dance aligned and
// converted.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "tests/posecorr/chaintest.h"

using namespace posetest;

namespace {

constexpr float h = 0.707106769f;

struct dquat {
    double x, y, z, w;
};

dquat mul(const dquat& p, const dquat& q)
{
    return dquat{p.w * q.x + p.x * q.w + p.y * q.z - p.z * q.y, p.w * q.y + p.y * q.w + p.z * q.x - p.x * q.z,
                 p.w * q.z + p.z * q.w + p.x * q.y - p.y * q.x, p.w * q.w - p.x * q.x - p.y * q.y - p.z * q.z};
}
dquat canon(const dquat& q) { return q.w < 0.0 ? dquat{-q.x, -q.y, -q.z, -q.w} : q; }
dquat mulpos(const dquat& p, const dquat& q) { return canon(mul(p, q)); }
dquat conj(const dquat& q) { return dquat{-q.x, -q.y, -q.z, q.w}; }
dquat dq(const quat& q) { return dquat{q.x, q.y, q.z, q.w}; }

void expectnear(const quat& q, const dquat& e, double tol, const std::string& what)
{
    EXPECT_NEAR(q.x, e.x, tol) << what;
    EXPECT_NEAR(q.y, e.y, tol) << what;
    EXPECT_NEAR(q.z, e.z, tol) << what;
    EXPECT_NEAR(q.w, e.w, tol) << what;
}

// The roll correction worked out in double: the reference axis projected across
// each rest direction, both turned by their rotations, and the shortest arc
// between them seen in qt's frame.
dquat rollcorrection(const dquat& axis, const quat& restS, const quat& restT, const dquat& qs, const dquat& qt)
{
    auto project = [&](const quat& n) {
        const double d = axis.x * n.x + axis.y * n.y + axis.z * n.z;
        return dquat{axis.x - d * n.x, axis.y - d * n.y, axis.z - d * n.z, 0.0};
    };
    dquat vs = project(restS), vt = project(restT);
    const double ls = vs.x * vs.x + vs.y * vs.y + vs.z * vs.z, lt = vt.x * vt.x + vt.y * vt.y + vt.z * vt.z;
    if (ls < 1e-12 || lt < 1e-12) return dquat{0, 0, 0, 1};
    vs = dquat{vs.x / std::sqrt(ls), vs.y / std::sqrt(ls), vs.z / std::sqrt(ls), 0.0};
    vt = dquat{vt.x / std::sqrt(lt), vt.y / std::sqrt(lt), vt.z / std::sqrt(lt), 0.0};
    const dquat ws = mul(mul(qs, vs), conj(qs)), wt = mul(mul(qt, vt), conj(qt));
    if (std::fabs(wt.x - ws.x) <= 1e-7 && std::fabs(wt.y - ws.y) <= 1e-7 && std::fabs(wt.z - ws.z) <= 1e-7)
        return dquat{0, 0, 0, 1};
    const dquat n{ws.y * wt.z - ws.z * wt.y, ws.z * wt.x - ws.x * wt.z, ws.x * wt.y - ws.y * wt.x, 0.0};
    const double s = std::sqrt(n.x * n.x + n.y * n.y + n.z * n.z);
    const double k = ws.x * wt.x + ws.y * wt.y + ws.z * wt.z;
    EXPECT_GT(s, 1e-3);  // the cases here are far from parallel
    const double sh = std::sqrt((1.0 - k) / 2.0), ch = std::sqrt((1.0 + k) / 2.0);
    const dquat arc{n.x / s * sh, n.y / s * sh, n.z / s * sh, ch};
    return mul(conj(qt), mul(arc, qt));
}

void setgiven(posejoint j)
{
    srcposeinfo.given[j] = 0xFF;
    trgposeinfo.given[j] = 0xFF;
}

}  // namespace

class PoseChain : public ChainTest {
protected:
    // One key per track of every chain at each of the frames, rotation identity.
    static void identitykeys(std::initializer_list<int> frames)
    {
        for (const std::vector<trackid>& chain : chaintracks())
            for (trackid t : chain)
                for (int f : frames) addkey(t, f, quat{0, 0, 0, 1});
    }
    static void identitycorrections()
    {
        for (int b = 0; b < posebonecount; b++) {
            posesolved.corr[b] = posesolved.parent[b] = quat{0, 0, 0, 1};
        }
    }
};

TEST_F(PoseChain, ProjectionOntoThePlaneAcrossAnAxis)
{
    struct row {
        quat v, axis, out;
    };
    const row rows[] = {
        {{0, 1, 0, 0.5f}, {0.6f, 0.8f, 0, 0}, {-0.48f, 0.36f, 0, 0}},
        {{0, 1, 0, 0}, {0, 0, 0, 0}, {0, 1, 0, 0}},        // zero axis: v itself
        {{0, 1, 0, 0}, {0, -1, 0, 0}, {0, 0, 0, 0}},       // parallel: nothing left
        {{1, 2, 3, 0}, {0, 0, 2, 0}, {1, 2, -9, 0}},       // a long axis is used as it is
    };
    for (const row& r : rows) {
        quat out{9, 9, 9, 9};
        EXPECT_EQ(projectonplane(&out, &r.v, &r.axis), 0);
        expectquat(out, r.out.x, r.out.y, r.out.z, r.out.w);
    }
}

TEST_F(PoseChain, RollCorrectionComputedByHand)
{
    struct row {
        quat vS, qS, vT, qT, out;
    };
    const quat id{0, 0, 0, 1}, x90{h, 0, 0, h};
    const row rows[] = {
        {{1, 0, 0, 0}, id, {0, 1, 0, 0}, id, {0, 0, h, h}},
        {{1, 0, 0, 0}, x90, {0, 0, 1, 0}, x90, {0, -h, 0, h}},
        {{0, 0, 0, 0}, id, {0, 1, 0, 0}, id, id},               // zero vS
        {{0, 3, 0, 0}, id, {0, 0, 0, 0}, x90, id},              // zero vT
        {{0, 0, 2, 0}, x90, {0, -4, 0, 0}, id, id},             // both end at -Y: no roll
        {{2, 0, 0, 0}, id, {0, 5, 0, 0}, id, {0, 0, h, h}},     // lengths do not matter
    };
    for (const row& r : rows) {
        quat vS = r.vS, vT = r.vT, out{9, 9, 9, 9};
        EXPECT_EQ(posecnvcorrq(&out, &vS, &r.qS, &vT, &r.qT), 0);
        expectquat(out, r.out.x, r.out.y, r.out.z, r.out.w);
    }
    quat vS{3, 0, 4, 0}, vT{0, 0, 2, 0}, out;
    const quat id2{0, 0, 0, 1};
    posecnvcorrq(&out, &vS, &id2, &vT, &id2);
    expectquat(vS, 0.6f, 0, 0.8f, 0);  // normalised in place
    expectquat(vT, 0, 0, 1, 0);
}

// The shoulder's roll correction is applied to the shoulder and handed to the upper
// arm: the reference axis is projected across the rest direction, so the
// direction (0.6, 0.8, 0) against (1, 0, 0) turns about Z.
TEST_F(PoseChain, ShoulderRollReachesTheUpperArm)
{
    identitykeys({0});
    identitycorrections();
    PoseCorrectionLeftShoulder = 0xFF;
    setgiven(pjLSL);
    setgiven(pjLUA);
    restdirLeftShoulderS = quat{0.6f, 0.8f, 0, 0};
    restdirLeftShoulderT = quat{1, 0, 0, 0};
    EXPECT_EQ(printed([] { EXPECT_EQ(posecnvAllSyetem(), 0); }), "");
    expectquat(LeftShoulder[0].rot, 0, 0, 0.447214f, 0.894427f);
    expectquat(LeftArm[0].rot, 0, 0, -0.447214f, 0.894427f);
    for (std::size_t k = 2; k < leftarmtracks.size(); k++) expectidentity(bonetracks[leftarmtracks[k]].keys[0].rot);
    for (trackid t : rightarmtracks) expectidentity(bonetracks[t].keys[0].rot);

    // The arm gate reads each side on its own: a VRM source and a target with the
    // upper-arm twist key; with the shoulder off the upper arm gets only its own.
    for (trackid t : leftarmtracks) bonetracks[t].keys[0].rot = quat{0, 0, 0, 1};
    PoseCorrectionLeftShoulder = 0;
    PoseCorrectionLeftUpperArm = 0xFF;
    srcmodelVRM = 0xFF;
    trgposeinfo.given[pjLAT] = 0xFF;
    bonevecLeftArmS = quat{0.6f, 0.8f, 0, 0};
    bonevecLeftArmT = quat{1, 0, 0, 0};
    posecnvLeftArmChain();
    expectidentity(LeftShoulder[0].rot);
    expectquat(LeftArm[0].rot, 0, 0, 0.447214f, 0.894427f);
    expectquat(LeftElbow[0].rot, 0, 0, -0.447214f, 0.894427f);
    // Without the target's twist key (nor LUA= and LLA=) the gate is off.
    for (trackid t : leftarmtracks) bonetracks[t].keys[0].rot = quat{0, 0, 0, 1};
    trgposeinfo.given[pjLAT] = 0;
    trgposeinfo.given[pjLUA] = 0xFF;
    posecnvLeftArmChain();
    for (trackid t : leftarmtracks) expectidentity(bonetracks[t].keys[0].rot);
}

// The wrist's roll correction reaches the first bone of all five fingers and no
// second bone; a tip's roll goes nowhere, and every key index starts again from
// the identity.
TEST_F(PoseChain, WristRollReachesEveryFingerRootOnly)
{
    identitykeys({0, 5});
    identitycorrections();
    PoseCorrectionLeftWrist = 0xFF;
    setgiven(pjLW);
    setgiven(pjLMP);
    restdirLeftWristS = quat{0.6f, 0.8f, 0, 0};
    restdirLeftWristT = quat{1, 0, 0, 0};
    PoseCorrectionFingerLeftLittle = 0xFF;
    segvalidLeftLittle3 = 0xFF;
    restdirLeftLittle3S = quat{0, 0.8f, 0.6f, 0};
    restdirLeftLittle3T = quat{0, 0, 1, 0};
    const quat y{0, 1, 0, 0};
    quat k, vs, vt;
    projectonplane(&vs, &y, &restdirLeftWristS);
    projectonplane(&vt, &y, &restdirLeftWristT);
    const quat id{0, 0, 0, 1};
    posecnvcorrq(&k, &vs, &id, &vt, &id);
    quat kl;
    projectonplane(&vs, &y, &restdirLeftLittle3S);
    projectonplane(&vt, &y, &restdirLeftLittle3T);
    posecnvcorrq(&kl, &vs, &id, &vt, &id);
    ASSERT_LT(k.w, 0.99f);
    ASSERT_LT(kl.w, 0.99f);

    testing::internal::CaptureStdout();
    EXPECT_EQ(posecnvAllSyetem(), 0);
    testing::internal::GetCapturedStdout();
    for (int i = 0; i < 2; i++) {
        for (std::size_t b = 0; b < leftarmtracks.size(); b++) {
            const trackid t = leftarmtracks[b];
            const std::string what = std::string(tracklabels[static_cast<std::size_t>(t)]) + " key " + std::to_string(i);
            const quat& r = bonetracks[t].keys[i].rot;
            if (t == tkLeftWrist)
                expectquat(r, -k.x, -k.y, -k.z, k.w, what.c_str());
            else if (b == 4 || b == 7 || b == 10 || b == 13 || b == 16)
                expectquat(r, k.x, k.y, k.z, k.w, what.c_str());
            else if (t == tkLeftLittle3)
                expectquat(r, -kl.x, -kl.y, -kl.z, kl.w, what.c_str());
            else
                expectidentity(r, what.c_str());
        }
    }
}

// Without any roll correction a chain gives B ⊗ q ⊗ conj(A), as the per-bone
// correction does, and a rotation with w < 0 comes back with w >= 0.
TEST_F(PoseChain, WithoutRollTheChainsMatchThePerBoneCorrection)
{
    const quat rots[] = {{0.1f, -0.2f, 0.3f, -0.927362f}, {0, 0.6f, 0, 0.8f}};
    for (const std::vector<trackid>& chain : chaintracks())
        for (trackid t : chain)
            for (int i = 0; i < 2; i++) addkey(t, i * 4, rots[i]);
    for (int b = 0; b < posebonecount; b++) {
        posesolved.corr[b] = quat{0, 0, 0.6f, 0.8f};
        posesolved.parent[b] = quat{0.8f, 0, 0, 0.6f};
    }
    testing::internal::CaptureStdout();
    EXPECT_EQ(posecnvAllSyetem(), 0);
    testing::internal::GetCapturedStdout();
    const dquat a{0, 0, 0.6, 0.8}, b{0.8, 0, 0, 0.6};
    for (const std::vector<trackid>& chain : chaintracks())
        for (trackid t : chain)
            for (int i = 0; i < 2; i++)
                expectnear(bonetracks[t].keys[i].rot, mulpos(b, mulpos(canon(dq(rots[i])), conj(a))), 1e-6,
                           tracklabels[static_cast<std::size_t>(t)]);
}

// A count mismatch stops the conversion at its chain: the chains before it are
// converted, it and every later one are not, and its message is printed.
TEST_F(PoseChain, MismatchStopsAtItsChain)
{
    struct row {
        trackid extra;  // the track given one key more
        const char* message;
        int converted;  // chains converted, in the order left arm, right arm, left leg, right leg
    };
    const row rows[] = {
        {tkLeftLittle2, "maxleftlittleblock1 != maxleftlittleblock2 doesnot match.\n", 0},
        {tkRightArm, "maxrightshoulderblock 2 != maxrightarmblock 3 doesnot match.\n", 1},
        {tkLeftFoot, "maxleftlowerlegblock != maxleftfootblock doesnot match.\n", 2},
        {tkRightUpperLeg, "maxrightupperlegblock 3 != maxrightlowerlegblock 2 doesnot match.\n", 3},
    };
    const quat turn{0, 0.6f, 0, 0.8f};
    for (const row& r : rows) {
        emptytracks();
        identitykeys({0, 3});
        addkey(r.extra, 9, quat{0, 0, 0, 1});
        identitycorrections();
        for (int b = 0; b < posebonecount; b++) posesolved.corr[b] = turn;
        int rc = -9;
        EXPECT_EQ(printed([&] { rc = posecnvAllSyetem(); }), r.message);
        EXPECT_EQ(rc, 1);
        const std::vector<std::vector<trackid>> chains = chaintracks();
        for (std::size_t c = 0; c < chains.size(); c++)
            for (trackid t : chains[c]) {
                const quat& q = bonetracks[t].keys[0].rot;
                if (static_cast<int>(c) < r.converted)
                    expectquat(q, 0, -0.6f, 0, 0.8f, tracklabels[static_cast<std::size_t>(t)]);
                else
                    expectidentity(q, tracklabels[static_cast<std::size_t>(t)]);
            }
    }
    // Each chain on its own: 1 with its message, nothing changed.
    EXPECT_EQ(printed([] { EXPECT_EQ(posecnvRightLegChain(), 1); }),
              "maxrightupperlegblock 3 != maxrightlowerlegblock 2 doesnot match.\n");
    EXPECT_EQ(printed([] { EXPECT_EQ(posecnvRightArmChain(), 0); }), "");
}

// The key index, not the frame, after "Starting Frame=", from the arm chains only
// and only with a display level above 0.
TEST_F(PoseChain, StartingFrameLinesFromTheArmChains)
{
    identitykeys({0, 10, 20});
    identitycorrections();
    EXPECT_EQ(printed([] { posecnvAllSyetem(); }), "");
    Info.displayLevel = 1;
    const std::string three = "Starting Frame=0 \nStarting Frame=1 \nStarting Frame=2 \n";
    EXPECT_EQ(printed([] { posecnvAllSyetem(); }), three + three);
}

namespace {

// The 44 chain tracks, all four chains in one list.
std::vector<trackid> alltracks()
{
    std::vector<trackid> all;
    for (const std::vector<trackid>& chain : chaintracks()) all.insert(all.end(), chain.begin(), chain.end());
    return all;
}

struct saved {
    std::vector<bonekey> keys;
    std::vector<std::uint8_t> flags;
};

saved save(trackid t)
{
    const bonetrack& tr = bonetracks[t];
    return saved{{tr.keys, tr.keys + tr.count}, {tr.flags, tr.flags + tr.count}};
}

bool linearcurve(const bonekey& k, int ch)
{
    float cp[4];
    beziergetcurve(cp, k.interp, ch);
    return cp[0] == 20 && cp[1] == 20 && cp[2] == 107 && cp[3] == 107;
}

}  // namespace

class PoseChainDance : public PoseChain {
protected:
    // Reads the dance into the tracks and sets up the corrections under the options.
    void load(const char* options)
    {
        testing::internal::CaptureStdout();
        const int rc = vmdreadpath(TESTDATA "/wavefile/wavefile_v2.vmd", 0);
        if (numdat > 0) vmdsortbones(vmddat, 0, numdat - 1);
        const int loaded = vmdreadfromMEM();
        testing::internal::GetCapturedStdout();
        ASSERT_EQ(rc, 0);
        ASSERT_EQ(loaded, 0);
        runoption(options);
        setup(0);
    }
};

// The alignment of a real dance: the progress lines and nothing else, one set of
// frames per chain, the original keys untouched, the added keys on the motion, and
// with no pose description the conversion changes no rotation.
TEST_F(PoseChainDance, AlignmentKeepsTheDance)
{
    load("-PC");
    std::vector<saved> before;
    for (trackid t : alltracks()) before.push_back(save(t));
    int rc = -9;
    const std::string out = printed([&] { rc = vmdinsertvacantkeysAllSyetem(); });
    EXPECT_EQ(rc, 0);
    std::string lines;
    for (int n = 1; n <= 14; n++) lines += "Processing ... (" + std::to_string(n) + ") \n";
    EXPECT_EQ(out, lines);

    for (const std::vector<trackid>& chain : chaintracks())
        for (trackid t : chain) EXPECT_EQ(framesof(t), framesof(chain[0])) << tracklabels[static_cast<std::size_t>(t)];

    float worstkey = 0.0f, worstframe = 0.0f;
    int added = 0;
    const std::vector<trackid> all = alltracks();
    for (std::size_t n = 0; n < all.size(); n++) {
        const bonetrack& tr = bonetracks[all[n]];
        const saved& old = before[n];
        const std::string what = tracklabels[static_cast<std::size_t>(all[n])];
        std::size_t o = 0;
        for (int i = 0; i < tr.count; i++) {
            const bonekey& k = tr.keys[i];
            if (o < old.keys.size() && old.keys[o].frame == k.frame) {
                // Its curves may be refitted when a key was cut into the span it ends.
                bonekey x = k, y = old.keys[o];
                std::memset(x.interp, 0, sizeof x.interp);
                std::memset(y.interp, 0, sizeof y.interp);
                EXPECT_EQ(std::memcmp(&x, &y, sizeof x), 0) << what << " frame " << k.frame;
                EXPECT_EQ(tr.flags[i], old.flags[o]) << what;
                o++;
                continue;
            }
            added++;
            EXPECT_EQ(tr.flags[i], 0) << what;
            if (old.keys.empty() || k.frame < old.keys.front().frame) continue;  // before the old motion
            if (k.frame > old.keys.back().frame) {
                const bonekey& last = old.keys.back();
                EXPECT_EQ(std::memcmp(k.name, last.name, sizeof k.name), 0) << what;
                EXPECT_EQ(std::memcmp(&k.pos, &last.pos, sizeof k.pos), 0) << what;
                EXPECT_EQ(std::memcmp(&k.rot, &last.rot, sizeof k.rot), 0) << what;
                EXPECT_TRUE(linearcurve(k, bezierchR)) << what << " frame " << k.frame;
                continue;
            }
            quat want;
            vmdcalrotatframe(&want, 0, old.keys.data(), static_cast<int>(old.keys.size()), k.frame);
            worstkey = std::max(worstkey, quatanglebetween(&want, &k.rot) * 57.29578f);
        }
        EXPECT_EQ(o, old.keys.size()) << what << ": every original key is kept";
        // Every frame of the old span, sampled before and after.
        if (old.keys.size() < 2) continue;
        for (int f = old.keys.front().frame; f <= old.keys.back().frame; f++) {
            quat a, b;
            vmdcalrotatframe(&a, 0, old.keys.data(), static_cast<int>(old.keys.size()), f);
            vmdcalrotatframe(&b, 0, tr.keys, tr.count, f);
            worstframe = std::max(worstframe, quatanglebetween(&a, &b) * 57.29578f);
        }
    }
    EXPECT_GT(added, 1000);
    EXPECT_LT(worstkey, 0.35f);
    EXPECT_LT(worstframe, 0.35f);

    std::vector<saved> aligned;
    for (trackid t : all) aligned.push_back(save(t));
    EXPECT_EQ(printed([&] { rc = posecnvAllSyetem(); }), "");
    EXPECT_EQ(rc, 0);
    for (std::size_t n = 0; n < all.size(); n++) {
        const bonetrack& tr = bonetracks[all[n]];
        for (int i = 0; i < tr.count; i++) {
            const quat q = aligned[n].keys[static_cast<std::size_t>(i)].rot;
            const quat c = q.w < 0.0f ? quat{-q.x, -q.y, -q.z, -q.w} : q;
            const quat& r = tr.keys[i].rot;  // by value: a zero may lose its sign
            EXPECT_TRUE(r.x == c.x && r.y == c.y && r.z == c.z && r.w == c.w) << tracklabels[static_cast<std::size_t>(all[n])];
        }
    }
}

// With the thumb-zero correction only the left thumb 0 has a roll correction; the
// left arm chain is checked key by key against the steps worked out in double,
// every other chain against B ⊗ q ⊗ conj(A).
TEST_F(PoseChainDance, ThumbZeroRollAgainstADoubleComputation)
{
    load("-PC -PCLTZ -FPCTZ -FLTZRX=90");
    ASSERT_NE(segvalidLeftThumb0, 0);
    testing::internal::CaptureStdout();
    ASSERT_EQ(vmdinsertvacantkeysAllSyetem(), 0);
    testing::internal::GetCapturedStdout();
    const std::vector<trackid> all = alltracks();
    std::vector<saved> aligned;
    for (trackid t : all) aligned.push_back(save(t));
    EXPECT_EQ(printed([] { EXPECT_EQ(posecnvAllSyetem(), 0); }), "");

    const std::array<int, 19> from = {-1, 0, 1, 2, 3, 4, 5, 3, 7, 8, 3, 10, 11, 3, 13, 14, 3, 16, 17};
    const int n = bonetracks[tkLeftShoulder].count;
    ASSERT_GT(n, 100);
    int rolled = 0;
    for (int i = 0; i < n; i++) {
        std::array<dquat, 19> k{};
        for (std::size_t b = 0; b < leftarmtracks.size(); b++) {
            const trackid t = leftarmtracks[b];
            const int bone = b == 0 ? pbLeftShoulder : b == 1 ? pbLeftArm : b == 2 ? pbLeftElbow : b == 3 ? pbLeftWrist
                                                                                    : pbLeftThumb0 + static_cast<int>(b) - 4;
            const quat& a = posesolved.corr[bone];
            const quat& pb = posesolved.parent[bone];
            const dquat q = canon(dq(aligned[b].keys[static_cast<std::size_t>(i)].rot));
            dquat r = mulpos(q, conj(dq(a)));
            k[b] = t == tkLeftThumb0 ? rollcorrection({0, 1, 0, 0}, posesolved.restS[bone], posesolved.restT[bone], q, r)
                                     : dquat{0, 0, 0, 1};
            if (k[b].w != 1.0) rolled++;
            const dquat p = from[b] < 0 ? dquat{0, 0, 0, 1} : k[static_cast<std::size_t>(from[b])];
            if (pb.w != 1.0f) r = mulpos(dq(pb), r);
            if (k[b].w != 1.0) r = mulpos(r, conj(k[b]));
            if (p.w != 1.0) r = mulpos(p, r);
            expectnear(bonetracks[t].keys[i].rot, r, 1e-6,
                       std::string(tracklabels[static_cast<std::size_t>(t)]) + " key " + std::to_string(i));
        }
    }
    EXPECT_EQ(rolled, n);  // the thumb's roll is no identity at any key
    // The other chains: no roll anywhere.
    const trackid bonetrack[posebonecount] = {
#define POSE_BONE_TRACK(name) tk##name,
        POSE_BONE_LIST(POSE_BONE_TRACK)
#undef POSE_BONE_TRACK
    };
    for (std::size_t m = leftarmtracks.size(); m < all.size(); m++) {
        const trackid t = all[m];
        int bone = 0;
        while (bonetrack[bone] != t) bone++;
        const dquat a = dq(posesolved.corr[bone]), b = dq(posesolved.parent[bone]);
        for (int i = 0; i < bonetracks[t].count; i++)
            expectnear(bonetracks[t].keys[i].rot, mulpos(b, mulpos(canon(dq(aligned[m].keys[static_cast<std::size_t>(i)].rot)), conj(a))),
                       1e-6, tracklabels[static_cast<std::size_t>(t)]);
    }
}
