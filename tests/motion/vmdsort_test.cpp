/*
 * Checks the motion library's frame sorts against plainsort, a step-by-step partition-exchange
 * sort kept here as the reference for the order of keys that share a frame. morphs stores each
 * key's starting position in its weight, and order reads those positions back after a sort, so
 * keys with equal frames can be told apart. Random and table-driven cases compare whole arrays.
 * Records of each key kind are checked for moving in one piece. The by-value, by-count and traced
 * variants are checked against the same partition.
 */
#include <algorithm>
#include <cstring>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "motion/motion.h"

namespace {

// Key k gets frame frames[k] and weight k; an empty list gives an empty vector.
std::vector<morphkey> morphs(const std::vector<std::int32_t>& frames)
{
    std::vector<morphkey> keys(frames.size());
    for (std::size_t k = 0; k < frames.size(); k++) {
        keys[k].frame = frames[k];
        keys[k].weight = static_cast<float>(k);  // tells equal frames apart
    }
    return keys;
}

// Weights in array order: after a sort, entry k is the starting position of the key now at k, e.g.
// {2, 1, 0} for frames {2, 2, 1}.
std::vector<float> order(const std::vector<morphkey>& keys)
{
    std::vector<float> ids;
    for (const morphkey& k : keys) ids.push_back(k.weight);
    return ids;
}

// The partition-exchange sort written out step by step, each pivot tried in turn:
// the order of equal frames it gives is the order the output files carry.
void plainsort(std::vector<morphkey>& keys, int istart, int iend)
{
    if (istart >= iend) return;
    // The pivot is the middle of the range, rounding up: for 0..2 it is position 1, for 1..2 it is
    // position 2.
    const int p0 = (istart + iend + 1) >> 1;
    int p = p0;
    std::int32_t pivot = keys[static_cast<std::size_t>(p0)].frame;
    for (;;) {
        int i = istart;
        int j = iend;
        // i moves right past frames below the pivot and j moves left past frames at or above it,
        // and each out-of-place pair is swapped until the two cross; the i == j step decides which
        // side the meeting key belongs to.
        for (;;) {
            while (i < iend && keys[static_cast<std::size_t>(i)].frame < pivot) i++;
            while (j > istart && keys[static_cast<std::size_t>(j)].frame >= pivot) j--;
            if (i == j) {
                if (keys[static_cast<std::size_t>(i)].frame < pivot)
                    i++;
                else
                    j--;
            }
            if (j < i) break;
            std::swap(keys[static_cast<std::size_t>(i)], keys[static_cast<std::size_t>(j)]);
        }
        // i > istart means at least one frame was below the pivot, so both halves are smaller than
        // the range and the recursion ends; one-key halves are never entered.
        if (i > istart) {
            if (istart < i - 1) plainsort(keys, istart, i - 1);
            if (i < iend) plainsort(keys, i, iend);
            return;
        }
        // No frame was below this pivot, so the next position (wrapping from iend to istart)
        // supplies the next pivot. If every position fails, every frame is the minimum, so all are
        // equal and the range stays as it was; this is why {4, 4, 4, 4} comes out unchanged.
        p = p == iend ? istart : p + 1;
        if (p == p0) return;
        pivot = keys[static_cast<std::size_t>(p)].frame;
    }
}

}  // namespace

TEST(vmdsort, EqualFramesFollowTheStepByStepPartition)
{
    // Fixed seeds make every round repeatable, and the round number printed on failure identifies
    // the case.
    std::mt19937 random(2024);
    for (int round = 0; round < 3000; round++) {
        // n may be 0, which passes the range 0..-1; that must leave the empty array alone.
        const int n = static_cast<int>(random() % 80);
        const int spread = 1 + static_cast<int>(random() % 6);  // few frames: many equal ones
        std::vector<std::int32_t> frames(static_cast<std::size_t>(n));
        // Frames run from -1 to spread - 2, so negative frames are covered too.
        for (std::int32_t& f : frames) f = static_cast<std::int32_t>(random() % static_cast<unsigned>(spread)) - 1;
        std::vector<morphkey> keys = morphs(frames);
        std::vector<morphkey> expected = keys;
        plainsort(expected, 0, n - 1);
        vmdsortmorphs(keys.data(), 0, n - 1);
        // Comparing positions rather than frames checks the order among equal frames as well as
        // the sorting itself.
        ASSERT_EQ(order(keys), order(expected)) << round;
    }
}

