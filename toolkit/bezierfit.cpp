// Fitting the control points of one VMD curve to end slopes and samples: a
// pattern search with momentum over the two handle lengths.
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "support/support.h"
#include "toolkit.h"

namespace {

// The candidates of a round in units of the step: the centre, then the eight
// neighbours counter-clockwise from +x.
constexpr std::array<float, 9> fitstepx{0, 1, 1, 0, -1, -1, -1, 0, 1};
constexpr std::array<float, 9> fitstepy{0, 0, 1, 1, 1, 0, -1, -1, -1};

constexpr int fitmaxrounds = 1000;
constexpr int fitpollrounds = 64;       // the keyboard is polled every 64th round
constexpr int fitmomentumcount = 8;     // momentum moves need this many recorded moves
constexpr float fitstarthandle = 42.333332f;  // 127/3
constexpr float fitstartstep = 16.0f;
constexpr float fitnoerror = 1e30f;

// Control points from the handle lengths: the first on the line of slope ka through
// (0, 0), the second on the line of slope kb through (127, 127), each measured
// along the dominant axis of its line (a slope of exactly 1 takes the x axis).
struct curvepoints {
    float x1, y1, x2, y2;
};

curvepoints handlepoints(float h1, float h2, float ka, float kb)
{
    curvepoints c;
    if (ka > 1.0f) {
        c.x1 = h1 / ka;
        c.y1 = h1;
    } else {
        c.x1 = h1;
        c.y1 = h1 * ka;
    }
    if (kb > 1.0f) {
        c.x2 = static_cast<float>(127.0 - static_cast<double>(h2 / kb));
        c.y2 = static_cast<float>(127.0 - static_cast<double>(h2));
    } else {
        c.x2 = static_cast<float>(127.0 - static_cast<double>(h2));
        c.y2 = static_cast<float>(127.0 - static_cast<double>(h2 * kb));
    }
    return c;
}

float clamp127(float v)
{
    if (static_cast<double>(v) > 127.0) return 127.0f;
    if (static_cast<double>(v) < 0.0) return 0.0f;
    return v;
}

// Sum of squared errors of the curve of handle lengths (g1, g2) at the samples. The
// parameter of each sample is solved in double: candidates are float control points,
// and near x2 - x1 = 127/3 the closed form loses the root and would make a far curve
// look like a close one.
float fiterror(float g1, float g2, float ka, float kb, int n, const float* xs, const float* ys)
{
    curvepoints c = handlepoints(g1, g2, ka, kb);
    double sum = 0.0;
    for (int i = 0; i < n; i++) {
        double y = bezierinterpexact(static_cast<double>(xs[i]), static_cast<double>(c.x1), static_cast<double>(c.y1),
                                     static_cast<double>(c.x2), static_cast<double>(c.y2));
        double d = y - static_cast<double>(ys[i]);
        sum += d * d;
    }
    return static_cast<float>(sum);
}

// The errors of the candidates of the last round or two. A pattern move keeps up to six
// of a round's nine candidates in the next round's pattern, and the centre of a
// round is the point moved to; their errors are taken from here rather than computed
// again. Keys are compared bit for bit, so a hit returns exactly what fiterror would.
struct fitmemo {
    static constexpr int size = 20;
    std::array<std::uint32_t, size> g1{};
    std::array<std::uint32_t, size> g2{};
    std::array<float, size> e{};
    int used = 0;
    int next = 0;
};

std::uint32_t floatbits(float v)
{
    std::uint32_t b;
    std::memcpy(&b, &v, sizeof b);
    return b;
}

float memoerror(fitmemo* m, float g1, float g2, float ka, float kb, int n, const float* xs, const float* ys)
{
    const std::uint32_t b1 = floatbits(g1);
    const std::uint32_t b2 = floatbits(g2);
    for (int k = 0; k < m->used; k++)
        if (m->g1[static_cast<std::size_t>(k)] == b1 && m->g2[static_cast<std::size_t>(k)] == b2)
            return m->e[static_cast<std::size_t>(k)];
    const float e = fiterror(g1, g2, ka, kb, n, xs, ys);
    const auto at = static_cast<std::size_t>(m->next);
    m->g1[at] = b1;
    m->g2[at] = b2;
    m->e[at] = e;
    m->next = (m->next + 1) % fitmemo::size;
    if (m->used < fitmemo::size) m->used++;
    return e;
}

bool isabortkey(int code)
{
    return code == 0x27 || code == 3 || code == 'S' || code == 's';
}

}  // namespace

