/*
 * Hands the command line to learnposemain and returns its result through plat_exitstatus.
 */
#include "learnpose.h"
#include "platform/platform.h"

int main(int argc, char** argv)
{
    return plat_exitstatus(learnposemain(argc, argv));
}
