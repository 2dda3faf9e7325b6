// Fuzz target of the macro script. Each input is run as macro.ini on a small motion
// loaded fresh (bones with Japanese and ASCII names, morphs, camera, light,
// self-shadow and show/IK keys), from the settings of a fresh process, with the
// small sizing of the block memory for most inputs (fuzzsizing). The script
// must give 0 and leave the stores sound: counts below their capacities, every key
// name with its NUL at byte 15, show/IK entry counts in 0..127, the output model name
// ended within 21 bytes; the motion written must read back with the same counts.
#include <cstring>
#include <string>

#include "fuzzcommon.h"
#include "macro/macro.h"
#include "motion/motion.h"
#include "options/options.h"
#include "options/testreset.h"
#include "support/support.h"
#include "tests/motion/vmdbuilder.h"

namespace {

using vmdbuild::bone;
using vmdbuild::camera;
using vmdbuild::light;
using vmdbuild::morph;
using vmdbuild::shadow;
using vmdbuild::showik;

// The motion every input runs on, written once.
const std::string& motionpath()
{
    static const std::string path = [] {
        vmdbuild::file f;
        f.model = "\x8F\x89\x89\xB9\x83\x7E\x83\x4E";  // 初音ミク
        f.bones = {
            bone{"\x8D\xB6\x98\x72", 0, {}, {0.1f, 0.2f, 0.3f, 0.927f}},         // 左腕
            bone{"\x8D\xB6\x98\x72", 10, {}, {0.0f, 0.0f, 0.0f, 1.0f}},
            bone{"\x89\x45\x98\x72", 5, {}, {0.0f, 0.6f, 0.0f, 0.8f}},           // 右腕
            bone{"\x8D\xB6\x96\xDA", 3},                                          // 左目, still
            bone{"\x83\x5A\x83\x93\x83\x5E\x81\x5B", 0, {1.0f, 2.0f, 3.0f}},     // センター
            bone{"center", 20, {0.5f, 0.0f, -0.5f}},
            bone{"123456789012345", 7},                                           // a full name field
            bone{"center", 999999},                                               // the range words' limit
            bone{"center", 2147483000},                                           // near the frame limit
        };
        f.morphs = {morph{"\x82\xDC\x82\xCE\x82\xBD\x82\xAB", 4, 0.5f},  // まばたき
                    morph{"blink", 2, 1.0f}, morph{"\x82\xA0", 0, 0.0f}};
        f.cameras = {camera{30, {-45.0f, 0.0f, 10.0f, 0.0f, 0.1f, 0.2f, 0.0f}}, camera{10}};
        f.lights = {light{6, {0.6f, 0.6f, 0.6f, -0.5f, -1.0f, 0.5f}}};
        f.shadows = {shadow{7, 1, 8875.0f}};
        f.showiks = {showik{8, 1, {{"\x8D\xB6\x91\xAB\x82\x68\x82\x6A", 0}, {"\x89\x45\x91\xAB\x82\x68\x82\x6A", 1}}}};
        const std::string p = fuzzpath("motion.vmd");
        const std::string bytes = vmdbuild::bytes(f);
        fuzzwritefile(p, reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
        return p;
    }();
    return path;
}

// Room for about a thousand keys that a script's copies and insertions add; the
// small limit keeps the commands' "over the limit" paths within reach.
constexpr std::int32_t macroroom = 1024;

struct storecounts {
    std::int32_t bones, morphs, cameras, lights, shadows, showiks;
    bool operator==(const storecounts&) const = default;
};

storecounts counts()
{
    return {numdat, nummorphdat, numcameradat, numlightdat, numselfshadowdat, numshowikdat};
}

void checkstores()
{
    fuzzcheck(numdat >= 0 && numdat < maxalloc, "bone key count outside the block memory");
    fuzzcheck(nummorphdat >= 0 && nummorphdat < maxmorphblocks, "morph key count outside its store");
    fuzzcheck(numcameradat >= 0 && numcameradat < MAXCAMBLOCKS, "camera key count outside its store");
    fuzzcheck(numlightdat >= 0 && numlightdat < MAXLIGHTBLOCKS, "light key count outside its store");
    fuzzcheck(numselfshadowdat >= 0 && numselfshadowdat < MAXSELFSHADOWBLOCKS, "self-shadow key count outside its store");
    fuzzcheck(numshowikdat >= 0 && numshowikdat < MAXSHOWANDIKENBLOCKS, "show/IK key count outside its store");
    for (std::int32_t i = 0; i < numdat; i++) fuzzcheck(vmddat[i].name[15] == '\0', "a bone key name lost its NUL");
    for (std::int32_t i = 0; i < nummorphdat; i++) fuzzcheck(morphdat[i].name[15] == '\0', "a morph key name lost its NUL");
    for (std::int32_t i = 0; i < numshowikdat; i++)
        fuzzcheck(showikdat[i].count >= 0 && showikdat[i].count < ikentryslots, "a show/IK entry count outside 0..127");
    fuzzcheck(std::memchr(outputmodelname, '\0', 21) != nullptr, "the output model name does not end within 21 bytes");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzzquiet();
    const std::string& motion = motionpath();
    const std::string script = fuzzpath("macro.ini");
    const std::string out = fuzzpath("out.vmd");
    fuzzwritefile(script, data, size);

    opttestreset();
    // The small sizing, with room for the keys a script's copies and insertions add:
    // a block memory at the programs' sizing (some 70 MB, loaded twice per input) cost
    // AddressSanitizer most of each input's time in poisoning its shadow.
    fuzzsizing(data, size, macroroom);
    std::memset(outputmodelname, 0, sizeof outputmodelname);
    std::strcpy(curvmdfilename, "motion");
    fuzzcheck(vmdreadpath(motion.c_str(), 0) == 0, "the motion did not load");
    fuzzcheck(execmacropath(script.c_str()) == 0, "the script gave a result other than 0");
    checkstores();

    const storecounts before = counts();
    fuzzcheck(vmdwritepath(out.c_str(), motion.c_str()) == 0, "the edited motion was not written");
    fuzzcheck(vmdreadpath(out.c_str(), 0) == 0, "the written motion does not load");
    fuzzcheck(counts() == before, "the written motion reads back with other counts");
    vmdfreeblockmem();
    return 0;
}
