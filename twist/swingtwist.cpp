// Swing-twist decomposition of a rotation about an axis.
#include <algorithm>
#include <cmath>
#include <limits>

#include "toolkit/toolkit.h"
#include "twist.h"

namespace {

constexpr double twisttiny = 1e-6;  // below it q has no usable part about the axis

void canonical(quat* q)
{
    if (q->w < 0.0f) *q = quat{-q->x, -q->y, -q->z, -q->w};
}

}  // namespace

bool twistunitaxis(quat* out, const quat* axis)
{
    quat v{axis->x, axis->y, axis->z, 0.0f};
    float len = veclength(&v);
    // The squared length as veclength forms it: below the smallest normal float it has
    // lost its digits (a length of some 1e-19 and below), and the quotients would not
    // be of unit length. A sum of 0 is a zero axis.
    const float squared = v.x * v.x + v.y * v.y + v.z * v.z;
    const bool overflow = std::isinf(len) && std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
    const bool underflow = squared > 0.0f && squared < std::numeric_limits<float>::min();
    if (overflow || underflow) {
        const float big = std::max({std::fabs(v.x), std::fabs(v.y), std::fabs(v.z)});
        v = quat{v.x / big, v.y / big, v.z / big, 0.0f};
        len = veclength(&v);
    }
    if (len == 0.0f) return false;
    *out = quat{v.x / len, v.y / len, v.z / len, 0.0f};
    return true;
}

int quatswingtwist(quat* swing, quat* twist, const quat* q, const quat* axis, std::uint8_t order)
{
    const quat qin = *q;  // the outputs may alias q
    quat a;
    if (!twistunitaxis(&a, axis)) {
        // No direction to twist about: everything is swing.
        quat s = qin;
        canonical(&s);
        *twist = quat{0.0f, 0.0f, 0.0f, 1.0f};
        *swing = s;
        return 0;
    }

    // r takes the axis to +Y. Near -Y the shortest arc gives no rotation (w = -1);
    // the half turn about Z takes such an axis close enough to +Y.
    const quat ydir{0.0f, 1.0f, 0.0f, 0.0f};
    quat r;
    quatfromto(&r, &a, &ydir);
    if (r.w < 0.0f) r = quat{0.0f, 0.0f, 1.0f, 0.0f};
    const quat rinv{-r.x, -r.y, -r.z, r.w};

    quat q1 = qin;
    canonical(&q1);
    quat inner, q2;  // q2: q seen in the frame in which the axis is +Y
    quatmul(&inner, &q1, &rinv);
    quatmul(&q2, &r, &inner);

    float ty = q2.y;
    float tw = q2.w;
    float g = static_cast<float>(std::sqrt(static_cast<double>(ty * ty + tw * tw)));
    quat t;
    if (static_cast<double>(g) < twisttiny) {
        t = quat{0.0f, 0.0f, 0.0f, 1.0f};
    } else {
        ty = ty / g;
        tw = tw / g;
        if (tw < 0.0f) {
            ty = -ty;
            tw = -tw;
        }
        t = quat{ty * a.x, ty * a.y, ty * a.z, tw};
    }
    const quat tinv{-t.x, -t.y, -t.z, t.w};

    quat s;
    if (order != 0)
        quatmulpos(&s, &tinv, &qin);  // q = twist * swing
    else
        quatmulpos(&s, &qin, &tinv);  // q = swing * twist
    *twist = t;
    *swing = s;
    return 0;
}

int quatswingtwistY(quat* swing, quat* twist, const quat* q)
{
    const quat yaxis{0.0f, 1.0f, 0.0f, 0.0f};
    return quatswingtwist(swing, twist, q, &yaxis, 255);
}
