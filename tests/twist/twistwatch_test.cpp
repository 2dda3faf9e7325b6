// The abnormal-pose watch driven by tables of next-key split reports: the stretch
// line, the diagnosis of a falling or rising hand value (a range, a near frame or
// none), the abnormal frames, and the limits that keep it quiet.
#include "tests/twist/separatetest.h"

using namespace separatetest;

namespace {

// One next-key split's reports. Keys outside the window report the networks unless nn is off.
struct report {
    // The key's frame; each table lists its frames rising, in the order the watch is stepped.
    std::int32_t frame;
    // True for a key in the window; the loop turns it into 0xFF or 0 for the step.
    bool inrange;
    // The two network outputs, whose signs drive the diagnosis: in falling(), foutP stays positive
    // at 20 and 30 and foutM first turns positive at 40, which gives the 30 - 40 range.
    float foutP = 0.0f;
    float foutM = 0.0f;
    // The hand value of an in-window key; a stretch that ends at 50.0 stays above 37.5 and gets no
    // diagnosis, while falling() ends at -40.
    float hand = 0.0f;
    // -1 means no jump; the tables give the key's own frame where a stretch ends, as in(60,
    // -40.0f, 60).
    std::int32_t jump = -1;
    // When false on an out-of-window key, the step gets 0 as its network flag, as in the
    // no-network-frames row.
    bool nn = true;
};

// An in-window key; its two network values are filled with -999 and passed on like any others.
report in(std::int32_t frame, float hand, std::int32_t jump = -1)
{
    return report{frame, true, -999.0f, -999.0f, hand, jump, true};
}

// An out-of-window key with hand value 0 and no jump.
report out(std::int32_t frame, float p, float m, bool nn = true)
{
    return report{frame, false, p, m, 0.0f, -1, nn};
}

// One table case; designated initialisers leave every other field at the defaults below.
struct row {
    const char* what = nullptr;
    std::vector<report> reports = {};
    std::vector<std::string> lines = {};  // added lines, in order
    std::vector<std::int32_t> abnormal = {};  // added abnormal frames of the side
    // 3 selects the right-side lists throughout the loop and any other value the left ones; the
    // row with 0 expects no report.
    std::int8_t side = 12;
    // 0xEC is the rows' default; the sleeve row sets 0xEF and the plain-modes row 0.
    std::int32_t mode = 0xEC;
    int presetlines = 0;  // numtwistwarn before the first report
    int presetabnormal = 0;  // the side's abnormal count before
    std::vector<std::int32_t> resets = {};  // the side's reset frames
    bool japanese = false;
    std::vector<std::int32_t> otherresets = {};  // the other side's reset frames
};

// Both %d take the stretch's first and last frame through fmt; the right-side text has an extra
// space after its colon.
const char* leftframes = "Left arm (between shoulder and wrist): frames %d - %d ";

// Formats up to two ints into a 128-byte buffer, which snprintf cuts short; b fills an unused slot
// with 0.
std::string fmt(const char* f, int a, int b = 0)
{
    char buf[128];
    std::snprintf(buf, sizeof buf, f, a, b);
    return buf;
}

// The diagnosis line falling() expects, with leading padding and a trailing space like the stretch
// lines.
const std::string range3040 = "                            (abnormal posing: 30 - 40) ";

// A falling hand value (100 to -40): the row of foutP > 0 after frame 10 ends at 30,
// the first foutM > 0 comes at 40.
std::vector<report> falling()
{
    // Only the last key has a jump, so the stretch runs from the last in-window frame, 10, to 60.
    return {in(10, 100.0f), out(20, 0.4f, -0.2f), out(30, 0.3f, -0.2f), out(40, -0.1f, 0.5f), out(50, 0.2f, 0.1f),
            in(60, -40.0f, 60)};
}

}  // namespace

