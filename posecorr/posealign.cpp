// Key-time alignment of the four limb chains of a full-capture motion: every
// track of a chain is given a key at every frame any of its tracks holds, so that
// the chain conversion can match the bones by key index. Keys are only added, in
// place, and the motion stays (the insertion splits the curves around a new key).
#include <cstdio>

#include "posechains.h"
#include "toolkit/toolkit.h"

namespace {

// Aligns track t from track r: an empty t first becomes its bone's default key
// (even when r is empty), then it gets a key at every frame of r. Returns the keys
// t gained, the default key included.
int alignfrom(trackid t, trackid r)
{
    bonetrack& dst = bonetracks[t];
    const bonetrack& ref = bonetracks[r];
    const int before = dst.count;
    if (dst.count == 0)
        vmdresetbonetrack(dst.keys, &dst.count, dst.flags, trackbonenames[static_cast<std::size_t>(t)]);
    vmdinsertvacantkeys(dst.keys, &dst.count, dst.flags, ref.keys, ref.count);
    return dst.count - before;
}

// True when no other row of the chain hangs from row i: a tip of the chain.
bool chaintip(const limbchain& c, int i)
{
    for (int k = 0; k < c.count; k++)
        if (c.bones[k].from == i) return false;
    return true;
}

// Passes of the chain until one adds no key. A pass carries the frames from the
// root down every branch, then from the tips (in row order) back to the root. The
// arm chains print a progress line before each branch and before the closing step,
// on the first pass only; an arm root is made a default key before the closing
// step, which is not counted as growth. The legs print nothing.
int alignchain(const limbchain& c)
{
    const trackid root = c.bones[0].track;
    int pass = 0;
    int growth;
    do {
        pass++;
        growth = 0;
        const bool announce = c.arm && pass == 1;
        for (int i = 1; i < c.count; i++) {
            const chainbone& b = c.bones[i];
            if (announce && b.branch) mixannounce();
            growth += alignfrom(b.track, c.bones[b.from].track);
        }
        if (announce) mixannounce();
        bonetrack& rt = bonetracks[root];
        if (c.arm && rt.count == 0)
            vmdresetbonetrack(rt.keys, &rt.count, rt.flags, trackbonenames[static_cast<std::size_t>(root)]);
        for (int i = 1; i < c.count; i++)
            if (chaintip(c, i)) growth += alignfrom(root, c.bones[i].track);
    } while (growth != 0);
    return 0;
}

}  // namespace

int chaincountcheck(const limbchain& c)
{
    for (int i = 1; i < c.count; i++) {
        const chainbone& b = c.bones[i];
        const chainbone& up = c.bones[b.from];
        const int n0 = bonetracks[up.track].count;
        const int n1 = bonetracks[b.track].count;
        if (n0 == n1) continue;
        if (i == 1)
            std::printf("%s %d != %s %d doesnot match.\n", up.countname, n0, b.countname, n1);
        else
            std::printf("%s != %s doesnot match.\n", up.countname, b.countname);
        return 1;
    }
    return 0;
}

int vmdinsertvacantkeysprep() { return 0; }
int vmdinsertvacantkeysLeftArmChain() { return alignchain(leftarmchain); }
int vmdinsertvacantkeysRightArmChain() { return alignchain(rightarmchain); }
int vmdinsertvacantkeysLeftLegChain() { return alignchain(leftlegchain); }
int vmdinsertvacantkeysRightLegChain() { return alignchain(rightlegchain); }

int vmdinsertvacantkeysAllSyetem()
{
    int (*const stages[])() = {vmdinsertvacantkeysprep, vmdinsertvacantkeysLeftArmChain,
                               vmdinsertvacantkeysLeftLegChain, vmdinsertvacantkeysRightArmChain,
                               vmdinsertvacantkeysRightLegChain};
    for (auto stage : stages) {
        const int rc = stage();
        if (rc != 0) return rc;
    }
    // All four chains are aligned before any count is compared.
    for (const limbchain* c : {&leftarmchain, &rightarmchain, &leftlegchain, &rightlegchain})
        if (chaincountcheck(*c) != 0) return 1;
    return 0;
}
