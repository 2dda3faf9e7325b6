/*
 * Checks how filling the tracks turns the bone keys of the block memory into per-bone tracks. Each
 * test builds a VMD, loads it through the fixture and calls filltracks, which sorts the keys by
 * frame and runs vmdreadfromMEM; the test then reads the global counts, flags, names, frame spans
 * and reference rotations that call leaves behind. The checks cover name matching, the frame
 * range, the moved thresholds, the twist bookkeeping, IK option names, echo levels, the per-track
 * key limit and what a later fresh load resets or keeps.
 */
#include <cstring>
#include <string>
#include <vector>

#include "tests/motion/motiontest.h"

namespace {

using vmdbuild::bone;

// Position stays zero and the rotation is (rx, 0, 0, 0.8), so rx alone decides whether a key
// counts as moving; the default 0.5 is far above both thresholds tested below.
bone moving(const char* name, std::int32_t frame, float rx = 0.5f)
{
    return bone{name, frame, {0.0f, 0.0f, 0.0f}, {rx, 0.0f, 0.0f, 0.8f}};
}

}  // namespace

TEST_F(MotionTest, KeysGoToTheTracksOfTheirNames)
{
    vmdbuild::file f;
    f.bones = {
        bone{"両目"_sj, 0},              // 両目: no track
        bone{"上半身2"_sj, 1},  // 上半身2
        bone{"上半身２"_sj, 2},  // 上半身２
        bone{"上半身３"_sj, 3},  // 上半身３
        bone{"左腕"_sj, 5},              // 左腕
        bone{"左腕"_sj, -1},             // a negative frame is never in range
        bone{"左腕"_sj, 20},             // outside -T 10
    };
    ASSERT_EQ(load(f), 0);
    // Set after the load and before filling, so the range 0..10 applies when the keys are counted
    // into the tracks.
    convToFrame = 10;
    std::string out;
    ASSERT_EQ(filltracks(&out), 0);
    EXPECT_EQ(out, "reloading done. \n");
    EXPECT_EQ(numdat, 7);  // the block memory is unchanged
    // Both spellings land in one track, so it holds 2 keys.
    EXPECT_EQ(maxupperbodyblock2, 2);
    EXPECT_STREQ(UpperBody2Name, "上半身２"_sj);  // the later form
    EXPECT_EQ(maxupperbodyblock3, 1);
    // All three left-arm keys are stored in the track (max block 3), but only frame 5 lies within
    // 0..10, so the record count is 1.
    EXPECT_EQ(maxleftarmblock, 3);
    EXPECT_EQ(leftarmreccnt, 1);
    EXPECT_EQ(LeftArm[0].frame, -1);  // block memory order, which the sort made frame order
    EXPECT_EQ(LeftArmFlag[2], 0xFF);
    EXPECT_STREQ(LeftArmName, "左腕"_sj);
    int total = 0;
    for (int t = 0; t < trackcount; t++) total += bonetracks[t].count;
    // Six of the seven keys are stored, because only 両目 has no track.
    EXPECT_EQ(total, 6);
}

TEST_F(MotionTest, MovedNeedsAComponentBeyondTheThreshold)
{
    struct Row {
        std::array<float, 3> pos;
        std::array<float, 4> rot;
        bool moved;
    };
    // The threshold lies between 9e-8 and 2e-7: one x, y or z component of position or rotation
    // beyond it is enough, and w is never looked at.
    const Row rows[] = {
        {{9e-8f, -9e-8f, 0.0f}, {9e-8f, 0.0f, -9e-8f, 0.3f}, false},  // w does not count
        {{0.0f, 0.0f, 2e-7f}, {0.0f, 0.0f, 0.0f, 1.0f}, true},
        {{0.0f, 0.0f, 0.0f}, {0.0f, -2e-7f, 0.0f, 1.0f}, true},
    };
    for (const Row& row : rows) {
        vmdbuild::file f;
        f.bones = {bone{"首"_sj, 0, row.pos, row.rot}};  // 首
        // Each row is a fresh load (append 0), so the flag never carries over from the row before.
        ASSERT_EQ(load(f), 0);
        ASSERT_EQ(filltracks(), 0);
        EXPECT_EQ(neckbonemoved, row.moved ? 0xFF : 0);
    }
}

