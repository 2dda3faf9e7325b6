// The bone mixers: the mixer with curve tuning, and what both mixers do alike
// (empty sources, console lines, flags of the destination, reset names).
#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/toolkit/mixtest.h"

namespace {

// Each value also indexes mixernames for the trace labels, so the enum and the array must stay in
// the same order.
enum mixer { tuned, plain };
const char* const mixernames[] = {"tuned", "plain"};

using weights = std::array<float, 8>;  // A's x, y, z, rotation, then B's
// All eight weights 1, for tests where the weights are meant to leave A and B as they are.
constexpr weights unweighted{1, 1, 1, 1, 1, 1, 1, 1};

// The mixer's core: threshold only for the tuned one, mode and keep for both.
int mixcore(mixer m, trk D, trk A, trk B, const weights& w, int mode, std::uint8_t keep, float threshold = 1.5f)
{
    // Only the tuned core takes threshold. The plain core's arguments end with mode and keep, so
    // the default 1.5 has no effect for plain.
    if (m == tuned)
        return vmdmixbonescore(D.keys, D.count, D.flags, A.keys, A.count, A.flags, B.keys, B.count, B.flags, w[0],
                               w[1], w[2], w[3], w[4], w[5], w[6], w[7], threshold, mode, keep);
    return vmdmixbonesplaincore(D.keys, D.count, D.flags, A.keys, A.count, A.flags, B.keys, B.count, B.flags, w[0],
                                w[1], w[2], w[3], w[4], w[5], w[6], w[7], mode, keep);
}

// The front each driver uses: vmdmixbones (threshold 1.5) or vmdmixbonesplain.
int mixfront(mixer m, trk D, trk A, trk B)
{
    // This is the same split as mixcore, but each front fixes its own weights, mode and keep. The
    // tuned front is always called here with threshold 1.5.
    if (m == tuned)
        return vmdmixbones(D.keys, D.count, D.flags, A.keys, A.count, A.flags, B.keys, B.count, B.flags, 1.5f);
    return vmdmixbonesplain(D.keys, D.count, D.flags, A.keys, A.count, A.flags, B.keys, B.count, B.flags);
}

// Track t holds the keys (linear curves unless given), named name, all with flag.
void fill(bonetrack& t, const std::vector<mixkeyinit>& keys, const char* name = "bone", std::uint8_t flag = 0xFF)
{
    // The count is set from keys.size(), and the keys must fit the track's arrays. Slots past the
    // count keep whatever they held before.
    t.count = static_cast<std::int32_t>(keys.size());
    for (std::size_t i = 0; i < keys.size(); i++) {
        const mixkeyinit& in = keys[i];
        t.keys[i] = makekey(name, in.frame, in.pos, in.rot);
        // setkeycurve takes an int index, which is why i is converted here.
        int ii = static_cast<int>(i);
        setkeycurve(t.keys, ii, bezierchR, in.r);
        setkeycurve(t.keys, ii, bezierchX, in.x);
        setkeycurve(t.keys, ii, bezierchY, in.y);
        setkeycurve(t.keys, ii, bezierchZ, in.z);
        // Every key gets the same flag. Tests that need distinct flags overwrite single entries
        // after calling fill, as with the 0x42 and 0xA1 flags below.
        t.flags[i] = flag;
    }
}

// A name may fill its whole field with no terminator. strnlen stops at namebytes, so the read
// never runs past the field.
std::string nameof(const bonekey& k)
{
    return std::string(k.name, strnlen(k.name, namebytes));
}

// A neutral key has the given name, frame 0, zero position, identity rotation (w = 1) and linear
// curves on all four channels. Every field is compared exactly, not within a tolerance.
void expectneutral(const bonekey& k, const std::string& name)
{
    EXPECT_EQ(nameof(k), name);
    EXPECT_EQ(k.frame, 0);
    EXPECT_EQ(k.pos.x, 0.0f);
    EXPECT_EQ(k.pos.y, 0.0f);
    EXPECT_EQ(k.pos.z, 0.0f);
    EXPECT_EQ(k.rot.x, 0.0f);
    EXPECT_EQ(k.rot.y, 0.0f);
    EXPECT_EQ(k.rot.z, 0.0f);
    EXPECT_EQ(k.rot.w, 1.0f);
    for (int ch = 0; ch < 4; ch++) EXPECT_EQ(curveof(k, ch), linearcurve);
}

// Rotation products in double, apart from the toolkit: the Hamilton product p*q.
quat hamilton(const quat& p, const quat& q)
{
    // The product is computed in double and cast to float only at the end, so the expected value
    // does not share the toolkit's float rounding. The order of the factors matters: for the
    // 90-degree turns about x and y in ModeChoosesWhichSourceIsTheParent, hamilton(qa, qb) and
    // hamilton(qb, qa) differ, and that is how the test tells the parent apart.
    double px = p.x, py = p.y, pz = p.z, pw = p.w, qx = q.x, qy = q.y, qz = q.z, qw = q.w;
    return quat{static_cast<float>(pw * qx + px * qw + py * qz - pz * qy),
                static_cast<float>(pw * qy - px * qz + py * qw + pz * qx),
                static_cast<float>(pw * qz + px * qy - py * qx + pz * qw),
                static_cast<float>(pw * qw - px * qx - py * qy - pz * qz)};
}

// The same rotation within tol, whatever the sign.
void expectsamerotation(const quat& a, const quat& b, double tol = 1e-5)
{
    // q and -q are the same rotation, so the sign of the dot product picks whether b or -b is
    // compared. Example: a = (0,0,0,1) and b = (0,0,0,-1) give a dot product of -1, so s = -1, a
    // is compared with (0,0,0,1), and the check passes.
    double s = a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w < 0 ? -1.0 : 1.0;
    EXPECT_NEAR(a.x, s * b.x, tol);
    EXPECT_NEAR(a.y, s * b.y, tol);
    EXPECT_NEAR(a.z, s * b.z, tol);
    EXPECT_NEAR(a.w, s * b.w, tol);
}

std::size_t countof(const std::string& text, const std::string& what)
{
    std::size_t n = 0;
    // The search resumes one character after each match, not after its end, so overlapping matches
    // count. Example: countof("aaa", "aa") finds positions 0 and 1 and gives 2.
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) n++;
    return n;
}

