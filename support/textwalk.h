// The walks over Shift-JIS and UTF-8 bytes that the converters and the file tests
// share, on a text in memory or on a file in the text scanner. Private to support/.
#pragma once

#include <array>
#include <cstdint>
#include <cstdio>

#include "support.h"

namespace textwalk {

constexpr int utf8valid = 7;
constexpr int sjisclean = 7;        // sjisstat bits 0-2: no fault seen
constexpr int sjisbitupper = 8;     // a lead 0xE0-0xFC or a byte 0xFD-0xFF was seen
constexpr int sjiskeeplead80 = 2;   // AND mask for a pair with lead 0x80
constexpr int sjiskeepbadtrail = 1; // AND mask for a trail byte 0x00-0x3F
constexpr int sjiskeepcut = 3;      // AND mask for a lead byte cut off by the end

// A NUL-terminated text as a byte source: peek gives the next byte or -1 at the NUL.
struct textsource {
    const unsigned char* s;
    int peek() const { return *s != 0 ? *s : -1; }
    int get() { return *s != 0 ? *s++ : -1; }
};

// The open file of the text scanner as a byte source.
struct scannersource {
    int peek() const { return rsfpeekc(); }
    int get() { return rsfgetc(); }
};

// One UTF-8 sequence from src, which is not at its end. True with its value and its
// continuation count; false for an invalid sequence. A bad continuation byte goes with
// the failed sequence; the end cuts a sequence short.
template <class Src>
bool utf8decode(Src& src, std::uint32_t& value, int& follow)
{
    constexpr std::array<unsigned, 4> firstbits = {0x7F, 0x1F, 0x0F, 0x07};
    int c = src.get();
    follow = utf8followbytes(c);
    if (follow < 0) return false;
    value = static_cast<unsigned>(c) & firstbits[static_cast<std::size_t>(follow)];
    for (int k = 0; k < follow; k++) {
        if (src.peek() == -1) return false;
        unsigned d = static_cast<unsigned>(src.get());
        if ((d & 0xC0) != 0x80) return false;
        value = value << 6 | (d & 0x3F);
    }
    return true;
}

// Decodes src to its end and hands each value with its continuation count to put, and
// each invalid sequence to bad. The first invalid sequence makes the result 0; the
// second ends the walk unless throughend is set.
template <class Src, class Put, class Bad>
int utf8walk(Src& src, Put put, Bad bad, bool throughend = false)
{
    int validity = utf8valid;
    while (src.peek() != -1) {
        std::uint32_t value = 0;
        int follow = 0;
        if (utf8decode(src, value, follow)) {
            put(value, follow);
            continue;
        }
        if (validity == 0 && !throughend) break;
        validity = 0;
        bad();
    }
    return validity;
}

// The Shift-JIS code of a decoded UTF-8 value as the UTF-8 to Shift-JIS converters
// take it: the code-page-932 fix-ups for three-byte sequences, then the table; 0 for
// none (four-byte sequences have none). One-byte values are their own code.
inline int utf8sjiscode(std::uint32_t value, int follow)
{
    if (follow == 0) return static_cast<int>(value);
    int code = follow == 2 ? cp932fixupcode(static_cast<int>(value)) : 0;
    if (follow < 3 && code == 0) code = unich2sjisch(static_cast<int>(value));
    return code;
}

// What a Shift-JIS walk met besides its characters.
struct sjiscounts {
    int nonsjis = 0;   // bytes 0xFD-0xFF
    int badtrail = 0;  // trail bytes 0x00-0x3F after a lead 0x81-0x9F or 0xE0-0xFC
    int lead80 = 0;    // pairs with the lead byte 0x80
};

// Walks Shift-JIS bytes to the end of src and hands put each code point with its code
// (code point 0 for a pair without a mapping); returns sjisstat. The lead bytes are the
// fixed Shift-JIS ones and 0x80; pairs take the code-page-932 fix-ups.
template <class Src, class Put>
int sjiswalk(Src& src, Put put, sjiscounts* counts = nullptr)
{
    sjiscounts seen;
    int stat = sjisclean;
    while (src.peek() != -1) {
        int c = src.get();
        if (c < 0x80) {
            put(c, c);
        } else if (c >= 0xA0 && c <= 0xDF) {
            int cp = sjisch2unich(c);
            put(cp != 0 ? cp : c, c);
        } else if (c >= 0xFD) {
            stat |= sjisbitupper;
            seen.nonsjis++;
        } else {
            if (src.peek() == -1) {
                stat &= sjiskeepcut;
                break;
            }
            int t = src.get();
            int code = c << 8 | t;
            int cp = cp932fixupcodepoint(code);
            if (cp == 0) cp = sjisch2unich(code);
            if (c == 0x80) {
                stat &= sjiskeeplead80;
                seen.lead80++;
            }
            put(cp, code);
            if (c >= 0xE0) stat |= sjisbitupper;
            if (c != 0x80 && t <= 0x3F) {
                std::printf("[%02X %02X(x)](2nd byte==0x00-3F) ", static_cast<unsigned>(c), static_cast<unsigned>(t));
                stat &= sjiskeepbadtrail;
                seen.badtrail++;
            }
        }
    }
    if (counts != nullptr) *counts = seen;
    return stat;
}

// A Shift-JIS code: '?' for 0, one byte below 0x100, else lead and trail.
inline void putsjis(char*& d, int code)
{
    if (code == 0) {
        *d++ = '?';
        return;
    }
    if (code >= 0x100) *d++ = static_cast<char>(code >> 8);
    *d++ = static_cast<char>(code & 0xFF);
}

// The one- to four-byte UTF-8 form of cp (at most 0x1FFFFF).
inline void pututf8(char*& d, std::uint32_t cp)
{
    auto put = [&](std::uint32_t b) { *d++ = static_cast<char>(b); };
    if (cp < 0x80) {
        put(cp);
    } else if (cp < 0x800) {
        put(0xC0 | cp >> 6);
        put(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        put(0xE0 | cp >> 12);
        put(0x80 | (cp >> 6 & 0x3F));
        put(0x80 | (cp & 0x3F));
    } else {
        put(0xF0 | cp >> 18);
        put(0x80 | (cp >> 12 & 0x3F));
        put(0x80 | (cp >> 6 & 0x3F));
        put(0x80 | (cp & 0x3F));
    }
}

// A code point as one UTF-16 unit, or as a surrogate pair beyond U+FFFF.
inline void pututf16(char16_t*& d, int cp)
{
    if (cp > 0xFFFF) {
        *d++ = static_cast<char16_t>(0xD800 + ((cp - 0x10000) >> 10));
        *d++ = static_cast<char16_t>(0xDC00 + ((cp - 0x10000) & 0x3FF));
    } else {
        *d++ = static_cast<char16_t>(cp);
    }
}

}  // namespace textwalk
