#include "learnpose.h"

int learnposemain(int, char**)
{
    return 0;
}
