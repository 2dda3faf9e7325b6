#include <algorithm>
#include <cmath>
#include <random>

#include <gtest/gtest.h>

#include "platform/platform.h"
#include "support/support.h"
#include "tests/toolkit/tracktest.h"

namespace {

constexpr float starthandle = 42.333332f;

struct fitcase {
    float ka, kb;
    float xs[3], ys[3];
};

struct fitresult {
    float x1, y1, x2, y2;
    int rounds;
};

fitresult fit(const fitcase& c, int maxrounds = 1000)
{
    fitresult r{-1, -1, -1, -1, -1};
    EXPECT_EQ(bezierfitrounds(&r.x1, &r.y1, &r.x2, &r.y2, c.ka, c.kb, 3, c.xs, c.ys, maxrounds, &r.rounds), 0);
    return r;
}

void expectsame(const fitresult& a, const fitresult& b)
{
    EXPECT_EQ(a.x1, b.x1);
    EXPECT_EQ(a.y1, b.y1);
    EXPECT_EQ(a.x2, b.x2);
    EXPECT_EQ(a.y2, b.y2);
    EXPECT_EQ(a.rounds, b.rounds);
}

// Samples at the quarter times of a byte curve, with the curve's own end slopes.
fitcase curvecase(float x1, float y1, float x2, float y2)
{
    fitcase c{bezierslope(0, x1, y1, x2, y2), bezierslope(1, x1, y1, x2, y2), {31.75f, 63.5f, 95.25f}, {}};
    for (int i = 0; i < 3; i++) c.ys[i] = bezierinterp(c.xs[i], x1, y1, x2, y2);
    return c;
}

// Keys are injected per test; none survives into the next one.
class Fit : public testing::Test {
protected:
    void SetUp() override { reset(); }
    void TearDown() override { reset(); }
    static void reset()
    {
        plat_clearinjectedkeys();
        keyhit = 0;
    }
    // A seeded scan for a fit that runs well past the first poll at round 64:
    // curves that are flat at both ends.
    static fitcase longfit()
    {
        std::mt19937 gen(31337);
        std::uniform_int_distribution<int> byte(0, 127);
        for (int i = 0; i < 5000; i++) {
            fitcase c = curvecase(static_cast<float>(byte(gen)), 0, static_cast<float>(byte(gen)), 127);
            if (fit(c).rounds >= 200) return c;
        }
        ADD_FAILURE() << "no long fit found";
        return fitcase{};
    }
};

}  // namespace

TEST_F(Fit, StraightCaseIsLinearWithoutSearch)
{
    // Only the first sample is looked at.
    fitcase c{1.000001f, 0.999999f, {10, 60, 90}, {10.0005f, 80, 20}};
    fitresult r = fit(c);
    EXPECT_EQ(r.x1, 20.0f);
    EXPECT_EQ(r.y1, 20.0f);
    EXPECT_EQ(r.x2, 107.0f);
    EXPECT_EQ(r.y2, 107.0f);
    EXPECT_EQ(r.rounds, 0);

    float x1, y1, x2, y2;
    EXPECT_EQ(bezierfit(&x1, &y1, &x2, &y2, 1, 1, 3, c.xs, c.ys), 0);
    EXPECT_EQ(x1, 20.0f);
    EXPECT_EQ(y2, 107.0f);
}

TEST_F(Fit, GoodStartMovesAtMostOnce)
{
    // Samples on the curve of the start handles: the first round's centre is
    // good enough, yet that round may still move one handle by a step or half of it.
    for (float ka : {0.25f, 0.5f, 0.8f}) {
        for (float kb : {0.3f, 0.9f}) {
            float x2 = 127 - starthandle, y2 = 127 - starthandle * kb;
            fitcase c{ka, kb, {31.75f, 63.5f, 95.25f}, {}};
            for (int i = 0; i < 3; i++) c.ys[i] = bezierinterp(c.xs[i], starthandle, starthandle * ka, x2, y2);
            fitresult r = fit(c);
            EXPECT_EQ(r.rounds, 1);
            float d1 = std::fabs(r.x1 - starthandle), d2 = std::fabs((127 - r.x2) - starthandle);
            for (float d : {d1, d2})
                EXPECT_TRUE(d < 1e-4f || std::fabs(d - 8) < 1e-4f || std::fabs(d - 16) < 1e-4f) << d;
        }
    }
}

