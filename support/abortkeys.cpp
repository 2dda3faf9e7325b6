// Abort-key polling on top of the platform's keyboard poll, and the small number
// helpers that stand beside it.
#include <climits>
#include <cmath>

#include "platform/platform.h"
#include "support.h"

std::int32_t keyhit = 0;

int chkkeyhit()
{
    plat_pumpmessages();
    int ch = 0;
    if (plat_pollkey(&ch) == 1 && ch != 0) keyhit = static_cast<std::int8_t>(static_cast<std::uint8_t>(ch));
    return keyhit;
}

int getkeyhit()
{
    int code = keyhit;
    keyhit = 0;
    return code;
}

int setkeyhit(int code)
{
    int previous = keyhit;
    keyhit = code;
    return previous;
}

float sinone()
{
    return static_cast<float>(std::sin(1.0));
}

std::uint32_t gethigh32(std::uint64_t v) { return static_cast<std::uint32_t>(v >> 32); }
std::uint32_t getlow32(std::uint64_t v) { return static_cast<std::uint32_t>(v & 0xFFFFFFFFu); }

int floorint(float v)
{
    if (std::isnan(v)) return 0;
    // Compared in double: INT_MAX + 1 and INT_MIN are exact there.
    double d = static_cast<double>(v);
    if (d >= 2147483648.0) return INT_MAX;
    if (d < -2147483648.0) return INT_MIN;
    int t = static_cast<int>(d);  // toward zero
    return static_cast<double>(t) > d ? t - 1 : t;
}
