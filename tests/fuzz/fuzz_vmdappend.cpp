// Fuzz target of the append load, the file mixer's path: the first part of the
// input is loaded fresh and the second appended behind it. Before the append one
// store may be filled to a few keys below its limit, the state many earlier inputs
// leave, so that the append meets the section limits and the growth of the block
// memory. The second part is also loaded fresh on its own: the append must add
// exactly those keys, up to the limits.
//
// Input: bytes 0-1 the split (little-endian, taken modulo the size of the rest + 1),
// byte 2 the fill: bits 0-2 the store (2 block memory, 3 morph, 4 camera, 5 light,
// 6 self-shadow, 7 show/IK; 0 and 1 none), bits 3-7 the room left in it (0-31 keys);
// then the two parts.
#include <algorithm>
#include <array>
#include <climits>
#include <cstring>
#include <string>
#include <vector>

#include "fuzzcommon.h"
#include "motion/motion.h"
#include "options/options.h"
#include "options/testreset.h"

namespace {

// The six stores in file order: bone, morph, camera, light, self-shadow, show/IK.
constexpr int storecount = 6;
using storecounts = std::array<std::int64_t, storecount>;

storecounts counts()
{
    return {numdat, nummorphdat, numcameradat, numlightdat, numselfshadowdat, numshowikdat};
}

// Keys a store keeps at most; the block memory grows, but holds nothing while none
// is allocated.
std::int64_t storelimit(int s)
{
    switch (s) {
    case 0: return vmddat != nullptr ? INT64_MAX : 0;
    case 1: return maxmorphblocks - 1;
    case 2: return MAXCAMBLOCKS - 1;
    case 3: return MAXLIGHTBLOCKS - 1;
    case 4: return MAXSELFSHADOWBLOCKS - 1;
    default: return MAXSHOWANDIKENBLOCKS - 1;
    }
}

// Keys with frames 0, 1, 2, ... up to index limit - 1 - room of a sorted section,
// so that its sort after the append stays cheap and the same for the same input.
template <typename Key>
FUZZNOCOVERAGE void fillsorted(Key* keys, std::int32_t* count, std::int32_t target)
{
    for (std::int32_t i = *count; i < target; i++) {
        keys[i] = Key{};
        keys[i].frame = i;
    }
    *count = std::max(*count, target);
}

FUZZNOCOVERAGE void fill(int store, int room)
{
    switch (store) {
    case 2: {  // the block memory shrunk to room free keys below its last usable slot
        if (vmddat == nullptr) return;
        const std::vector<bonekey> keys(vmddat, vmddat + numdat);
        std::int64_t bytes = 0;
        fuzzcheck(vmdallocblockmem(static_cast<std::int32_t>(keys.size()) + room + 1, &bytes) == 0,
                  "cannot reallocate the block memory");
        std::copy(keys.begin(), keys.end(), vmddat);
        numdat = static_cast<std::int32_t>(keys.size());
        return;
    }
    case 3:  // morph and show/IK keys are neither sorted nor read by the append: counts do
        nummorphdat = std::max(nummorphdat, maxmorphblocks - 1 - room);
        return;
    case 4: fillsorted(cameradat, &numcameradat, MAXCAMBLOCKS - 1 - room); return;
    case 5: fillsorted(lightdat, &numlightdat, MAXLIGHTBLOCKS - 1 - room); return;
    case 6: fillsorted(selfshadowdat, &numselfshadowdat, MAXSELFSHADOWBLOCKS - 1 - room); return;
    case 7: numshowikdat = std::max(numshowikdat, MAXSHOWANDIKENBLOCKS - 1 - room); return;
    default: return;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzzquiet();
    opttestreset();
    fuzzsizing(data, size);
    if (size < 3) return 0;
    const std::size_t rest = size - 3;
    const std::size_t split = (static_cast<std::size_t>(data[0]) | static_cast<std::size_t>(data[1]) << 8) % (rest + 1);
    const int store = data[2] & 7;
    const int room = data[2] >> 3;
    const std::string first = fuzzpath("first.vmd");
    const std::string second = fuzzpath("second.vmd");
    fuzzwritefile(first, data + 3, split);
    fuzzwritefile(second, data + 3 + split, rest - split);

    // The second part on its own.
    const int rcalone = vmdreadpath(second.c_str(), 0);
    const storecounts alone = counts();
    const std::vector<bonekey> alonebones(vmddat, vmddat + (vmddat != nullptr ? numdat : 0));
    const std::vector<morphkey> alonemorphs(morphdat, morphdat + nummorphdat);
    char alonemodel[modelnamesize];
    std::memcpy(alonemodel, motionmodelname, modelnamesize);
    vmdfreeblockmem();

    const int rcfirst = vmdreadpath(first.c_str(), 0);
    fuzzcheck(rcfirst >= 0 && rcfirst <= 2, "the fresh load gave a result outside 0, 1, 2");
    char firstmodel[modelnamesize];
    std::memcpy(firstmodel, motionmodelname, modelnamesize);
    fill(store, room);
    const storecounts before = counts();
    std::array<std::int64_t, storecount> limits;
    for (int s = 0; s < storecount; s++) limits[static_cast<std::size_t>(s)] = storelimit(s);

    const int rc = vmdreadpath(second.c_str(), 0xFF);
    const storecounts after = counts();
    fuzzcheck(rc >= 0 && rc <= 2, "the append gave a result outside 0, 1, 2");
    fuzzcheck(vmddat == nullptr ? numdat == 0 : numdat <= maxalloc - 1, "the block memory holds too many keys");

    // Section by section the append adds what the part gave alone, up to the store's
    // limit; a section that met its limit ends the load with a non-zero result.
    bool limited = false;
    for (int s = 0; s < storecount; s++) {
        const auto i = static_cast<std::size_t>(s);
        if (limited) {
            fuzzcheck(after[i] == before[i], "a section after a dropped key was read");
            continue;
        }
        const std::int64_t want = std::min(limits[i], before[i] + alone[i]);
        fuzzcheck(after[i] == want, "the append added other keys than the part holds");
        if (before[i] + alone[i] > limits[i]) {
            fuzzcheck(rc != 0, "keys over a store's limit were dropped with result 0");
            limited = true;
        }
    }
    if (!limited) fuzzcheck(rc == rcalone, "the append and the fresh load of the part differ in result");

    const std::int64_t addedbones = after[0] - before[0];
    fuzzcheck(addedbones == 0 || std::memcmp(vmddat + before[0], alonebones.data(),
                                             static_cast<std::size_t>(addedbones) * sizeof(bonekey)) == 0,
              "appended bone keys differ from the part's");
    const std::int64_t addedmorphs = after[1] - before[1];
    fuzzcheck(addedmorphs == 0 || std::memcmp(morphdat + before[1], alonemorphs.data(),
                                              static_cast<std::size_t>(addedmorphs) * sizeof(morphkey)) == 0,
              "appended morph keys differ from the part's");
    // The appended part's model name replaces the loaded one, or the loaded one stays
    // (a fresh load that keeps no name leaves zeros, as does a name of only NULs).
    const bool partname = std::any_of(alonemodel, alonemodel + modelnamesize, [](char c) { return c != '\0'; });
    const bool replaced = std::memcmp(motionmodelname, alonemodel, modelnamesize) == 0;
    const bool kept = std::memcmp(motionmodelname, firstmodel, modelnamesize) == 0;
    fuzzcheck(replaced || (!partname && kept), "the model name after the append is wrong");

    vmdfreeblockmem();
    return 0;
}
