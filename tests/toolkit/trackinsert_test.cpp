/*
 * Tests the toolkit's key insertion, deletion, alignment and track naming on small hand-built bone
 * tracks. Each test fills a scratch track with filltrack, calls one routine such as
 * vmdforceinsertkeyframe, vmdinsertvacantkeys, vmdforcedeletekeyframe or vmddeletevacantkeyframe,
 * and checks the resulting key frames, values, curves and flags along with the exact text printed
 * between capture() and captured(). Refused calls are checked by comparing snapshot(t) before and
 * after, so a refusal must leave the track unchanged. The SplitChannel fixture runs
 * vmdsplitchannel on its own to show how the fitting level picks the samples each piece's curve is
 * fitted to.
 */
#include <cmath>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/toolkit/tracktest.h"

namespace {

// Adds nothing to TrackTest; it only groups the insertion tests under one name.
class TrackInsert : public TrackTest {};

// The old motion's value of position channel ch at frame inside span i of t.
double posat(const bonetrack& t, int i, int ch, int frame)
{
    // Span i runs from key i to key i + 1, and the curve is read from the end key b, which holds
    // the span's interpolation.
    const bonekey& a = t.keys[i];
    const bonekey& b = t.keys[i + 1];
    float cp[4];
    beziergetcurve(cp, b.interp, ch);
    float s = static_cast<float>(b.frame - a.frame);
    // The frame's share of the span is rounded to float and then scaled to the curve's 0..127
    // square; for example, frame 11 in a span from 0 to 30 gives 11/30·127 ≈ 46.57.
    float x = static_cast<float>(static_cast<double>(static_cast<float>(frame - a.frame) / s) * 127.0);
    // bezierinterp answers in the same 0..127 range, so dividing by 127 turns the result back into
    // a share of the value change.
    double r = static_cast<double>(bezierinterp(x, cp[0], cp[1], cp[2], cp[3])) / 127.0;
    // The arrays are indexed directly by channel number, and slot 0 is only filler, so only the
    // position channels give a real value.
    const float pa[4] = {0, a.pos.x, a.pos.y, a.pos.z};
    const float pb[4] = {0, b.pos.x, b.pos.y, b.pos.z};
    return static_cast<double>(pa[ch]) + (static_cast<double>(pb[ch]) - pa[ch]) * r;
}

// A full track: 32,767 keys at frames 0, 10, 20, ...
bonetrack& fulltrack()
{
    bonetrack& t = scratchtrack(0);
    // A count of trackmaxkeys fills the track to capacity, so any insertion has to be refused.
    t.count = trackmaxkeys;
    for (int i = 0; i < trackmaxkeys; i++) {
        // The first key sits at frame 10 and the last at 10·trackmaxkeys, which leaves frames 0 to
        // 9 before the first key. Flag 0xFF marks old keys, in contrast to the flag 0 that
        // inserted keys get.
        t.keys[i] = makekey("full", 10 + 10 * i);
        t.flags[i] = 0xFF;
    }
    return t;
}

}  // namespace

TEST_F(TrackInsert, SpanSearch)
{
    // Keys at frames 0, 10 and 20 give two spans, 0 and 1.
    bonetrack& t = filltrack(0, {{0}, {10}, {20}});
    struct searchcase {
        int start, frame, expected;
    };
    // A frame inside a span gives the index of the span's start key. A frame at or after the last
    // key gives minus the last index, -2 here, and so does a start already past the frame.
    // insertall in the property test flips that sign back.
    const std::vector<searchcase> cases{
        {0, 5, 0},   {0, 10, 1},  {0, 25, -2}, {0, -3, 0}, {0, 20, -2}, {1, 15, 1},
        {2, 5, -2},  // the scan only moves forward
        {-4, 15, 1}, {7, 5, 0},  // a start outside the track starts at 0
    };
    for (const searchcase& c : cases)
        EXPECT_EQ(vmdsearchframetimeblk(c.start, t.keys, t.count, c.frame), c.expected) << c.start << " " << c.frame;
    // With one key or none, any frame yields 0.
    EXPECT_EQ(vmdsearchframetimeblk(0, t.keys, 1, 99), 0);  // one key
    EXPECT_EQ(vmdsearchframetimeblk(0, t.keys, 0, 99), 0);  // none
}

TEST_F(TrackInsert, SplitOfLinearSpanKeepsValuesAndLinearCurves)
{
    bonetrack& t = filltrack(0, {{0, {0, 2, 3}}, {10, {10, 2, 3}}});
    int blk = 0;
    // The return value 1 is the number of keys added, and blk is moved to the new key's index.
    ASSERT_EQ(vmdforceinsertkeyframe(&blk, t.keys, &t.count, t.flags, 4), 1);
    EXPECT_EQ(blk, 1);
    EXPECT_EQ(framesof(t), (std::vector<int>{0, 4, 10}));
    // The linear span from x = 0 to x = 10 is cut at 4/10 of its length, which gives 0 + 10·0.4 =
    // 4.
    EXPECT_NEAR(t.keys[1].pos.x, 4.0f, 1e-5);
    EXPECT_EQ(t.keys[1].pos.y, 2.0f);
    EXPECT_EQ(t.keys[1].rot.w, 1.0f);
    // Key 1 holds the curve of the left piece and key 2 that of the right piece; cutting a linear
    // span leaves both linear.
    for (int k = 1; k <= 2; k++)
        for (int ch = 0; ch < 4; ch++) EXPECT_EQ(curveof(t.keys[k], ch), linearcurve) << k << " " << ch;
    // The new key gets flag 0 and the old end key keeps its 0xFF.
    EXPECT_EQ(t.flags[1], 0);
    EXPECT_EQ(t.flags[2], 0xFF);

    // A second insertion at the same frame is refused.
    std::string before = snapshot(t);
    blk = 0;
    capture();
    // -2 means a key already exists at the frame; the message names the span that ends at that
    // key.
    EXPECT_EQ(vmdforceinsertkeyframe(&blk, t.keys, &t.count, t.flags, 4), -2);
    EXPECT_EQ(captured(), "Cannot insert [4] frame between [0](blk0)-[4](blk1). \n");
    EXPECT_EQ(snapshot(t), before);
}

