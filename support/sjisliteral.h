// Shift-JIS text written readably in the source: "センター"_sj is a pointer to the
// NUL-terminated Shift-JIS bytes 83 5A 83 93 83 5E 81 5B, made at compile time.
// Bytes below 0x80 are kept as they are (a backslash stays 0x5C), the code-page-932
// code points take their code-page-932 codes (a typed "～" is 0x8160, "－" 0x817C),
// every other character goes through the inverse table; a character without a
// Shift-JIS code stops the compilation.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "sjistables.h"

// The 18 codes whose code-page-932 meaning replaces the table's in the converters
// that follow code page 932. U+301C encodes to 0x8160 as well.
struct cp932fixup {
    std::uint16_t code;       // Shift-JIS code
    std::uint16_t codepoint;  // its code point under code page 932
};
inline constexpr std::array<cp932fixup, 18> cp932fixups = {{
    {0x815C, 0x2015}, {0x815F, 0xFF3C}, {0x8160, 0xFF5E}, {0x8161, 0x2225}, {0x817C, 0xFF0D},
    {0x8191, 0xFFE0}, {0x8192, 0xFFE1}, {0x81CA, 0xFFE2}, {0x8790, 0x2252}, {0x8791, 0x2261},
    {0x8792, 0x222B}, {0x8794, 0x2211}, {0x8795, 0x221A}, {0x8796, 0x22A5}, {0x8797, 0x2220},
    {0x879A, 0x2235}, {0x879B, 0x2229}, {0x879C, 0x222A},
}};
inline constexpr cp932fixup cp932wavedash = {0x8160, 0x301C};

// Code of a code point under code page 932's fix-ups (19 code points), else 0.
constexpr int cp932fixupcode(int codepoint)
{
    if (codepoint == cp932wavedash.codepoint) return cp932wavedash.code;
    for (const cp932fixup& f : cp932fixups)
        if (f.codepoint == codepoint) return f.code;
    return 0;
}

// Code point of one of the 18 fix-up codes, else 0.
constexpr int cp932fixupcodepoint(int code)
{
    for (const cp932fixup& f : cp932fixups)
        if (f.code == code) return f.codepoint;
    return 0;
}

// Shift-JIS code -> code point by table, low 16 bits of code; 0 = none.
constexpr int sjisch2unich(int code)
{
    unsigned c = static_cast<unsigned>(code) & 0xFFFFu;
    if (c < 0x100) return sjis2unitbl[c];
    if (c >= 0x8000 && c < 0xA000) return sjis2unitbl[256 + (c - 0x8000)];
    if (c >= 0xE000 && c < 0xFD00) return sjis2unitbl[256 + 8192 + (c - 0xE000)];
    return 0;
}

// Code point -> Shift-JIS code by table, low 16 bits of codepoint; 0 = none.
constexpr int unich2sjisch(int codepoint)
{
    unsigned u = static_cast<unsigned>(codepoint) & 0xFFFFu;
    if (u < 0x500) return uni2sjistbl[u];
    if (u >= 0x1E00 && u < 0xA000) return uni2sjistbl[1280 + (u - 0x1E00)];
    if (u >= 0xF900) return uni2sjistbl[1280 + 33280 + (u - 0xF900)];
    return 0;
}

namespace sjisliteral_detail {

// Never defined and not constexpr: reaching a call stops the constant evaluation,
// which is how a literal with a character that has no Shift-JIS code fails to build.
void character_without_shift_jis_code();
void literal_not_valid_utf8();

template <std::size_t N>
struct source {
    char text[N];
    consteval source(const char (&s)[N])
    {
        for (std::size_t i = 0; i < N; i++) text[i] = s[i];
    }
};

// Converts the UTF-8 text into out (when given) and returns the byte count.
template <std::size_t N>
constexpr std::size_t convert(const source<N>& src, char* out)
{
    std::size_t n = 0;
    auto byte = [&](std::size_t i) { return static_cast<unsigned>(static_cast<unsigned char>(src.text[i])); };
    for (std::size_t i = 0; i + 1 < N;) {
        unsigned c = byte(i);
        if (c < 0x80) {
            if (out != nullptr) out[n] = static_cast<char>(c);
            n++;
            i++;
            continue;
        }
        std::size_t len = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 0;
        if (len == 0 || i + len >= N) literal_not_valid_utf8();
        unsigned cp = c & (0x7Fu >> len);
        for (std::size_t k = 1; k < len; k++) {
            if ((byte(i + k) & 0xC0) != 0x80) literal_not_valid_utf8();
            cp = cp << 6 | (byte(i + k) & 0x3F);
        }
        i += len;
        int code = cp932fixupcode(static_cast<int>(cp));
        if (code == 0 && cp < 0x10000) code = unich2sjisch(static_cast<int>(cp));
        if (code == 0) character_without_shift_jis_code();
        if (code >= 0x100) {
            if (out != nullptr) out[n] = static_cast<char>(code >> 8);
            n++;
        }
        if (out != nullptr) out[n] = static_cast<char>(code & 0xFF);
        n++;
    }
    return n;
}

template <source S>
struct store {
    static constexpr std::array<char, convert(S, nullptr) + 1> value = [] {
        std::array<char, convert(S, nullptr) + 1> bytes{};
        convert(S, bytes.data());
        return bytes;
    }();
};

}  // namespace sjisliteral_detail

template <sjisliteral_detail::source S>
consteval const char* operator""_sj()
{
    return sjisliteral_detail::store<S>::value.data();
}