// Longer ranges, also ones that do not start at 0, and the keys around a range
// untouched: the same order of equal frames as the step-by-step partition.
TEST(vmdsort, LongRangesFollowTheStepByStepPartition)
{
    std::mt19937 random(7);
    for (int round = 0; round < 300; round++) {
        const int n = 60 + static_cast<int>(random() % 600);
        const int spread = 1 + static_cast<int>(random() % 40);
        std::vector<std::int32_t> frames(static_cast<std::size_t>(n));
        for (std::int32_t& f : frames) f = static_cast<std::int32_t>(random() % static_cast<unsigned>(spread));
        // Both ends move inward by up to 7 keys; comparing whole vectors also checks that keys
        // outside istart..iend stay where they were.
        const int istart = static_cast<int>(random() % 8);
        const int iend = n - 1 - static_cast<int>(random() % 8);
        std::vector<morphkey> keys = morphs(frames);
        std::vector<morphkey> expected = keys;
        plainsort(expected, istart, iend);
        vmdsortmorphs(keys.data(), istart, iend);
        ASSERT_EQ(order(keys), order(expected)) << round;
    }
}

TEST(vmdsort, EqualFramesComeOutInThePartitionsOrder)
{
    struct Row {
        std::vector<std::int32_t> frames;
        std::vector<float> order;  // original positions, in sorted order
    };
    // Trace of the first row: the pivot is 2, at position 1. The first pass swaps positions 0 and
    // 2, giving 1 2b 2a. Range 1..2 then holds only equal frames and is left as it is.
    const Row rows[] = {
        {{2, 2, 1}, {2, 1, 0}},  // 2a 2b 1 -> 1 2b 2a
        {{5, 3}, {1, 0}},
        {{4, 4, 4, 4}, {0, 1, 2, 3}},  // all equal: unchanged
        {{0, -1, 3, -7}, {3, 1, 0, 2}},
        {{7}, {0}},
        {{}, {}},
    };
    for (const Row& row : rows) {
        std::vector<morphkey> keys = morphs(row.frames);
        // The sort returns 0 for every row, the empty range 0..-1 included.
        EXPECT_EQ(vmdsortmorphs(keys.data(), 0, static_cast<int>(keys.size()) - 1), 0);
        EXPECT_EQ(order(keys), row.order);
    }
}

TEST(vmdsort, EveryKindKeepsItsWholeRecord)
{
    // Each kind is sorted with fields set only in the key that moves, including the last element
    // of fixed arrays, so a sort that moved only part of a record would fail.
    camerakey cams[2] = {};
    cams[0].frame = 9;
    cams[0].values[6] = 1.5f;
    cams[0].interp[23] = 77;
    cams[0].viewangle = 45;
    cams[0].perspective = 1;
    cams[1].frame = 2;
    vmdsortcameras(cams, 0, 1);
    EXPECT_EQ(cams[1].frame, 9);
    EXPECT_EQ(cams[1].values[6], 1.5f);
    EXPECT_EQ(cams[1].interp[23], 77);
    EXPECT_EQ(cams[1].viewangle, 45u);
    EXPECT_EQ(cams[1].perspective, 1);

    // static storage zero-fills both show-ik records; entries[126] is the last of the 127 entries
    // that count names.
    static showikkey iks[2] = {};
    iks[0].frame = 3;
    iks[0].count = 127;
    std::strcpy(iks[0].entries[126].name, "last");
    vmdsortshowiks(iks, 0, 1);
    EXPECT_EQ(iks[1].count, 127);
    EXPECT_STREQ(iks[1].entries[126].name, "last");

    // Three keys in reverse frame order: the middle key keeps its index but must still carry its
    // own name and rotation.
    bonekey bones[3] = {};
    bones[0].frame = 1;
    bones[1].frame = 0;
    bones[1].rot.w = 0.5f;
    std::strcpy(bones[1].name, "b");
    bones[2].frame = -1;
    vmdsortbones(bones, 0, 2);
    EXPECT_EQ(bones[0].frame, -1);
    EXPECT_STREQ(bones[1].name, "b");
    EXPECT_EQ(bones[1].rot.w, 0.5f);

    // Aggregate order is frame, then the six float fields; the key with frame 5 moves to index 1.
    lightkey lights[2] = {{5, 1, 1, 1, 1, 1, 1}, {4, 0, 0, 0, 0, 0, 0}};
    vmdsortlights(lights, 0, 1);
    EXPECT_EQ(lights[1].x, 1.0f);
    shadowkey shadows[2] = {{5, 2, 0.5f}, {4, 0, 0.0f}};
    vmdsortselfshadows(shadows, 0, 1);
    EXPECT_EQ(shadows[1].mode, 2);
}

TEST(vmdsort, SortsTwoMillionKeysOfEveryShape)
{
    // Two million keys in four shapes: ascending, descending, random frames below 50000, and a
    // single frame for all.
    constexpr int n = 2000000;
    std::mt19937 random(12345);
    std::vector<std::int32_t> frames(n);
    for (int shape = 0; shape < 4; shape++) {
        for (int k = 0; k < n; k++) {
            switch (shape) {
            case 0: frames[static_cast<std::size_t>(k)] = k; break;
            case 1: frames[static_cast<std::size_t>(k)] = n - k; break;
            case 2: frames[static_cast<std::size_t>(k)] = static_cast<std::int32_t>(random() % 50000); break;
            default: frames[static_cast<std::size_t>(k)] = 42; break;
            }
        }
        std::vector<morphkey> keys = morphs(frames);
        vmdsortmorphs(keys.data(), 0, n - 1);
        for (int k = 1; k < n; k++) ASSERT_LE(keys[k - 1].frame, keys[k].frame) << shape;
        // With all frames equal, no pivot has anything below it, so every key must stay in its
        // starting order.
        if (shape == 3) {
            for (int k = 0; k < n; k++) ASSERT_EQ(keys[static_cast<std::size_t>(k)].weight, static_cast<float>(k));
        }
    }
}

