#include "optparse.h"

std::span<const optnode> kwposenodes()
{
    return {};
}
