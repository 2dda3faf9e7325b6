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

namespace {

// Runs f with stdout captured (the solvers print their steps).
template <typename F>
int quietly(F f)
{
    testing::internal::CaptureStdout();
    int n = f();
    testing::internal::GetCapturedStdout();
    return n;
}

std::vector<float> sorted(const float* r, int n)
{
    std::vector<float> v(r, r + n);
    std::sort(v.begin(), v.end());
    return v;
}

void expectroots(const std::vector<float>& got, const std::vector<float>& want, float eps, const char* what)
{
    ASSERT_EQ(got.size(), want.size()) << what;
    for (std::size_t i = 0; i < got.size(); i++) EXPECT_NEAR(got[i], want[i], eps) << what << " root " << i;
}

}  // namespace

TEST(Solvers, CubicsWithoutConstantTerm)
{
    struct Row {
        float a, b;
        std::vector<float> want;  // in the order written
    };
    const Row rows[] = {
        {0, 0, {0}},          // x³
        {-2, 0, {2, 0}},      // x²(x - 2)
        {0, 1, {0}},          // x(x² + 1)
        {-2, 1, {1, 0}},      // x(x - 1)²
        {-3, 2, {1, 2, 0}},   // x(x - 1)(x - 2)
    };
    for (const Row& row : rows) {
        float out[3];
        int n = solvecubicnoconst(out, row.a, row.b);
        expectroots(std::vector<float>(out, out + n), row.want, 1e-6f, "noconst");
        // The guarded cubic takes this path for a vanishing constant, else solvecubic's.
        float safe[3];
        ASSERT_EQ(solvecubicsafe(safe, row.a, row.b, 1e-10f), n);
        for (int i = 0; i < n; i++) EXPECT_EQ(safe[i], out[i]);
    }
    float out[3], plain[3];
    ASSERT_EQ(solvecubicsafe(out, -6, 11, -6), solvecubic(plain, -6, 11, -6));
    EXPECT_EQ(out[0], plain[0]);
}

TEST(Solvers, QuarticsAndPolynomialsWithKnownRoots)
{
    struct Row {
        const char* what;
        std::vector<float> k;  // ascending powers, monic for the quartic rows
        std::vector<float> want;
        float eps;
    };
    const Row rows[] = {
        {"(x-1)(x-2)(x-3)(x-4)", {24, -50, 35, -10, 1}, {1, 2, 3, 4}, 1e-4f},
        {"biquadratic (x²-1)(x²-4)", {4, 0, -5, 0, 1}, {-2, -1, 1, 2}, 1e-5f},
        {"no real roots (x²+1)(x²+4)", {4, 0, 5, 0, 1}, {}, 0},
        {"general (x-1)(x+2)(x²+x+3)", {-6, 1, 2, 2, 1}, {-2, 1}, 1e-4f},
        {"Ferrari with four roots (x+1)(x-0.5)(x-2)(x-3)", {-3, 5.5f, 3, -4.5f, 1}, {-1, 0.5f, 2, 3}, 1e-4f},
        {"no constant term x(x-1)(x-2)(x-3)", {0, -6, 11, -6, 1}, {0, 1, 2, 3}, 1e-5f},
        {"x⁴", {0, 0, 0, 0, 1}, {0}, 0},
    };
    for (const Row& row : rows) {
        float out[4];
        int n = quietly([&] { return solvequartic(out, row.k[3], row.k[2], row.k[1], row.k[0]); });
        expectroots(sorted(out, n), row.want, row.eps, row.what);
        // The general solver gives the same roots, ascending and each once.
        std::vector<float> k = row.k;
        float roots[4];
        n = quietly([&] { return solvepoly(roots, 4, k.data()); });
        expectroots(std::vector<float>(roots, roots + n), row.want, row.eps, row.what);
        EXPECT_EQ(k, row.k) << row.what << ": the coefficients are left as they were";
    }

    const Row polys[] = {
        {"double root (x-1)²(x+2)", {2, -3, 0, 1}, {-2, 1}, 1e-5f},
        {"degree 5 (x-1)(x-2)(x-3)(x-4)(x-5)", {-120, 274, -225, 85, -15, 1}, {1, 2, 3, 4, 5}, 1e-3f},
        {"degree 5 x⁵ - x", {0, -1, 0, 0, 0, 1}, {-1, 0, 1}, 1e-5f},
        {"degree 5, one real root x⁵ + 1", {1, 0, 0, 0, 0, 1}, {-1}, 1e-4f},
        {"quadratic 2x² - 8", {-8, 0, 2}, {-2, 2}, 1e-6f},
        {"negligible leading term", {-6, 3, 1e-12f}, {2}, 1e-6f},
        {"linear", {3, 2}, {-1.5f}, 0},
        {"linear without slope", {5, 0}, {9999999}, 0},
        {"zero constant", {0}, {0.5f}, 0},
        {"non-zero constant", {2}, {}, 0},
    };
    for (const Row& row : polys) {
        std::vector<float> k = row.k;
        float roots[8];
        int n = quietly([&] { return solvepoly(roots, static_cast<int>(k.size()) - 1, k.data()); });
        expectroots(std::vector<float>(roots, roots + n), row.want, row.eps, row.what);
    }
    float k0[1] = {0}, r[1];
    EXPECT_EQ(solvepoly(r, -1, k0), 0);
}

