// Quaternion and vector primitives.
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "toolkit.h"

namespace {

constexpr double pi = 3.141592653589793;
constexpr double halfpi = 1.5707963267948966;
constexpr double vectiny = 1e-7;   // a shorter vector part has no usable axis
constexpr double angletiny = 1e-7; // quatprogress: both angles negligible

// q and -q stand for the same rotation, so flipping all four parts when w < 0 leaves the rotation
// as it is and puts its half-angle in [0, pi/2]; the callers below rely on that range.
void canonical(quat* q)
{
    if (q->w < 0) {
        q->x = -q->x;
        q->y = -q->y;
        q->z = -q->z;
        q->w = -q->w;
    }
}

quat conj(const quat* q)
{
    return quat{-q->x, -q->y, -q->z, q->w};
}

// 2 asin(min(|v|, 1)) of the vector part: the angle of a canonical rotation.
float angleofvector(const quat* q)
{
    // For a unit quaternion |v| = sin(angle/2). The min keeps asin defined when rounding gives a
    // length just above 1. On a canonical input the result lies in [0, pi].
    double s = static_cast<double>(veclength(q));
    return static_cast<float>(2.0 * std::asin(std::min(s, 1.0)));
}

// r = (axis * sin h, cos h) with h = atan2xy(w, s) * f, s the length of r's vector
// part; r stays as it is when s < 1e-7.
void scaleangle(quat* r, float f)
{
    // atan2xy(w, s) is the current half-angle, in [0, pi/2] after canonical. Example: a 90° turn
    // about z, (0, 0, 0.7071, 0.7071), with f = 0.5 gives h = pi/8, so the result is a 45° turn
    // about the same axis.
    float s = veclength(r);
    // Below this length there is no axis to keep, so the near-identity input is returned unscaled.
    if (static_cast<double>(s) < vectiny) return;
    float nx = r->x / s;
    float ny = r->y / s;
    float nz = r->z / s;
    float h = atan2xy(r->w, s) * f;
    float sh = static_cast<float>(std::sin(static_cast<double>(h)));
    float ch = static_cast<float>(std::cos(static_cast<double>(h)));
    r->x = nx * sh;
    r->y = ny * sh;
    r->z = nz * sh;
    r->w = ch;
}

}  // namespace

// The Hamilton product p·q; the order matters, and out may alias p or q because all four parts are
// computed before the store.
int quatmul(quat* out, const quat* p, const quat* q)
{
    float x = p->w * q->x + p->x * q->w + p->y * q->z - p->z * q->y;
    float y = p->w * q->y + p->y * q->w + p->z * q->x - p->x * q->z;
    float z = p->w * q->z + p->z * q->w + p->x * q->y - p->y * q->x;
    float w = p->w * q->w - p->x * q->x - p->y * q->y - p->z * q->z;
    *out = quat{x, y, z, w};
    return 0;
}

// The same product, with the sign flipped so that w >= 0.
int quatmulpos(quat* out, const quat* p, const quat* q)
{
    quatmul(out, p, q);
    canonical(out);
    return 0;
}

// The w of the result is set to 0, so it can go straight into veclength or vecnormalize.
int veccross(quat* out, const quat* a, const quat* b)
{
    float x = a->y * b->z - a->z * b->y;
    float y = a->z * b->x - a->x * b->z;
    float z = a->x * b->y - a->y * b->x;
    *out = quat{x, y, z, 0.0f};
    return 0;
}

float vecdot(const vec3* a, const quat* b)
{
    return a->x * b->x + a->y * b->y + a->z * b->z;
}

// For unit a and b, k = cos θ, and the half-angle identities give sin(θ/2) and cos(θ/2). Example:
// a = (1,0,0), b = (0,1,0) gives n = (0,0,1), k = 0, sh = ch = 0.7071, which is a 90° turn about
// z.
int quatfromto(quat* out, const quat* a, const quat* b)
{
    quat n;
    veccross(&n, a, b);
    float s = veclength(&n);
    float k = a->x * b->x + a->y * b->y + a->z * b->z;
    // Parallel or opposite inputs have no usable cross product; w is -1 when k < -0.5 and 1
    // otherwise.
    if (static_cast<double>(s) < 1e-4) {
        *out = quat{0.0f, 0.0f, 0.0f, static_cast<double>(k) < -0.5 ? -1.0f : 1.0f};
        return 0;
    }
    n.x = n.x / s;
    n.y = n.y / s;
    n.z = n.z / s;
    double kd = static_cast<double>(k);
    // Rounding can push k past ±1; the guards keep the roots defined.
    float sh = kd >= 1.0 ? 0.0f : static_cast<float>(std::sqrt((1.0 - kd) / 2.0));
    float ch = kd <= -1.0 ? 0.0f : static_cast<float>(std::sqrt((1.0 + kd) / 2.0));
    *out = quat{n.x * sh, n.y * sh, n.z * sh, ch};
    return 0;
}

