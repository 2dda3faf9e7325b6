/*
 * Runs the mixer after plat_startprocess; its result passes through runexitresult and
 * plat_exitstatus to become the exit status.
 */
#include "filemixer.h"
#include "platform/platform.h"
#include "support/support.h"

int main(int argc, char** argv)
{
    plat_startprocess();
    return plat_exitstatus(runexitresult(filemixermain(argc, argv)));
}
