// The mixing stretches of each file between the conversion plan and the twist
// conversion: leg width, neck and upper body, pose correction; trunk, IK, shoulder,
// thumb and arm mixing.
#include "separator.h"

#include "motion/motion.h"

std::uint8_t allarmcorrmask = 0;
std::int32_t notedleftarmcnt = 0, notedleftelbowcnt = 0, notedrightarmcnt = 0, notedrightelbowcnt = 0;

void legwidthsequence() {}

void trunkmixsequence() {}