TEST_F(Separate, WatchDiagnosesJumpsFromTheNetworksSigns)
{
    const std::string leftnear20 = fmt("                       (abnormal posing: near %d) ", 20);
    // In the overlap row foutP is positive from 20 to 45 and foutM first at 20, so the near frame
    // is (20 + 45) / 2 = 32.5, written as 32.
    const std::vector<row> rows = {
        {.what = "falling hand: the foutP row ends before the first foutM",
         .reports = falling(),
         .lines = {fmt(leftframes, 10, 60), range3040},
         .abnormal = {40}},
        {.what = "rising hand: the foutM row ends before the first foutP",
         .reports = {in(10, 10.0f), out(20, -0.3f, 0.5f), out(30, -0.2f, 0.4f), out(40, 0.6f, -0.1f),
                     in(50, 80.0f, 50)},
         .lines = {fmt(leftframes, 10, 50), range3040},
         .abnormal = {40}},
        {.what = "falling hand, the rows overlap: near the mean of the two frames, rounded down from .5",
         .reports = {in(10, 100.0f), out(20, 0.4f, 0.3f), out(30, 0.2f, -0.1f), out(45, 0.3f, -0.1f), in(50, 0.0f, 50)},
         .lines = {fmt(leftframes, 10, 50), fmt("                       (abnormal posing: near %d) ", 32)},
         .abnormal = {46}},
        {.what = "falling hand, no foutM after the row: near its end",
         .reports = {in(10, 100.0f), out(20, 0.4f, -0.3f), out(30, -0.2f, -0.1f), in(40, 0.0f, 40)},
         .lines = {fmt(leftframes, 10, 40), leftnear20},
         .abnormal = {21}},
        {.what = "falling hand, only a foutM frame: near it",
         .reports = {in(10, 100.0f), out(20, -0.4f, -0.3f), out(30, -0.2f, 0.1f), in(40, 0.0f, 40)},
         .lines = {fmt(leftframes, 10, 40), fmt("                       (abnormal posing: near %d) ", 30)},
         .abnormal = {30}},
        {.what = "no network frames: the stretch alone, abnormal frame 0",
         .reports = {in(10, 100.0f), out(20, 0.5f, 0.5f, false), in(30, 0.0f, 30)},
         .lines = {fmt(leftframes, 10, 30)},
         .abnormal = {0}},
        {.what = "the hand value stays above 37.5: no diagnosis and no abnormal frame",
         .reports = {in(10, 100.0f), out(20, 0.5f, 0.5f), in(30, 50.0f, 30)},
         .lines = {fmt(leftframes, 10, 30)}},
        {.what = "a jump inside a run keeps the frame before the run began",
         .reports = {in(10, 100.0f), in(20, 110.0f), in(30, -40.0f, 30)},
         .lines = {fmt(leftframes, -1, 30)},
         .abnormal = {0}},
        {.what = "a network row broken by a key in the window starts again after it",
         .reports = {in(10, 100.0f), out(20, 0.4f, -0.2f), in(25, 90.0f), out(30, 0.3f, -0.2f), out(40, -0.1f, 0.5f),
                     in(60, -40.0f, 60)},
         .lines = {fmt(leftframes, 25, 60), range3040},
         .abnormal = {40}},
        {.what = "right side",
         .reports = falling(),
         .lines = {fmt("Right arm (between shoulder and wrist):  frames %d - %d ", 10, 60), range3040},
         .abnormal = {40},
         .side = 3},
        {.what = "sleeve mode",
         .reports = falling(),
         .lines = {fmt(leftframes, 10, 60), range3040},
         .abnormal = {40},
         .mode = 0xEF},
        {.what = "Japanese",
         .reports = falling(),
         .lines = {fmt("(L)左腕-左手首間: フレーム %d - %d 間"_sj, 10, 60), "               (ポーズ異常 30 - 40 間) "_sj},
         .abnormal = {40},
         .japanese = true},
        {.what = "Japanese near frame, right side",
         .reports = {in(10, 100.0f), out(20, 0.4f, -0.3f), out(30, -0.2f, -0.1f), in(40, 0.0f, 40)},
         .lines = {fmt("(R)右腕-右手首間: フレーム %d - %d 間"_sj, 10, 40), fmt("               (ポーズ異常 %d 付近) "_sj, 20)},
         .abnormal = {21},
         .side = 3,
         .japanese = true},
        {.what = "a jump at a reset frame is not reported", .reports = falling(), .resets = {5, 60}},
        {.what = "a reset frame of the other side does not count",
         .reports = falling(),
         .lines = {fmt(leftframes, 10, 60), range3040},
         .abnormal = {40},
         .otherresets = {60}},
        {.what = "with 29 lines standing both lines are still added",
         .reports = falling(),
         .lines = {fmt(leftframes, 10, 60), range3040},
         .abnormal = {40},
         .presetlines = 29},
        {.what = "with 30 lines standing nothing is added", .reports = falling(), .presetlines = 30},
        {.what = "a full abnormal list takes no more frames",
         .reports = falling(),
         .lines = {fmt(leftframes, 10, 60), range3040},
         .presetabnormal = 64},
        {.what = "the plain modes never report", .reports = falling(), .mode = 0},
        {.what = "no side, no report", .reports = falling(), .side = 0},
    };

    for (const row& r : rows) {
        SCOPED_TRACE(r.what);
        // Both clears run per row, so lines and abnormal frames of the row before never count.
        clearreport();
        clearabnormal();
        // Both flags move together; 0xFF switches the expected text to the Shift-JIS Japanese
        // lines.
        japaneseuser = sjisconsole = r.japanese ? 0xFF : 0;
        // Copies the frames into a global reset list and sets its count; an empty vector sets the
        // count to 0, so every row writes both sides.
        auto setresets = [](const std::vector<std::int32_t>& frames, std::int32_t* list, std::int32_t* n) {
            for (std::size_t k = 0; k < frames.size(); k++) list[k] = frames[k];
            *n = static_cast<std::int32_t>(frames.size());
        };
        // The row's resets go to its own side and otherresets to the other side, so a reset at 60
        // silences falling() on the reporting side only.
        if (r.side == 3) {
            setresets(r.resets, resetframesR, &numresetframesR);
            setresets(r.otherresets, resetframesL, &numresetframesL);
        } else {
            setresets(r.resets, resetframesL, &numresetframesL);
            setresets(r.otherresets, resetframesR, &numresetframesR);
        }
        // Presets the warning count without filling lines; with 30 standing the watch adds
        // nothing, with 29 it still adds both lines.
        numtwistwarn = r.presetlines;
        // The side's abnormal list and count, which the row presets and then checks.
        std::int32_t* abn = r.side == 3 ? abnormalframesR : abnormalframesL;
        std::int32_t* nabn = r.side == 3 ? &numabnormalframesR : &numabnormalframesL;
        *nabn = r.presetabnormal;

        // A fresh state per row, initialised before the first step.
        twistwatchstate w;
        twistwatchinit(&w);
        // In-window keys always pass 0xFF as the network flag; others pass it only while nn is
        // set.
        for (const report& rep : r.reports)
            twistwatchstep(&w, rep.frame, rep.inrange ? 0xFF : 0, rep.inrange || rep.nn ? 0xFF : 0, rep.foutP,
                           rep.foutM, rep.hand, rep.jump, r.mode, r.side);

        // Only lines added past the preset count are compared.
        ASSERT_EQ(numtwistwarn - r.presetlines, static_cast<int>(r.lines.size()));
        for (std::size_t k = 0; k < r.lines.size(); k++) {
            // The console list and the dialog list must hold the same text.
            EXPECT_EQ(std::string(twistwarnlist[static_cast<std::size_t>(r.presetlines) + k]), r.lines[k]);
            EXPECT_EQ(std::string(twistwarnlistdlg[static_cast<std::size_t>(r.presetlines) + k]), r.lines[k]);
        }
        // With 64 preset the side takes no more frames, so that row expects none added although
        // its lines appear.
        ASSERT_EQ(*nabn - r.presetabnormal, static_cast<std::int32_t>(r.abnormal.size()));
        for (std::size_t k = 0; k < r.abnormal.size(); k++)
            EXPECT_EQ(abn[static_cast<std::size_t>(r.presetabnormal) + k], r.abnormal[k]);
        // The other side's count must stay zero, so no row reports on the wrong side.
        std::int32_t other = r.side == 3 ? numabnormalframesL : numabnormalframesR;
        EXPECT_EQ(other, 0);
    }
}

// The watch starts with every frame -1, every hand value 0 and nothing followed.
TEST(twistwatchinit, StartsWithNoFramesAndNothingFollowed)
{
    twistwatchstate w;
    // The 0x5A fill makes every field nonzero beforehand, so each check below sees a value that
    // init wrote.
    std::memset(&w, 0x5A, sizeof w);
    twistwatchinit(&w);
    for (std::int32_t f : {w.lastInRangeFrame, w.runStartFrame, w.pLast, w.mLast, w.pFirst, w.mFirst, w.pLastF,
                           w.mLastF, w.pFirstF, w.mFirstF})
        EXPECT_EQ(f, -1);
    for (float h : {w.lastInRangeHand, w.handBefore, w.handAfter}) EXPECT_EQ(h, 0.0f);
    for (std::uint8_t b : {w.prevInRange, w.trackP, w.trackM, w.pendP, w.pendM}) EXPECT_EQ(b, 0);
}
