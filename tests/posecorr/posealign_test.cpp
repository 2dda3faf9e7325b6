// Key-time alignment of the limb chains: which frames every track ends with, the
// default keys, the progress lines, the count check and its messages.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "tests/posecorr/chaintest.h"

using namespace posetest;

namespace {

std::string progresslines(int from, int to)
{
    std::string s;
    for (int n = from; n <= to; n++) s += "Processing ... (" + std::to_string(n) + ") \n";
    return s;
}

}  // namespace

class PoseAlign : public ChainTest {};

// Nothing on any chain: each of the 44 tracks becomes its bone's default key, and
// the arm chains print their seven lines each on the first pass only.
TEST_F(PoseAlign, EmptyChainsGetOneDefaultKeyPerTrack)
{
    int rc = -9;
    EXPECT_EQ(printed([&] { rc = vmdinsertvacantkeysAllSyetem(); }), progresslines(1, 14));
    EXPECT_EQ(rc, 0);
    EXPECT_EQ(processingcount, 14);
    for (const std::vector<trackid>& chain : chaintracks()) {
        for (trackid t : chain) {
            const bonetrack& tr = bonetracks[t];
            ASSERT_EQ(tr.count, 1) << tracklabels[static_cast<std::size_t>(t)];
            EXPECT_EQ(tr.keys[0].frame, 0);
            EXPECT_STREQ(tr.keys[0].name, trackbonenames[static_cast<std::size_t>(t)]);
            expectidentity(tr.keys[0].rot, tracklabels[static_cast<std::size_t>(t)]);
            EXPECT_EQ(tr.flags[0], 0);
        }
    }
    // Tracks outside the chains stay as they were.
    EXPECT_EQ(bonetracks[tkLeftArmTwist].count, 0);
    EXPECT_EQ(bonetracks[tkUpperBody].count, 0);

    // Japanese console: the same lines in Japanese, numbering on from the count.
    japaneseuser = sjisconsole = 0xFF;
    EXPECT_EQ(printed([&] { rc = vmdinsertvacantkeysLeftArmChain(); }),
              "処理中 ... (15) \n"_sj + std::string("処理中 ... (16) \n"_sj) + "処理中 ... (17) \n"_sj +
                  "処理中 ... (18) \n"_sj + "処理中 ... (19) \n"_sj + "処理中 ... (20) \n"_sj + "処理中 ... (21) \n"_sj);
    EXPECT_EQ(printed([&] { rc = vmdinsertvacantkeysLeftLegChain(); }), "");
}

// Frames reach every track of a chain, whichever track holds them: down from the
// root, up from a tip and over again in a later pass.
TEST_F(PoseAlign, EveryTrackOfAChainEndsWithTheUnionOfItsFrames)
{
    const quat turn{0.0f, 0.6f, 0.0f, 0.8f};
    struct row {
        const char* what;
        std::vector<std::pair<trackid, std::vector<int>>> keys;
        std::vector<int> leftarm, leftleg;
    };
    const row rows[] = {
        {"only the wrist", {{tkLeftWrist, {10, 20}}}, {0, 10, 20}, {0}},
        {"a tip past every other track", {{tkLeftWrist, {0, 10}}, {tkLeftIndex3, {50}}}, {0, 10, 50}, {0}},
        {"two fingers apart", {{tkLeftRing2, {4, 8}}, {tkLeftThumb1, {6}}}, {0, 4, 6, 8}, {0}},
        {"only the ankle", {{tkLeftFoot, {3, 8}}}, {0}, {0, 3, 8}},
        {"the knee before the hip's first key", {{tkLeftUpperLeg, {5, 9}}, {tkLeftLowerLeg, {2}}}, {0}, {0, 2, 5, 9}},
    };
    for (const row& r : rows) {
        emptytracks();
        for (const auto& [t, frames] : r.keys)
            for (int f : frames) addkey(t, f, turn);
        int rc = -9;
        printed([&] { rc = vmdinsertvacantkeysAllSyetem(); });
        EXPECT_EQ(rc, 0) << r.what;
        for (trackid t : leftarmtracks)
            EXPECT_EQ(framesof(t), r.leftarm) << r.what << ": " << tracklabels[static_cast<std::size_t>(t)];
        for (trackid t : leftlegtracks)
            EXPECT_EQ(framesof(t), r.leftleg) << r.what << ": " << tracklabels[static_cast<std::size_t>(t)];
        for (trackid t : rightarmtracks) EXPECT_EQ(framesof(t), std::vector<int>{0}) << r.what;
    }
}

