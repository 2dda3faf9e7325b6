#include "optparse.h"

std::span<const optnode> kwtwistnodes()
{
    return {};
}
