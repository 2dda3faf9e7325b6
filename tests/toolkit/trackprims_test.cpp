/*
 * Checks the bone-track primitives one at a time: name writing with its 15-byte limit, reset,
 * whole and partial copies, the track-name lookup, position and rotation transforms,
 * duplicate-frame cleanup with its printed report, and re-axing of rotations. Each test fills
 * numbered tracks through the TrackTest helpers, calls one primitive on their keys, counts and
 * flags, and compares keys bit for bit or by angle. Printed output is collected between capture()
 * and captured() and compared as exact text, so wording and spacing of messages are part of what
 * is checked.
 */
#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/toolkit/tracktest.h"

namespace {

// Adds nothing to TrackTest; each TEST_F gets a fresh instance.
class TrackPrims : public TrackTest {};

// The whole name field, bytes past the terminator included, so padding is checked too.
std::string field(const bonekey& k)
{
    return std::string(k.name, namebytes);
}

// 16 bytes of a name as a field: the given bytes, then zeros.
std::string zeropadded(const std::string& s)
{
    // s must be at most namebytes long, or the padding size wraps around.
    return s + std::string(static_cast<std::size_t>(namebytes) - s.size(), '\0');
}

// One way of passing a name, with the bytes the field must then hold.
struct namecase {
    const char* label;
    std::string name;      // as passed
    std::string expected;  // the bytes before the zeros of the field
};

std::vector<namecase> namecases()
{
    std::string sevenkanji = "左手首左手首左"_sj;  // 14 bytes of 7 characters
    // Every writer keeps at most 15 bytes of the name and drops a lead byte the cut would leave on
    // its own.
    return {
        {"short literal", "(tmp)", "(tmp)"},
        {"fifteen bytes", "abcdefghijklmno", "abcdefghijklmno"},
        {"sixteen bytes cut to fifteen", "abcdefghijklmnop", "abcdefghijklmno"},
        // An option name of 16 bytes whose 8th character is cut in half: its lead byte goes.
        {"cut character dropped", sevenkanji + "腕"_sj, sevenkanji},
        // A half-width letter first: the 15th byte ends a character and stays.
        {"whole characters kept", "a" + sevenkanji + "腕"_sj, "a" + sevenkanji},
    };
}

}  // namespace

TEST_F(TrackPrims, NamesAreCutToFifteenBytesWithoutDanglingLeadByte)
{
    bonetrack& t = scratchtrack(0);
    bonetrack& src = filltrack(1, {{0}, {5}});
    for (const namecase& c : namecases()) {
        SCOPED_TRACE(c.label);
        std::string want = zeropadded(c.expected);

        // The field is filled with 'x' first, so a pass needs every byte up to the end written.
        std::memset(t.keys[0].name, 'x', namebytes);
        vmdresetbonetrack(t.keys, &t.count, t.flags, c.name.c_str());
        EXPECT_EQ(field(t.keys[0]), want);

        // Copying under a name writes it into each copied key, here both keys of src.
        vmdcopyallnamed(t.keys, &t.count, t.flags, src.keys, src.count, src.flags, c.name.c_str());
        EXPECT_EQ(field(t.keys[0]), want);
        EXPECT_EQ(field(t.keys[1]), want);

        // Renaming to "x" first makes the second rename overwrite a name it did not write.
        vmdrenamebonetrack(t.keys, t.count, "x");
        vmdrenamebonetrack(t.keys, t.count, c.name.c_str());
        EXPECT_EQ(field(t.keys[1]), want);
    }
}

TEST_F(TrackPrims, ResetLeavesOneNeutralKey)
{
    bonetrack& t = scratchtrack(0);
    // 500 keys with curve bytes of 99 and flags of 0xFF: none of this may survive the reset.
    t.count = 500;
    for (int i = 0; i < 500; i++) {
        t.keys[i] = makekey("old", i * 3 + 7, {1, 2, 3}, {0.6f, 0, 0, 0.8f});
        std::memset(t.keys[i].interp, 99, interpbytes);
        t.flags[i] = 0xFF;
    }
    vmdresetbonetrack(t.keys, &t.count, t.flags, "左腕"_sj);
    ASSERT_EQ(t.count, 1);
    const bonekey& k = t.keys[0];
    EXPECT_STREQ(k.name, "左腕"_sj);
    EXPECT_EQ(k.frame, 0);
    EXPECT_EQ(k.pos.x, 0.0f);
    EXPECT_EQ(k.pos.y, 0.0f);
    EXPECT_EQ(k.pos.z, 0.0f);
    EXPECT_EQ(k.rot.x, 0.0f);
    EXPECT_EQ(k.rot.w, 1.0f);
    // All four curve channels of the one key are linear and its flag is 0.
    for (int ch = 0; ch < 4; ch++) EXPECT_EQ(curveof(k, ch), linearcurve) << ch;
    EXPECT_EQ(t.flags[0], 0);
}

