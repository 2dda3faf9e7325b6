// Shift-JIS <-> UTF-16 by the tables, and the small UTF-16 string functions.
#include <bit>
#include <cstdio>
#include <cstring>

#include "support.h"
#include "textwalk.h"

// UTF-16 texts are also read as little-endian byte pairs.
static_assert(std::endian::native == std::endian::little);

namespace {

constexpr int convertlimit = 9999;  // the converters stop before the 9,999th byte or unit
constexpr int unistrlenlimit = 4999;

// The Shift-JIS lead bytes, fixed: the locale's own lead-byte test finds none
// under a UTF-8 locale and would break every Japanese name.
bool sjisleadfixed(unsigned c)
{
    return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC);
}

// The Shift-JIS code of a unit from 0x100 up, 0 for none; the table's entry for
// U+2661 is checked on the way.
int unitcode(unsigned u)
{
    int code = unich2sjisch(static_cast<int>(u));
    if (u == 0x2661 && code != 0x83BB)
        std::printf("Assert fail converting unich0x2661 => sjisch0x83BB (%04X). \n", static_cast<unsigned>(code));
    return code;
}

}  // namespace

int issjislead(int c)
{
    unsigned b = static_cast<unsigned>(c) & 0xFF;
    return (b >= 0x80 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC) ? -1 : 0;
}

int unistrlen(const char16_t* s)
{
    int n = 0;
    while (n < unistrlenlimit && s[n] != 0) n++;
    return n;
}

int unistrcpy(char16_t* dst, const char16_t* src)
{
    int n = 0;
    for (; src[n] != 0; n++) dst[n] = src[n];
    dst[n] = 0;
    return n;
}

int unistrcat(char16_t* dst, const char16_t* src)
{
    while (*dst != 0) dst++;
    return unistrcpy(dst, src);
}

int utf16cmp(const char16_t* a, const char16_t* b)
{
    for (int i = 0;; i++) {
        if (b[i] == 0) return a[i] == 0 ? 0 : 3;
        if (a[i] != b[i]) return -1;
    }
}

int sjis2uni(char16_t* dst, const char* src)
{
    const auto* s = reinterpret_cast<const unsigned char*>(src);
    int taken = 0;
    int out = 0;
    int lead = -1;  // a lead byte waiting for its trail
    for (; *s != 0; s++) {
        if (++taken >= convertlimit) break;
        unsigned c = *s;
        if (lead >= 0) {
            int cp = sjisch2unich(lead << 8 | static_cast<int>(c));
            lead = -1;
            char16_t* d = dst + out;
            textwalk::pututf16(d, cp != 0 ? cp : u'?');
            out = static_cast<int>(d - dst);
        } else if (sjisleadfixed(c)) {
            lead = static_cast<int>(c);
        } else if (c < 0x80) {
            dst[out++] = static_cast<char16_t>(c);
        } else {
            int cp = sjisch2unich(static_cast<int>(c));
            dst[out++] = static_cast<char16_t>(cp != 0 ? cp : static_cast<int>(c));
        }
    }
    dst[out] = 0;
    return taken;
}

int sjis2unicat(char16_t* dst, const char* src)
{
    int end = 0;
    while (end < convertlimit && dst[end] != 0) end++;
    return sjis2uni(dst + end, src);
}

int uni2sjis(char* dst, const char16_t* src)
{
    int taken = 0;
    int out = 0;
    for (; *src != 0; src++) {
        if (++taken >= convertlimit) break;
        unsigned u = *src;
        if (u < 0x100) {
            dst[out++] = static_cast<char>(u);
            continue;
        }
        int code = unitcode(u);
        if (code == 0) {
            dst[out++] = '?';
        } else if (code >= 0x100) {
            dst[out++] = static_cast<char>(code >> 8);
            dst[out++] = static_cast<char>(code & 0xFF);
        } else {
            dst[out++] = static_cast<char>(code);
        }
    }
    dst[out] = '\0';
    return taken;
}

int cutlastsjislead(char* s)
{
    for (int i = 0; s[i] != '\0'; i++) {
        if (issjislead(static_cast<unsigned char>(s[i])) == 0) continue;
        if (s[i + 1] == '\0') {
            s[i] = '\0';
            return 1;
        }
        i++;
    }
    return 0;
}

int unistrcmp(const char16_t* a, const char16_t* b)
{
    for (int i = 0;; i++) {
        if (a[i] != b[i]) return -1;
        if (a[i] == 0) return 0;
    }
}

int uni2sjiscat(char* dst, const char16_t* src)
{
    int end = 0;
    while (end < convertlimit && dst[end] != '\0') end++;
    return uni2sjis(dst + end, src);
}

int chkifuni2sjis(const char16_t* s)
{
    for (int taken = 1; *s != 0; s++, taken++) {
        if (taken >= convertlimit) break;
        if (*s >= 0x100 && unitcode(*s) == 0) return -1;
    }
    return 0;
}

int sjis2unilen(const char* src)
{
    std::printf("%s (%d) ", src, static_cast<int>(std::strlen(src)));
    // At most one unit per source byte, for the bytes before sjis2uni's limit.
    static char16_t units[convertlimit];
    const auto* s = reinterpret_cast<const unsigned char*>(src);
    int n = 0;
    int taken = 0;
    auto take = [&] { return *s != 0 && ++taken < convertlimit; };
    while (take()) {
        unsigned c = *s++;
        int cp = 0;
        if (issjislead(static_cast<int>(c)) != 0) {
            if (!take()) break;  // a lead byte at the end is dropped
            cp = sjisch2unich(static_cast<int>(c << 8 | *s++));
        } else if (c == '&') {
            if (!take()) break;
            unsigned e = *s++;
            cp = e == '&' ? '&' : e == 'r' ? '\r' : e == 'n' ? '\n' : e == 'v' ? '\v' : 0;
            if (cp == 0 && issjislead(static_cast<int>(e)) != 0 && take()) s++;  // a double-byte character goes whole
        } else {
            cp = c < 0x80 ? static_cast<int>(c) : sjisch2unich(static_cast<int>(c));
        }
        if (cp == 0) continue;
        char16_t* d = units + n;
        textwalk::pututf16(d, cp);
        n = static_cast<int>(d - units);
    }
    units[n] = 0;
    std::printf("=> unilen(%d) \n", n);
    return n;
}

int unibytelen(const char16_t* s)
{
    int n = 0;
    while (s[n] != 0) n++;
    return 2 * n;
}