// Returns the angle of the point (x, y) in (-pi, pi], as atan2(y, x) does. The branches keep every
// atan argument within [-1, 1]. Example: x = -1, y = 1 takes the last-but-one return, halfpi -
// atan(-1) = 3pi/4.
float atan2xy(float x, float y)
{
    if (x == 0.0f && y == 0.0f) return 0.0f;  // no angle; no caller passes the origin
    if (std::fabs(x) > std::fabs(y)) {
        if (x >= 0.0f) return static_cast<float>(std::atan(static_cast<double>(y / x)));
        if (y >= 0.0f) return static_cast<float>(pi - std::atan(static_cast<double>(y / -x)));
        return static_cast<float>(std::atan(static_cast<double>(y / x)) - pi);
    }
    if (y >= 0.0f) return static_cast<float>(halfpi - std::atan(static_cast<double>(x / y)));
    return static_cast<float>(std::atan(static_cast<double>(x / -y)) - halfpi);
}

// Scales the rotation angle of q in place. f = 0.5 halves it, and f = 0 gives the identity unless
// the vector part was already below 1e-7.
int quatpow(quat* q, float f)
{
    canonical(q);
    scaleangle(q, f);
    return 0;
}

// r = g·conj(f) is the turn from f to g. Scaling r by t and applying it to f gives f at t = 0, and
// g (up to sign) at t = 1 for unit inputs. The output is canonical.
int quatslerp(quat* out, float t, const quat* from, const quat* to)
{
    quat f = *from;
    quat g = *to;
    canonical(&f);
    canonical(&g);
    quat fc = conj(&f);
    quat r;
    quatmulpos(&r, &g, &fc);  // the relative rotation, canonical: the shorter way
    scaleangle(&r, t);
    quatmulpos(out, &r, &f);
    return 0;
}

// The magnitude is the angle of q alone. The sign comes from whether q's axis points with or
// against ref's axis.
float quatsignedangle(const quat* q, const quat* ref)
{
    quat a = *q;
    quat b = *ref;
    canonical(&a);
    canonical(&b);
    float angle = angleofvector(&a);
    float dot = a.x * b.x + a.y * b.y + a.z * b.z;
    return dot < 0.0f ? -angle : angle;
}

// The angle of the relative rotation q·conj(p), in [0, pi].
float quatanglebetween(const quat* a, const quat* b)
{
    quat p = *a;
    quat q = *b;
    canonical(&p);
    canonical(&q);
    quat pc = conj(&p);
    quat r;
    quatmulpos(&r, &q, &pc);
    return angleofvector(&r);
}

// a / (a + b) is 0 when q equals from and 1 when q equals to. Both angles are nonnegative, so the
// result stays within [0, 1].
int quatprogress(float* out, const quat* q, const quat* from, const quat* to)
{
    float a = quatanglebetween(q, from);
    float b = quatanglebetween(q, to);
    float sum = a + b;
    *out = static_cast<double>(sum) < angletiny ? 0.0f : a / sum;
    return 0;
}

int vecset(quat* v, float x, float y, float z, float w)
{
    *v = quat{x, y, z, w};
    return 0;
}

int veccopy(quat* dst, const quat* src)
{
    *dst = *src;
    return 0;
}

// Only x, y and z are scaled and w is kept. A squared length under 1e-12 leaves the vector
// unchanged.
int vecnormalize(quat* v)
{
    float d = v->x * v->x + v->y * v->y + v->z * v->z;
    if (static_cast<double>(d) < 1e-12) return 0;
    float len = static_cast<float>(std::sqrt(static_cast<double>(d)));
    v->x = v->x / len;
    v->y = v->y / len;
    v->z = v->z / len;
    return 0;
}

// Only x, y and z count; w is ignored.
float veclength(const quat* v)
{
    float d = v->x * v->x + v->y * v->y + v->z * v->z;
    return static_cast<float>(std::sqrt(static_cast<double>(d)));
}

int vecset3(quat* v, float x, float y, float z)
{
    *v = quat{x, y, z, 0.0f};
    return 0;
}

int vecfromarray(quat* v, const float p[3])
{
    *v = quat{p[0], p[1], p[2], 0.0f};
    return 0;
}

int vecsub(quat* out, const quat* a, const quat* b)
{
    *out = quat{a->x - b->x, a->y - b->y, a->z - b->z, 0.0f};
    return 0;
}

float vecdistance(const quat* a, const quat* b)
{
    quat d;
    vecsub(&d, a, b);
    return veclength(&d);
}

