// The error of a tuned mix against the exact composite, and the keys it inserts.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "tests/toolkit/mixtest.h"

namespace {

class MixError : public MixTest {};

constexpr double pi = 3.141592653589793;
constexpr int unwritten = -12345;
constexpr float unwrittenf = -77.0f;

// Ends the process when a test runs longer than its limit: a loop that does not end
// then fails instead of hanging the run.
class watchdog {
public:
    explicit watchdog(int seconds)
        : thread_([this, seconds] {
              std::unique_lock<std::mutex> lock(mutex_);
              if (!cv_.wait_for(lock, std::chrono::seconds(seconds), [this] { return done_; })) {
                  std::fprintf(stderr, "watchdog: the test ran longer than %d s\n", seconds);
                  std::abort();
              }
          })
    {
    }
    ~watchdog()
    {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            done_ = true;
        }
        cv_.notify_one();
        thread_.join();
    }

private:
    std::mutex mutex_;
    std::condition_variable cv_;
    bool done_ = false;
    std::thread thread_;  // last: it starts once the others exist
};

}  // namespace

TEST(vmdmixerrframe, KeyFrameFromTheTwoWorstOffsets)
{
    struct framecase {
        int best, second, single, expected;
    };
    const std::vector<framecase> cases{
        {10, 5, 0, 8},  {5, 10, 0, 7},  {10, 9, 0, 10}, {9, 10, 0, 9}, {10, -1, 0, 10}, {3, 1, 0, 2},
        {1, 3, 0, 2},   {2, 9, 0, 5},   {9, 2, 0, 6},   {10, 5, 1, 10}, {0, 7, 1, 0},  {4, 4, 0, 4},
    };
    for (const framecase& c : cases)
        EXPECT_EQ(vmdmixerrframe(c.best, c.second, c.single), c.expected)
            << c.best << " " << c.second << " " << c.single;
}

TEST_F(MixError, SpanOfOneFrameIsNeverMeasured)
{
    buildtrack(tkA, {{0}, {1, {0, 0, 0}, axisangle(1, 0, 0, 90), {100, 0, 127, 30}}, {2}});
    buildtrack(tkB, {{0, {0, 1, 0}}, {1, {0, 3, 0}, axisangle(0, 1, 0, 60)}, {2}});
    ASSERT_EQ(mixMAB(0.001f), 3);
    for (int span : {0, 1}) {
        int frame = unwritten;
        float ang = unwrittenf;
        EXPECT_EQ(measureMAB(&frame, &ang, span, -1), 0);
        EXPECT_EQ(frame, 0);
        EXPECT_EQ(ang, 0.0f);
    }
}

TEST_F(MixError, BadArgumentsWriteNothing)
{
    buildtrack(tkA, {{0}, {10, {0, 0, 0}, axisangle(1, 0, 0, 90)}, {20}});
    buildtrack(tkB, {{0}, {10}, {20}});
    ASSERT_EQ(mixMAB(1e9f), 3);
    bonetrack& m = mixtrack(tkM);
    bonetrack& b = mixtrack(tkB);
    struct argcase {
        int blkno, calframeN, countM, countB;
        std::string line;
    };
    const std::vector<argcase> cases{
        {0, 11, 3, 3, "Err: calframeN is not in ((0) 0 <= 11 <= 10 (1)). \n"},
        {-1, -1, 3, 3, "Err: blkno<0. (-1) \n"},
        {2, -1, 3, 3, "Err: (blkno+1)>(maxmixblocknow-1). (2) \n"},
        {0, -1, 3, 2, "Err: maxarmblock (3) != maxtwistblock (2) \n"},
        {0, -1, 2, 3, "Err: maxmixblock (2) != maxarmblock (3) \n"},
    };
    for (const argcase& c : cases) {
        m.count = c.countM;
        b.count = c.countB;
        for (int mode : {0, 3}) {
            int frame = unwritten;
            float ang = unwrittenf;
            capture();
            EXPECT_EQ(measureMAB(&frame, &ang, c.blkno, c.calframeN, mode), -1);
            EXPECT_EQ(captured(), c.line);
            EXPECT_EQ(frame, unwritten);
            EXPECT_EQ(ang, unwrittenf);
        }
    }
}

