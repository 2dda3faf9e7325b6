/*
 * Tests for vmdmixcopy_org, which rebuilds the bone block memory from the loaded motion and the
 * filled tracks. The merge() helper loads a built motion, fills the tracks, records the loaded
 * count in orgnumdat and captures what the merge prints; names() reads the result back as
 * name@frame strings in block order. The checks cover key order, scaling and center offset, keys
 * outside the conversion range, a name held by two tracks, growth of a full block memory and an
 * unusable one.
 */
#include <cstring>
#include <string>
#include <vector>

#include "tests/motion/motiontest.h"

namespace {

using vmdbuild::bone;

class MergeTest : public MotionTest {
protected:
    void SetUp() override
    {
        MotionTest::SetUp();
        // Scale factors of 1 and no center offset keep positions as loaded unless a test sets
        // them.
        AllKX = AllKY = AllKZ = 1.0f;
        AddCenterX = AddCenterY = AddCenterZ = 0.0f;
    }
    // Load, fill the tracks and merge; the merge's result.
    int merge(const vmdbuild::file& f, std::string* printed = nullptr)
    {
        EXPECT_EQ(load(f), 0);
        EXPECT_EQ(filltracks(), 0);
        // orgnumdat takes the loaded count before the merge; the growth test sets it to 0 instead.
        orgnumdat = numdat;
        testing::internal::CaptureStdout();
        int rc = vmdmixcopy_org();
        std::string out = testing::internal::GetCapturedStdout();
        if (printed != nullptr) *printed = out;
        return rc;
    }
    std::vector<std::string> names() const
    {
        std::vector<std::string> out;
        for (std::int32_t k = 0; k < numdat; k++) out.push_back(vmddat[k].name + std::string("@") + std::to_string(vmddat[k].frame));
        return out;
    }
};

}  // namespace

TEST_F(MergeTest, TrackedKeysComeBackBehindTheUntrackedOnes)
{
    vmdbuild::file f;
    bone eye{"両目"_sj, 4, {1.0f, 2.0f, 3.0f}, {0.1f, 0.2f, 0.3f, 0.9f}};
    eye.interp[63] = 99;
    f.bones = {bone{"左腕"_sj, 1}, eye, bone{"センター"_sj, 2}, bone{"目"_sj, 0}, bone{"頭"_sj, 3}};
    ASSERT_EQ(merge(f), 0);
    const std::string eyes = "両目"_sj, center = "センター"_sj, head = "頭"_sj, arm = "左腕"_sj;
    // Untracked keys in block-memory (sorted) order, then the tracks in append order.
    EXPECT_EQ(names(), (std::vector<std::string>{std::string("目"_sj) + "@0", eyes + "@4", center + "@2",
                                                  head + "@3", arm + "@1"}));
    // Index 1 is the eye key: its rotation and last interp byte survive the trip through its
    // track.
    EXPECT_EQ(vmddat[1].rot.y, 0.2f);
    EXPECT_EQ(vmddat[1].interp[63], 99);
}

TEST_F(MergeTest, ScalesAndCenterOffset)
{
    vmdbuild::file f;
    f.bones = {bone{"両目"_sj, 0, {1.0f, 1.0f, 1.0f}}, bone{"センター"_sj, 0, {1.0f, 1.0f, 1.0f}},
               bone{"左腕"_sj, 0, {1.0f, 1.0f, 1.0f}}};
    // x doubles for every key, 1.0 * 2 = 2.0, while the y offset reaches only the center: 1.0 +
    // 1.5 = 2.5.
    AllKX = 2.0f;
    AddCenterY = 1.5f;
    ASSERT_EQ(merge(f), 0);
    ASSERT_EQ(numdat, 3);
    for (std::int32_t k = 0; k < numdat; k++) {
        bool center = std::string(vmddat[k].name) == "センター"_sj;
        EXPECT_EQ(vmddat[k].pos.x, 2.0f) << k;
        EXPECT_EQ(vmddat[k].pos.y, center ? 2.5f : 1.0f) << k;
    }
    EXPECT_EQ(CenterBone[0].pos.y, 2.5f);  // adjusted in the track too
}