TEST_F(TrackPrims, CopiesTakeKeysAndFlags)
{
    bonetrack& src = filltrack(1, {{0, {1, 2, 3}, {0.6f, 0, 0, 0.8f}}, {10, {4, 5, 6}, {0, 0.6f, 0, 0.8f}}});
    src.flags[1] = 0;
    // Curve bytes 0, 1, 2 and so on make the byte comparison catch any reordering.
    for (int b = 0; b < interpbytes; b++) src.keys[1].interp[b] = static_cast<std::uint8_t>(b);

    bonetrack& dst = scratchtrack(0);
    vmdcopyall(dst.keys, &dst.count, dst.flags, src.keys, src.count, src.flags);
    ASSERT_EQ(dst.count, 2);
    // Whole keys compare equal byte for byte, and each flag follows src.
    EXPECT_EQ(std::memcmp(dst.keys, src.keys, 2 * sizeof(bonekey)), 0);
    EXPECT_EQ(dst.flags[0], 0xFF);
    EXPECT_EQ(dst.flags[1], 0);
}

TEST_F(TrackPrims, CopyButRotationKeepsRotationAndItsCurveBytes)
{
    bonetrack& src = filltrack(1, {{3, {1, 2, 3}, {0.6f, 0, 0, 0.8f}}});
    std::strcpy(src.keys[0].name, "src");
    for (int b = 0; b < interpbytes; b++) src.keys[0].interp[b] = static_cast<std::uint8_t>(b);
    // dst starts with two keys and curve bytes of 200; after the copy it has src's one key.
    bonetrack& dst = filltrack(0, {{9, {7, 7, 7}, {0, 0, 0.6f, 0.8f}}, {12}});
    std::memset(dst.keys[0].interp, 200, interpbytes);

    vmdcopyallbutrot(dst.keys, &dst.count, dst.flags, src.keys, src.count, src.flags);
    ASSERT_EQ(dst.count, 1);
    const bonekey& k = dst.keys[0];
    EXPECT_STREQ(k.name, "src");
    EXPECT_EQ(k.frame, 3);
    EXPECT_EQ(k.pos.y, 2.0f);
    EXPECT_EQ(k.rot.z, 0.6f);
    // Curve bytes the test expects to keep dst's 200; every other byte takes src's value, which
    // equals its index.
    const std::vector<int> rotbytes{3, 7, 11, 15, 18, 22, 26, 30, 33, 37, 41, 45, 48, 52, 56, 60};
    for (int b = 0; b < interpbytes; b++) {
        bool isrot = std::find(rotbytes.begin(), rotbytes.end(), b) != rotbytes.end();
        EXPECT_EQ(k.interp[b], isrot ? 200 : b) << "byte " << b;
    }
}

TEST_F(TrackPrims, TrackNameIsFirstNonEmptyKeyName)
{
    bonetrack& t = filltrack(0, {{0}, {1}, {2}, {3}});
    // Room for 16 name bytes and a terminator.
    char out[17];
    t.keys[0].name[0] = '\0';
    t.keys[1].name[0] = '\0';
    std::strcpy(t.keys[2].name, "second");
    vmdgetbonetrackname(t.keys, t.count, out);
    EXPECT_STREQ(out, "second");

    for (int i = 0; i < 4; i++) std::memset(t.keys[i].name, 0, namebytes);
    vmdgetbonetrackname(t.keys, t.count, out);
    EXPECT_STREQ(out, "");

    // A zero count still clears out, overwriting the stale text.
    std::strcpy(out, "stale");
    vmdgetbonetrackname(t.keys, 0, out);
    EXPECT_STREQ(out, "");

    // Keys 0 to 2 are blank, so the name comes from key 3, whose 16 bytes have no terminator.
    std::memcpy(t.keys[3].name, "abcdefghijklmnop", namebytes);  // a field without terminator
    vmdgetbonetrackname(t.keys, t.count, out);
    EXPECT_STREQ(out, "abcdefghijklmnop");
}