// A neutral key left in any track outside the reset-name table must carry this name. Full-width
// comparisons pad it with NULs up to namebytes.
const std::string unused = "\x95\x73\x8E\x67\x97\x70";  // the reset name of every track outside the table

// Run state as at the start of a file; the per-bone tracks and the work tracks idle.
class BoneMix : public MixTest {
protected:
    void SetUp() override
    {
        // The base setup runs first, so clear() starts every test with empty tracks and
        // processingcount at 0.
        MixTest::SetUp();
        clear();
    }
    void TearDown() override
    {
        // After every test the three work tracks must be empty again, whichever mixer ran.
        EXPECT_EQ(tmpmixcount, 0);
        EXPECT_EQ(tmpforecount, 0);
        EXPECT_EQ(tmpbackcount, 0);
        clear();
        MixTest::TearDown();
    }
    static void clear()
    {
        processingcount = 0;
        for (int t = 0; t < trackcount; t++) bonetracks[t].count = 0;
        // The loop covers every mix track from tkM through tkM0 inclusive, which relies on those
        // ids being consecutive.
        for (int k = tkM; k <= tkM0; k++) mixtrack(k).count = 0;
    }
};

}  // namespace

TEST_F(BoneMix, BothSourcesEmptyGiveOneNeutralKeyNamedAfterA)
{
    const std::string center = "\x83\x5A\x83\x93\x83\x5E\x81\x5B";
    struct row {
        mixer m;
        bonetrack* a;
        std::string name;
    };
    const row rows[] = {{tuned, &bonetracks[tkCenterBone], center},
                        {plain, &bonetracks[tkCenterBone], center},
                        {tuned, &mixtrack(tkA), "(none)"},
                        {plain, &mixtrack(tkA), "(none)"}};
    for (const row& r : rows) {
        SCOPED_TRACE(std::string(mixernames[r.m]) + " " + r.name);
        // M starts with three keys, so the expected count of 1 shows that the mix replaces M's
        // keys rather than appending to them.
        fill(mixtrack(tkM), {{0}, {5}, {9}});
        r.a->count = 0;
        mixtrack(tkB).count = 0;
        capture();
        // With both sources empty the mixers return before any alignment, so no Processing line is
        // printed and the counter stays at 0.
        EXPECT_EQ(mixfront(r.m, of(mixtrack(tkM)), of(*r.a), of(mixtrack(tkB))), 0);
        std::string out = captured();
        ASSERT_EQ(mixtrack(tkM).count, 1);
        expectneutral(mixtrack(tkM).keys[0], r.name);
        // The neutral key gets flag 0 even though fill gave M's keys 0xFF.
        EXPECT_EQ(mixtrack(tkM).flags[0], 0);
        EXPECT_EQ(r.a->count, 0);
        EXPECT_EQ(mixtrack(tkB).count, 0);
        // The console line names A's reset name in square brackets.
        EXPECT_NE(out.find("[" + r.name + "]"), std::string::npos) << out;
        EXPECT_EQ(out.find("Processing"), std::string::npos);
        EXPECT_EQ(processingcount, 0);
    }
}

