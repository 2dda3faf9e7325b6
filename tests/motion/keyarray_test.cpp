/*
 * Unit tests for the key-array helpers on a bone track: the interpolation setters and the
 * whole-block builder, find, delete and vacant-slot insert, block copies, and name writes and
 * reads. Every test works on one global work track returned by scratch(), which resets only its
 * count. fill() writes zeroed keys whose flag byte equals their frame, so the tests can trace
 * which flags move with their keys.
 */
#include <cstring>
#include <set>
#include <vector>

#include <gtest/gtest.h>

#include "motion/motion.h"

namespace {

// A work track as scratch space: tracks never live on the stack.
bonetrack& scratch()
{
    // The track is global and shared by every test, so its count is reset on each call; the
    // earlier contents stay in memory.
    bonetrack& t = worktracks[wkLeftArmMix];
    t.count = 0;
    return t;
}

void fill(bonetrack& t, std::initializer_list<std::int32_t> frames)
{
    t.count = 0;
    for (std::int32_t f : frames) {
        // Zeroing the whole key leaves only the frame set; the flag copies the frame, truncated to
        // a byte, so a flag shows which key it came with.
        std::memset(&t.keys[t.count], 0, sizeof(bonekey));
        t.keys[t.count].frame = f;
        t.flags[t.count] = static_cast<std::uint8_t>(f);
        t.count++;
    }
}

std::vector<std::int32_t> frames(const bonetrack& t)
{
    std::vector<std::int32_t> out;
    for (int k = 0; k < t.count; k++) out.push_back(t.keys[k].frame);
    return out;
}

}  // namespace

TEST(keyarray, CurveSettersWriteTheirSixteenBytes)
{
    using setter = int (*)(bonekey*, int, std::uint8_t, std::uint8_t, std::uint8_t, std::uint8_t);
    struct Row {
        setter set;
        int bytes[4][4];  // per row r: the bytes that get x1, y1, x2, y2
    };
    const Row rows[] = {
        {vmdsetbezierX, {{0, 4, 8, 12}, {31, 19, 23, 27}, {46, 34, 38, 42}, {61, 49, 53, 57}}},
        {vmdsetbezierY, {{1, 5, 9, 13}, {16, 20, 24, 28}, {47, 35, 39, 43}, {62, 50, 54, 58}}},
        {vmdsetbezierZ, {{2, 6, 10, 14}, {17, 21, 25, 29}, {32, 36, 40, 44}, {63, 51, 55, 59}}},
        {vmdsetbezierR, {{3, 7, 11, 15}, {18, 22, 26, 30}, {33, 37, 41, 45}, {48, 52, 56, 60}}},
    };
    // Each setter is called for key index 0 with x1, y1, x2, y2 = 1, 2, 3, 4; every listed byte
    // must hold its value, every other interp byte must keep the 0xEE fill, and the name must stay
    // untouched.
    for (const Row& row : rows) {
        bonekey key;
        std::memset(&key, 0xEE, sizeof key);
        row.set(&key, 0, 1, 2, 3, 4);
        std::set<int> written;
        for (const auto& r : row.bytes) {
            for (int v = 0; v < 4; v++) {
                EXPECT_EQ(key.interp[r[v]], v + 1) << r[v];
                written.insert(r[v]);
            }
        }
        for (int b = 0; b < interpbytes; b++)
            if (written.count(b) == 0) {
                EXPECT_EQ(key.interp[b], 0xEE) << b;
            }
        EXPECT_EQ(static_cast<unsigned char>(key.name[0]), 0xEE);
    }
}

