#include "optparse.h"

std::span<const optnode> kwarmnodes()
{
    return {};
}