TEST_F(BoneMix, EmptyBBesideUnweightedACopiesAIntoDestination)
{
    for (mixer m : {tuned, plain}) {
        for (bool intoA : {false, true}) {
            SCOPED_TRACE(std::string(mixernames[m]) + (intoA ? " into A" : " into M"));
            fill(mixtrack(tkA), {{0}, {10, {1, 2, 3}, axisangle(1, 0, 0, 40)}}, "boneA");
            // One flag differs from the rest, so the comparison below shows that flags are copied
            // along with the keys.
            mixtrack(tkA).flags[1] = 0x42;
            const std::string a = snapshot(mixtrack(tkA));
            mixtrack(tkB).count = 0;
            mixtrack(tkM).count = 0;
            // In the second pass the destination is A itself, so the copy must also hold when the
            // destination and the source are the same track.
            bonetrack& d = intoA ? mixtrack(tkA) : mixtrack(tkM);
            capture();
            EXPECT_EQ(mixfront(m, of(d), of(mixtrack(tkA)), of(mixtrack(tkB))), 0);
            std::string out = captured();
            // The snapshots must match byte for byte, which covers frames, values, curves and the
            // 0x42 flag.
            EXPECT_EQ(snapshot(d), a);
            EXPECT_EQ(snapshot(mixtrack(tkA)), a);
            EXPECT_EQ(mixtrack(tkB).count, 0);
            // Copying A never reaches the alignment, so no Processing step is counted.
            EXPECT_EQ(out.find("Processing"), std::string::npos);
            EXPECT_EQ(processingcount, 0);
        }
    }
}

