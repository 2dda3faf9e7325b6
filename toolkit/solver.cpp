// The closed-form solver of a monic cubic, and the further solvers of its family:
// a cubic without constant term, a guarded cubic, the quartic, and a general
// polynomial solver with its bisection refiner.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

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

int solvecubicnoconst(float out[3], float a, float b)
{
    // x·(x² + a·x + b) = 0: the root 0 and those of the quadratic.
    if (std::fabs(static_cast<double>(b)) < 1e-10) {
        if (std::fabs(static_cast<double>(a)) < 1e-11) {
            out[0] = 0.0f;
            return 1;
        }
        out[0] = -a;
        out[1] = 0.0f;
        return 2;
    }
    float d = static_cast<float>(static_cast<double>(a * a) - 4.0 * static_cast<double>(b));
    double dd = static_cast<double>(d);
    if (dd < 0.0) {
        out[0] = 0.0f;
        return 1;
    }
    if (dd < 1e-14) {
        out[0] = static_cast<float>(static_cast<double>(-a) / 2.0);
        out[1] = 0.0f;
        return 2;
    }
    double sd = std::sqrt(dd);
    out[0] = static_cast<float>((static_cast<double>(-a) - sd) / 2.0);
    out[1] = static_cast<float>((sd - static_cast<double>(a)) / 2.0);
    out[2] = 0.0f;
    return 3;
}

int solvecubicsafe(float out[3], float a, float b, float c)
{
    if (std::fabs(static_cast<double>(c)) >= 1e-9) return solvecubic(out, a, b, c);
    return solvecubicnoconst(out, a, b);
}

namespace {

constexpr double vanishing = 1e-10;  // a quartic coefficient below this is taken as 0
// A derived coefficient (Q, R) vanishes when it is below this share of the terms it
// was summed from: what is left there is rounding.
constexpr double cancelled = 1e-6;

// The real roots of x² + b·x + c into out; returns their number (a double root once).
int quadroots(float* out, float b, float c)
{
    float d = static_cast<float>(static_cast<double>(b * b) - 4.0 * static_cast<double>(c));
    double dd = static_cast<double>(d);
    if (dd < 0.0) return 0;
    if (dd < 1e-14) {
        out[0] = static_cast<float>(static_cast<double>(-b) / 2.0);
        return 1;
    }
    double sd = std::sqrt(dd);
    out[0] = static_cast<float>((static_cast<double>(-b) - sd) / 2.0);
    out[1] = static_cast<float>((static_cast<double>(-b) + sd) / 2.0);
    return 2;
}

// Adds shift to the n roots of out.
void shiftroots(float* out, int n, float shift)
{
    for (int i = 0; i < n; i++) out[i] = out[i] + shift;
}

}  // namespace

