// UTF-8 decoding and encoding, and the Shift-JIS converters that follow code page 932:
// for its 18 fix-up codes they use the code page's code points instead of the tables.
#include <array>
#include <cstdio>

#include "support.h"

namespace {

constexpr int utf8valid = 7;
constexpr int sjisclean = 7;        // bits 0-2: no fault seen
constexpr int sjisbitupper = 8;     // a lead 0xE0-0xFC or a byte 0xFD-0xFF was seen
constexpr int sjiskeeplead80 = 2;   // AND mask for a pair with lead 0x80
constexpr int sjiskeepbadtrail = 1; // AND mask for a trail byte 0x00-0x3F
constexpr int sjiskeepcut = 3;      // AND mask for a lead byte cut off by the end
constexpr int catlimit = 520;       // sjis2utf8cat looks for the NUL in these bytes

constexpr std::array<unsigned, 4> firstbits = {0x7F, 0x1F, 0x0F, 0x07};

// One UTF-8 sequence at s, which is not at the NUL. True with its value and its
// continuation count; false for an invalid sequence. s moves past the bytes taken:
// a bad continuation byte goes with the failed sequence, the NUL never.
bool utf8next(const unsigned char*& s, std::uint32_t& value, int& follow)
{
    unsigned c = *s++;
    follow = utf8followbytes(static_cast<int>(c));
    if (follow < 0) return false;
    value = c & firstbits[static_cast<std::size_t>(follow)];
    for (int k = 0; k < follow; k++) {
        unsigned d = *s;
        if (d == 0) return false;
        s++;
        if ((d & 0xC0) != 0x80) return false;
        value = value << 6 | (d & 0x3F);
    }
    return true;
}

// Decodes src and hands each value with its continuation count to put. The first
// invalid sequence makes the result 0; the second ends the walk.
template <class Put>
int utf8walk(const char* src, Put put)
{
    const auto* s = reinterpret_cast<const unsigned char*>(src);
    int validity = utf8valid;
    while (*s != 0) {
        std::uint32_t value = 0;
        int follow = 0;
        if (utf8next(s, value, follow)) {
            put(value, follow);
        } else {
            if (validity == 0) break;
            validity = 0;
        }
    }
    return validity;
}

// Walks Shift-JIS text and hands put each code point with its code (0 for a pair
// without a mapping); returns sjisstat. The lead bytes are the fixed Shift-JIS ones.
template <class Put>
int sjiswalk(const char* src, Put put)
{
    const auto* s = reinterpret_cast<const unsigned char*>(src);
    int stat = sjisclean;
    while (*s != 0) {
        int c = *s;
        if (c < 0x80) {
            put(c, c);
            s++;
        } else if (c >= 0xA0 && c <= 0xDF) {
            int cp = sjisch2unich(c);
            put(cp != 0 ? cp : c, c);
            s++;
        } else if (c >= 0xFD) {
            stat |= sjisbitupper;
            s++;
        } else {
            int t = s[1];
            if (t == 0) {
                stat &= sjiskeepcut;
                break;
            }
            s += 2;
            int code = c << 8 | t;
            int cp = cp932fixupcodepoint(code);
            if (cp == 0) cp = sjisch2unich(code);
            if (c == 0x80) stat &= sjiskeeplead80;
            put(cp, code);
            if (c >= 0xE0) stat |= sjisbitupper;
            if (c != 0x80 && t <= 0x3F) {
                std::printf("[%02X %02X(x)](2nd byte==0x00-3F) ", static_cast<unsigned>(c), static_cast<unsigned>(t));
                stat &= sjiskeepbadtrail;
            }
        }
    }
    return stat;
}

// A Shift-JIS code: '?' for 0, one byte below 0x100, else lead and trail.
void putsjis(char*& d, int code)
{
    if (code == 0) {
        *d++ = '?';
        return;
    }
    if (code >= 0x100) *d++ = static_cast<char>(code >> 8);
    *d++ = static_cast<char>(code & 0xFF);
}

// The one- to four-byte UTF-8 form of cp (at most 0x1FFFFF).
void pututf8(char*& d, std::uint32_t cp)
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

bool ishighsurrogate(unsigned u) { return u >= 0xD800 && u <= 0xDBFF; }
bool islowsurrogate(unsigned u) { return u >= 0xDC00 && u <= 0xDFFF; }

}  // namespace

