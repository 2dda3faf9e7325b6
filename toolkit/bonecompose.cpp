// Composition of two bones (one a child of the other) at a key, and the exact
// composite between keys with its progress per channel, which the mixing of two
// tracks fits its curves to and measures its error against.
#include <cmath>

#include "toolkit.h"
#include "trackint.h"

namespace {

constexpr double unchangedtiny = 1e-9;  // a source channel whose ends differ less does not move
constexpr double startratio = 1e-5;     // at or below: a channel takes its start value
constexpr double endratio = 0.99999;    // at or above: its end value
constexpr double flatend = 1e-9;        // a composite component whose ends differ less reports r

// A rotation moves over a span when its end keys differ by a squared difference of
// at least 1e-9.
bool rotationmoves(const quat* rot0, const quat* rot1)
{
    float dx = rot1->x - rot0->x;
    float dy = rot1->y - rot0->y;
    float dz = rot1->z - rot0->z;
    float dw = rot1->w - rot0->w;
    return !(static_cast<double>(dx * dx + dy * dy + dz * dz + dw * dw) < unchangedtiny);
}

// The identity and zero tests compare values, so a component of -0.0 counts as 0.
bool isidentity(const quat* q)
{
    return q->x == 0.0f && q->y == 0.0f && q->z == 0.0f && q->w == 1.0f;
}

bool iszero(const quat* v)
{
    return v->x == 0.0f && v->y == 0.0f && v->z == 0.0f;
}

quat sum(const quat& a, const quat& b)
{
    return quat{a.x + b.x, a.y + b.y, a.z + b.z, 0.0f};
}

float component(const quat& v, int k)  // k = 1 x, 2 y, 3 z
{
    return k == bezierchX ? v.x : k == bezierchY ? v.y : v.z;
}

// One bone's values at r inside its span.
struct boneat {
    quat rot;
    quat pos;
    float eased[4];  // the curve's value per channel as a fraction (y / 127)
    float param[4];  // the curve parameter per channel
};

// The curve parameter at the time x: from the solves of p when given (p->x == x).
float paramat(mixparams* p, float x, float x1, float x2)
{
    return p != nullptr ? mixparam(p, x1, x2) : bezierparam(x, x1, x2);
}

void interpolate(boneat* out, float r, const quat* rot0, const quat* rot1, const quat* pos0, const quat* pos1,
                 const float x1[4], const float y1[4], const float x2[4], const float y2[4], mixparams* params = nullptr)
{
    const double rd = static_cast<double>(r);
    const float x = static_cast<float>(127.0 * rd);  // the curve's time

    bool still = !rotationmoves(rot0, rot1);
    if (still || rd <= startratio) {
        out->rot = *rot0;
        out->eased[bezierchR] = out->param[bezierchR] = r;
    } else if (rd >= endratio) {
        out->rot = *rot1;
        out->eased[bezierchR] = out->param[bezierchR] = r;
    } else {
        float t = paramat(params, x, x1[bezierchR], x2[bezierchR]);
        float e = static_cast<float>(static_cast<double>(bezierval(t, y1[bezierchR], y2[bezierchR])) / 127.0);
        quatslerp(&out->rot, e, rot0, rot1);
        out->eased[bezierchR] = e;
        out->param[bezierchR] = t;
    }

    float p[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    for (int k = bezierchX; k <= bezierchZ; k++) {
        const float p0 = component(*pos0, k);
        const float p1 = component(*pos1, k);
        if (std::fabs(static_cast<double>(p1 - p0)) < unchangedtiny || rd <= startratio) {
            p[k] = p0;
            out->eased[k] = out->param[k] = r;
        } else if (rd >= endratio) {
            p[k] = p1;
            out->eased[k] = out->param[k] = r;
        } else {
            float t = paramat(params, x, x1[k], x2[k]);
            float e = static_cast<float>(static_cast<double>(bezierval(t, y1[k], y2[k])) / 127.0);
            double ed = static_cast<double>(e);
            p[k] = static_cast<float>(static_cast<double>(p0) * (1.0 - ed) + static_cast<double>(p1) * ed);
            out->eased[k] = e;
            out->param[k] = t;
        }
    }
    out->pos = quat{p[bezierchX], p[bezierchY], p[bezierchZ], 0.0f};
}

// The composite position of a parent (rotation and position) and a child position;
// the short cuts hold for the whole span, not per key.
quat compositepos(const quat& parentpos, const quat& parentrot, const quat& childpos, bool childzero,
                  bool parentident)
{
    if (childzero) return parentpos;
    if (parentident) return sum(parentpos, childpos);
    return sum(parentpos, trackturn(&childpos, &parentrot));
}

}  // namespace

quat trackturn(const quat* v, const quat* q)
{
    quat p{v->x, v->y, v->z, 0.0f};
    quat c{-q->x, -q->y, -q->z, q->w};
    quat t;
    quatmul(&t, &p, &c);
    quat out;
    quatmul(&out, q, &t);
    return out;
}

int bonecompose(quat* outrot, quat* outpos, const quat* rotA, const quat* posA, const quat* rotB, const quat* posB,
                int mode)
{
    // Copied rotations keep their sign: they are not brought to w >= 0.
    if (isidentity(rotB))
        *outrot = *rotA;
    else if (isidentity(rotA))
        *outrot = *rotB;
    else if (mode != 0)
        quatmulpos(outrot, rotB, rotA);
    else
        quatmulpos(outrot, rotA, rotB);

    quat p;
    if (mode != 0) {  // B the parent
        if (iszero(posA))
            p = *posB;
        else if (isidentity(rotB))
            p = sum(*posA, *posB);
        else
            p = sum(*posB, trackturn(posA, rotB));
    } else {  // A the parent
        if (iszero(posB))
            p = *posA;
        else if (isidentity(rotA))
            p = sum(*posA, *posB);
        else
            p = sum(*posA, trackturn(posB, rotA));
    }
    outpos->x = p.x;
    outpos->y = p.y;
    outpos->z = p.z;
    return 0;
}

int mixprogressat(float ratios[4], quat* outrot, float outpos[3], float easedA[4], quat* rotAt, quat* posAt,
                  float paramA[4], float easedB[4], quat* rotBt, quat* posBt, float paramB[4], float r,
                  const quat* rotA0, const quat* rotA1, const quat* posA0, const quat* posA1, const float x1A[4],
                  const float y1A[4], const float x2A[4], const float y2A[4], const quat* rotB0, const quat* rotB1,
                  const quat* posB0, const quat* posB1, const float x1B[4], const float y1B[4], const float x2B[4],
                  const float y2B[4], int mode)
{
    boneat a;
    boneat b;
    interpolate(&a, r, rotA0, rotA1, posA0, posA1, x1A, y1A, x2A, y2A);
    interpolate(&b, r, rotB0, rotB1, posB0, posB1, x1B, y1B, x2B, y2B);
    for (int k = 0; k < 4; k++) {
        easedA[k] = a.eased[k];
        paramA[k] = a.param[k];
        easedB[k] = b.eased[k];
        paramB[k] = b.param[k];
    }
    *rotAt = a.rot;
    *posAt = a.pos;
    *rotBt = b.rot;
    *posBt = b.pos;

    // The flags hold for the whole span: both end keys.
    const bool azero = iszero(posA0) && iszero(posA1);
    const bool bzero = iszero(posB0) && iszero(posB1);
    const bool aident = isidentity(rotA0) && isidentity(rotA1);
    const bool bident = isidentity(rotB0) && isidentity(rotB1);

    quat start, now, end;
    quat pstart, pnow, pend;
    if (mode != 0) {  // B the parent
        quatmulpos(&start, rotB0, rotA0);
        quatmulpos(&now, &b.rot, &a.rot);
        quatmulpos(&end, rotB1, rotA1);
        pstart = compositepos(*posB0, *rotB0, *posA0, azero, bident);
        pnow = compositepos(b.pos, b.rot, a.pos, azero, bident);
        pend = compositepos(*posB1, *rotB1, *posA1, azero, bident);
    } else {  // A the parent
        quatmulpos(&start, rotA0, rotB0);
        quatmulpos(&now, &a.rot, &b.rot);
        quatmulpos(&end, rotA1, rotB1);
        pstart = compositepos(*posA0, *rotA0, *posB0, bzero, aident);
        pnow = compositepos(a.pos, a.rot, b.pos, bzero, aident);
        pend = compositepos(*posA1, *rotA1, *posB1, bzero, aident);
    }
    *outrot = now;
    quatprogress(&ratios[bezierchR], &now, &start, &end);
    for (int k = bezierchX; k <= bezierchZ; k++) {
        const float s = component(pstart, k);
        const float v = component(pnow, k);
        const float e = component(pend, k);
        outpos[k - 1] = v;
        // A component that does not move over the span reports the time itself.
        ratios[k] = std::fabs(static_cast<double>(e - s)) < flatend ? r : (v - s) / (e - s);
    }
    return 0;
}

void mixparamsat(mixparams* p, float x)
{
    p->x = x;
    p->n = 0;
}

float mixparam(mixparams* p, float x1, float x2)
{
    for (int k = 0; k < p->n; k++)
        if (p->x1[k] == x1 && p->x2[k] == x2) return p->t[k];
    const float t = bezierparam(p->x, x1, x2);
    if (p->n < static_cast<int>(sizeof p->t / sizeof p->t[0])) {
        p->x1[p->n] = x1;
        p->x2[p->n] = x2;
        p->t[p->n] = t;
        p->n++;
    }
    return t;
}

int mixcompositeat(quat* rot, float pos[3], float r, const mixspan* a, const mixspan* b, int mode, mixparams* p)
{
    mixparamsat(p, static_cast<float>(127.0 * static_cast<double>(r)));
    boneat at;
    boneat bt;
    interpolate(&at, r, &a->rot0, &a->rot1, &a->pos0, &a->pos1, a->x1, a->y1, a->x2, a->y2, p);
    interpolate(&bt, r, &b->rot0, &b->rot1, &b->pos0, &b->pos1, b->x1, b->y1, b->x2, b->y2, p);
    // As mixprogressat composes them: the flags hold for the whole span.
    quat now;
    if (mode != 0) {  // B the parent
        const bool azero = iszero(&a->pos0) && iszero(&a->pos1);
        const bool bident = isidentity(&b->rot0) && isidentity(&b->rot1);
        quatmulpos(rot, &bt.rot, &at.rot);
        now = compositepos(bt.pos, bt.rot, at.pos, azero, bident);
    } else {  // A the parent
        const bool bzero = iszero(&b->pos0) && iszero(&b->pos1);
        const bool aident = isidentity(&a->rot0) && isidentity(&a->rot1);
        quatmulpos(rot, &at.rot, &bt.rot);
        now = compositepos(at.pos, at.rot, bt.pos, bzero, aident);
    }
    for (int k = bezierchX; k <= bezierchZ; k++) pos[k - 1] = component(now, k);
    return 0;
}

int mixgetspan(mixspan* span, const bonekey* keys, int i)
{
    span->rot0 = trackcanonical(keys[i].rot);
    span->rot1 = trackcanonical(keys[i + 1].rot);
    span->pos0 = quat{keys[i].pos.x, keys[i].pos.y, keys[i].pos.z, 0.0f};
    span->pos1 = quat{keys[i + 1].pos.x, keys[i + 1].pos.y, keys[i + 1].pos.z, 0.0f};
    for (int ch = 0; ch < 4; ch++) {
        float cp[4];
        beziergetcurve(cp, keys[i + 1].interp, ch);
        span->x1[ch] = cp[0];
        span->y1[ch] = cp[1];
        span->x2[ch] = cp[2];
        span->y2[ch] = cp[3];
    }
    span->rotstill = !rotationmoves(&span->rot0, &span->rot1);
    return 0;
}

int mixspanprogress(float ratios[4], quat* rot, float pos[3], float r, const mixspan* a, const mixspan* b, int mode)
{
    float easedA[4], paramA[4], easedB[4], paramB[4];
    quat rotAt, posAt, rotBt, posBt;
    return mixprogressat(ratios, rot, pos, easedA, &rotAt, &posAt, paramA, easedB, &rotBt, &posBt, paramB, r,
                         &a->rot0, &a->rot1, &a->pos0, &a->pos1, a->x1, a->y1, a->x2, a->y2, &b->rot0, &b->rot1,
                         &b->pos0, &b->pos1, b->x1, b->y1, b->x2, b->y2, mode);
}

namespace {

// A bone's rotation at r of its span: along its rotation curve when it moves, else
// the start rotation.
quat rotationat(float r, const quat* rot0, const quat* rot1, float x1, float y1, float x2, float y2)
{
    if (!rotationmoves(rot0, rot1)) return *rot0;
    const float x = static_cast<float>(127.0 * static_cast<double>(r));
    const float e = static_cast<float>(static_cast<double>(bezierinterp(x, x1, y1, x2, y2)) / 127.0);
    quat out;
    quatslerp(&out, e, rot0, rot1);
    return out;
}

// The composite rotation of A and B by mode (0: A the parent).
quat composedrot(const quat& a, const quat& b, int mode)
{
    quat out;
    if (mode != 0)
        quatmulpos(&out, &b, &a);
    else
        quatmulpos(&out, &a, &b);
    return out;
}

}  // namespace

int mixprogressrot(float* out, float r, const quat* rotA0, const quat* rotA1, float x1A, float y1A, float x2A,
                   float y2A, const quat* rotB0, const quat* rotB1, float x1B, float y1B, float x2B, float y2B,
                   int mode)
{
    if (!rotationmoves(rotA0, rotA1) && !rotationmoves(rotB0, rotB1)) {
        *out = r;
        return 0;
    }
    const quat at = rotationat(r, rotA0, rotA1, x1A, y1A, x2A, y2A);
    const quat bt = rotationat(r, rotB0, rotB1, x1B, y1B, x2B, y2B);
    const quat start = composedrot(*rotA0, *rotB0, mode);
    const quat now = composedrot(at, bt, mode);
    const quat end = composedrot(*rotA1, *rotB1, mode);
    return quatprogress(out, &now, &start, &end);
}

int mixprogressrot2(float* out, float r, const quat* ref0, const quat* ref1, float x1R, float y1R, float x2R,
                    float y2R, const quat* rotA0, const quat* rotA1, float x1A, float y1A, float x2A, float y2A,
                    const quat* rotB0, const quat* rotB1, float x1B, float y1B, float x2B, float y2B, int mode)
{
    const quat ref = rotationat(r, ref0, ref1, x1R, y1R, x2R, y2R);
    const quat at = rotationat(r, rotA0, rotA1, x1A, y1A, x2A, y2A);
    const quat bt = rotationat(r, rotB0, rotB1, x1B, y1B, x2B, y2B);
    const quat now = composedrot(at, bt, mode);
    *out = static_cast<float>(static_cast<double>(quatanglebetween(&ref, &now)) * 57.29577951308238 / 2.0);
    return 0;
}