int solvequartic(float* out, float e, float f, float g, float h)
{
    auto small = [](float v) { return std::fabs(static_cast<double>(v)) < vanishing; };
    // Vanishing low coefficients leave a factor x^k beside a lower equation.
    if (small(h)) {
        if (small(g)) {
            if (small(f)) {
                if (small(e)) {
                    std::printf("<H=G=F=E=0> \n");
                    out[0] = 0.0f;
                    return 1;
                }
                std::printf("<H=G=F=0> \n");
                out[0] = -e;
                out[1] = 0.0f;
                return 2;
            }
            std::printf("<H=G=0> \n");
            int n = quadroots(out, e, f);
            out[n] = 0.0f;
            return n + 1;
        }
        std::printf("<H=0> \n");
        std::printf("  reduced to 3rd eq. \n");
        int n = solvecubicsafe(out, e, f, g);
        out[n] = 0.0f;
        return n + 1;
    }

    // The depressed quartic y⁴ + P·y² + Q·y + R = 0 with x = y - e/4.
    const double ed = static_cast<double>(e), fd = static_cast<double>(f), gd = static_cast<double>(g);
    const float shift = static_cast<float>(-ed / 4.0);
    const float e2 = e * e;
    const float p = static_cast<float>(fd - 3.0 * static_cast<double>(e2) / 8.0);
    const double qterms[3] = {static_cast<double>(e2 * e) / 8.0, -ed * fd / 2.0, gd};
    const double rterms[4] = {-3.0 * static_cast<double>(e2 * e2) / 256.0, fd * static_cast<double>(e2) / 16.0,
                              -ed * gd / 4.0, static_cast<double>(h)};
    const float q = static_cast<float>(qterms[0] + qterms[1] + qterms[2]);
    const float r = static_cast<float>(rterms[0] + rterms[1] + rterms[2] + rterms[3]);
    std::printf("P= %g  Q= %g  R= %g \n", static_cast<double>(p), static_cast<double>(q), static_cast<double>(r));
    auto vanished = [](float v, const double* terms, int n) {
        double scale = 0.0;
        for (int i = 0; i < n; i++) scale += std::fabs(terms[i]);
        return std::fabs(static_cast<double>(v)) <= cancelled * scale;
    };
    const bool qzero = vanished(q, qterms, 3);
    const bool rzero = vanished(r, rterms, 4);

    if (qzero && rzero) {  // y²·(y² + P) = 0
        std::printf("<R=Q=0> \n");
        out[0] = 0.0f;
        int n = 1;
        if (p < 0.0f) {
            float s = static_cast<float>(std::sqrt(static_cast<double>(-p)));
            out[n++] = -s;
            out[n++] = s;
        }
        shiftroots(out, n, shift);
        return n;
    }
    if (qzero) {  // a biquadratic: z² + P·z + R = 0 with z = y²
        std::printf("<Q=0> \n");
        float z[2];
        int nz = quadroots(z, p, r);
        int n = 0;
        for (int i = 0; i < nz; i++) {
            if (z[i] < 0.0f) continue;
            float s = static_cast<float>(std::sqrt(static_cast<double>(z[i])));
            out[n++] = -s;
            if (s != 0.0f) out[n++] = s;
        }
        shiftroots(out, n, shift);
        return n;
    }
    if (rzero) {  // y·(y³ + P·y + Q) = 0
        std::printf("<R=0> \n");
        std::printf("  reduced to 3rd eq. \n");
        int n = solvecubicsafe(out, 0.0f, p, q);
        out[n++] = 0.0f;
        shiftroots(out, n, shift);
        return n;
    }

    // Ferrari: with U a positive root of the resolvent cubic, the quartic splits into
    // (y² + s·y + t)(y² - s·y + v), s = sqrt(U), t, v = (P + U -+ Q/s) / 2.
    std::printf("<full 4th eq> \n");
    const float l = static_cast<float>(2.0 * static_cast<double>(p));
    const float m = p * p - static_cast<float>(4.0 * static_cast<double>(r));
    const float n = -(q * q);
    std::printf("L= %g  M= %g  N= %g \n", static_cast<double>(l), static_cast<double>(m), static_cast<double>(n));
    float u[3];
    const int nu = solvecubic(u, l, m, n);
    std::printf("roots %d: \n", nu);
    int best = -1;
    double besterr = 0.0;
    for (int i = 0; i < nu; i++) {
        const double ud = static_cast<double>(u[i]);
        std::printf("  %g \n", ud);
        if (!(ud > 0.0)) continue;
        // The split is exact when R = (P + U)²/4 - Q²/(4U).
        const double pu = static_cast<double>(p) + ud;
        const double err = std::fabs(pu * pu / 4.0 - static_cast<double>(q) * static_cast<double>(q) / (4.0 * ud) -
                                     static_cast<double>(r));
        if (best < 0 || err < besterr) {
            best = i;
            besterr = err;
        }
    }
    if (best < 0) {
        std::printf("No valid answer for: E= %g  F= %g  G= %g  H= %g \n", ed, fd, gd, static_cast<double>(h));
        return 0;
    }
    std::printf("using root %g: \n", static_cast<double>(u[best]));
    const double ud = static_cast<double>(u[best]);
    const float s = static_cast<float>(std::sqrt(ud));
    const float qs = q / s;
    const float t = static_cast<float>((static_cast<double>(p) + ud - static_cast<double>(qs)) / 2.0);
    const float v = static_cast<float>((static_cast<double>(p) + ud + static_cast<double>(qs)) / 2.0);
    const float d1 = static_cast<float>(ud - 4.0 * static_cast<double>(t));
    const float d2 = static_cast<float>(ud - 4.0 * static_cast<double>(v));
    std::printf(" 1st D = %g \n", static_cast<double>(d1));
    int count = quadroots(out, s, t);
    std::printf(" 2nd D = %g \n", static_cast<double>(d2));
    count += quadroots(out + count, -s, v);
    shiftroots(out, count, shift);
    return count;
}

