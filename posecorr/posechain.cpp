// Pose conversion of the four limb chains of a full-capture motion: key index by
// key index each chain is walked from its root to its tips; every bone's rotation
// is re-based as by the per-bone correction, turned by a roll correction that keeps
// the chain's reference axis, seen across the bone, where the source rotation put
// it, and that roll correction is handed on to the bone's children. The chains must
// be aligned first: bones are matched by key index, not by frame.
#include <array>
#include <cmath>
#include <cstdio>

#include "posechains.h"
#include "toolkit/toolkit.h"

namespace {

constexpr quat identity{0.0f, 0.0f, 0.0f, 1.0f};

quat conj(const quat& q) { return quat{-q.x, -q.y, -q.z, q.w}; }

bool bothgiven(posejoint j) { return srcposeinfo.given[j] != 0 && trgposeinfo.given[j] != 0; }

// The arm gates that accept each side for its own reasons.
bool sideusable(const posedesc& d, const chainbone& b)
{
    return (d.given[b.j0] != 0 && d.given[b.j1] != 0) || d.given[b.j2] != 0 || d.modelVRM != 0;
}

bool rollgate(const chainbone& b)
{
    if (*b.gate == 0) return false;
    switch (b.kind) {
    case cgboth:
        return bothgiven(b.j0) && bothgiven(b.j1);
    case cgside:
        return sideusable(srcposeinfo, b) && sideusable(trgposeinfo, b);
    case cgend:
        return bothgiven(b.j0) && (bothgiven(b.j1) || bothgiven(b.j2));
    case cgseg:
        return posesolved.segvalid[b.bone - posehandfirst] != 0;
    }
    return false;
}

// Converts key i of the bone's track with the roll correction p handed down from
// its parent; returns the bone's own roll correction.
quat convertbone(const chainbone& b, int i, const quat& p, const quat& axis)
{
    quat& rot = bonetracks[b.track].keys[i].rot;
    quat q = rot;
    if (q.w < 0.0f) q = quat{-q.x, -q.y, -q.z, -q.w};
    const quat& a = posesolved.corr[b.bone];
    const quat& parent = posesolved.parent[b.bone];
    const quat conja = conj(a);
    quat r;
    quatmulpos(&r, &q, &conja);
    quat k = identity;
    if (rollgate(b)) {
        quat vs, vt;
        projectonplane(&vs, &axis, &posesolved.restS[b.bone]);
        projectonplane(&vt, &axis, &posesolved.restT[b.bone]);
        posecnvcorrq(&k, &vs, &q, &vt, &r);
    }
    // A factor whose w is exactly 1 is the identity and is skipped.
    if (parent.w != 1.0f) quatmulpos(&r, &parent, &r);
    if (k.w != 1.0f) {
        const quat conjk = conj(k);
        quatmulpos(&r, &r, &conjk);
    }
    if (p.w != 1.0f) quatmulpos(&r, &p, &r);
    rot = r;
    return k;
}

int convertchain(const limbchain& c)
{
    if (chaincountcheck(c) != 0) return 1;
    // Every track of the chain holds this many keys now.
    const int n = bonetracks[c.bones[c.arm ? 1 : 0].track].count;
    std::array<quat, chainmaxbones> rolls{};
    for (int i = 0; i < n; i++) {
        if (c.arm && Info.displayLevel != 0) std::printf("Starting Frame=%d \n", i);
        for (int k = 0; k < c.count; k++) {
            const chainbone& b = c.bones[k];
            const quat& p = b.from < 0 ? identity : rolls[static_cast<std::size_t>(b.from)];
            rolls[static_cast<std::size_t>(k)] = convertbone(b, i, p, c.axis);
        }
    }
    return 0;
}

}  // namespace

int projectonplane(quat* out, const quat* v, const quat* axis)
{
    const float d = v->x * axis->x + v->y * axis->y + v->z * axis->z;
    *out = quat{v->x - d * axis->x, v->y - d * axis->y, v->z - d * axis->z, 0.0f};
    return 0;
}

int posecnvcorrq(quat* out, quat* vS, const quat* qS, quat* vT, const quat* qT)
{
    const float lenS = vS->x * vS->x + vS->y * vS->y + vS->z * vS->z;
    const float lenT = vT->x * vT->x + vT->y * vT->y + vT->z * vT->z;
    if (lenS < 1e-12f || lenT < 1e-12f) {
        *out = identity;
        return 0;
    }
    vecnormalize(vS);
    vecnormalize(vT);
    // The directions as pure quaternions, turned by their rotations.
    const quat ps{vS->x, vS->y, vS->z, 0.0f};
    const quat pt{vT->x, vT->y, vT->z, 0.0f};
    const quat cs = conj(*qS);
    const quat ct = conj(*qT);
    quat t, ws, wt;
    quatmul(&t, qS, &ps);
    quatmul(&ws, &t, &cs);
    quatmul(&t, qT, &pt);
    quatmul(&wt, &t, &ct);
    const float eps = 1e-7f;
    if (std::fabs(wt.x - ws.x) > eps || std::fabs(wt.y - ws.y) > eps || std::fabs(wt.z - ws.z) > eps) {
        quat arc;
        quatfromto(&arc, &ws, &wt);
        quatmul(&t, &arc, qT);
        quatmul(out, &ct, &t);
    } else {
        *out = identity;
    }
    return 0;
}

int posecnvprep() { return 0; }
int posecnvLeftArmChain() { return convertchain(leftarmchain); }
int posecnvRightArmChain() { return convertchain(rightarmchain); }
int posecnvLeftLegChain() { return convertchain(leftlegchain); }
int posecnvRightLegChain() { return convertchain(rightlegchain); }

int posecnvAllSyetem()
{
    int (*const stages[])() = {posecnvprep, posecnvLeftArmChain, posecnvRightArmChain, posecnvLeftLegChain,
                               posecnvRightLegChain};
    for (auto stage : stages) {
        const int rc = stage();
        if (rc != 0) return rc;
    }
    return 0;
}
