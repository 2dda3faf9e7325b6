// The per-bone corrections of key rotations: the product by hand, the sign
// rules, empty and full tracks, every wrapper on its own track, and the dance.
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "motion/motion.h"
#include "tests/posecorr/posetest.h"

using namespace posetest;

namespace {

// The float nearest the square root of one half, so {h, 0, 0, h} is a quarter turn about X.
constexpr float h = 0.707106769f;

// Every field but rot gets a fixed non-zero value. The interp bytes are 0, 3, …, 189, all within
// uint8_t. A conversion that writes anywhere but the rotation then fails sameoutsiderotation.
bonekey keyof(int frame, const quat& rot)
{
    bonekey k{};
    std::memcpy(k.name, "\x8D\xB6\x98\x72", 4);  // 左腕
    k.frame = frame;
    k.pos = vec3{1.5f, -2.0f, 0.25f};
    k.rot = rot;
    for (int i = 0; i < 64; i++) k.interp[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(i * 3);
    return k;
}

// Every byte but the rotation's of two keys.
bool sameoutsiderotation(const bonekey& a, const bonekey& b)
{
    // Clearing rot in both copies lets memcmp compare everything else byte for byte.
    bonekey x = a, y = b;
    x.rot = y.rot = quat{};
    return std::memcmp(&x, &y, sizeof x) == 0;
}

struct dquat {
    double x, y, z, w;
};

// This is the Hamilton product in double, flipped afterwards to w >= 0. It is the same sign rule
// the conversion is checked against.
dquat mulpos(const dquat& p, const dquat& q)
{
    dquat o{p.w * q.x + p.x * q.w + p.y * q.z - p.z * q.y, p.w * q.y + p.y * q.w + p.z * q.x - p.x * q.z,
            p.w * q.z + p.z * q.w + p.x * q.y - p.y * q.x, p.w * q.w - p.x * q.x - p.y * q.y - p.z * q.z};
    if (o.w < 0.0) o = dquat{-o.x, -o.y, -o.z, -o.w};
    return o;
}

// B ⊗ q ⊗ conj(A) in double, q first brought to w >= 0.
dquat corrected(const quat& q, const dquat& a, const dquat& b)
{
    // The key's rotation is widened and flipped to w >= 0 before conj(A) goes on the right and B
    // on the left.
    dquat d{q.x, q.y, q.z, q.w};
    if (d.w < 0.0) d = dquat{-d.x, -d.y, -d.z, -d.w};
    return mulpos(b, mulpos(d, dquat{-a.x, -a.y, -a.z, a.w}));
}

}  // namespace

class PoseCnv : public PoseTest {};

TEST_F(PoseCnv, ProductsComputedByHand)
{
    struct row {
        quat a, b, q, result;
    };
    const quat id{0, 0, 0, 1};
    const quat x90{h, 0, 0, h};
    // First row traced: A = x90, B = id and q = id give id ⊗ id ⊗ conj(x90) = (-h, 0, 0, h). In
    // the row with w = -0, -0 < 0 is false, so the sign stays. The row {2, 0, 0, 2} keeps its
    // length of about 2.83.
    const row rows[] = {
        {x90, id, id, {-h, 0, 0, h}},
        {x90, x90, {0, h, 0, h}, {0, 0, h, h}},
        {id, id, {0, 0, 0, -1}, id},
        {id, id, {0.6f, 0, 0.8f, -0.0f}, {0.6f, 0, 0.8f, 0}},  // w = -0 is not negated
        {id, id, {0.6f, 0, 0, -0.8f}, {-0.6f, 0, 0, 0.8f}},
        {id, id, {2, 0, 0, 2}, {2, 0, 0, 2}},                   // nothing is normalised
    };
    for (const row& r : rows) {
        bonekey k = keyof(3, r.q);
        // The track form takes the key array, the count, A and B, and returns 0 on each row here.
        EXPECT_EQ(posecnvtrack(&k, 1, &r.a, &r.b), 0);
        expectquat(k.rot, r.result.x, r.result.y, r.result.z, r.result.w);
    }
    // The x component is checked on its own because a flip driven by a -0 w would show only as x
    // turning to -0.6.
    bonekey k = keyof(0, quat{0.6f, 0, 0.8f, -0.0f});
    const quat id2{0, 0, 0, 1};
    posecnvtrack(&k, 1, &id2, &id2);
    EXPECT_EQ(k.rot.x, 0.6f);  // not negated along with a -0 w
}

TEST_F(PoseCnv, EmptyAndFullTracks)
{
    bonetrack& t = bonetracks[tkLeftElbow];
    // With a count of 0 no key is read. keys[0] has w < 0 and would have been flipped had it been
    // converted.
    t.count = 0;
    t.keys[0] = keyof(5, quat{0.1f, 0.2f, 0.3f, -0.9f});
    posecorrLeftElbow = quat{h, 0, 0, h};
    posecorrparentLeftElbow = quat{0, h, 0, h};
    EXPECT_EQ(posecnvLeftElbow(), 0);
    EXPECT_EQ(t.count, 0);
    EXPECT_EQ(t.keys[0].rot.w, -0.9f);

    // 32,767 keys, each corrected, every other byte and the flags unchanged.
    t.count = trackmaxkeys;
    for (int i = 0; i < trackmaxkeys; i++) {
        const float a = static_cast<float>(i) * 0.001f;
        t.keys[i] = keyof(i, quat{std::sin(a), 0.0f, 0.0f, std::cos(a) * (i % 2 == 0 ? 1.0f : -1.0f)});
        t.flags[i] = static_cast<std::uint8_t>(i % 2 == 0 ? 0xFF : 0);
    }
    std::vector<bonekey> before(t.keys, t.keys + trackmaxkeys);
    std::vector<std::uint8_t> flags(t.flags, t.flags + trackmaxkeys);
    posecnvLeftElbow();
    EXPECT_EQ(t.count, trackmaxkeys);
    const dquat a{h, 0, 0, h}, b{0, h, 0, h};
    for (int i = 0; i < trackmaxkeys; i++) {
        ASSERT_TRUE(sameoutsiderotation(before[static_cast<std::size_t>(i)], t.keys[i])) << i;
        const dquat e = corrected(before[static_cast<std::size_t>(i)].rot, a, b);
        ASSERT_NEAR(t.keys[i].rot.x, e.x, tol) << i;
        ASSERT_NEAR(t.keys[i].rot.y, e.y, tol) << i;
        ASSERT_NEAR(t.keys[i].rot.z, e.z, tol) << i;
        ASSERT_NEAR(t.keys[i].rot.w, e.w, tol) << i;
    }
    EXPECT_EQ(std::memcmp(flags.data(), t.flags, flags.size()), 0);
    t.count = 0;
}

TEST_F(PoseCnv, EachOperationCorrectsItsOwnTrackWithItsOwnCorrections)
{
    struct op {
        int (*run)();
        trackid track;
        int bone;
    };
    // The bone list expands into one row per bone, pairing its wrapper with its track and its bone
    // index. The assert that follows pins the count at 44.
    const op ops[] = {
#define POSE_BONE_OP(name) {posecnv##name, tk##name, pb##name},
        POSE_BONE_LIST(POSE_BONE_OP)
#undef POSE_BONE_OP
    };
    ASSERT_EQ(std::size(ops), 44u);
    // A distinct turn about x per bone for A, about y for B; one key per track.
    for (const op& o : ops) {
        // Bone 0 gets 0.01 rad about X for A and 0.02 rad about Y for B. Bone 43 gets 0.44 and
        // 0.88. A wrapper that reads another bone's corrections therefore gives a wrong result.
        const double ta = 0.01 * (o.bone + 1), tb = 0.02 * (o.bone + 1);
        posesolved.corr[o.bone] = quat{static_cast<float>(std::sin(ta)), 0, 0, static_cast<float>(std::cos(ta))};
        posesolved.parent[o.bone] = quat{0, static_cast<float>(std::sin(tb)), 0, static_cast<float>(std::cos(tb))};
    }
    for (const op& o : ops) {
        // Every track is refilled before each wrapper runs, so only the one just run may differ;
        // each untouched track keeps z = 0.6.
        for (int k = 0; k < trackcount; k++) {
            bonetracks[k].count = 1;
            bonetracks[k].keys[0] = keyof(k, quat{0, 0, 0.6f, 0.8f});
        }
        o.run();
        for (int k = 0; k < trackcount; k++) {
            const quat& r = bonetracks[k].keys[0].rot;
            if (k != o.track) {
                EXPECT_EQ(r.z, 0.6f) << tracklabels[static_cast<std::size_t>(o.track)] << " touched " << k;
                continue;
            }
            const quat& a = posesolved.corr[o.bone];
            const quat& b = posesolved.parent[o.bone];
            const dquat e = corrected(quat{0, 0, 0.6f, 0.8f}, dquat{a.x, a.y, a.z, a.w}, dquat{b.x, b.y, b.z, b.w});
            expectquat(r, static_cast<float>(e.x), static_cast<float>(e.y), static_cast<float>(e.z),
                       static_cast<float>(e.w), tracklabels[static_cast<std::size_t>(k)]);
        }
    }
    for (int k = 0; k < trackcount; k++) bonetracks[k].count = 0;
}

// The dance with the thumb-0 correction from angles and a 90-degree extra turn:
// thumb 1 is turned by conj(R), thumb 2 by R on both sides, and nothing else moves.
TEST_F(PoseCnv, DanceWithTheThumbZeroTurn)
{
    // Output is captured while the dance is read. The keys are sorted over 0..numdat-1 before
    // vmdreadfromMEM puts them into the tracks, and the sort is skipped when numdat is 0 so no
    // range ends at -1.
    testing::internal::CaptureStdout();
    const int rc = vmdreadpath(TESTDATA "/wavefile/wavefile_v2.vmd", 0);
    if (numdat > 0) vmdsortbones(vmddat, 0, numdat - 1);
    const int loaded = vmdreadfromMEM();
    testing::internal::GetCapturedStdout();
    ASSERT_EQ(rc, 0);
    ASSERT_EQ(loaded, 0);
    // These options ask for the thumb-0 correction with a 90-degree extra turn about X; setup(0)
    // then fills the solved corrections.
    runoption("-PCLTZ -FPCTZ -FLTZRX=90");
    setup(0);

    std::vector<std::vector<bonekey>> before(posebonecount);
    std::vector<trackid> tracks;
#define POSE_BONE_TRACK(name) tracks.push_back(tk##name);
    POSE_BONE_LIST(POSE_BONE_TRACK)
#undef POSE_BONE_TRACK
    for (int b = 0; b < posebonecount; b++) {
        const bonetrack& t = bonetracks[tracks[static_cast<std::size_t>(b)]];
        before[static_cast<std::size_t>(b)].assign(t.keys, t.keys + t.count);
    }
    // Thumb 0 has no keys in this dance, so the turn reaches it only through the corrections of
    // thumbs 1 and 2.
    EXPECT_EQ(bonetracks[tkLeftThumb0].count, 0);
    ASSERT_GT(bonetracks[tkLeftThumb1].count, 10);

#define POSE_BONE_RUN(name) posecnv##name();
    POSE_BONE_LIST(POSE_BONE_RUN)
#undef POSE_BONE_RUN

    const double s = std::sqrt(0.5);
    const dquat id{0, 0, 0, 1}, r{s, 0, 0, s};
    for (int b = 0; b < posebonecount; b++) {
        const bonetrack& t = bonetracks[tracks[static_cast<std::size_t>(b)]];
        const std::vector<bonekey>& old = before[static_cast<std::size_t>(b)];
        ASSERT_EQ(t.count, static_cast<int>(old.size()));
        // A is R for thumbs 1 and 2, and B is R only for thumb 2. Thumb 1 therefore gets q ⊗
        // conj(R) and thumb 2 gets R ⊗ q ⊗ conj(R).
        const dquat a = b == pbLeftThumb1 || b == pbLeftThumb2 ? r : id;
        const dquat p = b == pbLeftThumb2 ? r : id;
        for (std::size_t i = 0; i < old.size(); i++) {
            ASSERT_TRUE(sameoutsiderotation(old[i], t.keys[i])) << b << " " << i;
            // Where A is the identity the values must not change. The == comparison treats -0 and
            // 0 as equal.
            if (a.x == 0.0) {  // the same values (a -0 component may come back as 0)
                const quat& o = old[i].rot;
                const quat& n = t.keys[i].rot;
                ASSERT_TRUE(o.x == n.x && o.y == n.y && o.z == n.z && o.w == n.w) << b << " " << i;
                continue;
            }
            const dquat e = corrected(old[i].rot, a, p);
            ASSERT_NEAR(t.keys[i].rot.x, e.x, tol) << b << " " << i;
            ASSERT_NEAR(t.keys[i].rot.y, e.y, tol) << b << " " << i;
            ASSERT_NEAR(t.keys[i].rot.z, e.z, tol) << b << " " << i;
            ASSERT_NEAR(t.keys[i].rot.w, e.w, tol) << b << " " << i;
        }
    }
    // This frees the memory the dance was read into.
    vmdfreeblockmem();
}