TEST_F(BoneMix, EmptyAStartsAsNeutralKeyAndCarriesBsMotion)
{
    const quat r0 = axisangle(0, 1, 0, 30);
    const quat r1 = axisangle(1, 0, 0, 50);
    fill(mixtrack(tkB), {{0, {1, 2, 3}, r0}, {30, {4, 5, 6}, r1}}, "boneB");
    // Neck bone tracks are empty after SetUp, so A arrives with no keys and is also the
    // destination.
    bonetrack& a = bonetracks[tkNeckBone];
    capture();
    EXPECT_EQ(mixfront(tuned, of(a), of(a), of(mixtrack(tkB))), 0);
    std::string out = captured();
    const std::string neck = "\x8E\xF1";
    EXPECT_NE(out.find("[" + neck + "]"), std::string::npos) << out;
    // The counter rises from 0 to 3, one for each Processing step of the tuned path.
    EXPECT_EQ(processingcount, 3);
    // Under an identity parent the mix is B's motion, under A's name.
    ASSERT_EQ(a.count, 2);
    const vec3 pos[2] = {{1, 2, 3}, {4, 5, 6}};
    const quat rot[2] = {r0, r1};
    for (int i = 0; i < 2; i++) {
        EXPECT_EQ(nameof(a.keys[i]), neck);
        EXPECT_EQ(a.keys[i].frame, i * 30);
        // memcmp requires bit-equal values. With an identity parent, composing must reproduce B's
        // position and rotation exactly.
        EXPECT_EQ(std::memcmp(&a.keys[i].pos, &pos[i], sizeof(vec3)), 0);
        EXPECT_EQ(std::memcmp(&a.keys[i].rot, &rot[i], sizeof(quat)), 0);
    }
    EXPECT_EQ(mixtrack(tkB).count, 0);
    // B is used up by the mix, and its slot 0 is reset to a neutral key. Work track B is not in
    // the table, so that key gets the unused name.
    expectneutral(mixtrack(tkB).keys[0], unused);
}

TEST_F(BoneMix, KeepZeroWithDestinationBEmptiesAUnderItsResetName)
{
    struct row {
        bonetrack* a;
        std::string resetname;
    };
    // tkMotherCenter is in the reset-name table and gets its own name. Work track A is not in the
    // table and gets unused.
    const row rows[] = {{&bonetracks[tkMotherCenter], "\x91\x53\x82\xC4\x82\xCC\x90\x65"}, {&mixtrack(tkA), unused}};
    for (mixer m : {tuned, plain}) {
        for (const row& r : rows) {
            SCOPED_TRACE(std::string(mixernames[m]) + " " + r.resetname);
            fill(*r.a, {{0}, {10, {0, 0, 0}, axisangle(0, 0, 1, 30)}}, "boneA");
            // B has a key at frame 5 that A lacks, so the mix must take the union of the key
            // times.
            fill(mixtrack(tkB), {{0}, {5, {0, 1, 0}}, {10}}, "boneB");
            capture();
            // The destination is B, and the front runs with keep 0, so A is emptied.
            EXPECT_EQ(mixfront(m, of(mixtrack(tkB)), of(*r.a), of(mixtrack(tkB))), 0);
            captured();
            EXPECT_EQ(r.a->count, 0);
            expectneutral(r.a->keys[0], r.resetname);
            EXPECT_EQ(r.a->flags[0], 0);
            // B holds the mix: the union of the key times, under the first source's
            // name (tuned) or its own (plain).
            std::vector<int> frames = framesof(mixtrack(tkB));
            // The plain mix keeps exactly B's key set. The tuned mix may insert keys, so for it
            // the test only requires frame 5 to be present and at least 3 keys.
            if (m == plain) {
                EXPECT_EQ(frames, (std::vector<int>{0, 5, 10}));
            }
            EXPECT_NE(std::find(frames.begin(), frames.end(), 5), frames.end());
            ASSERT_GE(mixtrack(tkB).count, 3);
            EXPECT_EQ(nameof(mixtrack(tkB).keys[0]), m == tuned ? "boneA" : "boneB");
            // B's rotations are all identity, so the last mixed key must carry A's 30-degree turn
            // about z.
            expectsamerotation(mixtrack(tkB).keys[mixtrack(tkB).count - 1].rot, axisangle(0, 0, 1, 30));
            r.a->count = 0;
        }
    }
}