TEST_F(MergeTest, EmptyMotionMergesToNothing)
{
    ASSERT_EQ(merge(vmdbuild::file{}), 0);
    EXPECT_EQ(numdat, 0);
}

TEST_F(MergeTest, KeysOutsideTheRangeStayAsLoadedOnce)
{
    vmdbuild::file f;
    f.bones = {bone{"左腕"_sj, 5}, bone{"左腕"_sj, 15}, bone{"左腕"_sj, 25}, bone{"右腕"_sj, -3}};
    // Only the key at 15 lies in 10..20; the keys at 5, 25 and -3 come back as loaded, ahead of
    // it.
    convFromFrame = 10;
    convToFrame = 20;
    ASSERT_EQ(merge(f), 0);
    LeftArm[0].rot.x = 0.5f;  // a change outside the range is not written
    EXPECT_EQ(numdat, 4);
    std::vector<std::int32_t> frames;
    for (std::int32_t k = 0; k < numdat; k++) frames.push_back(vmddat[k].frame);
    EXPECT_EQ(frames, (std::vector<std::int32_t>{-3, 5, 25, 15}));
    EXPECT_EQ(vmddat[1].rot.x, 0.0f);

    std::string path = dir + "/in.vmd";
    writefile(path, vmdbuild::bytes(f));
    testing::internal::CaptureStdout();
    EXPECT_EQ(vmdwritepath((dir + "/out.vmd").c_str(), path.c_str()), 0);
    // A later write of the same input finds the block and frame counts in agreement.
    EXPECT_FALSE(contains(testing::internal::GetCapturedStdout(), "Unmatch"));
}

TEST_F(MergeTest, NameOfTwoTracksComesBackTwice)
{
    // Using the same name for nameLAKE puts the one key in two tracks, so it comes back twice and
    // a write reports the count mismatch.
    std::strcpy(nameLAKE, "左腕"_sj);
    vmdbuild::file f;
    f.bones = {bone{"左腕"_sj, 1}};
    ASSERT_EQ(merge(f), 0);
    EXPECT_EQ(numdat, 2);
    std::string path = dir + "/in.vmd";
    writefile(path, vmdbuild::bytes(f));
    testing::internal::CaptureStdout();
    EXPECT_EQ(vmdwritepath((dir + "/out.vmd").c_str(), path.c_str()), 0);
    EXPECT_TRUE(contains(testing::internal::GetCapturedStdout(), "Unmatch calc. block frames 1 != memory blocks 2. \n"));
}

TEST_F(MergeTest, AppendingGrowsAFullBlockMemory)
{
    vmdbuild::file f;
    for (int k = 0; k < 5; k++) f.bones.push_back(bone{"左腕"_sj, k});
    ASSERT_EQ(load(f), 0);
    ASSERT_EQ(filltracks(), 0);
    std::int64_t bytes = 0;
    ASSERT_EQ(vmdallocblockmem(2, &bytes), 0);  // a block memory with room for two keys
    orgnumdat = 0;
    testing::internal::CaptureStdout();
    EXPECT_EQ(vmdmixcopy_org(), 0);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(numdat, 5);
    // The merge grows the memory past two keys without printing anything.
    EXPECT_GT(maxalloc, 2);
    EXPECT_EQ(vmddat[4].frame, 4);
}

TEST_F(MergeTest, UnusableBlockMemoryIsRefused)
{
    testing::internal::CaptureStdout();
    // With nothing loaded the merge fails, and so does a write; each prints the same line, and no
    // file is created.
    EXPECT_EQ(vmdmixcopy_org(), -1);
    EXPECT_EQ(vmdwritepath((dir + "/out.vmd").c_str(), (dir + "/in.vmd").c_str()), -1);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "Fail: vmdmixcopy_org(): data already lost. \nFail: vmdmixcopy_org(): data already lost. \n");
    EXPECT_EQ(countentries(dir), 0);
}
