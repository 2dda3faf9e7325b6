// The fronts of the two bone mixers: each gives what its core gives with the
// front's weights, mode and keep.
#include <algorithm>
#include <array>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/toolkit/mixtest.h"

namespace {

using weights = std::array<float, 8>;  // A's x, y, z, rotation, then B's
constexpr float threshold = 1.5f;

// A front as the test calls it: the weights it takes are read from w.
using frontcall = std::function<int(trk D, trk A, trk B, const weights& w)>;

struct frontrow {
    const char* name;
    frontcall front;
    bool tuned;           // the core with curve tuning, else the one keeping B's key set
    bool posweights;      // takes A's and B's position weights
    bool allweights;      // takes all eight weights
    int mode;
    std::uint8_t keep;
};

#define TRACKS D.keys, D.count, D.flags, A.keys, A.count, A.flags, B.keys, B.count, B.flags
const std::vector<frontrow>& fronts()
{
    static const std::vector<frontrow> rows = {
        {"vmdmixbonesKEEP", [](trk D, trk A, trk B, const weights&) { return vmdmixbonesKEEP(TRACKS, threshold); },
         true, false, false, 0, 255},
        {"vmdmixbonesFWDKEEP",
         [](trk D, trk A, trk B, const weights&) { return vmdmixbonesFWDKEEP(TRACKS, threshold); }, true, false,
         false, 3, 255},
        {"vmdmixbonesPOS",
         [](trk D, trk A, trk B, const weights& w) {
             return vmdmixbonesPOS(TRACKS, w[0], w[1], w[2], w[4], w[5], w[6], threshold);
         },
         true, true, false, 0, 0},
        {"vmdmixbonesPOSFWD",
         [](trk D, trk A, trk B, const weights& w) {
             return vmdmixbonesPOSFWD(TRACKS, w[0], w[1], w[2], w[4], w[5], w[6], threshold);
         },
         true, true, false, 3, 0},
        {"vmdmixbonesPOSFWDKEEP",
         [](trk D, trk A, trk B, const weights& w) {
             return vmdmixbonesPOSFWDKEEP(TRACKS, w[0], w[1], w[2], w[4], w[5], w[6], threshold);
         },
         true, true, false, 3, 255},
        {"vmdmixbonesplainFWD", [](trk D, trk A, trk B, const weights&) { return vmdmixbonesplainFWD(TRACKS); },
         false, false, false, 3, 0},
        {"vmdmixbonesplainKEEP", [](trk D, trk A, trk B, const weights&) { return vmdmixbonesplainKEEP(TRACKS); },
         false, false, false, 0, 255},
        {"vmdmixbonesplainFWDKEEP",
         [](trk D, trk A, trk B, const weights&) { return vmdmixbonesplainFWDKEEP(TRACKS); }, false, false, false, 3,
         255},
        {"vmdmixbonesplainPOS",
         [](trk D, trk A, trk B, const weights& w) {
             return vmdmixbonesplainPOS(TRACKS, w[0], w[1], w[2], w[4], w[5], w[6]);
         },
         false, true, false, 0, 0},
        {"vmdmixbonesplainPOSFWD",
         [](trk D, trk A, trk B, const weights& w) {
             return vmdmixbonesplainPOSFWD(TRACKS, w[0], w[1], w[2], w[4], w[5], w[6]);
         },
         false, true, false, 3, 0},
        {"vmdmixbonesplainNoRESET",
         [](trk D, trk A, trk B, const weights& w) {
             return vmdmixbonesplainNoRESET(TRACKS, w[0], w[1], w[2], w[3], w[4], w[5], w[6], w[7]);
         },
         false, false, true, 0, 255},
        {"vmdmixbonesplainPOSFWDKEEP",
         [](trk D, trk A, trk B, const weights& w) {
             return vmdmixbonesplainPOSFWDKEEP(TRACKS, w[0], w[1], w[2], w[4], w[5], w[6]);
         },
         false, true, false, 3, 255},
    };
    return rows;
}
#undef TRACKS

// The weights the front hands its core: the given ones where it takes them, else 1.0.
weights coreweights(const frontrow& row, const weights& given)
{
    weights w{1, 1, 1, 1, 1, 1, 1, 1};
    for (std::size_t i = 0; i < w.size(); i++) {
        bool rotation = i == 3 || i == 7;
        if (row.allweights || (row.posweights && !rotation)) w[i] = given[i];
    }
    return w;
}

int core(const frontrow& row, trk D, trk A, trk B, const weights& w)
{
    if (row.tuned)
        return vmdmixbonescore(D.keys, D.count, D.flags, A.keys, A.count, A.flags, B.keys, B.count, B.flags, w[0],
                               w[1], w[2], w[3], w[4], w[5], w[6], w[7], threshold, row.mode, row.keep);
    return vmdmixbonesplaincore(D.keys, D.count, D.flags, A.keys, A.count, A.flags, B.keys, B.count, B.flags, w[0],
                                w[1], w[2], w[3], w[4], w[5], w[6], w[7], row.mode, row.keep);
}

// Everything a mix leaves: the result, both sources (the destination is B), the
// console text and the run counter.
struct outcome {
    int rc;
    std::string a, b, text;
    int processing;
};

class BoneMixFronts : public MixTest {
protected:
    void TearDown() override
    {
        processingcount = 0;
        MixTest::TearDown();
    }
    // Sources A and B from the spare tracks A0 and B0, then one mix into B.
    static outcome run(const std::function<int(trk, trk, trk)>& mix)
    {
        copytrack(tkA, tkA0);
        copytrack(tkB, tkB0);
        processingcount = 0;
        bonetrack& a = mixtrack(tkA);
        bonetrack& b = mixtrack(tkB);
        capture();
        int rc = mix(of(b), of(a), of(b));
        outcome o{rc, "", "", captured(), processingcount};
        // An emptied source keeps its neutral key in slot 0: take it too.
        o.a = snapshot(a) + std::string(reinterpret_cast<const char*>(&a.keys[0]), sizeof(bonekey));
        o.b = snapshot(b);
        EXPECT_EQ(tmpmixcount, 0);
        return o;
    }
    static void expectsame(const char* fixture)
    {
        const weights given{0.5f, 2.0f, -1.0f, 0.25f, 1.5f, 1.0f, 0.75f, -1.0f};
        for (const frontrow& row : fronts()) {
            outcome f = run([&](trk D, trk A, trk B) { return row.front(D, A, B, given); });
            const weights w = coreweights(row, given);
            outcome c = run([&](trk D, trk A, trk B) { return core(row, D, A, B, w); });
            EXPECT_EQ(f.rc, c.rc) << fixture << ": " << row.name;
            EXPECT_TRUE(f.a == c.a) << fixture << ": " << row.name << " first source";
            EXPECT_TRUE(f.b == c.b) << fixture << ": " << row.name << " second source and destination";
            EXPECT_EQ(f.text, c.text) << fixture << ": " << row.name;
            EXPECT_EQ(f.processing, c.processing) << fixture << ": " << row.name;
            EXPECT_GT(f.processing, 0) << fixture << ": " << row.name << " reached the alignment";
        }
    }
};

}  // namespace