TEST_F(TrackInsert, SplitOfCurvedSpanKeepsValueAtTheCut)
{
    // A rotation and an X curve that are far from linear.
    bonetrack& t = filltrack(0, {{0, {0, 0, 0}}, {30, {60, 0, 0}, axisangle(1, 0, 0, 80)}});
    // The X curve and the rotation curve go on key 1, because the end key carries the span's
    // curves.
    vmdsetbezierX(t.keys, 1, 100, 10, 30, 120);
    vmdsetbezierR(t.keys, 1, 90, 5, 40, 127);
    double want = posat(t, 0, bezierchX, 11);
    quat wantrot;
    // The wanted rotation is taken from the track before the insertion, which is what the split
    // key must reproduce.
    vmdcalrotatframe(&wantrot, 0, t.keys, t.count, 11);
    int blk = 0;
    ASSERT_EQ(vmdforceinsertkeyframe(&blk, t.keys, &t.count, t.flags, 11), 1);
    // The tolerance allows for the refitted curves being rounded to byte control points.
    EXPECT_NEAR(t.keys[1].pos.x, want, 1e-4);
    EXPECT_LT(degreesbetween(t.keys[1].rot, wantrot), 1e-3);
    // A curved span is refitted on both sides rather than reset to linear.
    EXPECT_NE(curveof(t.keys[1], bezierchX), linearcurve);
    EXPECT_NE(curveof(t.keys[2], bezierchX), linearcurve);
    EXPECT_EQ(t.keys[2].pos.x, 60.0f);  // the old key keeps its value
}

TEST_F(TrackInsert, RefusedInsertionsChangeNothing)
{
    struct refusecase {
        const char* label;
        int blk, frame, rc;
        std::string line;
    };
    // -2 refuses a frame that already holds a key, the first key included. -3 with "Assert fail"
    // refuses a blk whose span does not contain the frame (frame 25 lies in span 1, frame 5 lies
    // before span 2) and also a negative frame, whose message shows blk0 on both ends.
    const std::vector<refusecase> cases{
        {"existing key", 0, 10, -2, "Cannot insert [10] frame between [0](blk0)-[10](blk1). \n"},
        {"existing first key", 0, 0, -2, "Cannot insert [0] frame between [0](blk0)-[10](blk1). \n"},
        {"span index before the frame's span", 0, 25,
         -3, "Assert fail: Cannot insert [25] frame between [0](blk0)-[10](blk1). \n"},
        {"span index after the frame", 2, 5, -3,
         "Assert fail: Cannot insert [5] frame between [30](blk2)-[40](blk3). \n"},
        {"negative frame", 1, -4, -3, "Assert fail: Cannot insert [-4] frame between [0](blk0)-[0](blk0). \n"},
    };
    for (const refusecase& c : cases) {
        SCOPED_TRACE(c.label);
        // Each case gets a fresh four-key track, so it is compared against its own snapshot.
        bonetrack& t = filltrack(0, {{0}, {10}, {30}, {40}});
        std::string before = snapshot(t);
        int blk = c.blk;
        capture();
        EXPECT_EQ(vmdforceinsertkeyframe(&blk, t.keys, &t.count, t.flags, c.frame), c.rc);
        EXPECT_EQ(captured(), c.line);
        EXPECT_EQ(snapshot(t), before);
    }
}

TEST_F(TrackInsert, NegativeFrameBeforeNegativeFirstKeyIsRefused)
{
    bonetrack& t = filltrack(0, {{-10}, {10}});
    std::string before = snapshot(t);
    int blk = 0;
    capture();
    // Frames below 0 are refused with -3 even when the first key itself lies below them, and blk
    // stays 0 for the next call.
    EXPECT_EQ(vmdforceinsertkeyframe(&blk, t.keys, &t.count, t.flags, -20), -3);
    EXPECT_EQ(vmdforceinsertkeyframe(&blk, t.keys, &t.count, t.flags, -5), -3);
    EXPECT_EQ(captured(), "Assert fail: Cannot insert [-20] frame between [-10](blk0)-[-10](blk0). \n"
                          "Assert fail: Cannot insert [-5] frame between [-10](blk0)-[-10](blk0). \n");
    EXPECT_EQ(snapshot(t), before);
    // A frame from 0 on splits the span that reaches back below 0.
    EXPECT_EQ(vmdforceinsertkeyframe(&blk, t.keys, &t.count, t.flags, 0), 1);
    EXPECT_EQ(framesof(t), (std::vector<int>{-10, 0, 10}));
}