TEST(keyarray, WholeBlockLeavesTheSixUnusedBytes)
{
    std::uint8_t block[interpbytes];
    std::memset(block, 0xEE, sizeof block);
    vmdmakebezierblock(block, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
    for (int r = 0; r < 4; r++) {
        for (int j = 0; j < 16; j++) {
            int b = 16 * r + j;
            // Row r holds the sixteen arguments shifted by r: byte 16 * r + j gets j + r, and
            // bytes where j + r would pass 15 keep the fill, e.g. r = 2, j = 14 is byte 46.
            if (j + r <= 15)
                EXPECT_EQ(block[b], j + r) << b;
            else
                EXPECT_EQ(block[b], 0xEE) << b;  // 31, 46, 47, 61, 62, 63
        }
    }
}

TEST(keyarray, FindDeleteAndInsert)
{
    bonetrack& t = scratch();
    // The result is the index of the first key at or after the frame: 5 finds 10 at index 1, while
    // 21, past the last key, gives -1, as does an empty track.
    EXPECT_EQ(vmdfindframeblock(t.keys, 5, 0), -1);
    fill(t, {0, 10, 20});
    EXPECT_EQ(vmdfindframeblock(t.keys, 5, t.count), 1);
    EXPECT_EQ(vmdfindframeblock(t.keys, 20, t.count), 2);
    EXPECT_EQ(vmdfindframeblock(t.keys, 21, t.count), -1);

    fill(t, {1, 2, 3, 4});
    EXPECT_EQ(vmddeleteblocks(t.keys, &t.count, t.flags, 1, 2), 0);  // flags move with their keys
    EXPECT_EQ(frames(t), (std::vector<std::int32_t>{1, 4}));
    EXPECT_EQ(t.flags[1], 4);
    EXPECT_EQ(vmddeleteblocks(t.keys, &t.count, t.flags, 1, 1), 0);  // the last key: only the count
    EXPECT_EQ(frames(t), (std::vector<std::int32_t>{1}));
    // A count of zero succeeds and changes nothing.
    EXPECT_EQ(vmddeleteblocks(t.keys, &t.count, t.flags, 0, 0), 0);
    EXPECT_EQ(t.count, 1);
    EXPECT_EQ(vmddeleteblocks(t.keys, &t.count, t.flags, 1, 1), -1);  // start outside: silent
    EXPECT_EQ(vmddeleteblocks(t.keys, &t.count, t.flags, -1, 1), -1);
    testing::internal::CaptureStdout();
    // A range running past the end prints the overrun and leaves the track unchanged.
    EXPECT_EQ(vmddeleteblocks(t.keys, &t.count, t.flags, 0, 2), -1);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "  del block range overrun. (0+2 > 1) \n");
    EXPECT_EQ(t.count, 1);

    fill(t, {1, 2, 3});
    t.flags[3] = 77;
    EXPECT_EQ(vmdinsertvacantblocks(t.keys, 1, 2, &t.count), 0);  // slots keep the old keys, flags stay
    // Opening two slots at index 1 shifts 2 and 3 up to indices 3 and 4; indices 1 and 2 still
    // hold their old keys 2 and 3.
    EXPECT_EQ(frames(t), (std::vector<std::int32_t>{1, 2, 3, 2, 3}));
    EXPECT_EQ(t.flags[1], 2);
    EXPECT_EQ(t.flags[3], 77);
    // An insert at the end fills the track to trackmaxkeys; one more prints the capacity error,
    // returns -1 and leaves the count as it was.
    t.count = trackmaxkeys - 1;
    EXPECT_EQ(vmdinsertvacantblocks(t.keys, t.count, 1, &t.count), 0);
    testing::internal::CaptureStdout();
    EXPECT_EQ(vmdinsertvacantblocks(t.keys, 0, 1, &t.count), -1);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "  block memory over capacity. (32767+1 > 32767) \n");
    EXPECT_EQ(t.count, trackmaxkeys);
}

TEST(keyarray, CopiesAndNames)
{
    bonetrack& t = scratch();
    fill(t, {7, 8});
    std::strcpy(t.keys[0].name, "zero");
    t.keys[0].rot.w = 0.5f;
    t.keys[0].interp[63] = 9;
    // The body copy takes the frame, rotation and interp bytes but not the name, which fill() left
    // empty.
    vmdcopyblockbody(t.keys, 1, t.keys, 0);
    EXPECT_EQ(t.keys[1].frame, 7);
    EXPECT_EQ(t.keys[1].rot.w, 0.5f);
    EXPECT_EQ(t.keys[1].interp[63], 9);
    EXPECT_STREQ(t.keys[1].name, "");
    vmdcopyblock(t.keys, 1, t.keys, 0);
    EXPECT_STREQ(t.keys[1].name, "zero");
    std::memset(t.keys[0].name, 'x', namebytes);
    // Setting a name zero-fills the rest of the 16-byte field, replacing every x byte.
    vmdsetblockname(t.keys, 0, "ab");
    EXPECT_EQ(std::memcmp(t.keys[0].name, "ab\0\0\0\0\0\0\0\0\0\0\0\0\0\0", namebytes), 0);
}

TEST(keyarray, NameIntoEighteenBytes)
{
    bonetrack& t = scratch();
    fill(t, {1, 2});
    // A name filling all 16 bytes of the field, and a short one with bytes after its NUL.
    std::memcpy(t.keys[0].name, "abcdefghijklmnop", namebytes);
    std::memcpy(t.keys[1].name, "ab\0garbagegarbag", namebytes);
    char out[18];
    std::memset(out, 'x', sizeof out);
    // A name filling all 16 bytes gets two NULs after it in the 18-byte buffer; a short name gets
    // NULs from its end onward, dropping the bytes past its NUL.
    EXPECT_EQ(vmdgetblockname(out, t.keys, 0), 0);
    EXPECT_EQ(std::memcmp(out, "abcdefghijklmnop\0\0", sizeof out), 0);
    std::memset(out, 'x', sizeof out);
    vmdgetblockname(out, t.keys, 1);
    EXPECT_EQ(std::memcmp(out, "ab\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0", sizeof out), 0);
}