TEST_F(MixError, SingleOffsetExaminesThatOffsetAlone)
{
    // Rotations alone: the error over all inner frames is the largest of the single
    // offsets'.
    buildtrack(tkA, {{0}, {10, {0, 0, 0}, axisangle(1, 0, 0, 80), {90, 5, 100, 60}}});
    buildtrack(tkB, {{0}, {10, {0, 0, 0}, axisangle(0, 1, 0, 50), {10, 70, 50, 127}}});
    ASSERT_EQ(mixMAB(1e9f), 2);
    for (int mode : {0, 3}) {
        mixtrack(tkM).count = 0;
        ASSERT_EQ(mixMAB(1e9f, mode), 2);
        float worst = 0.0f;
        for (int k = 0; k <= 10; k++) {
            int frame = unwritten;
            float ang = unwrittenf;
            ASSERT_EQ(measureMAB(&frame, &ang, 0, k, mode), 0);
            EXPECT_EQ(frame, k);
            if (k == 0 || k == 10) {
                EXPECT_LT(ang, 1e-3) << "at a key the mix is the composite";
            }
            if (k > 0 && k < 10) worst = std::max(worst, ang);
        }
        int frame = unwritten;
        float ang = unwrittenf;
        ASSERT_EQ(measureMAB(&frame, &ang, 0, -1, mode), 0);
        EXPECT_EQ(ang, worst) << mode;
        EXPECT_GT(ang, 0.0f);
        EXPECT_GE(frame, 1);
        EXPECT_LE(frame, 9);
    }
}

TEST_F(MixError, StillRotationsAreNotMeasured)
{
    // Positions that move along a curve M cannot follow (its X curve is set linear):
    // still no error, as long as no rotation moves.
    buildtrack(tkA, {{0, {0, 0, 0}, axisangle(0, 0, 1, 30)},
                     {20, {10, 0, 0}, axisangle(0, 0, 1, 30), lin, {100, 0, 127, 30}}});
    buildtrack(tkB, {{0, {0, 1, 0}}, {20, {0, -4, 0}, {-0.0f, 0, 0, 1}, lin, lin, {90, 5, 100, 60}}});
    ASSERT_EQ(mixMAB(1e9f), 2);
    vmdsetbezierX(mixtrack(tkM).keys, 1, 20, 20, 107, 107);
    vmdsetbezierY(mixtrack(tkM).keys, 1, 20, 20, 107, 107);
    for (int mode : {0, 3}) {
        int frame = unwritten;
        float ang = unwrittenf;
        EXPECT_EQ(measureMAB(&frame, &ang, 0, -1, mode), 0);
        EXPECT_EQ(frame, 0);
        EXPECT_EQ(ang, 0.0f);
    }
    EXPECT_EQ(mixMAB(0.001f), 0) << "and the mixing inserts nothing";
}