TEST_F(BoneMixFronts, EachFrontGivesWhatItsCoreGivesOnSmallTracks)
{
    // Key times that differ and moving rotations and positions, so that weights,
    // mode and the curve tuning all change the result.
    buildtrack(tkA0, {{0, {1, 0, 0}, axisangle(0, 0, 1, 10)},
                      {10, {2, 1, 0}, axisangle(1, 0, 0, 60), {40, 0, 90, 127}},
                      {25, {0, 3, 1}, axisangle(0, 1, 0, -30), lin, {10, 80, 20, 100}}});
    buildtrack(tkB0, {{0, {0, 0, 2}, axisangle(0, 1, 0, 20)},
                      {15, {1, 0, 0}, axisangle(0, 0, 1, 80), {60, 0, 90, 127}},
                      {30, {0, 2, 0}, axisangle(1, 1, 0, 45)}},
               "other");
    expectsame("small tracks");
}

TEST_F(BoneMixFronts, EachFrontGivesWhatItsCoreGivesOnARealMotion)
{
    // The neck and head of a real motion, their first 40 keys.
    capture();
    int rc = vmdreadpath(TESTDATA "/wavefile/wavefile_v2.vmd", 0);
    if (rc == 0 && numdat > 0) vmdsortbones(vmddat, 0, numdat - 1);
    if (rc == 0) rc = vmdreadfromMEM();
    captured();
    ASSERT_EQ(rc, 0);
    bonetrack& neck = mixtrack(tkA0);
    bonetrack& head = mixtrack(tkB0);
    vmdcopyall(neck.keys, &neck.count, neck.flags, NeckBone, std::min(maxneckboneblock, 40), NeckBoneFlag);
    vmdcopyall(head.keys, &head.count, head.flags, HeadBone, std::min(maxheadboneblock, 40), HeadBoneFlag);
    vmdfreeblockmem();
    ASSERT_EQ(neck.count, 40);
    ASSERT_EQ(head.count, 40);
    ASSERT_NE(framesof(neck), framesof(head));
    expectsame("wavefile neck and head");
}
