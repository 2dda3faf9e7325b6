/*
 * Checks how rotations are read out of a bone track: sampling inside one span, baking a whole
 * track into one entry per frame, looking up the rotation at a frame, and reading key frame times.
 * Output arrays come from marked(), prefilled with a sentinel, so each test can tell which entries
 * a call wrote and see that refused calls write none. Printed errors are captured and compared as
 * exact text, and sampled rotations are compared bit for bit with same() or by angle.
 */
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/toolkit/tracktest.h"

namespace {

// Adds nothing to TrackTest; each TEST_F gets a fresh instance.
class TrackSample : public TrackTest {};

const quat identity{0, 0, 0, 1};
// Not a unit quaternion, so no result of a call can equal it.
const quat unwritten{9, 9, 9, 9};

// Exact comparison of the four floats; +0 and -0 count as equal under ==.
bool same(const quat& a, const quat& b)
{
    return a.x == b.x && a.y == b.y && a.z == b.z && a.w == b.w;
}

// A heap array of n quats filled with the marker: the sanitizer build sees any
// write past its end.
std::unique_ptr<quat[]> marked(int n)
{
    auto a = std::make_unique<quat[]>(static_cast<std::size_t>(n));
    for (int i = 0; i < n; i++) a[static_cast<std::size_t>(i)] = unwritten;
    return a;
}

}  // namespace

TEST_F(TrackSample, LinearSpanFollowsSphericalPath)
{
    bonetrack& t = filltrack(0, {{0}, {10, {}, axisangle(1, 0, 0, 90)}});
    struct offsetcase {
        int offset;
        double degrees;
    };
    // A 90-degree span sampled at offsets: the angle grows in proportion, so offset 2 of 10 gives
    // 18 degrees.
    for (const offsetcase& c : std::vector<offsetcase>{{0, 0}, {5, 45}, {10, 90}, {2, 18}}) {
        quat q = unwritten;
        EXPECT_EQ(vmdcalrotinblk(&q, t.keys, t.count, 0, c.offset), 0);
        EXPECT_NEAR(degreesbetween(q, identity), c.degrees, 2e-3) << c.offset;
        // Every sample stays on the +X side and off the Y axis.
        EXPECT_GE(q.x, 0.0f);
        EXPECT_NEAR(q.y, 0.0f, 1e-7);
    }
    quat q;
    // At offset 10 the sample equals the second key exactly.
    vmdcalrotinblk(&q, t.keys, t.count, 0, 10);
    EXPECT_TRUE(same(q, t.keys[1].rot));
}

TEST_F(TrackSample, KeysEqualUpToSignGiveFirstKeyEverywhere)
{
    quat r = axisangle(0, 1, 0, 40);
    bonetrack& t = filltrack(0, {{0, {}, r}, {8, {}, quat{-r.x, -r.y, -r.z, -r.w}}});
    // An eased curve is set, yet it cannot change the result since both keys are one rotation.
    vmdsetbezierR(t.keys, 1, 120, 3, 10, 127);
    auto span = marked(9);
    // Offset -1 fills the whole span, frames 0 to 8, nine entries; the marked array sees any write
    // past them.
    EXPECT_EQ(vmdcalrotinblk(span.get(), t.keys, t.count, 0, -1), 0);
    for (int k = 0; k <= 8; k++) EXPECT_TRUE(same(span[static_cast<std::size_t>(k)], r)) << k;
}

TEST_F(TrackSample, SpanArgumentsOutsideTheTrack)
{
    bonetrack& t = filltrack(0, {{0}, {10, {}, quat{0, 0, 0, -1}}});
    quat q = unwritten;
    capture();
    // A negative block is refused with -1 and leaves q untouched.
    EXPECT_EQ(vmdcalrotinblk(&q, t.keys, t.count, -1, 0), -1);
    EXPECT_EQ(captured(), "Err: blkno<0. (-1) \n");
    EXPECT_TRUE(same(q, unwritten));

    // Block 1 is the last key; its (0, 0, 0, -1) comes back canonical as the identity.
    EXPECT_EQ(vmdcalrotinblk(&q, t.keys, t.count, 1, 0), 1);  // the last key: its rotation, canonical
    EXPECT_TRUE(same(q, identity));
    // A block past the end also returns 1.
    EXPECT_EQ(vmdcalrotinblk(&q, t.keys, t.count, 5, -1), 1);
}