TEST_F(BoneMix, NoResetKeepsSourcesInStepWithTheMixWithoutWeightedCopies)
{
    fill(mixtrack(tkA), {{0}, {20, {0, 0, 0}, axisangle(1, 0, 0, 90), {100, 0, 27, 127}}}, "boneA");
    fill(mixtrack(tkB), {{0}, {10, {0, 0, 0}, axisangle(0, 1, 0, 45)}, {30, {0, 0, 0}, axisangle(0, 1, 0, 90)}},
         "boneB");
    // Markers in the weighted copies' first slots: an unweighted mix never touches them.
    std::strcpy(tmpforekeys[0].name, "marker");
    std::strcpy(tmpbackkeys[0].name, "marker");
    bonetrack& m = mixtrack(tkM);
    bonetrack& a = mixtrack(tkA);
    bonetrack& b = mixtrack(tkB);
    capture();
    EXPECT_EQ(vmdmixbonesNoRESET(m.keys, &m.count, m.flags, a.keys, &a.count, a.flags, b.keys, &b.count, b.flags, 1,
                                 1, 1, 1, 1, 1, 1, 1, 0.2f),
              0);
    captured();
    ASSERT_GT(m.count, 4) << "the mixing should have inserted keys";
    // No reset means both sources survive, and each is realigned to exactly the frames of the mix.
    EXPECT_EQ(framesof(a), framesof(m));
    EXPECT_EQ(framesof(b), framesof(m));
    // With every weight 1 the markers must survive, which shows that the weighted copies were
    // never written.
    EXPECT_EQ(nameof(tmpforekeys[0]), "marker");
    EXPECT_EQ(nameof(tmpbackkeys[0]), "marker");
    // The mix work track's slot 0 is left as a neutral key with the unused name.
    expectneutral(tmpmixkeys[0], unused);
}

TEST_F(BoneMix, NegativeRotationWeightMixesTheInverseOfA)
{
    const quat turn = axisangle(0, 0, 1, 60);
    fill(mixtrack(tkA), {{0, {0, 0, 0}, turn}, {20, {0, 0, 0}, turn}}, "boneA");
    fill(mixtrack(tkB), {{0, {1, 0, 0}}, {20, {1, 0, 0}}}, "boneB");
    const std::string a = snapshot(mixtrack(tkA));
    bonetrack& m = mixtrack(tkM);
    bonetrack& A = mixtrack(tkA);
    bonetrack& B = mixtrack(tkB);
    capture();
    // The fourth weight, A's rotation, is -1. Every other weight is 1.
    EXPECT_EQ(vmdmixbonesNoRESET(m.keys, &m.count, m.flags, A.keys, &A.count, A.flags, B.keys, &B.count, B.flags, 1,
                                 1, 1, -1, 1, 1, 1, 1, 1.5f),
              0);
    captured();
    // A's own track must be unchanged byte for byte; the weight applies only inside the mix.
    EXPECT_EQ(snapshot(mixtrack(tkA)), a);
    ASSERT_EQ(m.count, 2);
    for (int i = 0; i < 2; i++) {
        // Weight -1 turns A's rotation into its inverse, which for a unit quaternion is the
        // conjugate.
        expectsamerotation(m.keys[i].rot, quat{-turn.x, -turn.y, -turn.z, turn.w});
        // B's position (1,0,0), turned by -60 degrees about z, becomes (cos 60, -sin 60, 0) =
        // (0.5, -0.866, 0), and 0.866 = sqrt(0.75).
        EXPECT_NEAR(m.keys[i].pos.x, 0.5, 1e-6);
        EXPECT_NEAR(m.keys[i].pos.y, -std::sqrt(0.75), 1e-6);
        EXPECT_NEAR(m.keys[i].pos.z, 0.0, 1e-6);
    }
    // Unlike the unweighted mix above, a weight other than 1 takes the mixer through the weighted
    // copies, and their slot 0 is left neutral afterwards.
    expectneutral(tmpforekeys[0], unused);
    expectneutral(tmpbackkeys[0], unused);
}