TEST_F(TrackPrims, PositionTransformsChangeEveryKey)
{
    bonetrack& t = filltrack(0, {{0, {1, 2, 3}}, {5, {-1, 0, 4}}});
    // Key 1 goes from (-1, 0, 4) to (0, 1, 3).
    vmdaddpos(t.keys, t.count, 1, 1, -1);
    EXPECT_EQ(t.keys[1].pos.x, 0.0f);
    EXPECT_EQ(t.keys[1].pos.z, 3.0f);
    // Key 0 became (2, 3, 2) above; scaled by (2, 3, 0.5) it becomes (4, 9, 1).
    vmdscalepos(t.keys, t.count, 2, 3, 0.5f);
    EXPECT_EQ(t.keys[0].pos.x, 4.0f);
    EXPECT_EQ(t.keys[0].pos.y, 9.0f);
    EXPECT_EQ(t.keys[0].pos.z, 1.0f);
    vmdsetpos(t.keys, t.count, 7, 8, 9);
    EXPECT_EQ(t.keys[1].pos.y, 8.0f);
}

TEST_F(TrackPrims, RotationTransforms)
{
    bonetrack& t =
        filltrack(0, {{0, {}, {0.6f, 0, 0, -0.8f}}, {5, {}, {0, 0, 0, -1}}, {9, {}, axisangle(0, 1, 0, 90)}});

    // The inverse of (0.6, 0, 0, -0.8) is expected as (0.6, 0, 0, 0.8), w nonnegative and y a
    // positive zero.
    vmdinvertrot(t.keys, t.count);
    EXPECT_EQ(t.keys[0].rot.x, 0.6f);
    EXPECT_EQ(t.keys[0].rot.w, 0.8f);
    EXPECT_FALSE(std::signbit(t.keys[0].rot.y));

    // With count 1 only key 0 is set and conjugated; conjugation negates x, y and z and leaves w
    // at -0.8.
    vmdsetrot(t.keys, 1, 0.6f, 0, 0, -0.8f);
    vmdconjrot(t.keys, 1);
    EXPECT_EQ(t.keys[0].rot.x, -0.6f);
    EXPECT_EQ(t.keys[0].rot.w, -0.8f);
    EXPECT_TRUE(std::signbit(t.keys[0].rot.y));  // zeros flip too
    EXPECT_TRUE(std::signbit(t.keys[0].rot.z));

    t.keys[1].rot = quat{0, 0, 0, -1};
    t.keys[2].rot = axisangle(0, 1, 0, 90);
    // Half of angle 0 stays the identity with w 1, and half of 90 degrees about Y is 45 degrees
    // about +Y.
    vmdscalerot(t.keys, t.count, 0.5f);
    EXPECT_EQ(t.keys[1].rot.w, 1.0f);  // canonical, angle 0 stays 0
    EXPECT_NEAR(degreesbetween(t.keys[2].rot, quat{0, 0, 0, 1}), 45.0, 1e-4);
    EXPECT_GT(t.keys[2].rot.y, 0.0f);

    quat q{0, 0, 1, 0};
    // Every key takes the given quaternion as it is, here 180 degrees about Z.
    vmdsetrotq(t.keys, t.count, &q);
    EXPECT_EQ(t.keys[2].rot.z, 1.0f);
    EXPECT_EQ(t.keys[2].rot.w, 0.0f);
}

TEST_F(TrackPrims, CleanupKeepsLastKeyOfEachRunInFirstSlot)
{
    // Three keys share frame 5; flags and the name of the last one show which data survives.
    bonetrack& t = filltrack(0, {{0}, {5, {1, 0, 0}}, {5, {2, 0, 0}}, {5, {3, 0, 0}}, {9}});
    t.flags[1] = 0x11;
    t.flags[2] = 0x22;
    t.flags[3] = 0x33;
    std::strcpy(t.keys[3].name, "third");
    capture();
    vmdcleandupkeyframe(t.keys, &t.count, t.flags);
    std::string out = captured();
    // The run collapses into index 1 with key 3's position, name and flag; index 2 then holds key
    // 4 and the flag 0xFF.
    EXPECT_EQ(framesof(t), (std::vector<int>{0, 5, 9}));
    EXPECT_EQ(t.keys[1].pos.x, 3.0f);
    EXPECT_STREQ(t.keys[1].name, "third");
    EXPECT_EQ(t.flags[1], 0x33);
    EXPECT_EQ(t.flags[2], 0xFF);
    // Found lines for each neighbouring pair come first, then their count, then one deleted line
    // per removed key and the final count.
    EXPECT_EQ(out,
              "  duplicated data \"bone\" [1] (frame=5) <= [2] (frame=5) found. \n"
              "  duplicated data \"bone\" [2] (frame=5) <= [3] (frame=5) found. \n"
              " Found duplicated time frame key(s) ... (2) \n"
              "  duplicated data \"bone\" [1] (frame=5) deleted <= [2] (frame=5) \n"
              "  duplicated data \"third\" [2] (frame=5) deleted <= [3] (frame=5) \n"
              " Correctly deleted. (2) \n");
}

