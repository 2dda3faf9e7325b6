#include "optparse.h"

std::span<const optnode> kwnamesnodes()
{
    return {};
}