// A key past a track's last key is a copy of that key with a linear rotation curve;
// the track's own keys keep their values and flags.
TEST_F(PoseAlign, KeyPastTheLastIsACopyWithALinearRotationCurve)
{
    addkey(tkLeftShoulder, 0, quat{0.0f, 0.0f, 0.6f, 0.8f});
    addkey(tkLeftShoulder, 30, quat{0.0f, 0.6f, 0.0f, 0.8f});
    addkey(tkLeftLittle3, 45, quat{0.6f, 0.0f, 0.0f, 0.8f});
    const bonekey last = bonetracks[tkLeftShoulder].keys[1];
    printed([] { vmdinsertvacantkeysLeftArmChain(); });
    const bonetrack& sh = bonetracks[tkLeftShoulder];
    ASSERT_EQ(framesof(tkLeftShoulder), (std::vector<int>{0, 30, 45}));
    EXPECT_EQ(std::memcmp(&sh.keys[1], &last, sizeof last), 0);
    EXPECT_EQ(sh.flags[1], 0xFF);
    EXPECT_EQ(sh.flags[2], 0);
    bonekey copy = sh.keys[2];
    EXPECT_EQ(copy.rot.y, last.rot.y);
    EXPECT_EQ(copy.pos.x, last.pos.x);
    float cp[4];
    beziergetcurve(cp, copy.interp, bezierchR);
    EXPECT_EQ(cp[0], cp[1]);
    EXPECT_EQ(cp[2], cp[3]);
    // The tip's own key before 0: a default key at frame 0 came first.
    EXPECT_EQ(framesof(tkLeftLittle3), (std::vector<int>{0, 30, 45}));
    EXPECT_EQ(bonetracks[tkLeftLittle3].flags[2], 0xFF);
}

// Keys cut into a span keep the motion: every frame sampled before and after.
TEST_F(PoseAlign, InsertedKeysKeepTheMotion)
{
    addkey(tkLeftElbow, 0, quat{0.0f, 0.0f, 0.0f, 1.0f});
    addkey(tkLeftElbow, 40, quat{0.0f, 0.8f, 0.0f, 0.6f});
    addkey(tkLeftElbow, 90, quat{0.48f, 0.0f, 0.64f, 0.6f});
    addkey(tkLeftWrist, 0, quat{0.0f, 0.0f, 0.0f, 1.0f});
    addkey(tkLeftWrist, 17, quat{0.0f, 0.0f, 0.0f, 1.0f});
    addkey(tkLeftWrist, 63, quat{0.0f, 0.0f, 0.0f, 1.0f});
    std::vector<quat> before(91);
    const bonetrack& el = bonetracks[tkLeftElbow];
    for (int f = 0; f <= 90; f++) vmdcalrotatframe(&before[static_cast<std::size_t>(f)], 0, el.keys, el.count, f);
    printed([] { vmdinsertvacantkeysLeftArmChain(); });
    ASSERT_EQ(framesof(tkLeftElbow), (std::vector<int>{0, 17, 40, 63, 90}));
    for (int f = 0; f <= 90; f++) {
        quat q;
        vmdcalrotatframe(&q, 0, el.keys, el.count, f);
        const float deg = quatanglebetween(&q, &before[static_cast<std::size_t>(f)]) * 57.29578f;
        // The bounds of key insertion: a first cut at its key, repeated cuts anywhere.
        EXPECT_LT(deg, f == 17 || f == 63 ? 0.005f : 0.35f) << "frame " << f;
    }
}