float polyval(int degree, const float* k, float x)
{
    float sum = 0.0f;
    float power = 1.0f;
    for (int i = 0; i <= degree; i++) {
        sum = sum + k[i] * power;
        power = power * x;
    }
    return sum;
}

int polyderiv(int* outdegree, float* out, int degree, const float* k)
{
    *outdegree = degree - 1;
    for (int i = 1; i <= degree; i++) out[i - 1] = static_cast<float>(i) * k[i];
    return 0;
}

namespace {

constexpr int bisectrounds = 64;  // rounds of narrowing before the search gives up shrinking

int signof(float v)
{
    return v > 0.0f ? 1 : v < 0.0f ? -1 : 0;
}

// The derivative's value at x, from the coefficients of p (degree n).
float derivat(int degree, const float* k, float x)
{
    float sum = 0.0f;
    float power = 1.0f;
    for (int i = 1; i <= degree; i++) {
        sum = sum + static_cast<float>(i) * k[i] * power;
        power = power * x;
    }
    return sum;
}

}  // namespace

int polybisect(float* out, float lo, float hi, int degree, const float* k)
{
    float xl = std::min(lo, hi);
    float xr = std::max(lo, hi);
    for (int round = 0;; round++) {
        const float xm = static_cast<float>((static_cast<double>(xl) + static_cast<double>(xr)) / 2.0);
        const float fl = polyval(degree, k, xl);
        const float fm = polyval(degree, k, xm);
        const float fr = polyval(degree, k, xr);
        std::printf("  xleft=%12.7f   xmid=%12.7f   xright=%12.7f  (dx=%g) ", static_cast<double>(xl),
                    static_cast<double>(xm), static_cast<double>(xr), static_cast<double>(xr - xl));
        // An exact zero ends the search there.
        const float xs[3] = {xl, xm, xr};
        const float fs[3] = {fl, fm, fr};
        for (int i = 0; i < 3; i++) {
            if (fs[i] == 0.0f) {
                std::printf("[zero] \n");
                *out = xs[i];
                return 0;
            }
        }
        const int sl = signof(fl), sm = signof(fm), sr = signof(fr);
        if (sl == sr) {
            if (sl > 0)
                std::printf(sm < 0 ? " rangeneedsDIV(+-+) \n" : " nozerocut(++) \n");
            else
                std::printf(sm > 0 ? " rangeneedsDIV(-+-) \n" : " nozerocut(--) \n");
            return -1;
        }
        if (round >= bisectrounds) {
            std::printf("\n Could not diminished in 64 loop. \n");
            *out = xm;
            return 0;
        }

        // The half that keeps the sign change.
        float nl = xl, nr = xr;
        if (sm == sl)
            nl = xm;
        else
            nr = xm;
        // A Newton step from the end of steeper slope, taken only when it lands finite
        // and strictly inside the half: then the sign there narrows it further.
        const float dl = derivat(degree, k, xl);
        const float dr = derivat(degree, k, xr);
        const bool fromleft = std::fabs(dl) >= std::fabs(dr);
        const float xe = fromleft ? xl : xr;
        const float de = fromleft ? dl : dr;
        const float fe = fromleft ? fl : fr;
        const float xn = xe - fe / de;
        if (std::isfinite(xn) && xn > nl && xn < nr) {
            const float fn = polyval(degree, k, xn);
            std::printf("[newton %s] ", fromleft ? "L" : "R");
            if (fn == 0.0f) {
                std::printf("\n");
                *out = xn;
                return 0;
            }
            if (signof(fn) == signof(polyval(degree, k, nl)))
                nl = xn;
            else
                nr = xn;
        } else {
            std::printf("[halved] ");
        }
        std::printf("\n");

        if (!(nr - nl < xr - xl)) {  // float resolution reached
            if (round < 3) {
                std::printf(" Could not diminished. \n");
                return -1;
            }
            *out = static_cast<float>((static_cast<double>(nl) + static_cast<double>(nr)) / 2.0);
            return 0;
        }
        xl = nl;
        xr = nr;
    }
}