TEST_F(TrackSample, OffsetBeyondSpanWritesOneValue)
{
    bonetrack& t = filltrack(0, {{0}, {10, {}, axisangle(0, 0, 1, 60)}});
    auto one = marked(1);
    capture();
    // Offset 14 in a span of 10 is reported, yet the call returns 0 and writes one value, the end
    // key.
    EXPECT_EQ(vmdcalrotinblk(one.get(), t.keys, t.count, 0, 14), 0);
    EXPECT_EQ(captured(), "Err: calframeNinblk is not in ((0) 0 <= 10 <= 10 (1)). \n");
    EXPECT_TRUE(same(one[0], t.keys[1].rot));
}

TEST_F(TrackSample, BakeWritesOneEntryPerFrame)
{
    bonetrack& t = filltrack(0, {{10, {}, axisangle(1, 0, 0, 10)}, {11, {}, axisangle(1, 0, 0, 20)},
                                 {20, {}, axisangle(1, 0, 0, 110)}});
    vmdsetbezierR(t.keys, 2, 100, 10, 30, 120);
    auto out = marked(12);
    // The track runs from frame 10 to 20, so 11 entries are written and out[k] is frame 10 + k;
    // out[11] keeps the marker.
    ASSERT_EQ(vmdbakerotframes(out.get(), t.keys, t.count, 12), 11);
    EXPECT_TRUE(same(out[0], t.keys[0].rot));
    EXPECT_TRUE(same(out[1], t.keys[1].rot));
    EXPECT_TRUE(same(out[10], t.keys[2].rot));
    EXPECT_TRUE(same(out[11], unwritten));
    // Frames 12 to 19 lie in span 1, which starts at frame 11, so entry k is offset k - 1 there.
    for (int k = 2; k <= 9; k++) {
        quat q;
        vmdcalrotinblk(&q, t.keys, t.count, 1, k - 1);
        EXPECT_TRUE(same(out[static_cast<std::size_t>(k)], q)) << k;
    }
    // The curve is not linear: the path is not even in time.
    EXPECT_GT(std::fabs(degreesbetween(out[5], t.keys[1].rot) - 40.0), 5.0);

    // A single key at -7 gives one canonical entry; a zero count writes nothing.
    bonetrack& one = filltrack(1, {{-7, {}, quat{0, 0, 0, -1}}});
    auto single = marked(1);
    EXPECT_EQ(vmdbakerotframes(single.get(), one.keys, one.count, 1), 1);
    EXPECT_TRUE(same(single[0], identity));
    EXPECT_EQ(vmdbakerotframes(single.get(), one.keys, 0, 1), 0);
}

TEST_F(TrackSample, BakeRefusesWhatDoesNotFit)
{
    struct refusecase {
        const char* label;
        std::vector<int> frames;
        int capacity;
        std::string line;
    };
    // Entries are counted from the first key: 0 to 10 needs 11, -3 to 10 needs 14; keys out of
    // order name the first key lower than the one before it.
    const std::vector<refusecase> cases{
        {"too long", {0, 5, 10}, 10, "Err: vmdbakerotframes(): 11 entries needed, 10 available. \n"},
        {"first key below 0", {-3, 10}, 11, "Err: vmdbakerotframes(): 14 entries needed, 11 available. \n"},
        {"out of order", {0, 8, 4, 9}, 100, "Err: vmdbakerotframes(): key 2 not in frame order. \n"},
        {"last key first", {20, 0}, 100, "Err: vmdbakerotframes(): key 1 not in frame order. \n"},
    };
    for (const refusecase& c : cases) {
        SCOPED_TRACE(c.label);
        std::vector<keyinit> keys;
        for (int f : c.frames) keys.push_back({f, {}, axisangle(0, 1, 0, f)});
        bonetrack& t = filltrack(0, keys);
        auto out = marked(c.capacity);
        capture();
        EXPECT_EQ(vmdbakerotframes(out.get(), t.keys, t.count, c.capacity), -1);
        EXPECT_EQ(captured(), c.line);
        // A refused bake writes no entry.
        for (int k = 0; k < c.capacity; k++) EXPECT_TRUE(same(out[static_cast<std::size_t>(k)], unwritten));
    }
}

