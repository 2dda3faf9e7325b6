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
constexpr double paramtolerance = 1e-12;  // bracket width or Newton step at which the exact solve stops
constexpr int paramrounds = 100;          // cap of its rounds; bisection alone needs 40

// One coordinate of the curve at t, in double.
double coordat(double t, double p1, double p2)
{
    double w = 1.0 - t;
    return 3.0 * w * w * t * p1 + 3.0 * w * t * t * p2 + 127.0 * t * t * t;
}

// Its derivative by t.
double coordslope(double t, double p1, double p2)
{
    double w = 1.0 - t;
    return 3.0 * (w * w * p1 + 2.0 * w * t * (p2 - p1) + t * t * (127.0 - p2));
}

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
    // The closed form lost the root (near x2 - x1 = 127/3 its cubic is scaled by a
    // leading coefficient near 0): solve x(t) = x directly.
    return static_cast<float>(bezierparamexact(xd, static_cast<double>(x1), static_cast<double>(x2)));
}

double bezierparamexact(double x, double x1, double x2)
{
    if (!(x > 0.0)) return 0.0;  // a NaN time too
    if (x >= 127.0) return 1.0;
    // x(t) does not decrease for control points in 0..127, so [lo, hi] always holds
    // the parameter; a Newton step that leaves it is replaced by halving.
    double lo = 0.0;
    double hi = 1.0;
    double t = x / 127.0;
    for (int round = 0; round < paramrounds && hi - lo > paramtolerance; round++) {
        double f = coordat(t, x1, x2) - x;
        if (f == 0.0) return t;
        if (f < 0.0)
            lo = t;
        else
            hi = t;
        double df = coordslope(t, x1, x2);
        double next = df > 0.0 ? t - f / df : lo;
        if (next > lo && next < hi) {
            // Newton steps from one side leave the other end of the bracket behind:
            // a step this small is the end.
            if (std::fabs(next - t) <= paramtolerance) return next;
            t = next;
        } else {
            t = (lo + hi) / 2.0;
        }
    }
    return t;
}

float bezierinterp(float x, float x1, float y1, float x2, float y2)
{
    return bezierval(bezierparam(x, x1, x2), y1, y2);
}

float bezierslope(float t, float x1, float y1, float x2, float y2)
{
    float dx = bezierderiv(t, x1, x2);
    float dy = bezierderiv(t, y1, y2);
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

double bezierslopeexact(double t, double x1, double y1, double x2, double y2)
{
    double dx = coordslope(t, x1, x2);
    double dy = coordslope(t, y1, y2);
    double slope;
    if (std::fabs(dy) > 127.0 * std::fabs(dx))
        slope = 255.0;  // steeper than 127 is reported as 255, as bezierslope does
    else if (std::fabs(dy) < 1e-7 && std::fabs(dx) < 1e-7)
        slope = 1.0;
    else
        slope = std::fabs(dy) / std::fabs(dx);
    return (dx < 0.0) != (dy < 0.0) ? -slope : slope;
}

double bezierinterpexact(double x, double x1, double y1, double x2, double y2)
{
    return coordat(bezierparamexact(x, x1, x2), y1, y2);
}

double beziercoordexact(double t, double p1, double p2)
{
    return coordat(t, p1, p2);
}

int beziersplit(double left[4], double right[4], double t, const double cp[4])
{
    // de Casteljau on (0, 0), P1, P2, (127, 127).
    auto lerp = [t](double a, double b) { return a + (b - a) * t; };
    const double ax = lerp(0.0, cp[0]), ay = lerp(0.0, cp[1]);
    const double bx = lerp(cp[0], cp[2]), by = lerp(cp[1], cp[3]);
    const double cx = lerp(cp[2], 127.0), cy = lerp(cp[3], 127.0);
    const double dx = lerp(ax, bx), dy = lerp(ay, by);
    const double ex = lerp(bx, cx), ey = lerp(by, cy);
    const double fx = lerp(dx, ex), fy = lerp(dy, ey);  // the cut
    int rc = 0;
    // Each piece scaled into its own square; a piece of no width or height has none.
    if (fx > 0.0 && fy > 0.0) {
        left[0] = ax * 127.0 / fx;
        left[1] = ay * 127.0 / fy;
        left[2] = dx * 127.0 / fx;
        left[3] = dy * 127.0 / fy;
    } else {
        rc |= 1;
    }
    if (fx < 127.0 && fy < 127.0) {
        const double w = 127.0 - fx, h = 127.0 - fy;
        right[0] = (ex - fx) * 127.0 / w;
        right[1] = (ey - fy) * 127.0 / h;
        right[2] = (cx - fx) * 127.0 / w;
        right[3] = (cy - fy) * 127.0 / h;
    } else {
        rc |= 2;
    }
    return rc;
}

float bezierderiv(float t, float p1, float p2)
{
    double td = static_cast<double>(t);
    float u1 = static_cast<float>((1.0 - td) * (1.0 - 3.0 * td));
    float u2 = static_cast<float>(td * (2.0 - 3.0 * td));
    float u3 = t * t * t;
    return static_cast<float>(static_cast<double>(u1 * p1 + u2 * p2) + 127.0 * static_cast<double>(u3));
}

float bezierderiv2(float t, float p1, float p2)
{
    return bezierderiv(t, p1, p2);
}

float bezierinterpslope(float* slope, float x, float x1, float y1, float x2, float y2)
{
    float t = bezierparam(x, x1, x2);
    *slope = bezierslope(t, x1, y1, x2, y2);
    return bezierval(t, y1, y2);
}
