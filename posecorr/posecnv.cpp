// The per-bone correction of key rotations: each key rotation q of a bone's track
// becomes B ⊗ q ⊗ conj(A), A the bone's rest-pose correction and B the one carried
// down from its parent. Only the rotations change. Kept apart from the set-up,
// which the file mixer links without these.
#include <array>

#include "motion/motion.h"
#include "posecorr.h"
#include "toolkit/toolkit.h"

namespace {

// The track of each corrected bone, in the order of the correction tables.
constexpr std::array<trackid, posebonecount> cnvtracks = {
#define POSE_BONE_TRACK(name) tk##name,
    POSE_BONE_LIST(POSE_BONE_TRACK)
#undef POSE_BONE_TRACK
};

int posecnvbone(int bone)
{
    bonetrack& t = bonetracks[cnvtracks[static_cast<std::size_t>(bone)]];
    return posecnvtrack(t.keys, t.count, &posesolved.corr[bone], &posesolved.parent[bone]);
}

}  // namespace

int posecnvtrack(bonekey* keys, int count, const quat* a, const quat* b)
{
    const quat conja{-a->x, -a->y, -a->z, a->w};
    for (int i = 0; i < count; i++) {
        quat q = keys[i].rot;
        if (q.w < 0.0f) q = quat{-q.x, -q.y, -q.z, -q.w};  // a w of -0 stays as it is
        quat t;
        quatmulpos(&t, &q, &conja);
        quatmulpos(&keys[i].rot, b, &t);
    }
    return 0;
}

#define POSE_BONE_CNV(name) \
    int posecnv##name() { return posecnvbone(pb##name); }
POSE_BONE_LIST(POSE_BONE_CNV)
#undef POSE_BONE_CNV
