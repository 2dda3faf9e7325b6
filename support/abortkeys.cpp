// Abort-key polling on top of the platform's keyboard poll.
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
