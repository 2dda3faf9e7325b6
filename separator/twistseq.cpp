// The twist conversion of each file: key insertion, separation and the retries;
// then the names written back, the output name and the write.
#include "separator.h"

#include "motion/motion.h"

std::int32_t insleftarmcnt = 0, insleftelbowcnt = 0, insrightarmcnt = 0, insrightelbowcnt = 0;

int twistsequence()
{
    return stageconvert;
}

int writeconverted()
{
    vmdfreeblockmem();
    return stageconvert;
}