TEST_F(TrackInsert, OneKeyTrackAppendsOrPutsNeutralKeyFirst)
{
    bonetrack& t = filltrack(0, {{5, {1, 2, 3}, axisangle(0, 0, 1, 30)}});
    std::strcpy(t.keys[0].name, "first");
    vmdsetbezierX(t.keys, 0, 100, 10, 30, 120);
    int blk = 0;
    // A frame after the only key is appended with the last key's position and rotation, with
    // linear curves; the X curve set on key 0 does not carry over.
    ASSERT_EQ(vmdforceinsertkeyframe(&blk, t.keys, &t.count, t.flags, 8), 1);
    EXPECT_EQ(blk, 1);
    EXPECT_EQ(framesof(t), (std::vector<int>{5, 8}));
    EXPECT_EQ(t.keys[1].pos.z, 3.0f);
    EXPECT_EQ(t.keys[1].rot.z, t.keys[0].rot.z);
    for (int ch = 0; ch < 4; ch++) EXPECT_EQ(curveof(t.keys[1], ch), linearcurve);
    EXPECT_EQ(t.flags[1], 0);

    blk = 0;
    // A frame before the first key puts a neutral key there: it takes the first key's name, but
    // has zero position, identity rotation, linear curves and flag 0.
    ASSERT_EQ(vmdforceinsertkeyframe(&blk, t.keys, &t.count, t.flags, 0), 1);
    EXPECT_EQ(blk, 0);
    EXPECT_EQ(framesof(t), (std::vector<int>{0, 5, 8}));
    EXPECT_STREQ(t.keys[0].name, "first");
    EXPECT_EQ(t.keys[0].pos.x, 0.0f);
    EXPECT_EQ(t.keys[0].rot.w, 1.0f);
    for (int ch = 0; ch < 4; ch++) EXPECT_EQ(curveof(t.keys[0], ch), linearcurve);
    EXPECT_EQ(t.flags[0], 0);
    // The old key moves to index 1 with its 0xFF flag, and both added keys carry 0.
    EXPECT_EQ(t.flags[1], 0xFF);
    EXPECT_EQ(t.flags[2], 0);
}

TEST_F(TrackInsert, FrameBeforeFirstKeyAddsNeutralKeyAndSplits)
{
    bonetrack& t = filltrack(0, {{10, {10, 0, 0}}, {20}});
    int blk = 1;  // ignored before the first key
    // Returns 2 because two keys are added: a neutral key at 0 and the cut at 4 in the new span
    // from 0 to 10. The cut's x is 0 + (10 - 0)·0.4 = 4, and blk ends on the cut key at index 1.
    ASSERT_EQ(vmdforceinsertkeyframe(&blk, t.keys, &t.count, t.flags, 4), 2);
    EXPECT_EQ(blk, 1);
    EXPECT_EQ(framesof(t), (std::vector<int>{0, 4, 10, 20}));
    EXPECT_NEAR(t.keys[1].pos.x, 4.0f, 1e-5);  // from the neutral key's 0 to 10
    EXPECT_EQ((std::vector<int>{t.flags[0], t.flags[1], t.flags[2], t.flags[3]}), (std::vector<int>{0, 0, 0xFF, 0xFF}));
}

TEST_F(TrackInsert, FullTrackRefusesOnceAndChangesNothing)
{
    struct fullcase {
        const char* label;
        int blk, frame, rc, blkafter;
        std::string line;
    };
    // The message gives count plus the keys needed against capacity. A frame before the first key
    // needs 2 keys (neutral key and cut). Frame 0 needs only the neutral key, yet still gets the
    // same report, returns 0 and sets blk to 0.
    const std::vector<fullcase> cases{
        {"split", 3, 45, -5, 3, "  block memory over capacity. (32767+1 > 32767) \n"},
        {"append", trackmaxkeys - 1, 400000, -5, trackmaxkeys - 1,
         "  block memory over capacity. (32767+1 > 32767) \n"},
        {"before the first key", 0, 5, -5, 0, "  block memory over capacity. (32767+2 > 32767) \n"},
        {"frame 0 before the first key", 2, 0, 0, 0, "  block memory over capacity. (32767+1 > 32767) \n"},
    };
    // One full track serves every case, so each refusal must leave it as it was for the case after
    // it.
    bonetrack& t = fulltrack();
    std::string before = snapshot(t);
    for (const fullcase& c : cases) {
        SCOPED_TRACE(c.label);
        int blk = c.blk;
        capture();
        EXPECT_EQ(vmdforceinsertkeyframe(&blk, t.keys, &t.count, t.flags, c.frame), c.rc);
        EXPECT_EQ(captured(), c.line);
        EXPECT_EQ(blk, c.blkafter);
        EXPECT_EQ(snapshot(t), before);
    }
}