int utf8followbytes(int c)
{
    if (c < 0 || c > 0xFF) return -1;
    if (c < 0x80) return 0;
    if (c < 0xC0) return -1;
    if (c < 0xE0) return 1;
    if (c < 0xF0) return 2;
    if (c < 0xF8) return 3;
    return -1;
}

int utf162sjis(char* dst, const char16_t* src)
{
    char* d = dst;
    int taken = 0;
    for (std::size_t i = 0; src[i] != 0; i++) {
        unsigned u = src[i];
        taken += 2;
        if (ishighsurrogate(u)) {
            *d++ = '?';
            if (src[i + 1] == 0) break;
            i++;  // the partner goes with it, whatever it is
            taken += 2;
        } else if (u < 0x80) {
            *d++ = static_cast<char>(u);
        } else {
            int code = cp932fixupcode(static_cast<int>(u));
            if (code == 0) code = unich2sjisch(static_cast<int>(u));
            putsjis(d, code);
        }
    }
    *d = '\0';
    return taken;
}

int uni2utf8(char* dst, const char16_t* src)
{
    char* d = dst;
    int taken = 0;
    for (std::size_t i = 0; src[i] != 0; i++) {
        unsigned u = src[i];
        taken += 2;
        if (!ishighsurrogate(u)) {
            pututf8(d, u);  // a lone low surrogate too
            continue;
        }
        unsigned low = src[i + 1];
        if (islowsurrogate(low)) {
            pututf8(d, 0x10000 + ((u & 0x3FF) << 10 | (low & 0x3FF)));
        } else {
            *d++ = '?';
            if (low == 0) break;
        }
        i++;
        taken += 2;
    }
    *d = '\0';
    return taken;
}

int utf82uni(char16_t* dst, const char* src)
{
    char16_t* d = dst;
    int validity = utf8walk(src, [&](std::uint32_t v, int) {
        if (v < 0x10000) {
            *d++ = static_cast<char16_t>(v);
            return;
        }
        // Beyond the BMP: the text x and six uppercase hexadecimal digits.
        *d++ = u'x';
        for (int shift = 20; shift >= 0; shift -= 4) *d++ = static_cast<char16_t>("0123456789ABCDEF"[v >> shift & 0xF]);
    });
    d[0] = 0;
    d[1] = 0;
    return validity;
}

int utf82sjis(char* dst, const char* src)
{
    char* d = dst;
    int validity = utf8walk(src, [&](std::uint32_t v, int follow) {
        int code = 0;
        if (follow == 0) {
            *d++ = static_cast<char>(v);
            return;
        }
        if (follow == 2) code = cp932fixupcode(static_cast<int>(v));
        if (follow < 3 && code == 0) code = unich2sjisch(static_cast<int>(v));
        putsjis(d, code);  // a four-byte sequence has no code: '?'
    });
    *d = '\0';
    return validity;
}

int sjis2utf8(char* dst, const char* src)
{
    char* d = dst;
    int stat = sjiswalk(src, [&](int cp, int code) {
        if (cp == 0) {
            std::printf("<<<uni%06X:sjis%06X>>>", 0u, static_cast<unsigned>(code));
            return;
        }
        pututf8(d, static_cast<std::uint32_t>(cp));
    });
    *d = '\0';
    return stat;
}

int sjis2utf8cat(char* dst, const char* src)
{
    for (int i = 0; i < catlimit; i++)
        if (dst[i] == '\0') return sjis2utf8(dst + i, src);
    return -1;
}

int sjis2utf16(char16_t* dst, const char* src)
{
    char16_t* d = dst;
    int stat = sjiswalk(src, [&](int cp, int code) {
        if (cp == 0) {
            *d++ = static_cast<char16_t>(code);
        } else if (cp > 0xFFFF) {
            *d++ = static_cast<char16_t>(0xD800 + ((cp - 0x10000) >> 10));
            *d++ = static_cast<char16_t>(0xDC00 + ((cp - 0x10000) & 0x3FF));
        } else {
            *d++ = static_cast<char16_t>(cp);
        }
    });
    *d = 0;
    return stat;
}