namespace {

constexpr double negligible = 1e-7;  // a coefficient below this share of another's (per power) is dropped

// True when |c| is negligible against |k[j]| for some j, with the factor 1e-7 per
// power between them.
bool negligibleagainst(float c, const std::vector<float>& k, int from, int to, int at)
{
    for (int j = from; j <= to; j++) {
        if (j == at) continue;
        const double factor = std::pow(negligible, std::abs(j - at));
        if (std::fabs(static_cast<double>(c)) < factor * std::fabs(static_cast<double>(k[static_cast<std::size_t>(j)])))
            return true;
    }
    return false;
}

int solvepolycopy(std::vector<float>& out, int degree, std::vector<float> k);

// The roots of a monic polynomial of degree 5 or more: brackets between the
// derivative's roots and the bounds of all roots, each solved by bisection.
void solvebybrackets(std::vector<float>& out, int degree, const std::vector<float>& k)
{
    std::vector<float> dk(static_cast<std::size_t>(degree));
    int dd = 0;
    polyderiv(&dd, dk.data(), degree, k.data());
    std::vector<float> crit;
    solvepolycopy(crit, dd, dk);
    std::sort(crit.begin(), crit.end());

    // Every root lies within 1 + Σ |k[n-j]|^(1/j).
    double bound = 1.0;
    for (int j = 1; j <= degree; j++)
        bound += std::pow(std::fabs(static_cast<double>(k[static_cast<std::size_t>(degree - j)])), 1.0 / j);
    const float b = static_cast<float>(bound);
    std::vector<float> ends{-b};
    for (float c : crit)
        if (c > -b && c < b) ends.push_back(c);
    ends.push_back(b);
    for (std::size_t i = 0; i + 1 < ends.size(); i++) {
        float root;
        if (ends[i] < ends[i + 1] && polybisect(&root, ends[i], ends[i + 1], degree, k.data()) == 0)
            out.push_back(root);
    }
}

// The solver on its own copy of the coefficients (ascending powers).
int solvepolycopy(std::vector<float>& out, int degree, std::vector<float> k)
{
    const std::size_t first = out.size();
    if (degree < 0) return 0;
    // A negligible leading coefficient lowers the degree.
    while (degree >= 2 && (k[static_cast<std::size_t>(degree)] == 0.0f ||
                           negligibleagainst(k[static_cast<std::size_t>(degree)], k, 0, degree - 1, degree)))
        degree--;
    if (degree == 0) {
        if (k[0] == 0.0f) out.push_back(0.5f);
        return static_cast<int>(out.size() - first);
    }
    if (degree == 1) {
        const double k0 = static_cast<double>(k[0]), k1 = static_cast<double>(k[1]);
        if (std::fabs(k0) < negligible * std::fabs(k1))
            out.push_back(0.0f);
        else if (std::fabs(k1) < negligible * std::fabs(k0))
            out.push_back(9999999.0f);
        else if (std::fabs(k1) >= negligible)
            out.push_back(static_cast<float>(-k0 / k1));
        return static_cast<int>(out.size() - first);
    }
    // A negligible constant term: the root 0, and the rest divided by x.
    if (k[0] == 0.0f || negligibleagainst(k[0], k, 1, degree, 0)) {
        out.push_back(0.0f);
        k.erase(k.begin());
        solvepolycopy(out, degree - 1, k);
        return static_cast<int>(out.size() - first);
    }
    const float lead = k[static_cast<std::size_t>(degree)];
    for (float& c : k) c = c / lead;
    float r[4];
    int n = 0;
    switch (degree) {
    case 2: n = quadroots(r, k[1], k[0]); break;
    case 3: n = solvecubicsafe(r, k[2], k[1], k[0]); break;
    case 4: n = solvequartic(r, k[3], k[2], k[1], k[0]); break;
    default: solvebybrackets(out, degree, k); break;
    }
    for (int i = 0; i < n; i++) out.push_back(r[i]);
    return static_cast<int>(out.size() - first);
}

}  // namespace

int solvepoly(float* out, int degree, float* k)
{
    if (degree < 0) return 0;
    std::vector<float> roots;
    solvepolycopy(roots, degree, std::vector<float>(k, k + degree + 1));
    std::sort(roots.begin(), roots.end());
    int n = 0;
    for (std::size_t i = 0; i < roots.size(); i++) {
        if (n > 0 && roots[i] == out[n - 1]) {
            std::printf("ans=%g (dup) => cut \n", static_cast<double>(roots[i]));
            continue;
        }
        if (n >= degree && degree > 0) break;  // never more roots than the degree
        out[n++] = roots[i];
    }
    for (int i = 0; i < n; i++) std::printf("ans[%d]=%g \n", i, static_cast<double>(out[i]));
    return n;
}
