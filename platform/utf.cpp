// UTF-8 <-> UTF-16 conversion of paths, lossless for any byte string.
#include "platform.h"

#include <cstdint>

namespace {

// A stray byte 0x80-0xFF becomes a lone unit in 0xDC80-0xDCFF, which the decoding below never
// produces from a well-formed sequence, so plat_utf16toutf8 can restore the byte.
constexpr char16_t escapebase = 0xDC00;  // a stray byte b travels as the unit 0xDC00 + b

bool iscont(unsigned char c) { return c >= 0x80 && c <= 0xBF; }

// Length of the well-formed UTF-8 sequence at s (1-4), or 0 when it is not one.
// Overlong forms, encoded surrogates and values above U+10FFFF are not well formed.
int seqlen(const unsigned char* s)
{
    unsigned char c = s[0];
    if (c < 0x80) return 1;
    // C0 and C1 could only start overlong two-byte forms, so they are refused; a NUL in any
    // following position fails its check before later bytes are read.
    if (c >= 0xC2 && c <= 0xDF) return iscont(s[1]) ? 2 : 0;
    if (c >= 0xE0 && c <= 0xEF) {
        // After E0 a second byte below A0 would be overlong, and after ED one above 9F would
        // encode a surrogate.
        unsigned char lo = c == 0xE0 ? 0xA0 : 0x80;
        unsigned char hi = c == 0xED ? 0x9F : 0xBF;
        return s[1] >= lo && s[1] <= hi && iscont(s[2]) ? 3 : 0;
    }
    if (c >= 0xF0 && c <= 0xF4) {
        // After F0 a second byte below 90 would be overlong, and after F4 one above 8F would pass
        // U+10FFFF.
        unsigned char lo = c == 0xF0 ? 0x90 : 0x80;
        unsigned char hi = c == 0xF4 ? 0x8F : 0xBF;
        return s[1] >= lo && s[1] <= hi && iscont(s[2]) && iscont(s[3]) ? 4 : 0;
    }
    return 0;
}

int encodeutf8(std::uint32_t cp, unsigned char* out)
{
    if (cp < 0x80) {
        out[0] = static_cast<unsigned char>(cp);
        return 1;
    }
    if (cp < 0x800) {
        out[0] = static_cast<unsigned char>(0xC0 | cp >> 6);
        out[1] = static_cast<unsigned char>(0x80 | (cp & 0x3F));
        return 2;
    }
    if (cp < 0x10000) {
        out[0] = static_cast<unsigned char>(0xE0 | cp >> 12);
        out[1] = static_cast<unsigned char>(0x80 | (cp >> 6 & 0x3F));
        out[2] = static_cast<unsigned char>(0x80 | (cp & 0x3F));
        return 3;
    }
    out[0] = static_cast<unsigned char>(0xF0 | cp >> 18);
    out[1] = static_cast<unsigned char>(0x80 | (cp >> 12 & 0x3F));
    out[2] = static_cast<unsigned char>(0x80 | (cp >> 6 & 0x3F));
    out[3] = static_cast<unsigned char>(0x80 | (cp & 0x3F));
    return 4;
}

}  // namespace

int plat_utf8toutf16(const char* src, char16_t* dst, std::size_t cap)
{
    const auto* s = reinterpret_cast<const unsigned char*>(src);
    std::size_t n = 0;
    while (*s != 0) {
        int len = seqlen(s);
        std::uint32_t cp;
        switch (len) {
        case 1: cp = s[0]; break;
        case 2: cp = (s[0] & 0x1Fu) << 6 | (s[1] & 0x3Fu); break;
        case 3: cp = (s[0] & 0x0Fu) << 12 | (s[1] & 0x3Fu) << 6 | (s[2] & 0x3Fu); break;
        case 4: cp = (s[0] & 0x07u) << 18 | (s[1] & 0x3Fu) << 12 | (s[2] & 0x3Fu) << 6 | (s[3] & 0x3Fu); break;
        // A byte that does not start a well-formed sequence is escaped alone, so a lone 0xFF gives
        // 0xDCFF and decoding resumes at the next byte.
        default: cp = escapebase + s[0]; len = 1; break;
        }
        s += len;
        if (cp >= 0x10000) {
            // Room is needed for both units and the terminating zero; on overflow -1 is returned
            // with dst partly written and not terminated.
            if (n + 2 >= cap) return -1;
            cp -= 0x10000;
            // U+1F600 gives 0xF600 after the subtraction, then the pair D83D DE00.
            dst[n++] = static_cast<char16_t>(0xD800 + (cp >> 10));
            dst[n++] = static_cast<char16_t>(0xDC00 + (cp & 0x3FF));
        } else {
            if (n + 1 >= cap) return -1;
            dst[n++] = static_cast<char16_t>(cp);
        }
    }
    // With an empty source the loop never runs, so cap 0 is caught here; the result counts units
    // without the terminator.
    if (cap == 0) return -1;
    dst[n] = 0;
    return static_cast<int>(n);
}

int plat_utf16toutf8(const char16_t* src, char* dst, std::size_t cap)
{
    std::size_t n = 0;
    unsigned char out[4];
    for (std::size_t i = 0; src[i] != 0; i++) {
        std::uint32_t cp = src[i];
        int len;
        // src[i] is nonzero, so src[i + 1] is at most the terminator and is always readable.
        if (cp >= 0xD800 && cp <= 0xDBFF && src[i + 1] >= 0xDC00 && src[i + 1] <= 0xDFFF) {
            cp = 0x10000 + ((cp - 0xD800) << 10) + (src[i + 1] - 0xDC00u);
            i++;
            len = encodeutf8(cp, out);
        } else if (cp >= 0xD800 && cp <= 0xDFFF) {
            // A lone surrogate is accepted only in the escape range and gives back its byte; any
            // other, DC00-DC7F included, fails with -1.
            if (cp < escapebase + 0x80 || cp > escapebase + 0xFF) return -1;
            out[0] = static_cast<unsigned char>(cp - escapebase);
            len = 1;
        } else {
            len = encodeutf8(cp, out);
        }
        // Room is needed for the bytes plus the terminating NUL.
        if (n + static_cast<std::size_t>(len) >= cap) return -1;
        for (int k = 0; k < len; k++) dst[n++] = static_cast<char>(out[k]);
    }
    if (cap == 0) return -1;
    dst[n] = '\0';
    return static_cast<int>(n);
}