TEST_F(MixError, PositionDeviationOutweighsRotationError)
{
    // A moves along eased X and Z curves and turns 1 degree, so the span is measured;
    // M's X and Z curves are then made linear, off the composite. Where both deviate,
    // z, the later component, gives the error.
    const curve4 easex{90, 5, 100, 60};
    const curve4 easez{10, 70, 50, 127};
    const int n = 20;
    buildtrack(tkA, {{0}, {n, {10, 0, -3}, axisangle(0, 0, 1, 1), lin, easex, lin, easez}});
    buildtrack(tkB, {{0}, {n}});
    ASSERT_EQ(mixMAB(1e9f), 2);
    vmdsetbezierX(mixtrack(tkM).keys, 1, 20, 20, 107, 107);
    vmdsetbezierZ(mixtrack(tkM).keys, 1, 20, 20, 107, 107);
    auto deviation = [n](int k, double end, const curve4& c) {
        const double x = 127.0 * k / n;
        return std::fabs(end * k / n - end * refcurve(x, c[0], c[1], c[2], c[3]) / 127.0);
    };
    float worst = 0.0f;
    int bothdeviate = 0;
    for (int k = 1; k < n; k++) {
        const double dx = deviation(k, 10.0, easex);
        const double dz = deviation(k, -3.0, easez);
        int frame = unwritten;
        float ang = unwrittenf;
        ASSERT_EQ(measureMAB(&frame, &ang, 0, k), 0);
        worst = std::max(worst, ang);
        if (std::fabs(dx - 0.06) < 1e-4 || std::fabs(dz - 0.06) < 1e-4) continue;  // too close to call
        if (dz > 0.06)
            EXPECT_NEAR(ang, 90.0 + dz, 2e-4) << "offset " << k;
        else if (dx > 0.06)
            EXPECT_NEAR(ang, 90.0 + dx, 2e-4) << "offset " << k;
        else
            EXPECT_LT(ang, 0.1) << "offset " << k;
        if (dx > 0.06 && dz > 0.06 && dx > dz) bothdeviate++;
    }
    EXPECT_GT(bothdeviate, 2) << "offsets where the later, smaller deviation wins";
    int frame = unwritten;
    float ang = unwrittenf;
    ASSERT_EQ(measureMAB(&frame, &ang, 0, -1), 0);
    EXPECT_EQ(ang, worst);

    // A larger admittance hides the deviations; only the small rotation error is left.
    ErrorAdmittancePosition = 100.0f;
    ASSERT_EQ(measureMAB(&frame, &ang, 0, -1), 0);
    EXPECT_LT(ang, 0.1f);
}

TEST_F(MixError, TurnBackOfTheCompositeGetsAKeyAtTheTurn)
{
    // A turns 170 degrees about Z, B hangs at (1, 0, 0): the composite y = sin(angle)
    // rises to 1 and falls back to 0.17 inside the span.
    const int n = 20;
    buildtrack(tkA, {{0}, {n, {0, 0, 0}, axisangle(0, 0, 1, 170)}});
    buildtrack(tkB, {{0, {1, 0, 0}}, {n, {1, 0, 0}}});
    copytrack(tkA0, tkA);
    copytrack(tkB0, tkB);
    ASSERT_EQ(mixMAB(1e9f), 2);
    int turn = 0;
    for (int k = 1; k < n; k++)
        if (std::sin(170.0 * k / n * pi / 180.0) > std::sin(170.0 * turn / n * pi / 180.0)) turn = k;
    int frame = unwritten;
    float ang = unwrittenf;
    ASSERT_EQ(measureMAB(&frame, &ang, 0, -1), 0);
    EXPECT_GE(ang, 100.0f);
    EXPECT_LE(std::abs(frame - turn), 1) << "turn at " << turn;

    // Mixing fresh copies puts its first key there.
    copytrack(tkA, tkA0);
    copytrack(tkB, tkB0);
    mixtrack(tkM).count = 0;
    ASSERT_GT(mixMAB(99.0f), 2);
    std::vector<int> frames = framesof(mixtrack(tkM));
    EXPECT_NE(std::find(frames.begin(), frames.end(), frame), frames.end());
    EXPECT_EQ(framesof(mixtrack(tkA)), frames);
    EXPECT_EQ(framesof(mixtrack(tkB)), frames);
}

TEST_F(MixError, ErrorEqualToTheThresholdInsertsNothing)
{
    auto fresh = [] {
        buildtrack(tkA, {{0}, {20, {0, 0, 0}, axisangle(1, 0, 0, 80), {90, 5, 100, 60}}});
        buildtrack(tkB, {{0}, {20, {0, 0, 0}, axisangle(0, 1, 0, 50), {10, 70, 50, 127}}});
        mixtrack(tkM).count = 0;
    };
    for (int mode : {0, 3}) {
        fresh();
        ASSERT_EQ(mixMAB(1e9f, mode), 2);
        int frame = 0;
        float e = 0.0f;
        ASSERT_EQ(measureMAB(&frame, &e, 0, -1, mode), 0);
        ASSERT_GT(e, 0.0f);
        fresh();
        EXPECT_EQ(mixMAB(e, mode), 2) << "threshold " << e;
        fresh();
        EXPECT_GT(mixMAB(std::nextafter(e, 0.0f), mode), 2) << "threshold just below " << e;
    }
}