int bezierfitrounds(float* x1, float* y1, float* x2, float* y2, float ka, float kb, int n, const float* xs,
                    const float* ys, int maxrounds, int* rounds)
{
    *rounds = 0;
    // Without samples there is nothing to fit (and no first sample to test): the
    // linear curve.
    bool nosamples = n < 1;
    bool straight = !nosamples && std::fabs(static_cast<double>(ka) - 1.0) < 1e-5 &&
                    std::fabs(static_cast<double>(kb) - 1.0) < 1e-5 &&
                    std::fabs(static_cast<double>(ys[0] - xs[0])) < 0.001;  // only the first sample counts
    if (nosamples || straight) {
        *x1 = 20.0f;
        *y1 = 20.0f;
        *x2 = 107.0f;
        *y2 = 107.0f;
        return 0;
    }

    float h1 = fitstarthandle;
    float h2 = fitstarthandle;
    float step = fitstartstep;
    float m1 = 0.0f;  // momentum sums of the recorded moves
    float m2 = 0.0f;
    int mc = 0;       // moves recorded in m1, m2
    int lastfail = 1; // round of the last failed round
    int wins = 0;     // consecutive momentum moves
    float best = fitnoerror;
    fitmemo memo;
    for (int round = 1;; round++) {
        if (round > maxrounds) break;
        if (round % fitpollrounds == 0 && chkkeyhit() != 0 && isabortkey(getkeyhit())) break;
        *rounds = round;

        // The pattern: the centre's error e0 and the best neighbour (earlier wins ties).
        float e0 = fitnoerror;
        float nb = fitnoerror;
        int idx = -1;
        for (std::size_t j = 0; j < fitstepx.size(); j++) {
            float g1 = clamp127(h1 + step * fitstepx[j]);
            float g2 = clamp127(h2 + step * fitstepy[j]);
            if (j >= 1 && g1 == h1 && g2 == h2) continue;
            float e = memoerror(&memo, g1, g2, ka, kb, n, xs, ys);
            if (j == 0) {
                e0 = e;
            } else if (e < nb) {
                nb = e;
                idx = static_cast<int>(j);
            }
        }

        // The momentum trial: the mean of the recorded moves.
        float me = fitnoerror;
        if (mc >= fitmomentumcount) {
            float g1 = clamp127(h1 + m1 / static_cast<float>(mc));
            float g2 = clamp127(h2 + m2 / static_cast<float>(mc));
            me = memoerror(&memo, g1, g2, ka, kb, n, xs, ys);
        }

        if (mc >= fitmomentumcount && me < e0 && me < nb) {
            wins++;
            float d1 = m1 / static_cast<float>(mc);
            float d2 = m2 / static_cast<float>(mc);
            h1 = h1 + d1;
            h2 = h2 + d2;
            if (clamp127(h1) != h1) {
                h1 = clamp127(h1);
                mc = 0;
            }
            if (clamp127(h2) != h2) {
                h2 = clamp127(h2);
                mc = 0;
            }
            if (mc >= 1) {
                m1 = m1 + d1;
                m2 = m2 + d2;
                mc++;
                if (wins >= 3 && static_cast<double>(step) < 10.0) {
                    step = static_cast<float>(static_cast<double>(step) * 1.5);
                    m1 = static_cast<float>(static_cast<double>(m1) * 1.5);
                    m2 = static_cast<float>(static_cast<double>(m2) * 1.5);
                }
            }
        } else {
            wins = 0;
            // No neighbour evaluated (idx < 0) only when every error overflowed or
            // was undefined; a pattern move would then have no direction.
            if (nb > e0 || nb > best || idx < 0) {
                step = step / 4.0f;
                lastfail = round;
                m1 = 0.0f;
                m2 = 0.0f;
                mc = 0;
            } else {
                float d1 = step * fitstepx[static_cast<std::size_t>(idx)];
                float d2 = step * fitstepy[static_cast<std::size_t>(idx)];
                if (std::fabs(static_cast<double>(nb - e0)) < 1e-4) {  // a near tie: half the move
                    d1 = d1 / 2.0f;
                    d2 = d2 / 2.0f;
                }
                h1 = h1 + d1;
                h2 = h2 + d2;
                if (round - lastfail >= 2) {
                    m1 = m1 + d1;
                    m2 = m2 + d2;
                    mc++;
                }
                h1 = clamp127(h1);  // this clamp keeps the momentum
                h2 = clamp127(h2);
            }
        }

        if (mc >= fitmomentumcount && me < e0 && me < nb && me < best) best = me;
        if (e0 < best) best = e0;
        if (nb < best) best = nb;

        if (static_cast<double>(e0 / static_cast<float>(n)) < 0.015 || static_cast<double>(step) < 0.125) break;
    }

    curvepoints c = handlepoints(h1, h2, ka, kb);
    *x1 = clamp127(c.x1);
    *y1 = clamp127(c.y1);
    *x2 = clamp127(c.x2);
    *y2 = clamp127(c.y2);
    return 0;
}

int bezierfit(float* x1, float* y1, float* x2, float* y2, float ka, float kb, int n, const float* xs,
              const float* ys)
{
    int rounds = 0;
    return bezierfitrounds(x1, y1, x2, y2, ka, kb, n, xs, ys, fitmaxrounds, &rounds);
}