TEST_F(TrackInsert, BeforeFirstKeyNeedsRoomForBothKeys)
{
    bonetrack& t = fulltrack();
    // One free slot: enough for a single key but not for a neutral key plus a cut.
    t.count = trackmaxkeys - 1;
    std::string before = snapshot(t);
    int blk = 0;
    capture();
    EXPECT_EQ(vmdforceinsertkeyframe(&blk, t.keys, &t.count, t.flags, 5), -5);
    EXPECT_EQ(captured(), "  block memory over capacity. (32766+2 > 32767) \n");
    EXPECT_EQ(snapshot(t), before);
    // Frame 0 needs only the neutral key, so it fills the last slot.
    EXPECT_EQ(vmdforceinsertkeyframe(&blk, t.keys, &t.count, t.flags, 0), 1);  // the frame-0 key alone fits
    EXPECT_EQ(t.count, trackmaxkeys);
}

TEST_F(TrackInsert, AlignmentAddsReferenceFramesAndNeutralStart)
{
    bonetrack& t = filltrack(0, {{10, {10, 0, 0}}, {20, {30, 0, 0}}});
    std::strcpy(t.keys[0].name, "arm");
    std::strcpy(t.keys[1].name, "arm");
    bonetrack& ref = filltrack(1, {{3}, {12}});
    capture();
    // Reference frame 3 lies before the first key, so a neutral key named after the track's keys
    // goes to 0 and a cut at 3 gives 0 + 10·0.3 = 3. Frame 12 splits the span from 10 to 20,
    // giving 10 + 20·0.2 = 14.
    EXPECT_EQ(vmdinsertvacantkeys(t.keys, &t.count, t.flags, ref.keys, ref.count), 0);
    EXPECT_EQ(captured(), "");
    EXPECT_EQ(framesof(t), (std::vector<int>{0, 3, 10, 12, 20}));
    EXPECT_STREQ(t.keys[0].name, "arm");
    EXPECT_NEAR(t.keys[1].pos.x, 3.0f, 1e-5);
    EXPECT_NEAR(t.keys[3].pos.x, 14.0f, 1e-5);
    EXPECT_EQ((std::vector<int>{t.flags[0], t.flags[1], t.flags[2], t.flags[3], t.flags[4]}),
              (std::vector<int>{0, 0, 0xFF, 0, 0xFF}));
}

TEST_F(TrackInsert, AlignmentAppendKeepsPositionCurves)
{
    bonetrack& t = filltrack(0, {{0}, {10, {5, 0, 0}}});
    vmdsetbezierX(t.keys, 1, 100, 10, 30, 120);
    vmdsetbezierR(t.keys, 1, 90, 5, 40, 127);
    bonetrack& ref = filltrack(1, {{10}, {15}});
    // Reference frame 10 already has a key and is skipped. Frame 15 is appended after the last
    // key.
    vmdinsertvacantkeys(t.keys, &t.count, t.flags, ref.keys, ref.count);
    ASSERT_EQ(framesof(t), (std::vector<int>{0, 10, 15}));
    EXPECT_EQ(t.keys[2].pos.x, 5.0f);
    // The appended key keeps the last key's X curve but gets a linear rotation curve, unlike an
    // append through vmdforceinsertkeyframe on a one-key track.
    EXPECT_EQ(curveof(t.keys[2], bezierchR), linearcurve);
    EXPECT_EQ(curveof(t.keys[2], bezierchX), (std::vector<float>{100, 10, 30, 120}));
    EXPECT_EQ(t.flags[2], 0);
}

TEST_F(TrackInsert, AlignmentOfEmptyTrackStartsFromNamedNeutralKey)
{
    bonetrack& t = bonetracks[tkLeftArm];
    t.count = 0;
    bonetrack& ref = filltrack(1, {{0}, {7}});
    // An empty track takes the name its track identity gives and starts from a neutral key at 0.
    vmdinsertvacantkeys(t.keys, &t.count, t.flags, ref.keys, ref.count);
    ASSERT_EQ(framesof(t), (std::vector<int>{0, 7}));
    EXPECT_STREQ(t.keys[0].name, "左腕"_sj);
    EXPECT_STREQ(t.keys[1].name, "左腕"_sj);
    EXPECT_EQ(t.keys[1].rot.w, 1.0f);

    t.count = 0;
    // A reference count of 0 adds nothing, not even the neutral key.
    vmdinsertvacantkeys(t.keys, &t.count, t.flags, ref.keys, 0);  // no reference: stays empty
    EXPECT_EQ(t.count, 0);
    // Leaves the global track empty after the test.
    t.count = 0;
}

TEST_F(TrackInsert, AlignmentAtFullTrackReportsAndGoesOn)
{
    bonetrack& t = fulltrack();
    bonetrack& ref = filltrack(1, {{15}, {10 * trackmaxkeys + 100}});
    capture();
    // The capacity report, the error code passed up from vmdforceinsertkeyframe and the "Max
    // Block" line make up all the printed text for the two reference frames, and the count stays
    // at capacity.
    vmdinsertvacantkeys(t.keys, &t.count, t.flags, ref.keys, ref.count);
    EXPECT_EQ(captured(), "  block memory over capacity. (32767+1 > 32767) \n"
                          "err(-5) in vmdforceinsertkeyframe(). \n"
                          "Err: Max Block 32767 Over. \n");
    EXPECT_EQ(t.count, trackmaxkeys);
}

