// Fuzz target of the macro script. Each input is run as macro.ini on a small motion
// loaded fresh (bones with Japanese and ASCII names, morphs, camera, light,
// self-shadow and show/IK keys), from the settings of a fresh process, with the
// small sizing of the block memory for most inputs (fuzzsizing). The script
// must give 0 and leave the stores sound: counts below their capacities, every key
// name with its NUL at byte 15, show/IK entry counts in 0..127, the output model name
// ended within 21 bytes; the motion written must read back with the same counts.
// The bone mixings of one input may cost at most mixbudget (mixcharge): a mixing past
// it is refused, as a failed mix is.
#include <algorithm>
#include <cstring>
#include <string>

#include "fuzzcommon.h"
#include "macro/macro.h"
#include "motion/motion.h"
#include "options/options.h"
#include "options/testreset.h"
#include "support/support.h"
#include "tests/motion/vmdbuilder.h"
#include "toolkit/toolkit.h"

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

// What the bone mixings of one input may cost, in frames measured: a mixing measures
// the composite at every frame of its span (from its first key to its last), again
// where it cuts a span, and may put a key in at every frame; each key put in moves
// the keys after it in the work tracks, at most its keys, which AddressSanitizer's
// byte-wise memmove makes cost as much as measuring a frame for every 128 of them.
// So a mixing of k keys over a span of f frames is charged f * (1 + k / 128) + k,
// and an input's mixings together may be charged mixbudget. The mixer's own bounds
// on one call allow some twenty million measures, tens of seconds under the
// sanitizers, and a script of a few hundred bytes can spread its keys over most of
// the 999,999 frames its commands reach and mix them again on every line. Within
// the budget one mixing of a few keys still spans 32,000 frames and puts in some
// 19,000 keys at accuracy 0 (a slowed real motion's case), far past the motion's
// room, and the mixer's coarse measure and its cap on the keys put in after it are
// reached; its bounds past that are its unit tests' (tests/toolkit/mixerror_test.cpp).
constexpr std::int64_t mixbudget = 32768;
std::int64_t mixspent = 0;

// The charge of a mixing of count keys (see above).
std::int64_t mixcharge(const bonekey* keys, std::int32_t count)
{
    if (count <= 0) return 0;
    std::int32_t first = keys[0].frame;
    std::int32_t last = keys[0].frame;
    for (std::int32_t i = 1; i < count; i++) {
        first = std::min(first, keys[i].frame);
        last = std::max(last, keys[i].frame);
    }
    const std::int64_t span = static_cast<std::int64_t>(last) - first;
    return span + span * count / 128 + count;
}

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

// The harness's bound on the macro's bone mixing (b"DEST" = b"A" + b"B"): the link of
// this target routes every call of vmdmixkeyframes here (--wrap, CMakeLists.txt).
// Within the input's budget the mixer runs as it is; past it nothing is mixed and the
// result is -1, as for operands of unequal counts, so the script refuses the line.
int realmixkeyframes(bonekey* M, std::int32_t* countM, std::uint8_t* flagsM, bonekey* A, std::int32_t* countA,
                     std::uint8_t* flagsA, bonekey* B, std::int32_t* countB, std::uint8_t* flagsB, float threshold)
    __asm__("__real__Z15vmdmixkeyframesP7bonekeyPiPhS0_S1_S2_S0_S1_S2_f");
int boundedmixkeyframes(bonekey* M, std::int32_t* countM, std::uint8_t* flagsM, bonekey* A, std::int32_t* countA,
                        std::uint8_t* flagsA, bonekey* B, std::int32_t* countB, std::uint8_t* flagsB, float threshold)
    __asm__("__wrap__Z15vmdmixkeyframesP7bonekeyPiPhS0_S1_S2_S0_S1_S2_f");

int boundedmixkeyframes(bonekey* M, std::int32_t* countM, std::uint8_t* flagsM, bonekey* A, std::int32_t* countA,
                        std::uint8_t* flagsA, bonekey* B, std::int32_t* countB, std::uint8_t* flagsB, float threshold)
{
    const std::int64_t charge = std::max(mixcharge(A, *countA), mixcharge(B, *countB));
    if (mixspent + charge > mixbudget) return -1;
    mixspent += charge;
    return realmixkeyframes(M, countM, flagsM, A, countA, flagsA, B, countB, flagsB, threshold);
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzzquiet();
    const std::string& motion = motionpath();
    const std::string script = fuzzpath("macro.ini");
    const std::string out = fuzzpath("out.vmd");
    fuzzwritefile(script, data, size);

    opttestreset();
    mixspent = 0;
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
