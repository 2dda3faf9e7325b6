// The message boxes of the drivers: the text brought into the console's encoding,
// then shown by the platform's box.
#include <cstring>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "support.h"

namespace {

constexpr int utf8wellformed = 7;  // utf82uni's result for valid UTF-8

std::string utf16toconsole(const char16_t* text)
{
    std::size_t n = 0;
    while (text[n] != 0) n++;
    if (plat_consoleoutcp() == plat_cpsjis) {
        std::vector<char> out(2 * n + 1);
        uni2sjis(out.data(), text);
        return out.data();
    }
    std::vector<char> out(3 * n + 1);
    // A text the platform converter refuses (a lone surrogate) goes through uni2utf8, which shows '?' there.
    if (plat_utf16toutf8(text, out.data(), out.size()) < 0) uni2utf8(out.data(), text);
    return out.data();
}

std::string narrowtoconsole(const char* text)
{
    if (plat_consoleoutcp() == plat_cpsjis) return text;
    std::size_t n = std::strlen(text);
    std::vector<char16_t> wide(2 * n + 2);
    if (utf82uni(wide.data(), text) == utf8wellformed) return text;
    // Shift-JIS text, as a Japanese user on a UTF-8 console is given.
    sjis2utf16(wide.data(), text);
    return utf16toconsole(wide.data());
}

}  // namespace

int msgbox(const char* text, const char* title, int kind)
{
    return plat_messagebox(narrowtoconsole(text).c_str(), narrowtoconsole(title).c_str(), kind);
}

int msgboxW(const char16_t* text, const char16_t* title, int kind)
{
    return plat_messagebox(utf16toconsole(text).c_str(), utf16toconsole(title).c_str(), kind);
}