// The x axis turned by the unit quaternion q, which is the first column of its rotation matrix;
// for unit q, x² + w² - y² - z² equals 1 - 2(y² + z²).
int quataxisx(quat* out, const quat* q)
{
    const float x = q->x, y = q->y, z = q->z, w = q->w;
    *out = quat{x * x + w * w - y * y - z * z, static_cast<float>(2.0 * static_cast<double>(x * y + z * w)),
                static_cast<float>(2.0 * static_cast<double>(x * z - y * w)), 0.0f};
    return 0;
}

// The y axis turned by q, the second column of the rotation matrix.
int quataxisy(quat* out, const quat* q)
{
    const float x = q->x, y = q->y, z = q->z, w = q->w;
    *out = quat{static_cast<float>(2.0 * static_cast<double>(x * y - z * w)), y * y + w * w - x * x - z * z,
                static_cast<float>(2.0 * static_cast<double>(y * z + x * w)), 0.0f};
    return 0;
}

// The z axis turned by q, the third column of the rotation matrix.
int quataxisz(quat* out, const quat* q)
{
    const float x = q->x, y = q->y, z = q->z, w = q->w;
    *out = quat{static_cast<float>(2.0 * static_cast<double>(x * z + y * w)),
                static_cast<float>(2.0 * static_cast<double>(y * z - x * w)), z * z + w * w - x * x - y * y, 0.0f};
    return 0;
}

// a and b are expected to be unit length, so their dot is the cosine of the turn. The axis is used
// as given and sets the direction of the turn, whose angle lies in [0, pi].
int quatfromaxiscos(quat* out, const vec3* a, const vec3* b, const vec3* axis)
{
    double k = static_cast<double>(a->x * b->x + a->y * b->y + a->z * b->z);
    k = std::clamp(k, -1.0, 1.0);  // rounding may carry the dot of unit vectors past ±1
    const float sh = static_cast<float>(std::sqrt((1.0 - k) / 2.0));
    const float ch = static_cast<float>(std::sqrt((1.0 + k) / 2.0));
    *out = quat{axis->x * sh, axis->y * sh, axis->z * sh, ch};
    return 0;
}

int quatturnaboutaxis(quat* out, const vec3* a, const vec3* b, const quat* axis)
{
    constexpr double shorttiny = 1e-6;  // a shorter projection or cross product has no direction
    // The parts of a and b in the plane normal to the axis, made unit length.
    quat pa{a->x, a->y, a->z, 0.0f};
    quat pb{b->x, b->y, b->z, 0.0f};
    const float da = vecdot(a, axis);
    const float db = vecdot(b, axis);
    // Subtracting the component along the axis leaves only the in-plane part; this is exact only
    // when the axis has unit length.
    pa = quat{pa.x - axis->x * da, pa.y - axis->y * da, pa.z - axis->z * da, 0.0f};
    pb = quat{pb.x - axis->x * db, pb.y - axis->y * db, pb.z - axis->z * db, 0.0f};
    const float la = veclength(&pa);
    const float lb = veclength(&pb);
    // An a or b lying along the axis has no in-plane direction. The identity is written and -1 is
    // returned.
    if (static_cast<double>(la) < shorttiny || static_cast<double>(lb) < shorttiny) {
        *out = quat{0.0f, 0.0f, 0.0f, 1.0f};
        return -1;
    }
    pa = quat{pa.x / la, pa.y / la, pa.z / la, 0.0f};
    pb = quat{pb.x / lb, pb.y / lb, pb.z / lb, 0.0f};

    quat n;
    veccross(&n, &pa, &pb);
    const float ln = veclength(&n);
    const float k = pa.x * pb.x + pa.y * pb.y + pa.z * pb.z;
    if (static_cast<double>(ln) < shorttiny) {  // the same or opposite directions
        *out = quat{0.0f, 0.0f, 0.0f, k < 0.0f ? -1.0f : 1.0f};
        return 0;
    }
    const vec3 dir{n.x / ln, n.y / ln, n.z / ln};
    const vec3 ua{pa.x, pa.y, pa.z};
    const vec3 ub{pb.x, pb.y, pb.z};
    quatfromaxiscos(out, &ua, &ub, &dir);
    // The turn goes about the cross product's direction, which lies along the axis
    // unless the axis was not of unit length or the projections went astray.
    const float cip = vecdot(&dir, axis);
    // Even when 1 is returned, out already holds the turn about dir.
    if (std::fabs(static_cast<double>(cip)) < 0.9) {
        std::printf("  ** cip=%g  something fails ...\n", static_cast<double>(cip));
        return 1;
    }
    return 0;
}

// The rotation angle of q in [0, pi], whatever the sign q carries.
float quatangle(const quat* q)
{
    quat c = *q;
    canonical(&c);
    return angleofvector(&c);
}
