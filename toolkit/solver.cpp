// The closed-form solver of a monic cubic.
#include <cmath>

#include "toolkit.h"

namespace {

constexpr double pi = 3.141592653589793;
constexpr double halfpi = 1.5707963267948966;
constexpr double third = 0.3333333333333333;
constexpr double twentysevenths2 = 0.07407407407407407;  // 2/27
constexpr double sqrt3 = 1.7320508075688772;
constexpr double dtiny = 1e-24;   // |D| below: a double root
constexpr double rtiny = 1e-8;    // cube root or angle ratio below: a triple or double root
constexpr double mtiny = 1e-10;   // modulus below: all three roots coincide

// The real cube root with the sign kept.
double cuberoot(double v)
{
    return v < 0.0 ? -std::pow(-v, third) : std::pow(v, third);
}

// -a/3, the shift back from the depressed cubic, evaluated anew at each use.
double shift(float a)
{
    return -static_cast<double>(a) / 3.0;
}

// The roots of a double root r of the depressed cubic: simple root first.
int doubleroot(float out[3], float a, float r)
{
    out[0] = static_cast<float>(shift(a) + static_cast<double>(2.0f * r));
    out[1] = static_cast<float>(shift(a) - static_cast<double>(r));
    return 2;
}

}  // namespace

int solvecubic(float out[3], float a, float b, float c)
{
    // The depressed cubic y³ + p·y + q = 0 with x = y - a/3.
    float p = static_cast<float>(static_cast<double>(-a * a) / 3.0 + static_cast<double>(b));
    float q = static_cast<float>(static_cast<double>(a * a * a) * twentysevenths2 -
                                 static_cast<double>(a * b) / 3.0 + static_cast<double>(c));
    float f = -q / 2.0f;
    float d = static_cast<float>(static_cast<double>(q * q) / 4.0 + static_cast<double>(p * p * p) / 27.0);
    double dd = static_cast<double>(d);

    if (dd >= dtiny) {  // one real root
        float h = static_cast<float>(std::sqrt(dd));
        float root = static_cast<float>(shift(a) + cuberoot(static_cast<double>(f + h)));
        out[0] = static_cast<float>(static_cast<double>(root) + cuberoot(static_cast<double>(f - h)));
        return 1;
    }
    if (dd > -dtiny) {  // a double root, or a triple one
        float r = static_cast<float>(cuberoot(static_cast<double>(f)));
        if (std::fabs(static_cast<double>(r)) < rtiny) {
            out[0] = static_cast<float>(shift(a));
            return 1;
        }
        return doubleroot(out, a, r);
    }

    // Three real roots: the cube roots of f + i·h by modulus and angle.
    float h = static_cast<float>(std::sqrt(-dd));
    float m = static_cast<float>(std::sqrt(static_cast<double>(f * f + h * h)));
    if (static_cast<double>(m) < mtiny) {
        out[0] = static_cast<float>(shift(a));
        return 1;
    }
    float l = h / m;
    if (static_cast<double>(l) < rtiny) {  // numerically a double root
        float r = static_cast<float>(cuberoot(static_cast<double>(f)));
        return doubleroot(out, a, r);
    }
    float o = f / m;
    float u;  // the angle of (o, l), in (0, pi)
    if (std::fabs(o) > l) {
        double base = std::atan(static_cast<double>(l / o));
        u = static_cast<float>(o >= 0.0f ? base : base + pi);
    } else {
        u = static_cast<float>(halfpi - std::atan(static_cast<double>(o / l)));
    }
    float theta = static_cast<float>(static_cast<double>(u) / 3.0);
    float rad = static_cast<float>(std::pow(static_cast<double>(m), third));
    float rc = static_cast<float>(static_cast<double>(rad) * std::cos(static_cast<double>(theta)));
    float rs = static_cast<float>(static_cast<double>(rad) * std::sin(static_cast<double>(theta)));
    out[0] = static_cast<float>(shift(a) + static_cast<double>(2.0f * rc));
    out[1] = static_cast<float>(shift(a) - static_cast<double>(rc) - static_cast<double>(rs) * sqrt3);
    out[2] = static_cast<float>(shift(a) - static_cast<double>(rc) + static_cast<double>(rs) * sqrt3);
    return 3;
}