TEST_F(TrackPrims, CleanupSummariesAreJapaneseOnlyOnJapaneseShiftJisConsole)
{
    struct langcase {
        std::uint8_t user, console;
        bool japanese;
    };
    // Only the pair with both values 0xFF gives the Japanese summaries; the per-pair lines stay
    // English in each case.
    for (const langcase& c : std::vector<langcase>{{0xFF, 0xFF, true}, {0xFF, 0, false}, {0, 0xFF, false}}) {
        bonetrack& t = filltrack(0, {{0}, {5}, {5}, {5}, {9}});
        japaneseuser = c.user;
        sjisconsole = c.console;
        capture();
        vmdcleandupkeyframe(t.keys, &t.count, t.flags);
        std::string out = captured();
        std::string found = c.japanese ? " 重複する frame 時間のキーが見つかりました. (2) \n"_sj
                                       : " Found duplicated time frame key(s) ... (2) \n";
        std::string done = c.japanese ? " 正常に削除しました. (2) \n"_sj : " Correctly deleted. (2) \n";
        EXPECT_NE(out.find(found), std::string::npos) << int(c.user) << int(c.console);
        EXPECT_EQ(out.substr(out.size() - done.size()), done);
        EXPECT_NE(out.find("  duplicated data \"bone\" [1] (frame=5) <= [2]"), std::string::npos);  // English always
    }
}

TEST_F(TrackPrims, CleanupPrintsFifteenNameBytesAtEveryLevel)
{
    // Display level 0 still prints the found line.
    Info.displayLevel = 0;
    bonetrack& t = filltrack(0, {{4}, {4}});
    // Only 15 of the 16 bytes are printed, though the field has no terminator.
    std::memcpy(t.keys[0].name, "abcdefghijklmnop", namebytes);  // no terminator in the field
    capture();
    EXPECT_EQ(vmdcountdupkeyframe(t.keys, t.count), 1);
    EXPECT_EQ(captured(), "  duplicated data \"abcdefghijklmno\" [0] (frame=4) <= [1] (frame=4) found. \n");
}

TEST_F(TrackPrims, CleanupLeavesTracksWithoutNeighbouringDuplicatesAlone)
{
    struct dupcase {
        std::vector<keyinit> keys;
        std::vector<int> frames;
    };
    // An empty track, a single key and equal frames that are not neighbours all print nothing and
    // keep every key.
    const std::vector<dupcase> cases{
        {{}, {}},
        {{{3}}, {3}},
        {{{0}, {5}, {0}}, {0, 5, 0}},  // equal frames that are not neighbours stay
    };
    for (const dupcase& c : cases) {
        bonetrack& t = filltrack(0, c.keys);
        capture();
        vmdcleandupkeyframe(t.keys, &t.count, t.flags);
        EXPECT_EQ(captured(), "");
        EXPECT_EQ(framesof(t), c.frames);
    }
}