TEST_F(MixError, FullTrackMovesOnToTheNextSpanAndSaysSoOnce)
{
    watchdog limit(60);
    // Full tracks of keys one frame apart, then one span of 50 frames whose error
    // calls for a key that no track has room for.
    bonetrack& a = mixtrack(tkA);
    bonetrack& b = mixtrack(tkB);
    for (bonetrack* t : {&a, &b}) {
        t->count = trackmaxkeys;
        for (int i = 0; i < trackmaxkeys - 1; i++) {
            t->keys[i] = makekey("full", i);
            t->flags[i] = 0xFF;
        }
        t->keys[trackmaxkeys - 1] = makekey("full", 32815);
        t->flags[trackmaxkeys - 1] = 0xFF;
    }
    a.keys[trackmaxkeys - 1].rot = axisangle(1, 0, 0, 90);
    b.keys[trackmaxkeys - 1].pos = vec3{0, 1, 0};
    bonetrack& m = mixtrack(tkM);
    m.count = 0;
    capture();
    EXPECT_EQ(mixMAB(1.5f), trackmaxkeys);
    EXPECT_EQ(captured(), "") << "no line a span";
    // The error left is told once, with the span it lies in.
    capture();
    mixerrorleftreport();
    mixerrorleftreport();
    const std::string out = captured();
    const std::string head = " Attn: mixing left errors above the accuracy in [full]: the largest found ";
    ASSERT_EQ(out.substr(0, head.size()), head) << out;
    EXPECT_NE(out.find(" of [full] (a full track). \n"), std::string::npos) << out;
    EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 1) << out;
    const int at = std::atoi(out.c_str() + out.find(" at frame ") + 10);
    EXPECT_GT(at, 32765);
    EXPECT_LT(at, 32815);
    EXPECT_EQ(m.count, trackmaxkeys);
    EXPECT_EQ(a.count, trackmaxkeys);
    EXPECT_EQ(b.count, trackmaxkeys);
    EXPECT_EQ(a.keys[trackmaxkeys - 1].frame, 32815);
    EXPECT_EQ(m.keys[trackmaxkeys - 2].frame, 32765);
}

// Spans up to the last frame a VMD can hold, where a measurement used to take some
// two billion evaluations, against the same shape on a span of 100,001 frames (the
// longest one examined at every inner frame): the error depends on the time ratio
// alone, so both find the same largest error at nearly the same ratio.
TEST_F(MixError, SpanOfAnyLengthIsMeasuredByItsShape)
{
    const int shortspan = 100001;
    const int longspan = 2147483647;
    const int stride = (longspan - 2) / 100000 + 1;
    struct shapecase {
        const char* what;
        int mode;
        bool position;  // the error is a position deviation (90 + ...), else a rotation's
    };
    const std::vector<shapecase> cases{
        {"eased rotations, A·B", 0, false},
        {"eased rotations, B·A", 3, false},
        {"a composite position off the mix's path", 0, true},
    };
    // The error and the key's frame of span 0 of length n, as a ratio of n.
    auto measure = [](const shapecase& c, int n, float* ang, double* ratio) {
        if (c.position) {
            // A turns 170 degrees about Z, B hangs at (1, 0, 0): the composite runs on
            // an arc, the mix's positions on their straight line.
            buildtrack(tkA, {{0}, {n, {0, 0, 0}, axisangle(0, 0, 1, 170)}});
            buildtrack(tkB, {{0, {1, 0, 0}}, {n, {1, 0, 0}}});
        } else {
            buildtrack(tkA, {{0}, {n, {0, 0, 0}, axisangle(1, 0, 0, 80), {90, 5, 100, 60}}});
            buildtrack(tkB, {{0}, {n, {0, 0, 0}, axisangle(0, 1, 0, 50), {10, 70, 50, 127}}});
        }
        mixtrack(tkM).count = 0;
        ASSERT_EQ(mixMAB(1e9f, c.mode), 2);
        int frame = unwritten;
        *ang = unwrittenf;
        ASSERT_EQ(measureMAB(&frame, ang, 0, -1, c.mode), 0);
        EXPECT_GT(frame, 0);
        EXPECT_LT(frame, n);
        if (n > shortspan) {
            EXPECT_EQ(frame % stride, 0) << "an offset that was examined: " << frame;
        }
        *ratio = static_cast<double>(frame) / n;
    };
    for (const shapecase& c : cases) {
        SCOPED_TRACE(c.what);
        float longang = 0.0f;
        double longratio = 0.0;
        measure(c, longspan, &longang, &longratio);
        float shortang = 0.0f;
        double shortratio = 0.0;
        measure(c, shortspan, &shortang, &shortratio);
        EXPECT_GT(shortang, c.position ? 90.0f : 1.0f);
        EXPECT_NEAR(longang, shortang, 1e-3 * shortang);
        EXPECT_NEAR(longratio, shortratio, 1e-3);
    }
}

