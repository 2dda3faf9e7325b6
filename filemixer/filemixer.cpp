#include "filemixer.h"

int filemixermain(int, char**)
{
    return 0;
}
