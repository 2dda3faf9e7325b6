// The reports of each converted file and the end of the run.
#include "separator.h"

#include "support/support.h"

void filereports() {}

int endofrun()
{
    return runresult;
}
