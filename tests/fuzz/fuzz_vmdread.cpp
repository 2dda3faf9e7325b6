// Fuzz target of the VMD reader and what stands behind it. The input is loaded
// fresh at display level 0. A motion that loads with 0 is sorted, distributed into
// the per-bone tracks, merged back and written with the input as the source; the
// written file must load with 0 and give the same keys. The block memory is freed
// after every input.
#include <cstring>
#include <string>
#include <vector>

#include "fuzzcommon.h"
#include "motion/motion.h"
#include "options/options.h"
#include "options/testreset.h"

namespace {

struct storecounts {
    std::int32_t bones, morphs, cameras, lights, shadows, showiks;
    bool operator==(const storecounts&) const = default;
};

storecounts counts()
{
    return {numdat, nummorphdat, numcameradat, numlightdat, numselfshadowdat, numshowikdat};
}

// The show/IK keys as a reader of the file sees them, without the unused entry
// slots: frame, show flag and entry count per key, then the entries in use. The
// bytes of an IK name after its NUL carry no meaning.
struct showiklist {
    std::vector<std::int32_t> heads;
    std::vector<ikentry> entries;
};

showiklist currentshowiks()
{
    showiklist list;
    for (std::int32_t k = 0; k < numshowikdat; k++) {
        const showikkey& key = showikdat[k];
        list.heads.insert(list.heads.end(), {key.frame, key.show, key.count});
        for (std::int32_t e = 0; e < key.count && e < ikentryslots; e++) {
            ikentry entry{};
            std::memcpy(entry.name, key.entries[e].name, strnlen(key.entries[e].name, iknamebytes));
            entry.onoff = key.entries[e].onoff;
            list.entries.push_back(entry);
        }
    }
    return list;
}

bool sameshowiks(const showiklist& a, const showiklist& b)
{
    if (a.heads != b.heads || a.entries.size() != b.entries.size()) return false;
    for (std::size_t k = 0; k < a.entries.size(); k++)
        if (std::memcmp(&a.entries[k], &b.entries[k], sizeof(ikentry)) != 0) return false;
    return true;
}

void roundtrip(const std::string& in, const std::string& out)
{
    if (numdat > 0) vmdsortbones(vmddat, 0, numdat - 1);
    fuzzcheck(vmdreadfromMEM() == 0, "the track loader refused a motion that loaded");
    orgnumdat = numdat;
    fuzzcheck(vmdmixcopy_org() == 0, "the merge failed");
    // With the default settings every key of a tracked bone is taken out and put back once.
    fuzzcheck(numdat == orgnumdat, "the merge changed the number of bone keys");
    fuzzcheck(vmdwritepath(out.c_str(), in.c_str()) == 0, "the writer failed on a motion that loaded");

    // The stores as written: the writer has sorted them.
    const storecounts written = counts();
    const std::vector<bonekey> bones(vmddat, vmddat + numdat);
    const std::vector<morphkey> morphs(morphdat, morphdat + nummorphdat);
    const showiklist showiks = currentshowiks();
    char model[modelnamesize];
    std::memcpy(model, motionmodelname, modelnamesize);

    fuzzcheck(vmdreadpath(out.c_str(), 0) == 0, "a written motion does not load");
    fuzzcheck(counts() == written, "a written motion loads with other key counts");
    fuzzcheck(bones.empty() || std::memcmp(bones.data(), vmddat, bones.size() * sizeof(bonekey)) == 0,
              "a written bone key reads back differently");
    fuzzcheck(morphs.empty() || std::memcmp(morphs.data(), morphdat, morphs.size() * sizeof(morphkey)) == 0,
              "a written morph key reads back differently");
    fuzzcheck(sameshowiks(showiks, currentshowiks()), "a written show/IK key reads back differently");
    fuzzcheck(std::memcmp(model, motionmodelname, modelnamesize) == 0, "the model name reads back differently");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzzquiet();
    opttestreset();
    fuzzsizing(data, size);
    const std::string in = fuzzpath("in.vmd");
    const std::string out = fuzzpath("out.vmd");
    fuzzwritefile(in, data, size);

    int rc = vmdreadpath(in.c_str(), 0);
    fuzzcheck(rc == 0 || rc == 1 || rc == 2, "the load gave a result outside 0, 1, 2");
    fuzzcheck(numdat >= 0 && (vmddat == nullptr || numdat <= maxalloc - 1), "the block memory holds too many keys");
    if (rc == 0) roundtrip(in, out);
    vmdfreeblockmem();
    return 0;
}