TEST(vmdsort, BonesByValuesMoveEachKeyWithItsValue)
{
    struct Row {
        std::vector<std::uint16_t> values;
        std::vector<std::int32_t> order;  // original positions, in sorted order
    };
    const Row rows[] = {
        {{2, 2, 1}, {2, 1, 0}},  // the same order as the frame sorts
        {{5, 3}, {1, 0}},
        {{65535, 0, 40000, 7}, {1, 3, 2, 0}},  // unsigned: 65535 is the largest
        {{9, 9, 9}, {0, 1, 2}},
        {{}, {}},
    };
    for (const Row& row : rows) {
        std::vector<bonekey> keys(row.values.size());
        // Each bone's frame holds its starting position while values[k] is the sort key; the check
        // below uses that position to confirm each value moved with its key.
        for (std::size_t k = 0; k < keys.size(); k++) keys[k].frame = static_cast<std::int32_t>(k);
        std::vector<std::uint16_t> values = row.values;
        EXPECT_EQ(vmdsortbonesbyvalue(keys.data(), values.data(), 0, static_cast<int>(keys.size()) - 1), 0);
        std::vector<std::int32_t> order;
        for (std::size_t k = 0; k < keys.size(); k++) {
            order.push_back(keys[k].frame);
            EXPECT_EQ(values[k], row.values[static_cast<std::size_t>(keys[k].frame)]) << "value moved with its key";
        }
        EXPECT_EQ(order, row.order);
    }
}

TEST(vmdsort, WholeBoneArrayByCount)
{
    // vmdsortallbones takes a count, not a last index: 4 sorts keys 0..3, and a count of 0 returns
    // 0 with nothing to sort.
    std::vector<bonekey> keys(5);
    const std::int32_t frames[] = {4, -2, 9, 0, 4};
    for (std::size_t k = 0; k < keys.size(); k++) keys[k].frame = frames[k];
    EXPECT_EQ(vmdsortallbones(keys.data(), 4), 0);  // the last key is not part of it
    std::vector<std::int32_t> got;
    for (const bonekey& k : keys) got.push_back(k.frame);
    EXPECT_EQ(got, (std::vector<std::int32_t>{-2, 0, 4, 9, 4}));
    EXPECT_EQ(vmdsortallbones(keys.data(), 0), 0);
}

TEST(vmdsort, TracedTestSortsItsArrayAndShowsEachStep)
{
    // The trace test prints a "before:" line and an "after:" line of 32 numbers, plus a line for
    // each sort call and each exchange.
    testing::internal::CaptureStdout();
    EXPECT_EQ(vmdsorttracetest(), 0);
    const std::string text = testing::internal::GetCapturedStdout();
    // Reads the integers after label up to the end of its line, splitting on blanks; empty fields
    // from repeated or trailing blanks are skipped.
    auto numbers = [&](const std::string& label) {
        std::vector<int> v;
        std::size_t at = text.find(label);
        EXPECT_NE(at, std::string::npos) << label;
        std::size_t end = text.find('\n', at);
        std::string line = text.substr(at + label.size(), end - at - label.size());
        for (std::size_t p = 0; p < line.size();) {
            std::size_t q = line.find(' ', p);
            if (q == std::string::npos) q = line.size();
            if (q > p) v.push_back(std::stoi(line.substr(p, q - p)));
            p = q + 1;
        }
        return v;
    };
    std::vector<int> before = numbers("before:");
    std::vector<int> after = numbers("after:");
    ASSERT_EQ(before.size(), 32u);
    std::vector<int> want = before;
    std::sort(want.begin(), want.end());
    EXPECT_EQ(after, want);
    EXPECT_NE(text.find(" sort 0..31 \n"), std::string::npos);
    EXPECT_NE(text.find("  exchange ["), std::string::npos);

    // The same partition as the frame sorts: the same order of equal values.
    std::vector<int> ints = {2, 2, 1};
    testing::internal::CaptureStdout();
    // The same three values as the first table row give one exchange of positions 0 and 2, then a
    // call on 1..2 with no exchange: the same steps plainsort takes.
    vmdsorttrace(ints.data(), 0, 2);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), " sort 0..2 \n  exchange [0]=2 <-> [2]=1 \n sort 1..2 \n");
}
