// A check of the limb-chain conversion: whether a source and a target direction,
// each turned by its rotation, still point the same way.
#include <cmath>
#include <cstdio>

#include "posecorr.h"
#include "toolkit/toolkit.h"

namespace {

constexpr double axisdiffer = 0.01;  // a larger difference of any component is reported

// v (as a vector, w = 0) turned by q: q·v·conj(q), plain products.
quat turnedby(const quat* v, const quat* q)
{
    const quat p{v->x, v->y, v->z, 0.0f};
    const quat c{-q->x, -q->y, -q->z, q->w};
    quat t;
    quatmul(&t, &p, &c);
    quat out;
    quatmul(&out, q, &t);
    return out;
}

}  // namespace

int chkxaxisdiffer(quat* outS, quat* outT, const quat* vS, const quat* qS, const quat* vT, const quat* qT,
                   const char* label)
{
    *outS = turnedby(vS, qS);
    *outT = turnedby(vT, qT);
    const bool differ = std::fabs(static_cast<double>(outT->x - outS->x)) > axisdiffer ||
                        std::fabs(static_cast<double>(outT->y - outS->y)) > axisdiffer ||
                        std::fabs(static_cast<double>(outT->z - outS->z)) > axisdiffer;
    if (!differ) return 0;
    std::printf("X-axis DIFFER: T(%g %g %g)!=S(%g %g %g) %s \n", static_cast<double>(outT->x),
                static_cast<double>(outT->y), static_cast<double>(outT->z), static_cast<double>(outS->x),
                static_cast<double>(outS->y), static_cast<double>(outS->z), label);
    return -1;
}