namespace {

constexpr float straightx2 = 109.0f;  // the straight answer of the closed-form fits
constexpr int closedmaxroots = 4;

// One handle length h sets both control points: P1 = h·u and P2 = (127, 127) - h·v.
// A sample (xs, ys) at the curve parameter t gives
//   xs - c = 3t(1 - t)·h·((1 - t)·ux - t·vx),  ys - c = 3t(1 - t)·h·((1 - t)·uy - t·vy)
// with c = 127(3t² - 2t³); removing h leaves a polynomial of degree 4 in t, whose
// roots inside (0, 1) with h in [0, 127] are the solutions. Of them the one whose h
// lies nearest 127/3 is taken.
int closedfit(float* x1, float* y1, float* x2, float* y2, float ka, float kb, float xs, float ys, float ux, float uy,
              float vx, float vy)
{
    if (std::fabs(static_cast<double>(ka) - 1.0) < 1e-5 && std::fabs(static_cast<double>(kb) - 1.0) < 1e-5) {
        *x1 = 20.0f;
        *y1 = 20.0f;
        *x2 = straightx2;
        *y2 = straightx2;
        return 0;
    }
    // Polynomials in t, ascending powers: xs - c, ys - c, and the two brackets.
    const float cx[4] = {xs, 0.0f, -381.0f, 254.0f};
    const float cy[4] = {ys, 0.0f, -381.0f, 254.0f};
    const float bx[2] = {ux, -(ux + vx)};
    const float by[2] = {uy, -(uy + vy)};
    float k[5] = {0, 0, 0, 0, 0};
    for (int i = 0; i < 4; i++) {
        for (int j = 0; j < 2; j++) k[i + j] = k[i + j] + cx[i] * by[j] - cy[i] * bx[j];
    }
    std::printf("  closed fit: %g + %g t + %g t^2 + %g t^3 + %g t^4 = 0 \n", static_cast<double>(k[0]),
                static_cast<double>(k[1]), static_cast<double>(k[2]), static_cast<double>(k[3]),
                static_cast<double>(k[4]));
    float roots[closedmaxroots];
    const int n = solvepoly(roots, 4, k);

    float sols[closedmaxroots], hs[closedmaxroots];
    int m = 0;
    for (int i = 0; i < n; i++) {
        const double t = static_cast<double>(roots[i]);
        if (!(t > 0.0 && t < 1.0)) continue;
        const float c = static_cast<float>(127.0 * (3.0 * t * t - 2.0 * t * t * t));
        const float g = static_cast<float>(3.0 * t * (1.0 - t));
        const float gx = g * static_cast<float>((1.0 - t) * static_cast<double>(ux) - t * static_cast<double>(vx));
        const float gy = g * static_cast<float>((1.0 - t) * static_cast<double>(uy) - t * static_cast<double>(vy));
        // h from the equation with the larger coefficient.
        const float h = std::fabs(gx) >= std::fabs(gy) ? (xs - c) / gx : (ys - c) / gy;
        std::printf("  root t=%g  h=%g \n", t, static_cast<double>(h));
        if (!(static_cast<double>(h) >= 0.0 && static_cast<double>(h) <= 127.0)) continue;
        sols[m] = roots[i];
        hs[m] = h;
        m++;
    }
    if (m == 0) {
        std::printf("Assert: no solution (root). \n");
        *x1 = 20.0f;
        *y1 = 20.0f;
        *x2 = straightx2;
        *y2 = straightx2;
        return -1;
    }
    if (m > 2) {
        std::printf("Assert: more than two solution (roots): ");
        for (int i = 0; i < m; i++) std::printf("%g ", static_cast<double>(sols[i]));
        std::printf("\n");
    }
    int best = 0;
    for (int i = 1; i < m; i++)
        if (std::fabs(static_cast<double>(hs[i] - fitstarthandle)) <
            std::fabs(static_cast<double>(hs[best] - fitstarthandle)))
            best = i;
    const float h = hs[best];
    *x1 = clamp127(h * ux);
    *y1 = clamp127(h * uy);
    *x2 = clamp127(static_cast<float>(127.0 - static_cast<double>(h * vx)));
    *y2 = clamp127(static_cast<float>(127.0 - static_cast<double>(h * vy)));
    return 0;
}

}  // namespace

int bezierfit2pt(float* x1, float* y1, float* x2, float* y2, float ka, float kb, float xs, float ys)
{
    // The handle rules of bezierfit: lengths along the dominant axis of each slope
    // (a slope of exactly 1 takes x).
    const bool steepa = ka > 1.0f;
    const bool steepb = kb > 1.0f;
    return closedfit(x1, y1, x2, y2, ka, kb, xs, ys, steepa ? 1.0f / ka : 1.0f, steepa ? 1.0f : ka,
                     steepb ? 1.0f / kb : 1.0f, steepb ? 1.0f : kb);
}

int bezierfit2ptb(float* x1, float* y1, float* x2, float* y2, float ka, float kb, float xs, float ys)
{
    // Lengths along x whatever the slopes.
    return closedfit(x1, y1, x2, y2, ka, kb, xs, ys, 1.0f, ka, 1.0f, kb);
}
