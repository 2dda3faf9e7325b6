// vmdsynth KEYS OUT
// Writes a synthetic dance of KEYS bone keys for the I/O benchmark: the bones of
// the per-bone tracks in turn, each keyed on successive frames with a slowly
// turning rotation, bone after bone as motion editors save them; one morph key and
// the four later sections empty.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "motion/motion.h"
#include "tests/motion/vmdbuilder.h"

int main(int argc, char** argv)
{
    long keys = argc == 3 ? std::strtol(argv[1], nullptr, 10) : 0;
    if (keys <= 0 || keys > 2000000) {
        std::fprintf(stderr, "usage: vmdsynth KEYS OUT (KEYS 1..2000000)\n");
        return 2;
    }
    std::vector<std::string> names;
    std::set<std::string> seen;
    for (const char* name : trackbonenames)
        if (name[0] != '\0' && seen.insert(name).second) names.push_back(name);

    vmdbuild::file f;
    const long perbone = (keys + static_cast<long>(names.size()) - 1) / static_cast<long>(names.size());
    f.bones.reserve(static_cast<std::size_t>(keys));
    for (long k = 0; k < keys; k++) {
        vmdbuild::bone b;
        b.name = names[static_cast<std::size_t>(k / perbone)];
        b.frame = static_cast<std::int32_t>(k % perbone);
        const double angle = 0.001 * static_cast<double>(b.frame);
        b.rot = {static_cast<float>(std::sin(angle) * 0.1), 0.0f, 0.0f,
                 static_cast<float>(std::sqrt(1.0 - std::sin(angle) * std::sin(angle) * 0.01))};
        b.pos = {0.0f, static_cast<float>(b.frame % 100) * 0.01f, 0.0f};
        f.bones.push_back(b);
    }
    f.morphs.push_back({"blink", 0, 1.0f});
    const std::string bytes = vmdbuild::bytes(f);
    std::FILE* fp = std::fopen(argv[2], "wb");
    if (fp == nullptr || std::fwrite(bytes.data(), 1, bytes.size(), fp) != bytes.size() || std::fclose(fp) != 0) {
        std::fprintf(stderr, "vmdsynth: cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}
