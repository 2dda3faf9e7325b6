// Writing the per-bone tracks back into the block memory.
#include <cstdio>
#include <cstring>

#include "motion.h"
#include "motionint.h"
#include "options/options.h"

namespace {

bool isfinger(int t)
{
    // The finger tracks form one contiguous range; the merge prints no per-track lines for them.
    return t >= tkLeftIndex1 && t <= tkRightLittle3;
}

// The merge tests the head and neck first, then the append order.
std::vector<int> mergetestorder()
{
    std::vector<int> order = {tkHeadBone, tkNeckBone};
    for (int t : appendorder())
        if (t != tkHeadBone && t != tkNeckBone) order.push_back(t);
    return order;
}

void printkey(std::int32_t i, const bonekey& key, bool withpos)
{
    std::printf("Block %ld \n", static_cast<long>(i));
    sjisprintf("  bone name = %s \n", key.name);
    std::printf("  frame time = %ld \n", static_cast<long>(key.frame));
    if (withpos)
        std::printf("  pos (X,Y,Z) = %g %g %g \n", static_cast<double>(key.pos.x), static_cast<double>(key.pos.y),
                    static_cast<double>(key.pos.z));
    std::printf("  rot (X,Y,Z,W) = %g %g %g %g \n", static_cast<double>(key.rot.x), static_cast<double>(key.rot.y),
                static_cast<double>(key.rot.z), static_cast<double>(key.rot.w));
}

// Room for one more key at numdat; false when the block memory cannot grow.
bool roomforone()
{
    // Here the key fits without growth. Otherwise the memory must exist before it can grow, and
    // the size it reports is not needed.
    if (vmddat != nullptr && numdat < maxalloc) return true;
    std::int64_t bytes = 0;
    return vmdgrowblockmem(&bytes) == 0;
}

void appendkey(const bonekey& src, vec3 pos)
{
    // Callers must have had roomforone succeed first; numdat is raised before any field is
    // written.
    bonekey& dst = vmddat[numdat++];
    std::memset(dst.name, 0, namebytes);
    std::memcpy(dst.name, src.name, strnlen(src.name, namebytes - 1));
    dst.frame = src.frame;
    dst.pos = pos;
    dst.rot = src.rot;
    std::memcpy(dst.interp, src.interp, interpbytes);
}

}  // namespace

int vmdappendblock(const bonekey* src, int i)
{
    if (!roomforone()) return -1;
    appendkey(src[i], src[i].pos);
    return 0;
}

int vmdappendblockscaled(const bonekey* src, int i, float kx, float ky, float kz)
{
    if (!roomforone()) return -1;
    appendkey(src[i], vec3{src[i].pos.x * kx, src[i].pos.y * ky, src[i].pos.z * kz});
    return 0;
}

int vmdmixcopy_org()
{
    if (checkblockmem("vmdmixcopy_org") != 0) return -1;

    // Removal of the in-range keys of tracked bones; the others move down, scaled.
    const tracknames names = tracknamemap(mergetestorder());
    const int level = Info.displayLevel;
    std::int32_t kept = 0;
    for (std::int32_t i = 0; i < numdat; i++) {
        // A copy is taken, because slot kept may be the same as slot i and is overwritten below.
        bonekey key = vmddat[i];
        if (level >= 3 && level <= 9) printkey(i, key, true);
        checkinterp(key.interp);
        bool removed = false;
        auto found = names.find(std::string(key.name, strnlen(key.name, namebytes)));
        if (found != names.end()) {
            // inconvrange does not look at t, so the first track already decides. Further tracks
            // only add printed lines, and only for a key outside the range.
            for (int t : found->second) {
                if (level >= 3 && !isfinger(t)) printkey(i, key, false);
                if (inconvrange(key.frame)) {
                    removed = true;
                    break;
                }
            }
        }
        if (removed) continue;
        key.pos = vec3{key.pos.x * AllKX, key.pos.y * AllKY, key.pos.z * AllKZ};
        // kept never passes i, so the compaction overwrites only keys already read. With A
        // (tracked, in range) followed by B (untracked), A is dropped and B moves to slot 0,
        // scaled.
        vmddat[kept++] = key;
    }
    numdat = kept;

    // The tracks' keys of the conversion range take the place of the removed ones;
    // outside the range the kept keys stand as loaded.
    bool lost = false;
    // Track keys go behind the kept ones, track by track in appendorder, without being merged by
    // frame.
    for (int t : appendorder()) {
        bonetrack& track = bonetracks[t];
        for (std::int32_t j = 0; j < track.count; j++) {
            if (!inconvrange(track.keys[j].frame)) continue;
            int rc;
            if (t == tkCenterBone) {
                // The track's own key is changed, then appended unscaled. With AllKX 2 and
                // AddCenterX 1, an x of 3 becomes 7. Anything reading the tracks afterwards sees
                // the moved positions.
                vec3& p = track.keys[j].pos;
                p = vec3{p.x * AllKX + AddCenterX, p.y * AllKY + AddCenterY, p.z * AllKZ + AddCenterZ};
                rc = vmdappendblock(track.keys, j);
            } else {
                rc = vmdappendblockscaled(track.keys, j, AllKX, AllKY, AllKZ);
            }
            // A failed append does not stop the loop. The later keys are still tried, and the
            // result becomes -1.
            if (rc != 0) {
                std::printf("Cannot write to file at %s[%ld] \n", tracklabels[static_cast<std::size_t>(t)],
                            static_cast<long>(j));
                lost = true;
            }
        }
    }
    return lost ? -1 : 0;
}