TEST(Solvers, PolynomialValueDerivativeAndBisection)
{
    const float k[4] = {-6, 11, -6, 1};  // (x-1)(x-2)(x-3)
    EXPECT_EQ(polyval(3, k, 4), 6);
    float d[3];
    int dd = 0;
    polyderiv(&dd, d, 3, k);
    EXPECT_EQ(dd, 2);
    EXPECT_EQ(std::vector<float>(d, d + 3), (std::vector<float>{11, -12, 3}));

    float root = -1;
    EXPECT_EQ(quietly([&] { return polybisect(&root, 1.5f, 2.7f, 3, k); }), 0);
    EXPECT_NEAR(root, 2, 1e-5);
    EXPECT_EQ(quietly([&] { return polybisect(&root, 0, 2, 3, k); }), 0);  // zero at the middle
    EXPECT_EQ(root, 1);

    // Ends of one sign: -1, with the line saying whether the middle differs.
    struct Row {
        float lo, hi;
        const char* line;
    };
    const float bowl[3] = {-1, 0, 1};  // x² - 1
    const float cap[3] = {1, 0, -1};   // 1 - x²
    const Row rows[] = {{-2, 2, " rangeneedsDIV(+-+) \n"}, {2, 3, " nozerocut(++) \n"}};
    for (const Row& row : rows) {
        testing::internal::CaptureStdout();
        EXPECT_EQ(polybisect(&root, row.lo, row.hi, 2, bowl), -1);
        std::string text = testing::internal::GetCapturedStdout();
        EXPECT_NE(text.find(row.line), std::string::npos) << text;
        testing::internal::CaptureStdout();
        EXPECT_EQ(polybisect(&root, row.lo, row.hi, 2, cap), -1);
        text = testing::internal::GetCapturedStdout();
        std::string mirrored = row.line;
        for (char& c : mirrored) c = c == '+' ? '-' : c == '-' ? '+' : c;
        EXPECT_NE(text.find(mirrored), std::string::npos) << text;
    }

    // A Newton step from a flat end would leave the bracket: halving serves, and no
    // NaN enters it.
    const float flat[4] = {-0.001f, 0, 0, 1};  // x³ - 0.001, zero slope at 0
    EXPECT_EQ(quietly([&] { return polybisect(&root, 0, 1, 3, flat); }), 0);
    EXPECT_NEAR(root, 0.1f, 1e-5f);
}