// The whole mix over a span that ends at the last frame: the insertion measures the
// span again after every key it puts in, and leaves every span within the threshold.
TEST_F(MixError, MixUpToTheLastFrameEndsWithEverySpanWithinTheThreshold)
{
    const int last = 2147483647;
    buildtrack(tkA, {{0}, {30, {0, 0, 0}, axisangle(1, 0, 0, 40)},
                     {last, {0, 0, 0}, axisangle(1, 0, 0, 100), {90, 5, 100, 60}}});
    buildtrack(tkB, {{0}, {30, {0, 0, 0}, axisangle(0, 1, 0, 20)},
                     {last, {0, 0, 0}, axisangle(0, 1, 0, 60), {10, 70, 50, 127}}});
    const int count = mixMAB(1.5f);
    ASSERT_GT(count, 3) << "keys inserted into the long span";
    const std::vector<int> frames = framesof(mixtrack(tkM));
    EXPECT_EQ(framesof(mixtrack(tkA)), frames);
    EXPECT_EQ(framesof(mixtrack(tkB)), frames);
    EXPECT_EQ(frames.front(), 0);
    EXPECT_EQ(frames.back(), last);
    for (std::size_t i = 1; i < frames.size(); i++) EXPECT_LT(frames[i - 1], frames[i]);
    for (int span = 0; span + 1 < count; span++) {
        int frame = unwritten;
        float ang = unwrittenf;
        ASSERT_EQ(measureMAB(&frame, &ang, span, -1), 0);
        EXPECT_LE(ang, 1.5f) << "span " << span << " from frame " << frames[static_cast<std::size_t>(span)];
    }
}