// The left piece of the dance's span 503-511 of the right elbow, cut at 507: its
// candidates start on the line x2 - x1 = 127/3, where a wrong error once made
// (55, 37, 97, 107) look almost perfect.
TEST_F(Fit, FindsThePieceWhereTheCubicAlmostVanishes)
{
    const double piece[4] = {26.69, 17.91, 60.51, 82.45};
    fitcase c{static_cast<float>(piece[1] / piece[0]), static_cast<float>((127 - piece[3]) / (127 - piece[2])),
              {31.75f, 95.25f, 63.5f}, {}};
    for (int i = 0; i < 3; i++)
        c.ys[i] = static_cast<float>(refcurve(c.xs[i], piece[0], piece[1], piece[2], piece[3]));
    fitresult r = fit(c);
    double worst = 0;
    for (int x = 1; x < 127; x++)
        worst = std::max(worst, std::fabs(refcurve(x, r.x1, r.y1, r.x2, r.y2) - refcurve(x, piece[0], piece[1], piece[2], piece[3])));
    EXPECT_LT(worst, 0.5) << r.x1 << " " << r.y1 << " " << r.x2 << " " << r.y2;
}

TEST_F(Fit, RefitsMostByteCurvesFromTheirSamples)
{
    // The candidates' errors are measured with the parameter solved in double, so
    // nearly every fit reaches the stop error.
    std::mt19937 gen(5);
    std::uniform_int_distribution<int> byte(0, 127);
    constexpr int cases = 1000;
    int good = 0;
    for (int i = 0; i < cases; i++) {
        float cp[4];
        for (float& v : cp) v = static_cast<float>(byte(gen));
        fitcase c = curvecase(cp[0], cp[1], cp[2], cp[3]);
        fitresult r = fit(c);
        double sum = 0;
        for (int k = 0; k < 3; k++) {
            double d = bezierinterp(c.xs[k], r.x1, r.y1, r.x2, r.y2) - c.ys[k];
            sum += d * d;
        }
        if (sum / 3 < 0.015) good++;
    }
    EXPECT_GE(good, cases * 97 / 100);
}

TEST_F(Fit, HandlesFollowTheEndSlopes)
{
    std::mt19937 gen(2024);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    std::uniform_real_distribution<float> value(-20.0f, 147.0f);
    for (int i = 0; i < 300; i++) {
        fitcase c{unit(gen) * 6 - 1.5f,
                  unit(gen) * 6 - 1.5f,
                  {20 + unit(gen) * 20, 50 + unit(gen) * 20, 90 + unit(gen) * 20},
                  {value(gen), value(gen), value(gen)}};
        fitresult r = fit(c);
        for (float v : {r.x1, r.y1, r.x2, r.y2}) {
            EXPECT_GE(v, 0.0f);
            EXPECT_LE(v, 127.0f);
        }
        if (c.ka > 1 && r.y1 > 0 && r.y1 < 127) {
            EXPECT_EQ(r.x1, r.y1 / c.ka);  // y1 is the handle h1, x1 = h1 / ka
        }
        if (c.ka < 0) {
            EXPECT_EQ(r.y1, 0.0f);  // below the start: clamped
        }
        if (c.kb > 1 && r.y2 > 0 && r.y2 < 127) {
            EXPECT_NEAR(127 - r.x2, (127 - r.y2) / c.kb, 1e-4);  // 127 - h2 / kb, rounded
        }
        if (c.kb < 0) {
            EXPECT_EQ(r.y2, 127.0f);
        }
    }
}

TEST_F(Fit, AbortKeyEndsTheSearchAtTheFirstPoll)
{
    fitcase c = longfit();
    fitresult at63 = fit(c, 63);  // the state the search holds when round 64 polls
    EXPECT_EQ(at63.rounds, 63);
    for (int key : {int{'s'}, int{'S'}, 0x27, 3}) {
        ASSERT_EQ(plat_injectkey(key), 0);
        expectsame(fit(c), at63);
        EXPECT_EQ(keyhit, 0) << key;
    }
}

TEST_F(Fit, OtherKeysAreFetchedAndIgnored)
{
    fitcase c = longfit();
    fitresult plain = fit(c);
    ASSERT_GE(plain.rounds, 200);
    for (int key : {int{'x'}, 0x1B, 0xE9}) {
        ASSERT_EQ(plat_injectkey(key), 0);
        expectsame(fit(c), plain);
        EXPECT_EQ(keyhit, 0) << key;
        EXPECT_EQ(chkkeyhit(), 0) << key;  // the record was taken by the fit
    }
}

TEST_F(Fit, KeyStaysPendingThroughAShortFit)
{
    fitcase longone = longfit();
    fitcase shortone = curvecase(20, 40, 100, 110);
    ASSERT_EQ(plat_injectkey('s'), 0);
    ASSERT_LT(fit(shortone).rounds, 64);
    EXPECT_EQ(fit(longone).rounds, 63);

    // Records without a character are taken one per poll and dropped.
    ASSERT_EQ(plat_injectkey(0), 0);
    ASSERT_EQ(plat_injectkey('s'), 0);
    EXPECT_EQ(fit(longone).rounds, 127);
}