TEST_F(TrackInsert, AlignmentWithReferenceOutOfOrderKeepsFrameOrder)
{
    bonetrack& t = filltrack(0, {{0}, {10}, {20}});
    bonetrack& ref = filltrack(1, {{25}, {5}, {15}});
    // Reference frames out of order still end up as ascending keys.
    vmdinsertvacantkeys(t.keys, &t.count, t.flags, ref.keys, ref.count);
    EXPECT_EQ(framesof(t), (std::vector<int>{0, 5, 10, 15, 20, 25}));
}

TEST_F(TrackInsert, InsertNonExistingKey)
{
    bonetrack& t = filltrack(0, {{0}, {10, {10, 0, 0}}});
    // An existing frame is left alone. Frame 6 splits the span at 0 + 10·0.6 = 6, frame 12 is
    // appended after the last key, and each call returns 0.
    EXPECT_EQ(vmdinsertnonexistkey(t.keys, &t.count, t.flags, 10), 0);
    EXPECT_EQ(vmdinsertnonexistkey(t.keys, &t.count, t.flags, 6), 0);
    EXPECT_EQ(vmdinsertnonexistkey(t.keys, &t.count, t.flags, 12), 0);
    EXPECT_EQ(framesof(t), (std::vector<int>{0, 6, 10, 12}));
    EXPECT_NEAR(t.keys[1].pos.x, 6.0f, 1e-5);

    bonetrack& empty = worktracks[wkRightWristMix];
    empty.count = 0;
    // On an empty work track a neutral key at 0 comes first, named for that work track's identity.
    EXPECT_EQ(vmdinsertnonexistkey(empty.keys, &empty.count, empty.flags, 3), 0);
    ASSERT_EQ(framesof(empty), (std::vector<int>{0, 3}));
    EXPECT_STREQ(empty.keys[0].name, "右手首"_sj);
    empty.count = 0;
}

TEST_F(TrackInsert, DeleteOneKey)
{
    struct delcase {
        int count, blk, rc;
        std::vector<int> frames;
        std::string line;
    };
    // A blk below 0 or at or past count is only reported, with return 0. Deleting blk 0 works but
    // prints an "Attn" line, other indices are deleted silently, and so is a lone key.
    const std::vector<delcase> cases{
        {3, -1, 0, {0, 5, 9}, " Attn: deleting blk<0 data block. \n"},
        {3, 3, 0, {0, 5, 9}, " Attn: deleting blk>=max data block. \n"},
        {3, 2, 1, {0, 5}, ""},
        {3, 0, 1, {5, 9}, " Attn: deleting blk=0 data block. \n"},
        {3, 1, 1, {0, 9}, ""},
        {1, 0, 1, {}, ""},
    };
    for (const delcase& c : cases) {
        std::vector<keyinit> keys{{0}, {5}, {9}};
        keys.resize(static_cast<std::size_t>(c.count));
        bonetrack& t = filltrack(0, keys);
        // A distinct flag on key 2 shows that the flags shift down together with the keys.
        t.flags[2] = 0x22;
        capture();
        EXPECT_EQ(vmdforcedeletekeyframe(c.blk, t.keys, &t.count, t.flags), c.rc) << c.blk;
        EXPECT_EQ(captured(), c.line);
        EXPECT_EQ(framesof(t), c.frames);
        if (c.blk == 1) {
            // After key 1 is deleted, the old key 2 sits at index 1 and still carries its 0x22
            // flag.
            EXPECT_EQ(t.flags[1], 0x22);
        }
    }
}

TEST_F(TrackInsert, CutToReferenceKeyTimes)
{
    struct cutcase {
        std::vector<int> track, ref, frames;
        std::string lines;
    };
    // Only keys at reference frames survive. A first reference frame other than 0 prints the
    // "initial point" line. Each deletion of key 0 prints "Attn", except when that key is the only
    // one left, as the single-key delete case above also shows. With reference {20}, three keys go
    // but only two "Attn" lines appear.
    const std::vector<cutcase> cases{
        {{0, 5, 10, 15}, {0, 10}, {0, 10}, ""},
        {{0, 5, 10, 15}, {}, {}, ""},
        {{0, 5, 10}, {3, 10}, {10},
         " initial point nonzero frame time. (vmddeletevacantkeyframe) \n"
         " Attn: deleting blk=0 data block. \n Attn: deleting blk=0 data block. \n"},
        // The last key left is deleted without the line.
        {{0, 5, 10}, {0, 20}, {0}, ""},
        {{0, 5, 10}, {20}, {},
         " initial point nonzero frame time. (vmddeletevacantkeyframe) \n"
         " Attn: deleting blk=0 data block. \n Attn: deleting blk=0 data block. \n"},
    };
    for (const cutcase& c : cases) {
        std::vector<keyinit> keys;
        for (int f : c.track) keys.push_back({f});
        bonetrack& t = filltrack(0, keys);
        // Each flag is set to its key's frame (all below 256 here), so every surviving key shows
        // it kept its own flag.
        for (int i = 0; i < t.count; i++) t.flags[i] = static_cast<std::uint8_t>(t.keys[i].frame);
        std::vector<keyinit> refkeys;
        for (int f : c.ref) refkeys.push_back({f});
        bonetrack& ref = filltrack(1, refkeys);
        capture();
        EXPECT_EQ(vmddeletevacantkeyframe(t.keys, &t.count, t.flags, ref.keys, ref.count), 0);
        EXPECT_EQ(captured(), c.lines);
        EXPECT_EQ(framesof(t), c.frames);
        for (int i = 0; i < t.count; i++) EXPECT_EQ(t.flags[i], t.keys[i].frame);
    }
}