TEST_F(BoneMix, ModeChoosesWhichSourceIsTheParent)
{
    const quat qa = axisangle(1, 0, 0, 90);
    const quat qb = axisangle(0, 1, 0, 90);
    struct row {
        mixer m;
        int mode;
        bool aparent;
    };
    // Among the modes tried, only 0 makes A the parent. Modes 3 and 7 (tuned) and 3 and -1 (plain)
    // all make B the parent.
    const row rows[] = {{tuned, 0, true}, {tuned, 3, false}, {tuned, 7, false},
                        {plain, 0, true}, {plain, 3, false}, {plain, -1, false}};
    for (const row& r : rows) {
        SCOPED_TRACE(std::string(mixernames[r.m]) + " mode " + std::to_string(r.mode));
        fill(mixtrack(tkA), {{0, {0, 0, 0}, qa}, {10, {0, 0, 0}, qa}});
        fill(mixtrack(tkB), {{0, {0, 0, 0}, qb}, {10, {0, 0, 0}, qb}});
        mixtrack(tkM).count = 0;
        capture();
        EXPECT_EQ(mixcore(r.m, of(mixtrack(tkM)), of(mixtrack(tkA)), of(mixtrack(tkB)), unweighted, r.mode, 255), 0);
        captured();
        ASSERT_EQ(mixtrack(tkM).count, 2);
        // Key 1 is at frame 10. A parent-first product means A's turn is applied last.
        expectsamerotation(mixtrack(tkM).keys[1].rot, r.aparent ? hamilton(qa, qb) : hamilton(qb, qa));
    }
    // The front of the tuned mixer with B as the parent.
    fill(mixtrack(tkA), {{0, {0, 0, 0}, qa}});
    fill(mixtrack(tkB), {{0, {0, 0, 0}, qb}});
    bonetrack& a = mixtrack(tkA);
    bonetrack& b = mixtrack(tkB);
    capture();
    // The FWD front writes into A and treats B as the parent. The test then requires B to be
    // emptied and A to hold one key.
    EXPECT_EQ(vmdmixbonesFWD(a.keys, &a.count, a.flags, a.keys, &a.count, a.flags, b.keys, &b.count, b.flags, 1.5f),
              0);
    captured();
    ASSERT_EQ(a.count, 1);
    expectsamerotation(a.keys[0].rot, hamilton(qb, qa));
    EXPECT_EQ(b.count, 0);
}

TEST_F(BoneMix, CleanupAndProcessingLinesFollowConsoleLanguageAndCounter)
{
    const std::string jpfound = " \x8F\x64\x95\xA1\x82\xB7\x82\xE9 frame";
    const std::string jpprocessing = "\x8F\x88\x97\x9D\x92\x86 ... (";
    struct row {
        std::uint8_t ju, sc;
    };
    const row rows[] = {{0, 0}, {0xFF, 0}, {0, 0xFF}, {0xFF, 0xFF}};
    for (mixer m : {tuned, plain}) {
        for (const row& r : rows) {
            SCOPED_TRACE(std::string(mixernames[m]) + " " + std::to_string(r.ju) + "/" + std::to_string(r.sc));
            // A has two keys at frame 5, indexes 1 and 2, so the cleanup removes one of them and
            // reports a count of 1.
            fill(mixtrack(tkA), {{0}, {5}, {5, {1, 0, 0}}, {10}}, "boneA");
            fill(mixtrack(tkB), {{0}, {10}}, "boneB");
            japaneseuser = r.ju;
            sjisconsole = r.sc;
            // The counter continues from 5, so the Processing lines start at 6.
            processingcount = 5;
            capture();
            mixfront(m, of(mixtrack(tkB)), of(mixtrack(tkA)), of(mixtrack(tkB)));
            std::string out = captured();
            // Japanese lines appear only when both japaneseuser and sjisconsole are nonzero. The
            // duplicate-data line itself is the same in all four cases.
            const bool jp = r.ju != 0 && r.sc != 0;
            EXPECT_EQ(countof(out, "  duplicated data \"boneA\" [1] (frame=5) <= [2] (frame=5) found. \n"), 1u);
            EXPECT_EQ(countof(out, " Found duplicated time frame key(s) ... (1) \n"), jp ? 0u : 1u);
            EXPECT_EQ(countof(out, " Correctly deleted. (1) \n"), jp ? 0u : 1u);
            EXPECT_EQ(countof(out, jpfound), jp ? 1u : 0u);
            // The tuned mixer adds three Processing steps and the plain one two, so from 5 the
            // counter ends at 8 or 7.
            const int last = m == tuned ? 8 : 7;
            EXPECT_EQ(processingcount, last);
            for (int k = 6; k <= last; k++) {
                std::string n = std::to_string(k) + ") \n";
                EXPECT_EQ(countof(out, "Processing ... (" + n), jp ? 0u : 1u) << k;
                EXPECT_EQ(countof(out, jpprocessing + n), jp ? 1u : 0u) << k;
            }
            // No line may be numbered one past the last step.
            EXPECT_EQ(countof(out, "(" + std::to_string(last + 1) + ") \n"), 0u);
            mixtrack(tkB).count = 0;
        }
    }
}

