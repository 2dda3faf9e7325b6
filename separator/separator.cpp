#include "separator.h"

int separatormain(int, char**)
{
    return 0;
}