TEST_F(TrackInsert, TrackBoneNameByIdentity)
{
    const std::vector<std::pair<trackid, const char*>> expected{
        {tkHeadBone, "頭"_sj},           {tkNeckBone, "首"_sj},           {tkCtrlCenter, "操作中心"_sj},
        {tkMotherCenter, "全ての親"_sj}, {tkCenterBone, "センター"_sj},  {tkGrooveBone, "グルーブ"_sj},
        {tkUpperBody3, "上半身3"_sj},    {tkUpperBody2, "上半身2"_sj},   {tkUpperBody, "上半身"_sj},
        {tkLowerBody, "下半身"_sj},      {tkWaistBone, "腰"_sj},         {tkLeftThumb0, "左親指０"_sj},
        {tkLeftThumb1, "左親指１"_sj},   {tkLeftThumb2, "左親指２"_sj},  {tkRightThumb0, "右親指０"_sj},
        {tkRightThumb1, "右親指１"_sj},  {tkRightThumb2, "右親指２"_sj}, {tkLeftIndex1, "左人指１"_sj},
        {tkLeftIndex2, "左人指２"_sj},   {tkLeftIndex3, "左人指３"_sj},  {tkLeftMiddle1, "左中指１"_sj},
        {tkLeftMiddle2, "左中指２"_sj},  {tkLeftMiddle3, "左中指３"_sj}, {tkLeftRing1, "左薬指１"_sj},
        {tkLeftRing2, "左薬指２"_sj},    {tkLeftRing3, "左薬指３"_sj},   {tkLeftLittle1, "左小指１"_sj},
        {tkLeftLittle2, "左小指２"_sj},  {tkLeftLittle3, "左小指３"_sj}, {tkRightIndex1, "右人指１"_sj},
        {tkRightIndex2, "右人指２"_sj},  {tkRightIndex3, "右人指３"_sj}, {tkRightMiddle1, "右中指１"_sj},
        {tkRightMiddle2, "右中指２"_sj}, {tkRightMiddle3, "右中指３"_sj}, {tkRightRing1, "右薬指１"_sj},
        {tkRightRing2, "右薬指２"_sj},   {tkRightRing3, "右薬指３"_sj},  {tkRightLittle1, "右小指１"_sj},
        {tkRightLittle2, "右小指２"_sj}, {tkRightLittle3, "右小指３"_sj}, {tkLeftShoulder, "左肩"_sj},
        {tkRightShoulder, "右肩"_sj},    {tkLeftShoulderP, "左肩P"_sj},  {tkRightShoulderP, "右肩P"_sj},
        {tkLeftArm, "左腕"_sj},          {tkLeftArmTwist, "左腕捩"_sj},  {tkLeftElbow, "左ひじ"_sj},
        {tkLeftHandTwist, "左手捩"_sj},  {tkLeftWrist, "左手首"_sj},     {tkRightArm, "右腕"_sj},
        {tkRightArmTwist, "右腕捩"_sj},  {tkRightElbow, "右ひじ"_sj},    {tkRightHandTwist, "右手捩"_sj},
        {tkRightWrist, "右手首"_sj},     {tkLeftArmIK, "左腕ＩＫ"_sj},   {tkRightArmIK, "右腕ＩＫ"_sj},
        {tkLeftLegIK, "左足ＩＫ"_sj},    {tkRightLegIK, "右足ＩＫ"_sj},  {tkLeftLegIKp, "左足IK親"_sj},
        {tkRightLegIKp, "右足IK親"_sj},  {tkLeftUpperLeg, "左足"_sj},    {tkLeftLowerLeg, "左ひざ"_sj},
        {tkLeftFoot, "左足首"_sj},       {tkRightUpperLeg, "右足"_sj},   {tkRightLowerLeg, "右ひざ"_sj},
        {tkRightFoot, "右足首"_sj},
    };
    // The table must cover every track identity.
    ASSERT_EQ(expected.size(), static_cast<std::size_t>(trackcount));
    // The name is changed only to show that the result does not depend on it.
    std::strcpy(nameLAKJ, "other");  // option names do not matter
    char out[namebytes];
    for (const auto& [t, name] : expected) {
        // The bone name follows from which track array the key pointer starts.
        vmdtrackbonename(bonetracks[t].keys, out);
        EXPECT_STREQ(out, name) << tracklabels[static_cast<std::size_t>(t)];
    }
    setdefaultiknames();

    // Work mix tracks share their bone's name. A backup track, a scratch track, or a pointer that
    // is not the start of a track's array gives "(none)".
    const std::vector<std::pair<const bonekey*, const char*>> work{
        {LeftArmMix, "左腕"_sj},     {LeftElbowMix, "左ひじ"_sj},   {LeftWristMix, "左手首"_sj},
        {RightArmMix, "右腕"_sj},    {RightElbowMix, "右ひじ"_sj},  {RightWristMix, "右手首"_sj},
        {LeftArmBackup, "(none)"},   {scratchtrack(0).keys, "(none)"}, {LeftArm + 1, "(none)"},
    };
    for (const auto& [keys, name] : work) {
        vmdtrackbonename(keys, out);
        EXPECT_STREQ(out, name);
    }
    vmdtrackbonename(LeftArm, out);
    // LeftArm is compared as raw bytes rather than through an _sj literal.
    EXPECT_EQ(std::string(out), "\x8D\xB6\x98\x72");
}

