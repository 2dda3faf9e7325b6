#include "optparse.h"

std::span<const optnode> kwmixnodes()
{
    return {};
}
