// The hand-over of the target skeleton's twist axes to the twist separation, and
// the lines that show the axes in use. The separator and the file mixer run both
// after the rest-pose correction set-up of every file.
#include <cstdio>

#include "posecorr.h"

namespace {

struct handover {
    quat* axis;
    std::uint8_t* set;
    const quat* target;
    const std::uint8_t* keygiven;
};

void printaxis(const char* key, const quat& q)
{
    std::printf("%s (%g %g %g %g) \n", key, static_cast<double>(q.x), static_cast<double>(q.y),
                static_cast<double>(q.z), static_cast<double>(q.w));
}

}  // namespace

int posetwistaxisfill()
{
    const handover axes[4] = {
        {&twistaxisLA, &twistaxisLAset, &twistvecLeftArmT, &trgposeflagLAT},
        {&twistaxisLH, &twistaxisLHset, &twistvecLeftHandT, &trgposeflagLWT},
        {&twistaxisRA, &twistaxisRAset, &twistvecRightArmT, &trgposeflagRAT},
        {&twistaxisRH, &twistaxisRHset, &twistvecRightHandT, &trgposeflagRWT},
    };
    for (int k = 0; k < 4; k++) {
        const handover& h = axes[k];
        // A VRM target always has its left arm axis (its default when the key is missing).
        const bool given = *h.keygiven != 0 || (k == 0 && trgmodelVRM != 0);
        if (*h.set != 0 || !given) continue;
        *h.axis = quat{h.target->x, h.target->y, h.target->z, 0.0f};
        *h.set = 0xFF;
    }
    return 0;
}

int posetwistaxislines(std::uint8_t report)
{
    if (report != 0) {
        std::printf("-- \n");
        printaxis("LAT", twistaxisLA);
        printaxis("LHT", twistaxisLH);
        printaxis("RAT", twistaxisRA);
        printaxis("RHT", twistaxisRH);
    }
    std::printf("-- \n");
    return 0;
}
