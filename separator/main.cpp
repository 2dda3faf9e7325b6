/*
 * Prepares the platform, runs the separator and turns its result into the process exit status.
 */
#include "platform/platform.h"
#include "support/support.h"
#include "separator.h"

int main(int argc, char** argv)
{
    plat_startprocess();
    return plat_exitstatus(runexitresult(separatormain(argc, argv)));
}
