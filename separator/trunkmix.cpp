// The second mixing stretch of each file, before the twist conversion: the parent
// of all, the leg-IK parents, groove, waist and lower body into the center and back,
// shoulder P, thumb 0, and the wrist and twist keys into the arm chain.
#include "mixwork.h"
#include "separator.h"

void trunkmixsequence() {}
