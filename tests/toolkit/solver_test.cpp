#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

#include <gtest/gtest.h>

#include "toolkit/toolkit.h"

TEST(Solvecubic, KnownCubics)
{
    struct Row {
        float a, b, c;
        std::vector<float> want;
        float eps;
    };
    const Row rows[] = {
        {-6, 11, -6, {3, 1, 2}, 1e-5f},  // three roots: largest, smallest, middle
        {0, -3, 2, {-2, 1}, 1e-5f},      // (x - 1)²(x + 2): simple root first
        {-9, 24, -20, {5, 2}, 1e-5f},    // (x - 2)²(x - 5)
        {-3, 3, -1, {1}, 1e-5f},         // (x - 1)³: a triple root once
        {0, 0, -1, {1}, 1e-6f},
        {0, 0, 0, {0}, 0},
        {0, 1, 0, {0}, 1e-6f},           // x³ + x: one real root beside a complex pair
    };
    for (const Row& row : rows) {
        float out[3] = {-99, -99, -99};
        int n = solvecubic(out, row.a, row.b, row.c);
        ASSERT_EQ(n, static_cast<int>(row.want.size())) << row.a << " " << row.b << " " << row.c;
        for (int i = 0; i < n; i++) EXPECT_NEAR(out[i], row.want[static_cast<std::size_t>(i)], row.eps) << i;
    }
}

// Cubics made from chosen roots in [-10, 10], coefficients rounded to float.
TEST(Solvecubic, RecoversChosenRoots)
{
    std::mt19937 gen(12345);
    std::uniform_real_distribution<double> pick(-10.0, 10.0);
    int threes = 0, ones = 0;
    while (threes < 20000) {
        double r[3] = {pick(gen), pick(gen), pick(gen)};
        std::sort(r, r + 3);
        if (r[1] - r[0] < 1 || r[2] - r[1] < 1) continue;
        float a = static_cast<float>(-(r[0] + r[1] + r[2]));
        float b = static_cast<float>(r[0] * r[1] + r[0] * r[2] + r[1] * r[2]);
        float c = static_cast<float>(-r[0] * r[1] * r[2]);
        float out[3];
        ASSERT_EQ(solvecubic(out, a, b, c), 3) << r[0] << " " << r[1] << " " << r[2];
        EXPECT_NEAR(out[0], r[2], 1e-3);
        EXPECT_NEAR(out[1], r[0], 1e-3);
        EXPECT_NEAR(out[2], r[1], 1e-3);
        threes++;
    }

    // One real root beside a complex pair re ± i·im. The root is s + cbrt(f + h) +
    // cbrt(f - h) with h = sqrt(q²/4 + p³/27) rounded to float: where p³/27 is
    // small next to q²/4 (p near 0, or a large q) f ± h cancels and the cube root
    // magnifies the rounding.
    double worstfar = 0, worstnear = 0;
    while (ones < 20000) {
        double root = pick(gen), re = pick(gen), im = std::uniform_real_distribution<double>(0.5, 10.0)(gen);
        double qa = -2 * re, qb = re * re + im * im;  // x² + qa·x + qb
        float a = static_cast<float>(qa - root);
        float b = static_cast<float>(qb - root * qa);
        float c = static_cast<float>(-root * qb);
        double p = -double(a) * a / 3 + b;
        double q = 2 * double(a) * a * a / 27 - double(a) * b / 3 + c;
        bool cancels = std::fabs(p) <= 1 || std::fabs(p * p * p / 27) < 1e-3 * (q * q / 4);
        float out[3];
        ASSERT_EQ(solvecubic(out, a, b, c), 1) << root << " " << re << " " << im;
        double err = std::fabs(out[0] - root);
        EXPECT_LT(err, cancels ? 0.05 : 1e-3) << root << " " << re << " " << im;
        double& worst = cancels ? worstnear : worstfar;
        worst = std::max(worst, err);
        ones++;
    }
    std::printf("worst error of the real root: %g, %g where f ± h cancels\n", worstfar, worstnear);
}
