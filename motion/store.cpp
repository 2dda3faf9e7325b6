// The stores of the loaded motion and the block memory.
#include <cstdlib>
#include <memory>

#include "motion.h"

namespace {

// Keeps one heap buffer of raw bone keys, reached through vmddat, with maxalloc slots of which
// numdat are in use, beside fixed arrays and counts for the other key kinds. blockmem owns the
// buffer and frees it with std::free, matching the malloc and realloc that made it, while vmddat
// is the raw pointer that readers index. vmdallocblockmem sizes the buffer, vmdgrowblockmem
// enlarges it and keeps its keys, and vmdfreeblockmem and its two wrappers drop it. Each of them
// updates vmddat and maxalloc together with the owner.
struct freer {
    void operator()(bonekey* p) const { std::free(p); }
};
// Allocated without clearing: the system provides pages only where keys are written.
std::unique_ptr<bonekey, freer> blockmem;

// Largest key count a grow may reach. Keeping it at half of INT32_MAX lets the result fit the
// int32 maxalloc in the cast at the end of the grow; a larger request returns -1 instead.
constexpr std::int64_t capacitylimit = INT32_MAX / 2;

}  // namespace

bonekey* vmddat = nullptr;
std::int32_t numdat = 0;
std::int32_t maxalloc = 0;
morphkey morphdat[maxmorphblocks];
std::int32_t nummorphdat = 0;
camerakey cameradat[MAXCAMBLOCKS];
std::int32_t numcameradat = 0;
lightkey lightdat[MAXLIGHTBLOCKS];
std::int32_t numlightdat = 0;
shadowkey selfshadowdat[MAXSELFSHADOWBLOCKS];
std::int32_t numselfshadowdat = 0;
showikkey showikdat[MAXSHOWANDIKENBLOCKS];
std::int32_t numshowikdat = 0;
std::int32_t cnvmorphcount = 0;
std::int32_t cnvcameracount = 0;
std::int32_t cnvlightcount = 0;
std::int32_t cnvselfshadowcount = 0;
std::int32_t cnvshowikcount = 0;
// Least number of keys a grow adds, so a small buffer gains at least 640000 slots.
std::int32_t vmdfreshroom = 640000;
std::int32_t vmdfreshlimit = 2560000;

// Returns 0 whether or not a buffer existed; with none, it leaves the counts as they were.
int vmdfreeblockmem()
{
    if (vmddat == nullptr) return 0;
    blockmem.reset();
    vmddat = nullptr;
    maxalloc = 0;
    numdat = 0;
    return 0;
}

// This and vmdreleasemem only forward to vmdfreeblockmem.
int vmdfreemem()
{
    return vmdfreeblockmem();
}

int vmdreleasemem()
{
    return vmdfreeblockmem();
}

// *bytes is set to n times sizeof(bonekey), computed in 64 bits, before anything else, so callers
// see the requested size even on failure. Any different n, larger or smaller, replaces the buffer.
int vmdallocblockmem(std::int32_t n, std::int64_t* bytes)
{
    *bytes = static_cast<std::int64_t>(n) * static_cast<std::int64_t>(sizeof(bonekey));
    // Reuse keeps the old contents but restarts numdat at 0.
    if (vmddat != nullptr && maxalloc == n) {  // the same size again: the old memory serves
        numdat = 0;
        return 0;
    }
    // The old buffer is freed first, so a failed malloc leaves no buffer and zero counts.
    vmdfreeblockmem();
    auto* p = static_cast<bonekey*>(std::malloc(static_cast<std::size_t>(*bytes)));
    if (p == nullptr) return -1;
    blockmem.reset(p);
    vmddat = p;
    maxalloc = n;
    numdat = 0;
    return 0;
}

// The new size is the larger of twice maxalloc and maxalloc plus vmdfreshroom. At 100000 keys that
// is 740000 (100000 + 640000 beats 200000); at 1000000 it is 2000000. numdat is left as is.
int vmdgrowblockmem(std::int64_t* bytes)
{
    std::int64_t keys = static_cast<std::int64_t>(maxalloc) * 2;
    const std::int64_t least = static_cast<std::int64_t>(maxalloc) + vmdfreshroom;
    if (keys < least) keys = least;
    *bytes = keys * static_cast<std::int64_t>(sizeof(bonekey));
    if (vmddat == nullptr || keys > capacitylimit) return -1;
    // On failure realloc leaves the old block in place, still owned by blockmem, so vmddat and
    // maxalloc stay as they were.
    auto* p = static_cast<bonekey*>(std::realloc(blockmem.get(), static_cast<std::size_t>(*bytes)));
    if (p == nullptr) return -1;
    (void)blockmem.release();
    blockmem.reset(p);
    vmddat = p;
    maxalloc = static_cast<std::int32_t>(keys);
    return 0;
}