// Accuracy 0 on a mix whose last keys lie near the last frame a VMD can hold: the
// error there is float rounding, which no division removes, so such a mix used to
// divide the long span until its pieces stopped turning (thousands of keys, each
// after a measurement of 100,000 offsets). It ends now, keeps the keys at the ends
// of the long span and the motion of both sources, records that it left spans as
// they are, and inserts nothing where the composite is exact.
TEST_F(MixError, AccuracyZeroOnAFarSpanEndsAndKeepsTheMotion)
{
    watchdog limit(120);
    const int far = 2147483000;
    struct farcase {
        const char* what;
        quat b30, bfar;  // B's rotations at frames 30 and far (identity at 0)
        bool keysadded;  // the composite strays from every single curve: keys go in
    };
    const std::vector<farcase> cases{
        {"B still: the composite is the mix's own slerp", axisangle(0, 1, 0, 0), axisangle(0, 1, 0, 0), false},
        {"B turning in both spans", axisangle(0, 1, 0, 20), axisangle(0, 1, 0, 60), true},
    };
    for (const farcase& c : cases) {
        SCOPED_TRACE(c.what);
        buildtrack(tkA, {{0}, {30, {0, 0, 0}, axisangle(1, 0, 0, 40)}, {far, {0, 0, 0}, axisangle(1, 0, 0, 100)}},
                   "arm");
        buildtrack(tkB, {{0}, {30, {0, 0, 0}, c.b30}, {far, {0, 0, 0}, c.bfar}}, "twist");
        copytrack(tkA0, tkA);
        copytrack(tkB0, tkB);
        mixtrack(tkM).count = 0;
        capture();
        const int added = mixMAB(0.0f);
        const std::string out = captured();

        const std::vector<int> frames = framesof(mixtrack(tkM));
        EXPECT_EQ(framesof(mixtrack(tkA)), frames);
        EXPECT_EQ(framesof(mixtrack(tkB)), frames);
        ASSERT_GE(frames.size(), 3u);
        EXPECT_EQ(frames.front(), 0);
        EXPECT_EQ(std::count(frames.begin(), frames.end(), 30), 1);
        EXPECT_EQ(frames.back(), far);
        for (std::size_t i = 1; i < frames.size(); i++) EXPECT_LT(frames[i - 1], frames[i]);
        if (c.keysadded)
            EXPECT_GT(added, 3);
        else
            EXPECT_EQ(added, 3) << out;

        // The sources move as before: every frame of the short span, and frames
        // spread over the long one with those next to every key put in.
        std::vector<int> at;
        for (int f = 0; f <= 40; f++) at.push_back(f);
        for (int k = 0; k <= 4096; k++) at.push_back(30 + static_cast<int>((static_cast<double>(far) - 30) * k / 4096));
        for (std::size_t i = 1; i + 1 < frames.size(); i++)
            for (int d : {-1, 0, 1}) at.push_back(frames[i] + d);
        for (int src : {tkA, tkB}) {
            const bonetrack& was = mixtrack(src == tkA ? tkA0 : tkB0);
            const bonetrack& now = mixtrack(src);
            double worst = 0.0;
            for (int f : at) {
                quat before;
                quat after;
                ASSERT_GE(vmdcalrotatframe(&before, 0, was.keys, was.count, f), 0);
                ASSERT_GE(vmdcalrotatframe(&after, 0, now.keys, now.count, f), 0);
                worst = std::max(worst, degreesbetween(before, after));
            }
            EXPECT_LT(worst, 0.01) << (src == tkA ? "A" : "B");
        }
    }
    EXPECT_NE(mixerrorleft.why, 0) << "the spans left are recorded for the notice";
    EXPECT_EQ(std::string(mixerrorleft.bone[0].data()), "arm");
}

// Mixes of two bones that leave errors (float rounding over a span to the last
// frames) are told in one line, which names both bones and the largest error; the
// mixing itself prints nothing of it.
TEST_F(MixError, ErrorsLeftAreToldInOneLine)
{
    watchdog limit(60);
    const int far = 2147483000;
    capture();
    for (const char* bone : {"arm", "elbow"}) {
        buildtrack(tkA, {{0}, {far, {0, 0, 0}, axisangle(1, 0, 0, 100)}}, bone);
        buildtrack(tkB, {{0, {0, 0, 0}, axisangle(0, 1, 0, 20)}, {far, {0, 0, 0}, axisangle(0, 1, 0, 20)}}, "twist");
        mixtrack(tkM).count = 0;
        EXPECT_EQ(mixMAB(0.0f), 2);
    }
    EXPECT_EQ(captured(), "");
    capture();
    mixerrorleftreport();
    mixerrorleftreport();  // the record was cleared by the first
    const std::string out = captured();
    const std::string head = " Attn: mixing left errors above the accuracy in [arm] [elbow]: the largest found ";
    EXPECT_EQ(out.substr(0, head.size()), head) << out;
    EXPECT_NE(out.find("(below what float rotations tell apart, measured coarsely). \n"), std::string::npos) << out;
    EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 1) << out;
}