TEST_F(BoneMix, DestinationTakesTheFlagsOfTheKeysItCopies)
{
    // Without inserted keys (a threshold beyond every error), the tuned mix carries
    // A's flags (the key A got from B: 0), the plain mix B's; stale bytes never pass.
    struct row {
        mixer m;
        weights w;
        std::vector<int> flags;
    };
    // wA doubles A's x-position weight, and wB halves B's rotation weight. Each one, unlike
    // unweighted, sends the mix through the weighted copies.
    const weights wA{2, 1, 1, 1, 1, 1, 1, 1};
    const weights wB{1, 1, 1, 1, 1, 1, 1, 0.5f};
    const row rows[] = {{tuned, unweighted, {0xA1, 0, 0xA2}}, {tuned, wA, {0xA1, 0, 0xA2}},
                        {tuned, wB, {0xA1, 0, 0xA2}},        {plain, unweighted, {0xB1, 0xB2, 0xB3}},
                        {plain, wA, {0xB1, 0xB2, 0xB3}},     {plain, wB, {0xB1, 0xB2, 0xB3}}};
    for (const row& r : rows) {
        SCOPED_TRACE(std::string(mixernames[r.m]) + " " + std::to_string(r.w[0]) + " " + std::to_string(r.w[7]));
        fill(mixtrack(tkA), {{0}, {20, {1, 0, 0}, axisangle(1, 0, 0, 20)}}, "boneA");
        mixtrack(tkA).flags[0] = 0xA1;
        mixtrack(tkA).flags[1] = 0xA2;
        fill(mixtrack(tkB), {{0}, {10}, {20, {0, 1, 0}}}, "boneB");
        for (int i = 0; i < 3; i++) mixtrack(tkB).flags[i] = static_cast<std::uint8_t>(0xB1 + i);
        // The first 8 work flags are filled with 0x77, so a stale byte leaking into the result
        // would show as 0x77.
        std::memset(tmpmixflags, 0x77, 8);
        mixtrack(tkM).count = 0;
        capture();
        // A threshold of 1e9 is beyond every error, so no key is inserted. The union of frames 0,
        // 10 and 20 gives exactly 3 keys.
        EXPECT_EQ(mixcore(r.m, of(mixtrack(tkM)), of(mixtrack(tkA)), of(mixtrack(tkB)), r.w, 0, 255, 1e9f), 0);
        captured();
        const bonetrack& d = mixtrack(tkM);
        ASSERT_EQ(d.count, 3);
        std::vector<int> flags(d.flags, d.flags + d.count);
        EXPECT_EQ(flags, r.flags);
    }
}