TEST_F(MotionTest, TwistTracksRecordSpanAndReference)
{
    const char* twist = "左腕捩"_sj;  // 左腕捩
    struct Row {
        std::vector<bone> keys;
        std::int32_t minframe, maxframe;
        float refx;  // x of the reference rotation; 0 keeps (0, 0, 0, 1)
    };
    // With no moving key the span keeps its sentinels 999999 and -1. Still keys set only minframe,
    // and any moving key sets maxframe. The reference rotation needs a component above 0.01. A
    // later key replaces the reference only when its x is large enough: 0.6 replaces 0.9, but 0.3
    // does not. The last row gives the same result as the row before it because the keys are
    // sorted by frame first.
    const Row rows[] = {
        {{bone{twist, 0}}, 999999, -1, 0.0f},           // still at frame 0: nothing
        {{bone{twist, 5}}, 5, -1, 0.0f},                 // still at frame 5 counts for minframe
        {{moving(twist, 0, 0.009f)}, 0, 0, 0.0f},        // moves, but no component above 0.01
        {{moving(twist, 2, 0.9f), moving(twist, 4, 0.6f)}, 2, 4, 0.6f},  // later and long enough
        {{moving(twist, 2, 0.9f), moving(twist, 4, 0.3f)}, 2, 4, 0.9f},  // too short
        {{moving(twist, 4, 0.3f), moving(twist, 2, 0.9f)}, 2, 4, 0.9f},  // sorted: 0.9 first
    };
    for (const Row& row : rows) {
        vmdbuild::file f;
        f.bones = row.keys;
        ASSERT_EQ(load(f), 0);
        ASSERT_EQ(filltracks(), 0);
        EXPECT_EQ(leftarmtwistminframe, row.minframe);
        EXPECT_EQ(leftarmtwistmaxframe, row.maxframe);
        EXPECT_EQ(leftarmtwistrefrot.x, row.refx);
        // A taken reference copies w = 0.8 from moving(); otherwise w stays 1.
        EXPECT_EQ(leftarmtwistrefrot.w, row.refx == 0.0f ? 1.0f : 0.8f);
    }
}

TEST_F(MotionTest, IkOptionNamesAddTracks)
{
    std::strcpy(nameLAKE, "左腕"_sj);  // the left arm IK's English name set to 左腕
    std::strcpy(nameRAKE, "");                   // an empty name matches keys with an empty name
    vmdbuild::file f;
    f.bones = {bone{"左腕"_sj, 1}, bone{"", 2}, bone{"arm IK_L", 3}};
    ASSERT_EQ(load(f), 0);
    ASSERT_EQ(filltracks(), 0);
    // The 左腕 key is counted both in the left-arm track and, through nameLAKE, in the left-arm IK
    // track.
    EXPECT_EQ(maxleftarmblock, 1);
    EXPECT_EQ(maxleftarmikblock, 1);
    // Only the key with the empty name matches nameRAKE. The "arm IK_L" key is taken by no IK
    // track once nameLAKE has been changed.
    EXPECT_EQ(maxrightarmikblock, 1);
    EXPECT_EQ(RightArmIK[0].frame, 2);
}

TEST_F(MotionTest, LoaderEchoesByGroupAndLevel)
{
    vmdbuild::file f;
    f.bones = {moving("頭"_sj, 1), moving("左腕"_sj, 2), moving("左腕捩"_sj, 3)};
    struct Row {
        int level;
        bool learning;
        bool head, counted, block;
    };
    const Row rows[] = {
        {0, true, false, false, false},  {1, true, false, false, true}, {3, false, false, false, false},
        {4, false, true, true, false},   {5, false, true, true, false}, {6, false, false, true, false},
    };
    // The load runs at whatever level the previous row left, but its text is thrown away; only the
    // output of filltracks is compared.
    for (const Row& row : rows) {
        ASSERT_EQ(load(f), 0);
        Info.displayLevel = static_cast<std::int8_t>(row.level);
        VMDpose.learningmode = row.learning ? 255 : 0;
        std::string out;
        ASSERT_EQ(filltracks(&out), 0);
        EXPECT_EQ(contains(out, std::string("頭"_sj) + "   frame=1   pos(X,Y,Z)= 0 0 0   rot(X,Y,Z,W)= 0.5 0 0 0.8 \n"), row.head);
        EXPECT_EQ(contains(out, std::string("  ") + "左腕"_sj + " 1 counted. \n"), row.counted);
        EXPECT_EQ(contains(out, std::string("  (=> ref.rec) \nBlock 2 \n  bone name = ") + "左腕捩"_sj + " \n"), row.block);
    }
}