// A motion slowed in time at accuracy 0: every span of a few hundred to a couple of
// thousand frames calls for keys wherever the mix strays at all, thousands of them,
// far more than a key's worth each. The mix puts them all in (the track has room),
// leaves no span with any error, and at every frame both sources keep their motion
// and the mix follows their composite, within what byte curves cut again and again
// can hold.
TEST_F(MixError, SlowedMotionAtAccuracyZeroKeepsNoErrorWhereTheTrackHasRoom)
{
    watchdog limit(120);
    const int last = 5000;
    const std::vector<mixkeyinit> arm{
        {0},
        {700, {0, 0, 0}, axisangle(1, 0.2f, 0, 50), {90, 5, 100, 60}},
        {1900, {0, 0, 0}, axisangle(0.3f, 1, 0, -40), {10, 70, 50, 127}},
        {2300, {0, 0, 0}, axisangle(0, 0.4f, 1, 75), {64, 10, 64, 117}},
        {4100, {0, 0, 0}, axisangle(1, 1, 0, 20), {40, 60, 80, 100}},
        {last, {0, 0, 0}, axisangle(0.5f, 0, 1, -60), {100, 10, 27, 117}},
    };
    const std::vector<mixkeyinit> twist{
        {0},
        {700, {0, 0, 0}, axisangle(0.8f, -0.57f, 0, 30), {30, 50, 90, 100}},
        {1900, {0, 0, 0}, axisangle(0.8f, -0.57f, 0, -25), {40, 10, 90, 120}},
        {2300, {0, 0, 0}, axisangle(0.8f, -0.57f, 0, 60), lin},
        {4100, {0, 0, 0}, axisangle(0.8f, -0.57f, 0, -10), {100, 20, 30, 110}},
        {last, {0, 0, 0}, axisangle(0.8f, -0.57f, 0, 45), {20, 40, 100, 90}},
    };
    buildtrack(tkA, arm, "arm");
    buildtrack(tkB, twist, "twist");
    copytrack(tkA0, tkA);
    copytrack(tkB0, tkB);
    mixtrack(tkM).count = 0;
    capture();
    const int count = mixMAB(0.0f);
    captured();
    EXPECT_GT(count, 6 + 1024 + 32 * 6) << "more keys than a share of a key's worth each";
    EXPECT_LT(count, trackmaxkeys);
    EXPECT_EQ(mixerrorleft.why, 0) << "nothing left above the accuracy";
    const std::vector<int> frames = framesof(mixtrack(tkM));
    EXPECT_EQ(framesof(mixtrack(tkA)), frames);
    EXPECT_EQ(framesof(mixtrack(tkB)), frames);
    for (int span = 0; span + 1 < count; span++) {
        int frame = unwritten;
        float ang = unwrittenf;
        ASSERT_EQ(measureMAB(&frame, &ang, span, -1), 0);
        ASSERT_LE(ang, 0.0f) << "span " << span << " from frame " << frames[static_cast<std::size_t>(span)];
    }
    const bonetrack& a0 = mixtrack(tkA0);
    const bonetrack& b0 = mixtrack(tkB0);
    double worst[3] = {0.0, 0.0, 0.0};  // A, B, the mix against the first composite
    int at[5] = {0, 0, 0, 0, 0};         // the span each search starts from
    for (int f = 0; f <= last; f++) {
        quat was[2], now[3];
        at[0] = vmdcalrotatframe(&was[0], at[0], a0.keys, a0.count, f);
        at[1] = vmdcalrotatframe(&was[1], at[1], b0.keys, b0.count, f);
        for (int k = 0; k < 3; k++) {
            const bonetrack& t = mixtrack(k == 0 ? tkA : k == 1 ? tkB : tkM);
            at[2 + k] = vmdcalrotatframe(&now[k], at[2 + k], t.keys, t.count, f);
        }
        for (int k : at) ASSERT_GE(k, 0);
        quat composite;
        quat pos{0, 0, 0, 0};
        const quat zero{0, 0, 0, 0};
        bonecompose(&composite, &pos, &was[0], &zero, &was[1], &zero, 0);
        worst[0] = std::max(worst[0], degreesbetween(was[0], now[0]));
        worst[1] = std::max(worst[1], degreesbetween(was[1], now[1]));
        worst[2] = std::max(worst[2], degreesbetween(composite, now[2]));
    }
    EXPECT_LT(worst[0], 0.25) << "A";
    EXPECT_LT(worst[1], 0.25) << "B";
    EXPECT_LT(worst[2], 0.25) << "the mix";
}