TEST_F(BoneMix, KeyTimesThatDifferAfterAlignmentMixNothing)
{
    // A full A (frames 0..32766) and a full B that ends at 40000 instead: neither
    // takes the other's last frame, so the counts agree while the frames do not.
    bonetrack& a = mixtrack(tkA);
    bonetrack& b = mixtrack(tkB);
    a.count = trackmaxkeys;
    b.count = trackmaxkeys;
    for (int i = 0; i < trackmaxkeys; i++) {
        a.keys[i] = makekey("boneA", i);
        // Only B's last key differs: it is at 40000, beyond A's last frame of 32766.
        b.keys[i] = makekey("boneB", i == trackmaxkeys - 1 ? 40000 : i);
        a.flags[i] = 0xFF;
        b.flags[i] = 0xFF;
    }
    const std::string sa = snapshot(a);
    const std::string sb = snapshot(b);
    // The counter starts at 10, so the third step prints 13.
    processingcount = 10;
    capture();
    EXPECT_EQ(vmdmixbones(a.keys, &a.count, a.flags, a.keys, &a.count, a.flags, b.keys, &b.count, b.flags, 1.5f),
              -1);
    std::string out = captured();
    // The refusal must leave both tracks exactly as they were.
    EXPECT_EQ(snapshot(a), sa);
    EXPECT_EQ(snapshot(b), sb);
    EXPECT_EQ(processingcount, 13);
    EXPECT_NE(out.find(" 0: boneA ftime=0  boneB ftime=0 \n"), std::string::npos);
    std::size_t last = out.find(" 32766: boneA ftime=32766  boneB ftime=40000 \n");
    std::size_t third = out.find("Processing ... (13) \n");
    std::size_t err = out.find("err: key times differ after the alignment; nothing mixed. \n");
    ASSERT_NE(last, std::string::npos);
    ASSERT_NE(third, std::string::npos);
    ASSERT_NE(err, std::string::npos);
    // The expected order is the frame listing, then the third Processing line, then the error.
    EXPECT_LT(last, third);
    EXPECT_LT(third, err);
    // The mix stops before the per-key mix, so none of that stage's error lines appear.
    EXPECT_EQ(out.find("err: vmdmixkeyframes"), std::string::npos);
    EXPECT_EQ(out.find("maxarmblock"), std::string::npos);
}

TEST(BoneMixResetName, NamesTheTableTracksAndUnusedForAnyOther)
{
    const trackid table[] = {tkLeftArm,       tkLeftArmTwist, tkLeftElbow,     tkLeftHandTwist, tkLeftWrist,
                             tkRightArm,      tkRightArmTwist, tkRightElbow,   tkRightHandTwist, tkRightWrist,
                             tkHeadBone,      tkNeckBone,     tkMotherCenter,  tkCenterBone,    tkGrooveBone,
                             tkUpperBody3,    tkUpperBody2,   tkUpperBody,     tkLowerBody,     tkLeftThumb0,
                             tkLeftThumb1,    tkLeftShoulder, tkLeftShoulderP, tkRightThumb0,   tkRightThumb1,
                             tkRightShoulder, tkRightShoulderP};
    char out[namebytes];
    for (trackid t : table) {
        // The 0x55 fill makes any byte that vmdmixresetname fails to write show up in the
        // full-width comparison.
        std::memset(out, 0x55, sizeof out);
        vmdmixresetname(bonetracks[t].keys, out);
        // Each table name is expected NUL-padded to namebytes.
        char expected[namebytes] = {};
        std::memcpy(expected, trackbonenames[static_cast<std::size_t>(t)],
                    std::strlen(trackbonenames[static_cast<std::size_t>(t)]));
        EXPECT_EQ(std::string(out, namebytes), std::string(expected, namebytes)) << tracklabels[t];
    }
    // Full-width thumb digits, half-width upper-body digits.
    vmdmixresetname(LeftThumb0, out);
    // EXPECT_STREQ compares only up to the first NUL, unlike the full-width comparisons above.
    EXPECT_STREQ(out, "\x8D\xB6\x90\x65\x8E\x77\x82\x4F");
    vmdmixresetname(UpperBody3, out);
    EXPECT_STREQ(out, "\x8F\xE3\x94\xBC\x90\x67\x33");
    // None of these key arrays is in the table, so each must get the unused name.
    const bonekey* const others[] = {WaistBone, LeftArmMix, tmpmixkeys};
    for (const bonekey* other : others) {
        vmdmixresetname(other, out);
        // All namebytes bytes are checked: the unused name followed by NULs only.
        EXPECT_EQ(std::string(out, namebytes), unused + std::string(namebytes - unused.size(), '\0'));
    }
}
