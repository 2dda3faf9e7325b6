// The motion analysis of each file before conversion, and the conversion plan.
#include "separator.h"

#include "motion/motion.h"

std::uint32_t bonemixplan = 0;
std::uint32_t ikchangeplan = 0;

int motionanalysis()
{
    return stageconvert;
}

int conversionplan()
{
    return stageconvert;
}