// Tracks that already share their frames are left byte for byte as they were.
TEST_F(PoseAlign, AlignedChainsStayAsTheyWere)
{
    for (const std::vector<trackid>& chain : chaintracks())
        for (trackid t : chain)
            for (int f : {0, 7, 19}) addkey(t, f, quat{0.0f, 0.28f, 0.0f, 0.96f});
    std::vector<std::vector<bonekey>> saved;
    for (int t = 0; t < trackcount; t++) saved.emplace_back(bonetracks[t].keys, bonetracks[t].keys + bonetracks[t].count);
    int rc = -9;
    EXPECT_EQ(printed([&] { rc = vmdinsertvacantkeysAllSyetem(); }), progresslines(1, 14));
    EXPECT_EQ(rc, 0);
    for (int t = 0; t < trackcount; t++) {
        const std::vector<bonekey>& s = saved[static_cast<std::size_t>(t)];
        ASSERT_EQ(bonetracks[t].count, static_cast<int>(s.size()));
        if (s.empty()) continue;
        EXPECT_EQ(std::memcmp(bonetracks[t].keys, s.data(), s.size() * sizeof(bonekey)), 0) << tracklabels[static_cast<std::size_t>(t)];
    }
}

// An insertion the toolkit refuses (a key at a negative frame) leaves unequal
// counts: the first unequal pair of the chain is reported, with its counts only
// for a chain's first pair, and the alignment of every chain stands.
TEST_F(PoseAlign, RefusedInsertionLeavesAMismatchTheCheckReports)
{
    struct row {
        const char* what;
        trackid track;  // given keys at -5 and 10
        const char* message;
    };
    const row rows[] = {
        {"left shoulder", tkLeftShoulder,
         "maxleftshoulderblock 3 != maxleftarmblock 2 doesnot match.\n"},
        {"right arm past the first pair", tkRightElbow,
         "maxrightarmblock != maxrightelbowblock doesnot match.\n"},
        {"right upper leg", tkRightUpperLeg,
         "maxrightupperlegblock 3 != maxrightlowerlegblock 2 doesnot match.\n"},
        {"left knee", tkLeftLowerLeg, "maxleftupperlegblock 2 != maxleftlowerlegblock 3 doesnot match.\n"},
    };
    for (const row& r : rows) {
        emptytracks();
        addkey(r.track, -5, quat{0.0f, 0.0f, 0.0f, 1.0f});
        addkey(r.track, 10, quat{0.0f, 0.0f, 0.6f, 0.8f});
        int rc = -9;
        const std::string out = printed([&] { rc = vmdinsertvacantkeysAllSyetem(); });
        EXPECT_EQ(rc, 1) << r.what;
        EXPECT_NE(out.find("Assert fail: Cannot insert [-5] frame"), std::string::npos) << out;
        EXPECT_NE(out.find("err(-3) in vmdforceinsertkeyframe(). \n"), std::string::npos) << out;
        const std::size_t at = out.find(r.message);
        EXPECT_NE(at, std::string::npos) << r.what << "\n" << out;
        EXPECT_EQ(at + std::strlen(r.message), out.size()) << r.what << ": the message comes last\n" << out;
        // The mismatch is the negative frame alone; every chain was aligned.
        for (const std::vector<trackid>& chain : chaintracks()) {
            for (trackid t : chain) {
                std::vector<int> f = framesof(t);
                if (!f.empty() && f[0] == -5) f.erase(f.begin());
                const bool moved = std::find(chain.begin(), chain.end(), r.track) != chain.end();
                const std::vector<int> want = moved ? std::vector<int>{0, 10} : std::vector<int>{0};
                EXPECT_EQ(f, want) << r.what;
            }
        }
    }
}