// Two keys 100,000 frames apart, with positions near 100,000 and strongly curved
// interpolation: the composite swings far out and turns back some hundreds of times,
// each turn calling for a key near the start of the rest of the span, which used to
// be measured again at every frame after each key (minutes for one bone). The mix
// measures such a span coarsely once it has measured it often enough, still puts
// keys where the coarse measure finds the error, keeps both sources' motion and the
// ends, and records that it measured coarsely.
TEST_F(MixError, SwingingCompositeOverALongSpanEndsMeasuredCoarsely)
{
    watchdog limit(240);
    const int last = 100000;
    const quat armturn = axisangle(-0.76698f, -0.29101f, -0.16961f, 359);
    const quat twistturn = axisangle(-0.96367f, -0.65585f, -0.47953f, 90);
    for (float threshold : {0.0f, 1.5f}) {
        SCOPED_TRACE(threshold);
        buildtrack(tkA, {{0}, {last, {100000, 10, 1000}, armturn, {127, 127, 127, 127}, {70, 110, 85, 124},
                               {70, 110, 85, 124}, {70, 110, 85, 124}}}, "arm");
        buildtrack(tkB, {{0}, {last, {10, 100000, 10}, twistturn, {20, 20, 107, 107}, {127, 127, 127, 0},
                               {127, 127, 127, 0}, {127, 127, 127, 0}}}, "twist");
        copytrack(tkA0, tkA);
        copytrack(tkB0, tkB);
        mixtrack(tkM).count = 0;
        mixerrorleftclear();
        capture();
        const int count = mixMAB(threshold);
        captured();
        EXPECT_GT(count, 100) << "keys where the coarse measure finds the error";
        EXPECT_NE(mixerrorleft.why & 4, 0) << "measured coarsely";
        // At accuracy 0 the keys a coarse mix may put in run out, with an error seen
        // left; at 1.5 the coarse measure finds every span within it, which it cannot
        // vouch for between its offsets.
        capture();
        mixerrorleftreport();
        const std::string line = captured();
        const std::string head = threshold == 0.0f
                                     ? " Attn: mixing left errors above the accuracy in [arm]: the largest found "
                                     : " Attn: mixing may have left errors above the accuracy in [arm] (measured "
                                       "coarsely). \n";
        EXPECT_EQ(line.substr(0, head.size()), head) << line;
        const std::vector<int> frames = framesof(mixtrack(tkM));
        EXPECT_EQ(framesof(mixtrack(tkA)), frames);
        EXPECT_EQ(framesof(mixtrack(tkB)), frames);
        EXPECT_EQ(frames.front(), 0);
        EXPECT_EQ(frames.back(), last);
        for (int src : {tkA, tkB}) {
            const bonetrack& was = mixtrack(src == tkA ? tkA0 : tkB0);
            const bonetrack& now = mixtrack(src);
            double worst = 0.0;
            int spanwas = 0;
            int spannow = 0;
            for (int f = 0; f <= last; f++) {
                quat before;
                quat after;
                spanwas = vmdcalrotatframe(&before, spanwas, was.keys, was.count, f);
                spannow = vmdcalrotatframe(&after, spannow, now.keys, now.count, f);
                ASSERT_GE(spanwas, 0);
                ASSERT_GE(spannow, 0);
                worst = std::max(worst, degreesbetween(before, after));
            }
            EXPECT_LT(worst, 0.01) << (src == tkA ? "A" : "B");
        }
    }
}