TEST_F(TrackSample, BakeOverKeysAtOneFrame)
{
    // Two keys at frame 5 (before the duplicate cleanup): a span of no frames.
    bonetrack& t = filltrack(0, {{0}, {5, {}, axisangle(0, 0, 1, 30)}, {5, {}, axisangle(0, 0, 1, 50)},
                                 {9, {}, axisangle(0, 0, 1, 50)}});
    auto out = marked(10);
    ASSERT_EQ(vmdbakerotframes(out.get(), t.keys, t.count, 10), 10);
    // Frame 4 is 4/5 of the way to the key at 5, and 4/5 of 30 degrees is 24.
    EXPECT_NEAR(degreesbetween(out[4], axisangle(0, 0, 1, 24)), 0, 1e-3);
    EXPECT_TRUE(same(out[5], t.keys[2].rot));  // the later key's span starts there
    EXPECT_TRUE(same(out[9], t.keys[3].rot));
}

TEST_F(TrackSample, RotationAtFrame)
{
    bonetrack& t = filltrack(0, {{10, {}, axisangle(1, 0, 0, 20)}, {20, {}, axisangle(1, 0, 0, 40)},
                                 {30, {}, quat{-0.5f, -0.5f, -0.5f, -0.5f}}});
    struct framecase {
        const char* label;
        int start, frame, rc;
        quat expected;
    };
    quat mid;
    // Frame 15 is offset 5 in span 0.
    vmdcalrotinblk(&mid, t.keys, t.count, 0, 5);
    // The return is the index of the key starting the span, the key itself when the frame is on
    // one, and 2 at or past the last key; a start past the frame's span still finds it, and a
    // frame before the first key gives that key with 0.
    const std::vector<framecase> cases{
        {"inside the first span", 0, 15, 0, mid},
        {"on a key", 0, 20, 1, t.keys[1].rot},
        {"start beyond the frame's span", 1, 15, 0, mid},
        {"start at the last key", 2, 15, 0, mid},
        {"before the first key", 1, 3, 0, t.keys[0].rot},
        {"at the last key", 0, 30, 2, quat{0.5f, 0.5f, 0.5f, 0.5f}},
        {"past the last key", 2, 99, 2, quat{0.5f, 0.5f, 0.5f, 0.5f}},
    };
    for (const framecase& c : cases) {
        SCOPED_TRACE(c.label);
        auto one = marked(1);
        capture();
        EXPECT_EQ(vmdcalrotatframe(one.get(), c.start, t.keys, t.count, c.frame), c.rc);
        EXPECT_EQ(captured(), "");
        EXPECT_TRUE(same(one[0], c.expected));
    }

    bonetrack& single = filltrack(1, {{5, {}, quat{0, 0, 0, -1}}});
    for (int frame : {0, 5, 9}) {
        quat q = unwritten;
        // One key answers every frame with its canonical rotation and index 0.
        EXPECT_EQ(vmdcalrotatframe(&q, 0, single.keys, single.count, frame), 0);
        EXPECT_TRUE(same(q, identity));
    }
    EXPECT_EQ(vmdlastframetime(t.keys, t.count), 30);
}

TEST_F(TrackSample, FrameTimeOfAKeyByIndex)
{
    bonetrack& t = filltrack(0, {{3}, {10}, {20}});
    const struct {
        int i, want;
    } rows[] = {{0, 3}, {2, 20}, {-1, -1}, {3, -1}};
    // Indexes outside 0 to count - 1 give -1.
    for (const auto& row : rows) EXPECT_EQ(vmdgetframetime(row.i, t.keys, t.count), row.want) << row.i;
}
