#include "optparse.h"

std::span<const optnode> kwrunnodes()
{
    return {};
}