// The per-channel split on its own: a span from 0 to 40 frames whose X curve is far
// from linear, cut at frame 14; one piece per level and side.
class SplitChannel : public TrackInsert {
protected:
    // The X curves that end up on key 1 (left piece) and key 2 (right piece), plus the text
    // printed by the fit.
    struct fitted {
        std::vector<float> left, right;
        std::string lines;
    };
    fitted split(int level, const float* c = nullptr, int at = cut)
    {
        if (c == nullptr) c = curve;
        // Fitting.level chooses the samples, and display level 2 makes the fit print the lines
        // that firstsample reads.
        Fitting.level = static_cast<std::int8_t>(level);
        Info.displayLevel = 2;
        bonetrack& t = filltrack(0, {{0, {0, 0, 0}}, {40, {80, 0, 0}}});
        vmdsetbezierX(t.keys, 1, static_cast<std::uint8_t>(c[0]), static_cast<std::uint8_t>(c[1]),
                      static_cast<std::uint8_t>(c[2]), static_cast<std::uint8_t>(c[3]));
        vmdspan span;
        // The span has to be read before key 0 is duplicated; after the copy, span 0 would end at
        // the cut.
        vmdgetspan(&span, t.keys, 0);
        // Makes the same room that an insertion makes: a copy of key 0 at index 1, moved to the
        // cut frame, with the old end key at index 2.
        vmdinsertvacantblocks(t.keys, 1, 1, &t.count);
        vmdcopyblock(t.keys, 1, t.keys, 0);
        t.keys[1].frame = at;
        capture();
        EXPECT_EQ(vmdsplitchannel(t.keys, 0, bezierchX, &span, at), 0);
        fitted f{curveof(t.keys[1], bezierchX), curveof(t.keys[2], bezierchX), captured()};
        return f;
    }
    // The samples of the split, in each piece's own square: quarter, three-quarter, middle.
    std::vector<float> samples(bool leftpiece, std::vector<float>* ys)
    {
        // timeof maps a frame to curve x exactly as the split does: share of 40 in float, then
        // times 127. For the cut at 14, xs = 14/40·127 = 44.45.
        const double s = 40, d = cut;
        auto timeof = [](double u) {
            return static_cast<float>(static_cast<double>(static_cast<float>(u) / 40.0f) * 127.0);
        };
        auto valueof = [this](float x) { return bezierinterp(x, curve[0], curve[1], curve[2], curve[3]); };
        float xs = timeof(d), ys0 = valueof(xs);
        // Left samples sit at frames 3.5, 10.5 and 7. Right samples sit at 20.5, 33.5 and 27,
        // which are the quarter, three-quarter and middle points of 14..40.
        std::vector<double> us = leftpiece ? std::vector<double>{d * 0.25, d * 0.75, d / 2.0}
                                           : std::vector<double>{s - (s - d) * 0.75, s - (s - d) * 0.25, (s + d) / 2.0};
        std::vector<float> xsout;
        for (double u : us) {
            float x = timeof(u), y = valueof(x);
            if (leftpiece) {
                // The left piece maps the region [0, xs]×[0, ys0] onto the full 0..127 square.
                xsout.push_back(static_cast<float>(x * 127.0 / xs));
                ys->push_back(static_cast<float>(y * 127.0 / ys0));
            } else {
                // The right piece maps [xs, 127]×[ys0, 127] onto the full square, measured back
                // from the 127 corner.
                xsout.push_back(static_cast<float>(127.0 * (1.0 - (127.0 - x) / (127.0 - xs))));
                ys->push_back(static_cast<float>(127.0 * (1.0 - (127.0 - y) / (127.0 - ys0))));
            }
        }
        return xsout;
    }
    static constexpr int cut = 14;
    const float curve[4] = {110, 10, 60, 120};
};

