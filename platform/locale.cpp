// Language and code pages from the locale variables.
#include "platform.h"

#include <cstdlib>
#include <string_view>

namespace {

// The locale name that decides messages: the first non-empty of LC_ALL,
// LC_MESSAGES and LANG, as the C library would pick it for LC_MESSAGES.
std::string_view localename()
{
    // An empty value is skipped like an unset one, so LANG still decides when LC_ALL is set but
    // empty.
    for (const char* var : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(var);
        if (value != nullptr && value[0] != '\0') return value;
    }
    // With none set, the name is empty: English and no codeset follow.
    return {};
}

// "ja_JP.SJIS@mod" -> "SJIS"
std::string_view codeset()
{
    std::string_view name = localename();
    // Example: "ja_JP.UTF-8@euro" has its dot at 5, leaving "UTF-8@euro", then "UTF-8" once cut at
    // '@'. A name without a dot, such as "C", has no codeset.
    std::size_t dot = name.find('.');
    if (dot == std::string_view::npos) return {};
    name.remove_prefix(dot + 1);
    std::size_t at = name.find('@');
    if (at != std::string_view::npos) name = name.substr(0, at);
    return name;
}

bool sameword(std::string_view a, std::string_view b)
{
    // Only ASCII letters are folded. "UTF8" differs from "UTF-8" in length, so utf8codeset lists
    // "utf8" separately.
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); i++) {
        char x = a[i], y = b[i];
        if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
        if (x != y) return false;
    }
    return true;
}

bool sjiscodeset()
{
    std::string_view cs = codeset();
    for (std::string_view name : {"SJIS", "Shift_JIS", "CP932", "MS932", "Windows-31J"})
        if (sameword(cs, name)) return true;
    return false;
}

bool utf8codeset()
{
    std::string_view cs = codeset();
    return sameword(cs, "UTF-8") || sameword(cs, "utf8");
}

}  // namespace

int plat_userlang()
{
    // A name shorter than two bytes, such as "C", compares unequal and gives English.
    return localename().substr(0, 2) == "ja" ? plat_langjapanese : plat_langenglish;
}

int plat_ansicp()
{
    return sjiscodeset() ? plat_cpsjis : plat_cputf8;
}

int plat_consoleoutcp()
{
    if (sjiscodeset()) return plat_cpsjis;
    if (utf8codeset()) return plat_cputf8;
    return plat_cpoem;
}

bool plat_isdbcslead(int c)
{
    if (plat_ansicp() != plat_cpsjis) return false;
    // Masking makes a sign-extended char such as -127 count as byte 0x81.
    c &= 0xFF;
    return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC);
}
