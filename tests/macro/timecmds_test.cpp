// timestretch and timeshift: frame maps over all six sections, collisions of keys
// that land on one frame, the refused cases, and runs on the sample motions.
#include <algorithm>
#include <map>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "keystore.h"
#include "macro/macrokeys.h"
#include "support/sjisliteral.h"

namespace {

using keystore::add;
using keystore::bone;
using keystore::morph;
using keystore::runline;
using macrotest::printed;
using frames = std::vector<std::int32_t>;

const std::string camerafile = std::string(TESTDATA) + "/wavefile/wavefile_camera.vmd";
const std::string showikfile = std::string(TESTDATA) + "/babylon-mmd-tests/physics_toggle_test_yyb10th.vmd";

class TimeCommands : public macrotest::MacroTest {
protected:
    void SetUp() override
    {
        MacroTest::SetUp();
        // The key store is emptied after the base setup, so keys left by an earlier test never
        // reach a command's report.
        keystore::clear();
    }
};

// Every section holds a key at each of the frames given (bones and morphs under one name).
void fillall(const frames& fs)
{
    // Clearing first lets the case loops call this once per case without keys piling up from case
    // to case.
    keystore::clear();
    for (std::int32_t f : fs) {
        add(bone("A", f));
        add(morph("M", f));
        // Only the frame varies from key to key; every other field of the camera, light and
        // self-shadow keys gets the same constant values.
        cameradat[numcameradat++] = camerakey{f, {}, {}, 30, 0};
        lightdat[numlightdat++] = lightkey{f, 0, 0, 0, 0, 0, 0};
        selfshadowdat[numselfshadowdat++] = shadowkey{f, 0, 0.0f};
        // Show-IK keys are filled through a reference to the next slot, taken before the count is
        // bumped.
        showikkey& k = showikdat[numshowikdat++];
        k.frame = f;
        k.show = 1;
        k.count = 0;
    }
}

// Frames in storage order, not sorted, for any key array whose elements have a frame member; n is
// the number of keys read.
template <class K>
frames framesof(const K* keys, std::int32_t n)
{
    frames v;
    for (std::int32_t i = 0; i < n; i++) v.push_back(keys[i].frame);
    return v;
}

// The frames of every section, which must agree; the bone frames.
frames sectionframes()
{
    // Each mismatch records a failure, but the bone frames are still returned so the caller's own
    // comparison also runs.
    const frames b = framesof(vmddat, numdat);
    EXPECT_EQ(framesof(morphdat, nummorphdat), b);
    EXPECT_EQ(framesof(cameradat, numcameradat), b);
    EXPECT_EQ(framesof(lightdat, numlightdat), b);
    EXPECT_EQ(framesof(selfshadowdat, numselfshadowdat), b);
    EXPECT_EQ(framesof(showikdat, numshowikdat), b);
    return b;
}

// The report of one kind after a stretch that deleted nothing: n keys re-timed of total.
std::string retimed(int n, int total)
{
    // The order matches the order the commands report the six kinds. With n > 0 each kind gets a
    // count line, e.g. retimed(4, 5) gives "    => 4 bone keys time-shifted. (=> 5) " for bones
    // and the same for the five others; with n == 0 each kind gets the "No ... key" line instead.
    const char* kinds[] = {"bone", "morph", "camera", "light", "self-shadow", "show-IK"};
    std::string s;
    for (const char* k : kinds)
        s += n > 0 ? "    => " + std::to_string(n) + " " + k + " keys time-shifted. (=> " + std::to_string(total) + ") \n"
                   : std::string("    => No ") + k + " key time-shifted. \n";
    return s;
}

// Each case fills all six sections with the same frames, runs one line, then checks the whole
// report and the frames of every section.
TEST_F(TimeCommands, StretchMapsFramesInAllSections)
{
    // after lists frames in storage order; retimed counts every key from the range start onward,
    // including keys that end where they began, such as the key at from itself.
    const struct {
        std::string line;
        frames before, after;
        std::string head;  // what the line prints before the kinds' reports
        int retimed;
    } cases[] = {
        {"timestretch x2 from 100 to 200", {50, 100, 150, 200, 250}, {50, 100, 200, 300, 350},
         " TimeStretch x2 from 100 to 200 \n    => info: equivalent to  fitto 300 \n", 4},
        {"timestretch x0.5", {0, 3, 999999, 1000005}, {0, 2, 500000, 500006},
         " TimeStretch x0.5 \n    => info: equivalent to  fitto 500000 \n", 4},
        {"timestretch x2 fast from 10", {5, 10}, {10, 20},  // reading stops at fast
         " TimeStretch x2 \n    => info: equivalent to  fitto 1999998 \n", 2},
        {"timestretch X3 fr 10fit 40", {9, 10, 12, 20, 21}, {9, 10, 16, 40, 41},
         " TimeStretch x3 from 10 fitto 40 \n\n"
         "    => Attention: No 'to' assignment. The range was estimated from other assignments. \n"
         "       (from=10  fitto=40  x3) => (to 20)  \n",
         4},
        {"timestretch from 100 to 200 fit to 150", {99, 100, 104, 200, 300}, {99, 100, 102, 150, 250},
         " TimeStretch from 100 to 200 fitto 150 \n    => Stretch ratio = 0.5 time(s). \n", 4},
        {"timestretch x2 to 20 fitto 40 from 10", {10, 15, 20, 30}, {10, 25, 40, 50},
         " TimeStretch x2 to 20 fitto 40 from 10 \n    => Warning: both 'x2' and 'fitto 40' are assigned. \n"
         "       'x2' will be ignored. \n    => Stretch ratio = 3 time(s). \n",
         4},
        {"timestretch x100.1 to 1", {0, 1, 2}, {0, 100, 101},
         " TimeStretch x100.1 to 1 \n    => info: equivalent to  fitto 100 \n", 3},
        {"timestretch x from -5 to 10", {0, 5, 10, 11}, {0, 1},  // no number: the factor 0
         " TimeStretch x0 from -5 to 10 \n    => info: equivalent to  fitto 0 \n", 4},
        {"timestretch x1", {4, 5}, {4, 5}, " TimeStretch x1 \n    => info: equivalent to  fitto 999999 \n", 2},
    };
    // First case traced: x2 over 100..200 maps 150 to 100 + 50 * 2 = 200 and 200 to 300, and 250,
    // past the range, moves by the 100 frames the range grew, to 350; 50 and 100 stay.
    for (const auto& c : cases) {
        fillall(c.before);
        // x0.5 with no range stretches 0..999999 onto 0..500000: 3 maps to 1.5, stored as 2, and
        // 1000005 shifts by 500000 - 999999 to 500006.
        const std::string out = runline(c.line);
        // The total in each report line is the number of keys left after the stretch, which is the
        // length of after.
        const int n = static_cast<int>(c.after.size());
        // Factor 0, with the range start read as 0 as the printed fitto 0 shows, sends 0, 5 and 10
        // to frame 0 and 11 to 11 - 10 = 1, so this case also prints deletion lines that retimed()
        // does not build.
        if (c.line == "timestretch x from -5 to 10") {
            // 0, 5 and 10 all land on 0: the first two are deleted (none can move below 1).
            const std::string kinds[] = {"bone", "morph", "camera", "light", "self-shadow", "show-IK"};
            std::string expect = c.head;
            for (const std::string& k : kinds)
                expect += "    => 2 " + k + " keys needed to be deleted in the range. (=> 2) \n    => 2 " + k +
                          " keys deleted. (=> 2) \n    => 2 " + k + " keys time-shifted. (=> 2) \n";
            EXPECT_EQ(out, expect);
            EXPECT_EQ(sectionframes(), (frames{0, 1}));
            continue;
        }
        // The fourth case has no to: it is estimated as from + (fitto - from) / x = 10 + 30 / 3 =
        // 20, so 12 maps to 10 + 2 * 3 = 16 and 21 shifts by 20 to 41.
        EXPECT_EQ(out, c.head + retimed(c.retimed, n)) << c.line;
        // With both x2 and fitto given, fitto wins: the ratio is (40 - 10) / (20 - 10) = 3, so 15
        // maps to 10 + 5 * 3 = 25 and 30, past to, moves by 20 to 50.
        EXPECT_EQ(sectionframes(), c.after) << c.line;
    }
}

TEST_F(TimeCommands, StretchRefusesBadAssignmentsAndChangesNothing)
{
    const struct {
        std::string line;
        std::string out;
    } cases[] = {
        {"timestretch x200", " TimeStretch x200 \n\n    => Error: Currently 200-time stretch is not supported. \n"
                             "       Ignored. \n"},
        {"timestretch from 50 to 40", " TimeStretch from 50 to 40 \n *** \n"
                                      "    => Error: invalid range assigned (from=50  to=40) \n       Ignored. \n"},
        {"timestretch from -3 to 0 x2", " TimeStretch from -3 to 0 x2 \n *** \n"
                                        "    => Error: invalid range assigned (from=0  to=0) \n       Ignored. \n"},
        {"timestretch from 10 fitto 5", " TimeStretch from 10 fitto 5 \n *** \n"
                                        "    => Error: invalid range assigned (from=10  fitto=5) \n       Ignored. \n"},
        {"timestretch from 10 fitto 30", " TimeStretch from 10 fitto 30 \n *** \n"
                                         "    => Error: 'to' and 'fitto' are required when no stretch time is "
                                         "assigned. \n       Ignored. \n"},
        {"timestretch to 2 fitto 20001", " TimeStretch to 2 fitto 20001 \n\n    => Error: Too large stretch time "
                                         "assigned. (from=0  to=2  fitto=20001) \n       Ignored. \n"},
        {"timestretch x0.00009 fitto 5", " TimeStretch x9e-05 fitto 5 \n\n    => Error: Invalid range assignment. "
                                         "(from=0  fitto=5  x9e-05) \n       Ignored. \n"},
    };
    for (const auto& c : cases) {
        // The refused lines include a negative from read as 0, which leaves the empty range 0..0,
        // a fitto below from, a range given by from and fitto alone, and a ratio of 20001 / 2 =
        // 10000.5.
        fillall({0, 1, 5, 30, 40});
        EXPECT_EQ(runline(c.line), c.out) << c.line;
        // A refused line must leave every section exactly as it was filled.
        EXPECT_EQ(sectionframes(), (frames{0, 1, 5, 30, 40})) << c.line;
    }
    // 10000 times exactly is allowed.
    fillall({0, 1, 2});
    // fitto 20000 over 0..2 is a ratio of exactly 10000: 1 maps to 10000 and 2 to 20000.
    EXPECT_EQ(runline("timestretch to 2 fitto 20000"),
              " TimeStretch to 2 fitto 20000 \n    => Stretch ratio = 10000 time(s). \n" + retimed(3, 3));
    EXPECT_EQ(sectionframes(), (frames{0, 10000, 20000}));
}

// The lines of the five kinds after bones when they hold no key.
std::string nootherkeys()
{
    return "    => No morph key time-shifted. \n    => No camera key time-shifted. \n"
           "    => No light key time-shifted. \n    => No self-shadow key time-shifted. \n"
           "    => No show-IK key time-shifted. \n";
}

// Keys of one name landing on one frame: the last keeps it, the one before moves to
// the frame before when that is free and at least 1, the others are deleted.
TEST_F(TimeCommands, CollisionsSeparateOrDeleteKeysOfOneName)
{
    // Ratio 0.5 over 100..200: 101 maps to 100.5, stored as 101, and 102 maps to 101, so
    // neighbouring keys of one name collide.
    const std::string head = " TimeStretch from 100 to 200 fitto 150 \n    => Stretch ratio = 0.5 time(s). \n";
    const struct {
        frames before;
        frames after;
        std::string out;
    } cases[] = {
        {{100, 101, 102}, {100, 101},
         "    => 1 bone keys needed to be deleted in the range. (=> 2) \n    => 1 bone keys deleted. (=> 2) \n"
         "    => 2 bone keys time-shifted. (=> 2) \n"},
        {{101, 102}, {100, 101}, "    => 2 bone keys time-shifted. (=> 2) \n"},
        {{101, 102, 103, 104}, {100, 101, 102},
         "    => 1 bone keys needed to be deleted in the range. (=> 3) \n    => 1 bone keys deleted. (=> 3) \n"
         "    => 3 bone keys time-shifted. (=> 3) \n"},
        {{1, 1, 1}, {1},  // shared a frame before; none can move below 1
         "    => 2 bone keys needed to be deleted in the range. (=> 1) \n    => 2 bone keys deleted. (=> 1) \n"
         "    => No bone key time-shifted. \n"},
        {{50, 50, 300, 300}, {50, 50, 249, 250},  // below from the key that would move stays
         "    => 2 bone keys time-shifted. (=> 4) \n"},
    };
    // Second case traced: 101 and 102 both land on 101; 102 keeps it and 101 moves to the free
    // frame 100. In the first case 100 is already taken by a key that stays, so 101 is deleted
    // instead.
    for (const auto& c : cases) {
        keystore::clear();
        for (std::int32_t f : c.before) add(bone("A", f));
        EXPECT_EQ(runline("timestretch from 100 to 200 fitto 150"), head + c.out + nootherkeys()) << c.before[0];
        // In the fourth case the three keys at 1 lie below from and never move, yet their shared
        // frame is still resolved, by deletion, since frame 0 is below 1.
        EXPECT_EQ(framesof(vmddat, numdat), c.after) << c.before[0];
    }
}

// Bones A and B both land on 101 without colliding because their names differ; the morph M pair
// and the single camera and light tracks collide, and one key of each moves to 100.
TEST_F(TimeCommands, OnlyKeysOfOneNameOrOneTrackCollide)
{
    Info.displayLevel = 1;
    add(bone("A", 101));
    add(bone("B", 102));
    add(morph("A", 102));
    add(morph("M", 101));
    add(morph("M", 102));
    // Camera keys go in at 102 then 101, light keys at 101 then 102; both tracks still end on
    // frames 100 and 101.
    cameradat[numcameradat++] = camerakey{102, {}, {}, 30, 0};
    cameradat[numcameradat++] = camerakey{101, {}, {}, 30, 0};
    lightdat[numlightdat++] = lightkey{101, 0, 0, 0, 0, 0, 0};
    lightdat[numlightdat++] = lightkey{102, 0, 0, 0, 0, 0, 0};
    EXPECT_EQ(runline("timestretch from 100 to 200 fitto 150"),
              " TimeStretch from 100 to 200 fitto 150 \n    => Stretch ratio = 0.5 time(s). \n"
              "    => 2 bone keys time-shifted. (=> 2) \n"
              "    => frame= 101 key moved forward  m\"M\" (dup) \n"
              "    => 3 morph keys time-shifted. (=> 3) \n"
              "    => frame= 101 key moved forward  cam (dup) \n"
              "    => 2 camera keys time-shifted. (=> 2) \n"
              "    => frame= 101 key moved forward  light (dup) \n"
              "    => 2 light keys time-shifted. (=> 2) \n"
              "    => No self-shadow key time-shifted. \n    => No show-IK key time-shifted. \n");
    EXPECT_EQ(framesof(vmddat, numdat), (frames{101, 101}));
    std::vector<std::string> morphs = keystore::morphlist();  // A and M at 102 come in either order
    std::sort(morphs.begin(), morphs.end());
    // Morph A, moved from 102 to 101, meets no other key of its name and keeps 101.
    EXPECT_EQ(morphs, (std::vector<std::string>{"A@101", "M@100", "M@101"}));
    EXPECT_EQ(framesof(cameradat, numcameradat), (frames{100, 101}));
    EXPECT_EQ(framesof(lightdat, numlightdat), (frames{100, 101}));

    // Bone lines need display level 1.
    keystore::clear();
    add(bone("A", 101));
    add(bone("A", 102));
    EXPECT_NE(runline("timestretch from 100 to 200 fitto 150").find("moved forward  b\"A\""), std::string::npos);
    Info.displayLevel = 0;
    keystore::clear();
    add(bone("A", 101));
    add(bone("A", 102));
    EXPECT_EQ(runline("timestretch from 100 to 200 fitto 150").find("moved forward"), std::string::npos);
}

// After 4095 distinct names, the new names X and Y are reported as mem over and share one slot, so
// their two keys at 5000 collide like keys of one name.
TEST_F(TimeCommands, NamesBeyondTheTableShareOneSlot)
{
    keystore::clear(8192);
    for (int i = 0; i < 4095; i++) add(bone("n" + std::to_string(i), i));
    add(bone("X", 5000));
    add(bone("Y", 5000));
    add(bone("n7", 5000));  // a known name keeps its own slot
    Info.displayLevel = 1;
    // x1 leaves every frame where it is, so the only change comes from the X and Y collision.
    const std::string out = runline("timestretch x1");
    EXPECT_NE(out.find("mem over in bone analysis.: X \n"), std::string::npos);
    EXPECT_NE(out.find("mem over in bone analysis.: Y \n"), std::string::npos);
    EXPECT_NE(out.find("    => frame= 5000 key moved forward  b\""), std::string::npos);
    EXPECT_NE(out.find("    => 4098 bone keys time-shifted. (=> 4098) \n"), std::string::npos);
    std::map<std::string, std::int32_t> at;
    // Keys from index 4095 on are the three added after the names; X and Y sum to 4999 + 5000
    // because either of them may be the one that gives way to 4999.
    for (std::int32_t i = 4095; i < numdat; i++) at[keystore::nameof(vmddat[i].name)] = vmddat[i].frame;
    EXPECT_EQ(at["n7"], 5000);
    EXPECT_EQ(at["X"] + at["Y"], 4999 + 5000);
}

// Keys past the per-key index have no mark: they never give way, but are re-timed.
TEST_F(TimeCommands, BoneKeysBeyondTheIndexAreKeptAndRetimed)
{
    constexpr std::int32_t indexed = 655360;
    keystore::clear(indexed + 8);
    for (std::int32_t i = 0; i < indexed; i++) add(bone("A", i));
    add(bone("B", 700000));
    add(bone("B", 700000));
    // x1 from 10 moves nothing; the 655350 A keys at 10 and above plus the two B keys make 655352
    // re-timed of 655362, and B's two keys both keep 700000.
    const std::string out = runline("timestretch x1 from 10");
    EXPECT_EQ(out, " TimeStretch x1 from 10 \n    => info: equivalent to  fitto 999999 \n"
                   " ***  over the mem (maxvmdblocks). \n"
                   "    => 655352 bone keys time-shifted. (=> 655362) \n" +
                       nootherkeys());
    EXPECT_EQ(vmddat[indexed].frame, 700000);
    EXPECT_EQ(vmddat[indexed + 1].frame, 700000);
}

// +30 on 100..200 moves 100, 150 and 200 to 130, 180 and 230, after deleting keys in the landing
// zone 201..230, here 210 and 230; -30 deletes 70..99, here 90; 50 and 250 lie outside both zones.
TEST_F(TimeCommands, ShiftDeletesTheLandingZoneAndMovesTheRange)
{
    const struct {
        std::string line;
        frames after;
        std::string head;
        frames deleted;
        int moved;
    } cases[] = {
        {"timeshift +30 from 100 to 200", {50, 90, 130, 180, 230, 250}, " TimeShift +30 from 100 to 200 \n", {210, 230}, 3},
        {"timeshift -30 from 100 to 200", {50, 70, 120, 170, 210, 230, 250}, " TimeShift -30 from 100 to 200 \n", {90}, 3},
        {"timeshift 0 from 100", {50, 90, 100, 150, 200, 210, 230, 250}, " TimeShift 0 from 100 \n", {}, 0},
        {"timeshift +1000000", {1000050, 1000090, 1000100, 1000150, 1000200, 1000210, 1000230, 1000250},
         " TimeShift +1000000 \n", {}, 8},
    };
    // The show-IK kind is named show-and-IK in shift reports, unlike stretch reports; tags are how
    // each deleted-key line names its key.
    const char* kinds[] = {"bone", "morph", "camera", "light", "self-shadow", "show-and-IK"};
    const char* tags[] = {"b\"A\"  ", "m\"M\"  ", "cam ", "light ", "shadow ", "showik "};
    for (const auto& c : cases) {
        // Frames start out of order, so deleted keys are listed in storage order (210 before 230)
        // and the resulting frames are compared after sorting.
        fillall({250, 50, 90, 100, 150, 200, 210, 230});
        std::string expect = c.head;
        for (int k = 0; k < 6; k++) {
            for (std::int32_t f : c.deleted) expect += "      deleted frame= " + std::to_string(f) + "  " + tags[k] + "\n";
            // left is the count after deletion, 8 - 2 = 6 for +30, and every report line of a kind
            // carries it.
            const int left = 8 - static_cast<int>(c.deleted.size());
            if (!c.deleted.empty())
                expect += "    => " + std::to_string(c.deleted.size()) + " " + kinds[k] + " keys deleted in the range. (=> " +
                          std::to_string(left) + ") \n";
            // A zero shift prints no count line for any kind, only the head.
            if (c.moved > 0)
                expect += "    => " + std::to_string(c.moved) + " " + kinds[k] + " keys time-shifted. (=> " +
                          std::to_string(left) + ") \n";
        }
        EXPECT_EQ(runline(c.line), expect) << c.line;
        frames got = sectionframes();
        std::sort(got.begin(), got.end());
        EXPECT_EQ(got, c.after) << c.line;
    }
    // A shift that is not a number, or none at all, prints only the syntax line with the argument
    // echoed.
    EXPECT_EQ(runline("timeshift x5"), " TimeShift Syntax: TimeShift x5 \n");
    EXPECT_EQ(runline("timeshift"), " TimeShift Syntax: TimeShift  \n");
}

TEST_F(TimeCommands, ShiftOutOfTheFrameRangeIsRefused)
{
    // -30 over the default range 0..999999 would take 10 to -20, so the whole shift is refused;
    // the range -9..1000005 is clamped to the same bounds and refused too.
    fillall({10, 40});
    const std::string refused = "    => Error: time-shifted frames out of range (from=0  to=999999  shift=-30) \n"
                                "       Ignored. \n";
    EXPECT_EQ(runline("timeshift -30"), " TimeShift -30 \n" + refused);
    EXPECT_EQ(runline("timeshift -30 from -9 to 1000005"), " TimeShift -30 from -9 to 1000005 \n" + refused);
    EXPECT_EQ(sectionframes(), (frames{10, 40}));
    // Keys outside the range do not count: from 20 only 40 moves, onto the key at 10.
    EXPECT_EQ(runline("timeshift -30 from 20").find("Error"), std::string::npos);
    // 40 moves to 10, and the key already at 10 lies in the landing zone -10..19, so one key per
    // section remains.
    EXPECT_EQ(sectionframes(), (frames{10}));

    keystore::clear();
    // A key at 2147483000 lies outside 0..999999, so the shift moves nothing and prints only its
    // head.
    add(bone("A", 2147483000));
    EXPECT_EQ(runline("timeshift +999999 from 0 to 999999"), " TimeShift +999999 from 0 to 999999 \n");
    EXPECT_EQ(printed([] { vmdtimeshift(0, 999999, 1); }), "");  // the key lies outside the range
    // Resets the bone count directly, so the next keys start again at index 0.
    numdat = 0;
    add(bone("A", 999000));
    add(bone("B", 999999));
    // 999999 + 2147483647 passes the int32 maximum, so the shift is refused; to is reported as
    // 999999 since only from was given, and the key at 999000 lies below from.
    EXPECT_EQ(runline("timeshift +2147483647 from 999999"),
              " TimeShift +2147483647 from 999999 \n    => Error: time-shifted frames out of range (from=999999  "
              "to=999999  shift=+2147483647) \n       Ignored. \n");
}

TEST_F(TimeCommands, KeysAtTheLastRangeFrameMoveWithTheRest)
{
    // +5 over 0..999999 has a landing zone of 1000000..1000004 that holds no key, so nothing is
    // deleted and the key at 999999 moves with the range.
    fillall({5, 999998, 999999});
    const std::string out = runline("timeshift +5");
    EXPECT_EQ(out.find("deleted"), std::string::npos) << out;
    EXPECT_EQ(sectionframes(), (frames{10, 1000003, 1000004}));
}

TEST_F(TimeCommands, StretchPastTheLargestFrameIsRefused)
{
    // x2 over 0..5000 grows the range by 5000 frames and would move 2147480000 to 2147485000, past
    // 2147483647; over 0..3000 it reaches 2147483000, which fits.
    fillall({0, 2147480000});
    EXPECT_EQ(runline("timestretch x2 from 0 to 5000"),
              " TimeStretch x2 from 0 to 5000 \n    => info: equivalent to  fitto 10000 \n *** \n"
              "    => Error: stretched frames would pass 2147483647. \n       Ignored. \n");
    EXPECT_EQ(sectionframes(), (frames{0, 2147480000}));
    EXPECT_EQ(runline("timestretch x2 from 0 to 3000").find("Error"), std::string::npos);
    EXPECT_EQ(sectionframes(), (frames{0, 2147483000}));

    // An estimated to beyond the int32 range is reported as it is and ends at 999999.
    fillall({0, 10});
    // to is estimated as 999990 / 0.0001 = 9999900000 and printed as it is, while the stretch
    // itself ends at 999999; 10 then maps to 0.001, stored as 0.
    const std::string out = runline("timestretch x0.0001 fitto 999990");
    const std::size_t at = out.find("=> (to ");
    ASSERT_NE(at, std::string::npos) << out;
    EXPECT_GT(std::stoll(out.substr(at + 7)), 2147483647LL);
    EXPECT_EQ(sectionframes(), (frames{0}));  // 10 lands on 0 as well
}

// After any stretch the keys of each name (each single track) stand on strictly
// increasing frames, when they did before.
TEST_F(TimeCommands, StretchedFramesOfEachNameStayStrictlyIncreasing)
{
    // A fixed seed makes the 300 rounds the same on every run.
    std::mt19937 rng(34);
    for (int round = 0; round < 300; round++) {
        keystore::clear();
        for (const char* name : {"A", "B", "C"}) {
            frames fs;
            // Up to 40 distinct frames in 0..399 per name, added in shuffled order; the check
            // reads keys in storage order, so each name's keys must come out in rising frame
            // order.
            for (int i = 0; i < 40; i++) fs.push_back(static_cast<std::int32_t>(rng() % 400));
            std::sort(fs.begin(), fs.end());
            fs.erase(std::unique(fs.begin(), fs.end()), fs.end());
            std::shuffle(fs.begin(), fs.end(), rng);
            for (std::int32_t f : fs) {
                add(bone(name, f));
                add(morph(name, f));
                // Only A adds camera keys, since the camera is a single track with no names.
                if (name[0] == 'A') cameradat[numcameradat++] = camerakey{f, {}, {}, 30, 0};
            }
        }
        const int from = static_cast<int>(rng() % 200);
        const int to = from + 1 + static_cast<int>(rng() % 200);
        // tenths runs 0..30, giving factors x0.0 to x3.0, e.g. 17 prints as x1.7; to is always at
        // least from + 1.
        const int tenths = static_cast<int>(rng() % 31);
        const std::string line =
            "timestretch x" + std::to_string(tenths / 10) + "." + std::to_string(tenths % 10) + " from " +
            std::to_string(from) + " to " + std::to_string(to);
        runline(line);
        std::map<std::string, frames> byname;
        for (std::int32_t i = 0; i < numdat; i++) byname["b" + keystore::nameof(vmddat[i].name)].push_back(vmddat[i].frame);
        for (std::int32_t i = 0; i < nummorphdat; i++)
            byname["m" + keystore::nameof(morphdat[i].name)].push_back(morphdat[i].frame);
        byname["cam"] = framesof(cameradat, numcameradat);
        for (const auto& [name, fs] : byname)
            for (std::size_t i = 1; i < fs.size(); i++)
                ASSERT_LT(fs[i - 1], fs[i]) << line << " " << name << " at " << i;
    }
}

}  // namespace