TEST_F(SplitChannel, FittingLevelSetsSamplesPerPiece)
{
    std::vector<float> ly, ry;
    std::vector<float> lx = samples(true, &ly);
    std::vector<float> rx = samples(false, &ry);
    // The case must tell the two quarter points apart: on the left the second one
    // lies nearer to the middle value, on the right the first.
    ASSERT_LT(std::fabs(ly[1] - 63.5f), std::fabs(ly[0] - 63.5f));
    ASSERT_LT(std::fabs(ry[0] - 63.5f), std::fabs(ry[1] - 63.5f));

    // Levels 0 and 9 are included to compare their exact pieces with level 3's.
    fitted l1 = split(1), l2 = split(2), l3 = split(3), l9 = split(9), l0 = split(0);
    auto firstsample = [](const std::string& lines, char side) {
        // Reads the first "(cx,cy)" pair that follows the piece's " ka=" line, which is the first
        // sample the fit used.
        std::string key = std::string("  ") + side + " ka=";
        std::size_t p = lines.find(key);
        EXPECT_NE(p, std::string::npos);
        float cx = 0, cy = 0;
        std::sscanf(lines.c_str() + lines.find("(cx,cy)=(", p) + 9, "%g,%g", &cx, &cy);
        return std::vector<float>{cx, cy};
    };
    auto near = [](std::vector<float> got, float x, float y) {
        return std::fabs(got[0] - x) < 1e-3f && std::fabs(got[1] - y) < 1e-3f;
    };
    EXPECT_TRUE(near(firstsample(l1.lines, 'L'), lx[2], ly[2]));  // the middle alone
    EXPECT_TRUE(near(firstsample(l1.lines, 'R'), rx[2], ry[2]));
    EXPECT_TRUE(near(firstsample(l2.lines, 'L'), lx[1], ly[1]));  // the nearer quarter point
    EXPECT_TRUE(near(firstsample(l2.lines, 'R'), rx[0], ry[0]));
    EXPECT_TRUE(near(firstsample(l3.lines, 'L'), lx[0], ly[0]));  // both quarter points
    EXPECT_TRUE(near(firstsample(l3.lines, 'R'), rx[0], ry[0]));

    // Both exact pieces fit in bytes: every level writes them.
    for (const fitted* f : {&l1, &l2, &l9, &l0}) {
        EXPECT_EQ(f->left, l3.left);
        EXPECT_EQ(f->right, l3.right);
    }
    // A left piece that leaves the square (its y1 lies above 127) is fitted to the
    // samples the level keeps.
    const float steep[4] = {0, 127, 127, 0};
    // Cutting the steep curve at 37 of 40 pushes the left piece's y1 above 127. Level 1 then fits
    // a different left piece than level 3, level 9 matches level 3, and the right piece does not
    // change with the level.
    fitted s1 = split(1, steep, 37), s3 = split(3, steep, 37), s9 = split(9, steep, 37);
    EXPECT_NE(s1.left, s3.left);
    EXPECT_EQ(s9.left, s3.left);
    EXPECT_EQ(s1.right, s3.right);
}

TEST_F(SplitChannel, NoLinesBelowDisplayLevelTwo)
{
    bonetrack& t = filltrack(0, {{0, {0, 0, 0}}, {40, {80, 0, 0}}});
    vmdsetbezierX(t.keys, 1, 110, 10, 60, 120);
    int blk = 0;
    // Below display level 2 the split runs without printing anything.
    Info.displayLevel = 1;
    capture();
    vmdforceinsertkeyframe(&blk, t.keys, &t.count, t.flags, 14);
    EXPECT_EQ(captured(), "");
}

// A curve whose value at the cut reaches 127 before the span ends: the right piece
// does not move and stays linear.
TEST_F(TrackInsert, CutAtValue127LeavesRightPieceLinear)
{
    bonetrack& t = filltrack(0, {{0, {0, 0, 0}}, {500, {100, 0, 0}}});
    vmdsetbezierX(t.keys, 1, 0, 127, 0, 127);
    int blk = 0;
    capture();
    // At frame 499 of 500 the curve's value has already reached 127, so the cut key takes the end
    // value 100 exactly.
    ASSERT_EQ(vmdforceinsertkeyframe(&blk, t.keys, &t.count, t.flags, 499), 1);
    captured();
    EXPECT_EQ(t.keys[1].pos.x, 100.0f);
    EXPECT_EQ(curveof(t.keys[2], bezierchX), linearcurve);
    EXPECT_NE(curveof(t.keys[1], bezierchX), linearcurve);
    // The refitted left piece keeps every control point inside 0..127.
    for (float v : curveof(t.keys[1], bezierchX)) EXPECT_TRUE(v >= 0 && v <= 127);
}

// A cut so close to the span's start that the curve parameter falls back to 0: the
// value there is 0 and the left piece does not move.
TEST_F(TrackInsert, CutAtValueZeroLeavesLeftPieceLinear)
{
    std::mt19937 gen(8);
    std::uniform_int_distribution<int> byte(0, 127);
    const int span = 500000;
    int x1 = -1, x2 = -1, d = 0;
    // Searches for control x values whose curve gives exactly 0 at a cut of 1 to 3 frames in
    // 500000; for d = 1, xs = 1/500000·127 ≈ 0.000254.
    for (int i = 0; i < 20000 && x1 < 0; i++) {
        int a = byte(gen), b = byte(gen), dd = 1 + i % 3;
        float xs = static_cast<float>(static_cast<double>(static_cast<float>(dd) / static_cast<float>(span)) * 127.0);
        if (bezierinterp(xs, static_cast<float>(a), 64, static_cast<float>(b), 64) == 0.0f) {
            x1 = a;
            x2 = b;
            d = dd;
        }
    }
    ASSERT_GE(x1, 0) << "no cut with value 0 found";
    bonetrack& t = filltrack(0, {{0, {5, 0, 0}}, {span, {100, 0, 0}}});
    vmdsetbezierX(t.keys, 1, static_cast<std::uint8_t>(x1), 64, static_cast<std::uint8_t>(x2), 64);
    int blk = 0;
    capture();
    ASSERT_EQ(vmdforceinsertkeyframe(&blk, t.keys, &t.count, t.flags, d), 1);
    captured();
    // A value of 0 at the cut puts the new key at the start value 5, so the left piece is flat and
    // stays linear.
    EXPECT_EQ(t.keys[1].pos.x, 5.0f);
    EXPECT_EQ(curveof(t.keys[1], bezierchX), linearcurve);
    EXPECT_NE(curveof(t.keys[2], bezierchX), linearcurve);
}
