// A motion whose twist axes can be learned, shared by the tests of the learning runs.
#pragma once

#include <cmath>
#include <string>

#include "support/support.h"
#include "tests/motion/vmdbuilder.h"

// One key at frame 0 for each twist bone, turned 30 degrees about its axis.
inline std::string learningfixture()
{
    struct twist {
        const char* name;
        double x, y, z;
    };
    const twist twists[] = {
        {"左腕捩"_sj, 1, 0, 0}, {"左手捩"_sj, 0, 1, 0}, {"右腕捩"_sj, 0, 0, 1}, {"右手捩"_sj, 0.6, 0.8, 0}};
    vmdbuild::file f;
    f.model = "testmodel";
    const double half = 30.0 / 2.0 * 3.14159265358979323846 / 180.0;
    for (const twist& t : twists) {
        vmdbuild::bone b{t.name, 0};
        b.rot = {static_cast<float>(t.x * std::sin(half)), static_cast<float>(t.y * std::sin(half)),
                 static_cast<float>(t.z * std::sin(half)), static_cast<float>(std::cos(half))};
        f.bones.push_back(b);
    }
    return vmdbuild::bytes(f);
}