TEST_F(TrackPrims, DeleteDuplicatesWithoutFlagsCompactsKeysOnly)
{
    bonetrack& t = filltrack(0, {{1}, {1, {5, 0, 0}}, {2}, {2}, {2}, {3}});
    for (int i = 0; i < 6; i++) t.flags[i] = static_cast<std::uint8_t>(i);
    capture();
    // Without flags only keys move: 6 keys become 3, each run keeping its last key, and the flags
    // stay 0 to 5 as set.
    EXPECT_EQ(vmddeletedupkeyframe(t.keys, &t.count, nullptr), 3);
    captured();
    EXPECT_EQ(framesof(t), (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(t.keys[0].pos.x, 5.0f);
    for (int i = 0; i < 6; i++) EXPECT_EQ(t.flags[i], i);
}

TEST_F(TrackPrims, DuplicatesWithTheSameNameAreCountedApart)
{
    bonetrack& t = filltrack(0, {{0}, {5}, {5}, {5}, {9}});
    // Only the 15 significant bytes are compared.
    std::memcpy(t.keys[3].name, "abcdefghijklmnoX", namebytes);
    std::memcpy(t.keys[2].name, "abcdefghijklmnoY", namebytes);
    capture();
    // The plain count takes both neighbouring pairs at frame 5.
    EXPECT_EQ(vmdcountdupkeyframe(t.keys, t.count), 2);
    std::string all = captured();
    capture();
    // The named count takes only keys 2 and 3, whose names match in their first 15 bytes; key 1 is
    // named bone and differs.
    EXPECT_EQ(vmdcountdupnamekeyframe(t.keys, t.count), 1);
    EXPECT_EQ(captured(), "  duplicated data \"abcdefghijklmno\" [2] (frame=5) <= [3] (frame=5) found. \n");
    EXPECT_NE(all.find("\"bone\" [1] (frame=5) <= [2] (frame=5) found."), std::string::npos);  // names differ
}

TEST_F(TrackPrims, ScaleRotationPerAxisRebuildsW)
{
    bonetrack& t = filltrack(0, {{0, {}, {0.6f, 0, 0, -0.8f}}, {1, {}, {0.1f, 0.2f, 0.3f, 0.9273618f}}, {2}});
    // Each vector part is multiplied per axis after w is made nonnegative, then w is rebuilt as
    // sqrt(1 - |v|^2), or 0 when |v| exceeds 1.
    vmdscalerotxyz(t.keys, t.count, 0.5f, 2.0f, 4.0f);
    // Canonical first: (-0.6, 0, 0, 0.8), then scaled.
    EXPECT_FLOAT_EQ(t.keys[0].rot.x, -0.3f);
    EXPECT_FLOAT_EQ(t.keys[0].rot.w, std::sqrt(1 - 0.09f));
    // Key 1: (0.1, 0.2, 0.3) times (0.5, 2, 4) gives (0.05, 0.4, 1.2), longer than 1.
    EXPECT_FLOAT_EQ(t.keys[1].rot.y, 0.4f);
    EXPECT_FLOAT_EQ(t.keys[1].rot.z, 1.2f);
    EXPECT_EQ(t.keys[1].rot.w, 0.0f);  // the vector part is longer than 1
    // The identity key keeps w = 1.
    EXPECT_EQ(t.keys[2].rot.w, 1.0f);
}

TEST_F(TrackPrims, ReaxingTurnsRotationsByTheArcBetweenDirections)
{
    const quat q0 = axisangle(0, 0, 1, 30), q1 = axisangle(1, 0, 0, -50);
    const quat neg{-q1.x, -q1.y, -q1.z, -q1.w};
    // Key 1 holds -q1, the same rotation as q1; the expectation uses q1, and the result must come
    // out with w nonnegative.
    bonetrack& t = filltrack(0, {{0, {}, q0}, {1, {}, neg}});
    const vec3 a{1, 0, 0}, b{0, 1, 0};
    vmdreaxisrot(t.keys, t.count, 0, &a, &b);
    // r = from b to a, -90° about Z; each rotation becomes rotation·conj(r).
    const quat conjr = axisangle(0, 0, 1, 90);
    quat want0, want1;
    quatmulpos(&want0, &q0, &conjr);
    quatmulpos(&want1, &q1, &conjr);
    EXPECT_LT(degreesbetween(t.keys[0].rot, want0), 1e-4);
    EXPECT_LT(degreesbetween(t.keys[1].rot, want1), 1e-4);
    EXPECT_GE(t.keys[1].rot.w, 0.0f);

    // The second form with c = a and d = b: m is the rotation itself, v = b turned
    // twice by it, and the key becomes quatfromto(b, v)·m.
    bonetrack& u = filltrack(1, {{0, {}, axisangle(0, 0, 1, 20)}, {1}});
    // c is a again and d equals b.
    const vec3 d = b;
    vmdreaxisrot2(u.keys, u.count, 0, &a, &b, &a, &d);
    // 20° about Z turns Y twice, by 40°; from Y to there is 40° about Z; with m: 60°.
    EXPECT_LT(degreesbetween(u.keys[0].rot, axisangle(0, 0, 1, 60)), 1e-3);
    EXPECT_LT(degreesbetween(u.keys[1].rot, quat{0, 0, 0, 1}), 1e-3);
}
