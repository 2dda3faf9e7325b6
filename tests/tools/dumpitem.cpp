/*
 * Writes the NAME=value dump lines and finds items by name for the test tools, and switches the
 * console globals to a named language preset. Each dumpitem carries a type tag, and dumpline casts
 * its untyped value pointer to that type. count bounds text buffers and arrays. setconsolebyname
 * writes four globals together, so a preset never leaves them mixed.
 */
#include "dumpitem.h"

#include <cstdint>
#include <cstdio>
#include <cstring>

#include "support/records.h"
#include "support/runstate.h"

void dumpline(const dumpitem& it)
{
    std::fprintf(stderr, "%s=", it.name);
    switch (it.type) {
    case dumpitem::u8: std::fprintf(stderr, "%u", *static_cast<const std::uint8_t*>(it.value)); break;
    case dumpitem::i8: std::fprintf(stderr, "%d", *static_cast<const std::int8_t*>(it.value)); break;
    // %.9g gives nine significant digits, enough to read back the exact float.
    case dumpitem::f32: std::fprintf(stderr, "%.9g", static_cast<double>(*static_cast<const float*>(it.value))); break;
    case dumpitem::i32: std::fprintf(stderr, "%ld", static_cast<long>(*static_cast<const std::int32_t*>(it.value))); break;
    case dumpitem::str: {
        const auto* s = static_cast<const unsigned char*>(it.value);
        std::fputc('"', stderr);
        // Stops at count bytes or the first NUL, so a full buffer without a terminator is not
        // overrun; byte 0x82 prints as \x82.
        for (int i = 0; i < it.count && s[i] != 0; i++) {
            if (s[i] >= 0x20 && s[i] < 0x7F)
                std::fputc(s[i], stderr);
            else
                std::fprintf(stderr, "\\x%02X", s[i]);
        }
        std::fputc('"', stderr);
        break;
    }
    case dumpitem::u16: {
        const auto* s = static_cast<const char16_t*>(it.value);
        std::fputc('[', stderr);
        // An empty text prints as [].
        for (int i = 0; i < it.count && s[i] != 0; i++)
            std::fprintf(stderr, i == 0 ? "%04X" : ",%04X", static_cast<unsigned>(s[i]));
        std::fputc(']', stderr);
        break;
    }
    case dumpitem::q: {
        const auto* v = static_cast<const quat*>(it.value);
        std::fprintf(stderr, "[%.9g,%.9g,%.9g,%.9g]", static_cast<double>(v->x), static_cast<double>(v->y),
                     static_cast<double>(v->z), static_cast<double>(v->w));
        break;
    }
    case dumpitem::i32a: {
        const auto* a = static_cast<const std::int32_t*>(it.value);
        std::fputc('[', stderr);
        // Prints exactly count entries, zeros included, with no NUL stop.
        for (int i = 0; i < it.count; i++) std::fprintf(stderr, i == 0 ? "%ld" : ",%ld", static_cast<long>(a[i]));
        std::fputc(']', stderr);
        break;
    }
    }
    std::fputc('\n', stderr);
}

const dumpitem* finddump(std::span<const dumpitem> items, const char* name)
{
    // A linear search; the first item with that name wins.
    for (const dumpitem& it : items)
        if (std::strcmp(it.name, name) == 0) return &it;
    return nullptr;
}

namespace {
struct console {
    const char* name;
    std::uint8_t japanese, sjis, utf8;
    int codepage;
};
constexpr console consoles[] = {
    {"en", 0, 0, 0, 437},
    {"en-utf8", 0, 0, 0, 65001},
    {"ja-sjis", 0xFF, 0xFF, 0, 932},
    {"ja-utf8", 0xFF, 0, 0xFF, 65001},
};
}  // namespace

int setconsolebyname(const char* name)
{
    for (const console& c : consoles) {
        // An unknown name changes no global and returns -1.
        if (std::strcmp(c.name, name) != 0) continue;
        japaneseuser = c.japanese;
        sjisconsole = c.sjis;
        utf8console = c.utf8;
        consoleoutcp = c.codepage;
        return 0;
    }
    return -1;
}
