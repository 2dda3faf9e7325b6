// The further operations of the curve family: the slope terms, the value with its
// slope, and the closed-form fits through one sample.
#include <cmath>
#include <string>

#include <gtest/gtest.h>

#include "toolkit/toolkit.h"

namespace {

struct curvecase {
    float x1, y1, x2, y2;
};
// The linear curve, handles swapped into the far corners, and mixed curves with handles on the
// square's edges.
const curvecase curves[] = {
    {20, 20, 107, 107}, {127, 0, 0, 0}, {127, 127, 0, 0}, {40, 10, 100, 120}, {0, 10, 64, 127}, {64, 0, 127, 90},
};

}  // namespace

TEST(BezierFamily, SlopeTermsAndValueWithSlopeAgreeWithTheCurve)
{
    // At the ends the term is x1 (40) and 127 - x2 (27), each handle's offset from its end.
    EXPECT_FLOAT_EQ(bezierderiv(0.5f, 127, 0), -15.875f);
    EXPECT_FLOAT_EQ(bezierderiv(0.0f, 40, 100), 40.0f);
    EXPECT_FLOAT_EQ(bezierderiv(1.0f, 40, 100), 27.0f);  // 127 - p2
    for (const curvecase& c : curves) {
        for (float t : {0.0f, 0.1f, 0.25f, 0.5f, 0.8f, 1.0f}) {
            const float dx = bezierderiv(t, c.x1, c.x2);
            const float dy = bezierderiv2(t, c.y1, c.y2);
            // Both slope terms must agree bit for bit on the same points.
            EXPECT_EQ(dx, bezierderiv2(t, c.x1, c.x2));
            // bezierslope is dy/dx of these terms wherever it is not capped.
            if (std::fabs(dx) > 1e-3f && std::fabs(dy) <= 127 * std::fabs(dx)) {
                EXPECT_NEAR(bezierslope(t, c.x1, c.y1, c.x2, c.y2), dy / dx, 1e-5 * (1 + std::fabs(dy / dx)))
                    << c.x1 << " " << c.y1 << " " << c.x2 << " " << c.y2 << " t " << t;
            }
        }
        for (float x : {0.0f, 10.0f, 63.5f, 100.0f, 127.0f}) {
            float slope = -99;
            // The combined call must equal the value call exactly and write the slope at the
            // parameter solved for x; -99 exposes a missing write.
            const float y = bezierinterpslope(&slope, x, c.x1, c.y1, c.x2, c.y2);
            EXPECT_EQ(y, bezierinterp(x, c.x1, c.y1, c.x2, c.y2));
            EXPECT_EQ(slope, bezierslope(bezierparam(x, c.x1, c.x2), c.x1, c.y1, c.x2, c.y2));
        }
    }
}

TEST(BezierFamily, ClosedFitsRecoverTheHandleOfACurveThroughTheSample)
{
    struct Row {
        const char* what;
        bool alongx;  // bezierfit2ptb, else bezierfit2pt
        float ka, kb, h, t;
        curvecase want;
    };
    const Row rows[] = {
        // bezierfit's rules: the second slope above 1 measures its handle along y.
        {"2pt shallow start, steep end", false, 0.5f, 2.0f, 30, 0.4f, {30, 15, 112, 97}},
        {"2pt steep start", false, 3.0f, 0.25f, 45, 0.6f, {15, 45, 82, 115.75f}},
        {"2ptb along x", true, 0.5f, 0.8f, 35, 0.3f, {35, 17.5f, 92, 99}},
        {"2ptb steep slopes along x too", true, 1.5f, 1.2f, 25, 0.5f, {25, 37.5f, 102, 97}},
    };
    for (const Row& row : rows) {
        // The sample: the curve of the wanted points at t.
        const float xs = bezierval(row.t, row.want.x1, row.want.x2);
        const float ys = bezierval(row.t, row.want.y1, row.want.y2);
        float x1, y1, x2, y2;
        // Captured because the fits print each root they try with its h=.
        testing::internal::CaptureStdout();
        const int rc = row.alongx ? bezierfit2ptb(&x1, &y1, &x2, &y2, row.ka, row.kb, xs, ys)
                                  : bezierfit2pt(&x1, &y1, &x2, &y2, row.ka, row.kb, xs, ys);
        const std::string text = testing::internal::GetCapturedStdout();
        EXPECT_EQ(rc, 0) << row.what << "\n" << text;
        EXPECT_NEAR(x1, row.want.x1, 0.5) << row.what;
        EXPECT_NEAR(y1, row.want.y1, 0.5) << row.what;
        EXPECT_NEAR(x2, row.want.x2, 0.5) << row.what;
        EXPECT_NEAR(y2, row.want.y2, 0.5) << row.what;
        EXPECT_NE(text.find("h="), std::string::npos) << row.what << ": each root is printed with its h";
    }
}

TEST(BezierFamily, ClosedFitsStraightCaseAndNoSolution)
{
    for (auto fit : {bezierfit2pt, bezierfit2ptb}) {
        float x1 = -1, y1 = -1, x2 = -1, y2 = -1;
        testing::internal::CaptureStdout();
        // Slopes within a few millionths of 1 take the straight case: handles 20 and 109, nothing
        // printed.
        EXPECT_EQ(fit(&x1, &y1, &x2, &y2, 1.000001f, 0.999995f, 30, 90), 0);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
        EXPECT_EQ(x1, 20.0f);
        EXPECT_EQ(y1, 20.0f);
        EXPECT_EQ(x2, 109.0f);
        EXPECT_EQ(y2, 109.0f);

        // Flat handles cannot bend a curve up to a sample near the top left corner.
        x1 = y1 = x2 = y2 = -1;
        testing::internal::CaptureStdout();
        // Zero slopes with the sample at (10, 120): -1, the no-solution line, and the
        // straight-case values still written to x1, x2 and y2.
        EXPECT_EQ(fit(&x1, &y1, &x2, &y2, 0.0f, 0.0f, 10, 120), -1);
        const std::string text = testing::internal::GetCapturedStdout();
        EXPECT_NE(text.find("Assert: no solution (root). \n"), std::string::npos) << text;
        EXPECT_EQ(x1, 20.0f);
        EXPECT_EQ(x2, 109.0f);
        EXPECT_EQ(y2, 109.0f);
    }
}
