// Evaluation of the VMD Bezier curve: parameter for a time, value and slope.
#include <array>
#include <cmath>

#include "toolkit.h"

namespace {

// Byte offsets of x1, y1, x2, y2 in the interpolation block, by channel (R, X, Y, Z).
// Every value comes from row 0 except x1 of Z and R, which come from row 2.
constexpr std::array<std::array<int, 4>, 4> curvebytes{{
    {33, 7, 11, 15},  // R
    {0, 4, 8, 12},    // X
    {1, 5, 9, 13},    // Y
    {32, 6, 10, 14},  // Z
}};
static_assert(curvebytes[bezierchR][0] < interpblockbytes && curvebytes[bezierchZ][0] < interpblockbytes);

constexpr double third = 0.3333333333333333;

double cuberoot(double v)
{
    return v < 0.0 ? -std::pow(-v, third) : std::pow(v, third);
}

}  // namespace

int beziergetcurve(float cp[4], const std::uint8_t* block, int ch)
{
    if (ch < 0 || ch > 3) return -1;
    for (std::size_t i = 0; i < 4; i++)
        cp[i] = static_cast<float>(block[curvebytes[static_cast<std::size_t>(ch)][i]]);
    return 0;
}

int bezierroots(float out[3], float x, float x1, float x2)
{
    // x(t) - x = k3·t³ + k2·t² + k1·t + k0
    float k3 = static_cast<float>(127.0 + 3.0 * static_cast<double>(x1 - x2));
    float k2 = static_cast<float>(3.0 * (static_cast<double>(x2) - 2.0 * static_cast<double>(x1)));
    float k1 = static_cast<float>(3.0 * static_cast<double>(x1));
    float k0 = -x;

    float roots[3];
    int found = 0;
    if (std::fabs(static_cast<double>(k3)) >= 1e-6) {
        found = solvecubic(roots, k2 / k3, k1 / k3, k0 / k3);
    } else if (std::fabs(static_cast<double>(k2)) >= 1e-7) {
        // x2 - x1 within rounding of 127/3: a quadratic.
        float e = static_cast<float>(static_cast<double>(k1 * k1) - 4.0 * static_cast<double>(k2) *
                                                                        static_cast<double>(k0));
        double twok2 = 2.0 * static_cast<double>(k2);
        double ed = static_cast<double>(e);
        if (ed < 0.0) {
            found = 0;
        } else if (ed < 1e-14) {
            roots[0] = static_cast<float>(static_cast<double>(-k1) / twok2);
            found = 1;
        } else {
            double se = std::sqrt(ed);
            roots[0] = static_cast<float>((static_cast<double>(-k1) - se) / twok2);
            roots[1] = static_cast<float>((static_cast<double>(-k1) + se) / twok2);
            found = 2;
        }
    } else if (std::fabs(static_cast<double>(k1)) >= 1e-9) {
        roots[0] = x / k1;
        found = 1;
    } else {
        // k1 + k2 + k3 = 127, so this cannot be reached by any control points; a
        // zero k3 would give an infinite or undefined root, which the filter drops.
        roots[0] = static_cast<float>(cuberoot(static_cast<double>(x / k3)));
        found = 1;
    }

    int n = 0;
    for (int i = 0; i < found; i++) {
        if (roots[i] >= 0.0f && roots[i] <= 1.0f) out[n++] = roots[i];
    }
    return n;
}

float bezierval(float t, float p1, float p2)
{
    float w = static_cast<float>(1.0 - static_cast<double>(t));
    float e = static_cast<float>(3.0 * static_cast<double>(w) * static_cast<double>(t));
    double td = static_cast<double>(t);
    return static_cast<float>(static_cast<double>(w * e * p1 + e * t * p2) + 127.0 * td * td * td);
}

float bezierparam(float x, float x1, float x2)
{
    float roots[3];
    if (bezierroots(roots, x, x1, x2) >= 1) return roots[0];
    double xd = static_cast<double>(x);
    if (xd < 0.001) return 0.0f;
    if (xd > 126.999) return 1.0f;
    return static_cast<float>(xd / 127.0);
}

float bezierinterp(float x, float x1, float y1, float x2, float y2)
{
    return bezierval(bezierparam(x, x1, x2), y1, y2);
}

float bezierslope(float t, float x1, float y1, float x2, float y2)
{
    double td = static_cast<double>(t);
    float u1 = static_cast<float>((1.0 - td) * (1.0 - 3.0 * td));
    float u2 = static_cast<float>(td * (2.0 - 3.0 * td));
    float u3 = t * t * t;
    float dx = static_cast<float>(static_cast<double>(u1 * x1 + u2 * x2) + 127.0 * static_cast<double>(u3));
    float dy = static_cast<float>(static_cast<double>(u1 * y1 + u2 * y2) + 127.0 * static_cast<double>(u3));
    bool negx = dx < 0.0f;
    bool negy = dy < 0.0f;
    dx = std::fabs(dx);
    dy = std::fabs(dy);
    float slope;
    if (static_cast<double>(dy) > 127.0 * static_cast<double>(dx))
        slope = 255.0f;  // steeper than 127 is reported as 255
    else if (static_cast<double>(dy) < 1e-7 && static_cast<double>(dx) < 1e-7)
        slope = 1.0f;  // a stationary point of both coordinates
    else
        slope = dy / dx;  // dx > 0 here: dx = 0 took one of the cases above
    if (negx) slope = -slope;
    if (negy) slope = -slope;
    return slope;
}
