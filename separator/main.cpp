#include "platform/platform.h"
#include "separator.h"

int main(int argc, char** argv)
{
    return plat_exitstatus(separatormain(argc, argv));
}