TEST_F(MotionTest, UnusableBlockMemoryIsRefused)
{
    std::string out;
    // No load has happened yet, so there is no block memory and the call refuses with -1.
    EXPECT_EQ(filltracks(&out), -1);
    EXPECT_EQ(out, "Fail: vmdreadfromMEM(): data already lost. \n");

    ASSERT_EQ(load(vmdbuild::file{}), 0);  // no bone keys
    EXPECT_EQ(filltracks(&out), 0);
    EXPECT_EQ(out, "reloading done. \n");
    // A negative count is refused before any key is read.
    numdat = -1;
    EXPECT_EQ(filltracks(&out), -1);
    EXPECT_EQ(out, "Fail: vmdreadfromMEM(): actual num dat < 0. \n");
    // Put back to 0 before TearDown frees the block memory.
    numdat = 0;
}

TEST_F(MotionTest, KeysBeyondATrackAreReported)
{
    vmdbuild::file f;
    for (int k = 0; k < MAXTRACKBLOCKS + 1; k++) f.bones.push_back(bone{"頭"_sj, k});  // 頭
    ASSERT_EQ(load(f), 0);
    std::string out;
    // One key more than MAXTRACKBLOCKS is written, and two of them are refused. The return value
    // is that number of refused keys.
    EXPECT_EQ(filltracks(&out), 2);
    EXPECT_EQ(out, std::string("Err: 2 key(s) of bone ") + "頭"_sj +
                       " over the track limit of 32767 were not taken. \nreloading done. \n");
    EXPECT_EQ(maxheadboneblock, trackmaxkeys);
    // The record count still includes every in-range key, even those the track could not take.
    EXPECT_EQ(headbonereccnt, MAXTRACKBLOCKS + 1);
}

TEST_F(MotionTest, FreshLoadResetsTheTracks)
{
    vmdbuild::file f;
    f.bones = {moving("左腕捩"_sj, 3), moving("左足"_sj, 1)};  // 左腕捩, 左足
    ASSERT_EQ(load(f), 0);
    ASSERT_EQ(filltracks(), 0);
    ASSERT_EQ(leftarmtwistmaxframe, 3);
    ASSERT_EQ(LeftArmTwistFlag[0], 0xFF);
    // Flags anywhere in the arrays, beyond every key and on both sides of a page edge.
    for (int i : {1, 4095, 4096, 20000, 32767}) {
        HeadBoneFlag[i] = 0xFF;
        LeftArmFlag[i] = 7;
        LeftArmTwistFlag[i] = 9;
    }

    // A fresh load alone, without filltracks, clears the head and left-arm flags across the whole
    // array, up to index 32767. It resets the twist counters, span and reference, but it keeps the
    // twist flags and the leg names, as the checks below show.
    ASSERT_EQ(load(vmdbuild::file{}), 0);
    for (int i : {1, 4095, 4096, 20000, 32767}) {
        EXPECT_EQ(HeadBoneFlag[i], 0) << i;
        EXPECT_EQ(LeftArmFlag[i], 0) << i;
        EXPECT_EQ(LeftArmTwistFlag[i], 9) << i;
    }
    EXPECT_EQ(maxleftarmtwistblock, 0);
    EXPECT_EQ(leftarmtwistmoved, 0);
    EXPECT_EQ(leftarmtwistminframe, 999999);
    EXPECT_EQ(leftarmtwistmaxframe, -1);
    EXPECT_EQ(leftarmtwistrefrot.w, 1.0f);
    EXPECT_EQ(LeftArmTwistFlag[0], 0xFF);          // the twist tracks keep their flags
    EXPECT_STREQ(LeftUpperLegName, "左足"_sj);  // and the leg tracks their names
    EXPECT_STREQ(LeftArmTwistName, "");
}
