// UTF-8 decoding and encoding, and the Shift-JIS converters that follow code page 932:
// for its 18 fix-up codes they use the code page's code points instead of the tables.
#include <cstdio>

#include "support.h"
#include "textwalk.h"

namespace {

using namespace textwalk;

// The append forms look for the terminator in the first 520 elements of dst only; with no NUL
// there they return -1 and write nothing.
constexpr int catlimit = 520;       // the append forms look for the terminator in these elements

// A UTF-16 unit 0xD800-0xDBFF opens a surrogate pair, and one in 0xDC00-0xDFFF closes it.
bool ishighsurrogate(unsigned u) { return u >= 0xD800 && u <= 0xDBFF; }
bool islowsurrogate(unsigned u) { return u >= 0xDC00 && u <= 0xDFFF; }

}  // namespace

// Continuation count from a lead byte: 0x00-0x7F give 0, 0xC0-0xDF give 1, 0xE0-0xEF give 2 and
// 0xF0-0xF7 give 3. A continuation byte 0x80-0xBF, 0xF8-0xFF, or anything outside 0-255 gives -1,
// so the -1 a source returns at its end is rejected too. For example, 0xE3 gives 2.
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

// Returns the bytes of UTF-16 consumed, two per unit, not counting the terminator. For example,
// "A" followed by U+3042 gives 4. A high surrogate becomes one '?' and swallows the unit after it,
// whatever that unit is. A lone low surrogate goes through the table like any other unit.
int utf162sjis(char* dst, const char16_t* src)
{
    char* d = dst;
    int taken = 0;
    for (std::size_t i = 0; src[i] != 0; i++) {
        unsigned u = src[i];
        taken += 2;
        if (ishighsurrogate(u)) {
            *d++ = '?';
            // A high surrogate right before the terminator ends the loop here, so the i++ can't
            // step past the NUL.
            if (src[i + 1] == 0) break;
            i++;  // the partner goes with it, whatever it is
            taken += 2;
        } else if (u < 0x80) {
            *d++ = static_cast<char>(u);
        } else {
            // The code-page-932 fix-up is looked up first, so its 18 codes win over the table. A
            // code of 0 from both lookups makes putsjis write '?'.
            int code = cp932fixupcode(static_cast<int>(u));
            if (code == 0) code = unich2sjisch(static_cast<int>(u));
            putsjis(d, code);
        }
    }
    *d = '\0';
    return taken;
}

// Counts two bytes per unit consumed, like utf162sjis. A valid pair is combined: D83D DE00 gives
// 0x10000 + (0x3D << 10 | 0x200) = 0x1F600, written as four bytes.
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
            // A high surrogate with a partner that isn't low writes one '?' for both units. If the
            // partner is the terminator, the loop breaks so the NUL isn't skipped.
            if (low == 0) break;
        }
        i++;
        taken += 2;
    }
    *d = '\0';
    return taken;
}

// Invalid sequences are dropped, since the bad handler does nothing. The second one ends the walk,
// and the result is 7 when every sequence was valid, otherwise 0.
int utf82uni(char16_t* dst, const char* src)
{
    char16_t* d = dst;
    textsource in{reinterpret_cast<const unsigned char*>(src)};
    int validity = utf8walk(in, [&](std::uint32_t v, int) {
        if (v < 0x10000) {
            *d++ = static_cast<char16_t>(v);
            return;
        }
        // Beyond the BMP: the text x and six uppercase hexadecimal digits.
        *d++ = u'x';
        // Shifts 20, 16 and so on down to 0 give six digits. For example, U+1F600 is written as
        // x01F600.
        for (int shift = 20; shift >= 0; shift -= 4) *d++ = static_cast<char16_t>("0123456789ABCDEF"[v >> shift & 0xF]);
    }, [] {});
    // Two zero units end the output.
    d[0] = 0;
    d[1] = 0;
    return validity;
}

// A value with no Shift-JIS code becomes '?', and so does every four-byte sequence.
int utf82sjis(char* dst, const char* src)
{
    char* d = dst;
    textsource in{reinterpret_cast<const unsigned char*>(src)};
    int validity = utf8walk(in, [&](std::uint32_t v, int follow) { putsjis(d, utf8sjiscode(v, follow)); }, [] {});
    *d = '\0';
    return validity;
}

// A pair without a code point prints a marker with its Shift-JIS code and writes nothing. The
// result is the sjisstat bits.
int sjis2utf8(char* dst, const char* src)
{
    char* d = dst;
    textsource in{reinterpret_cast<const unsigned char*>(src)};
    int stat = sjiswalk(in, [&](int cp, int code) {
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

// A pair without a code point is written as its raw Shift-JIS code in one unit.
int sjis2utf16(char16_t* dst, const char* src)
{
    char16_t* d = dst;
    textsource in{reinterpret_cast<const unsigned char*>(src)};
    int stat = sjiswalk(in, [&](int cp, int code) {
        pututf16(d, cp != 0 ? cp : code);
    });
    *d = 0;
    return stat;
}

int sjis2utf16cat(char16_t* dst, const char* src)
{
    for (int i = 0; i < catlimit; i++)
        if (dst[i] == 0) return sjis2utf16(dst + i, src);
    return -1;
}

int utf8unescape(char* dst, const char* src)
{
    char* d = dst;
    textsource in{reinterpret_cast<const unsigned char*>(src)};
    int validity = utf8valid;
    while (in.peek() != -1) {
        if (in.peek() == '\\') {
            in.get();
            std::printf("(0x5C)");
            int e = in.peek();
            if (e == '&' || e == '/') {
                if (e == '/') std::printf("(0x2F)");
                *d++ = static_cast<char>(in.get());
                continue;
            }
            if (e == 'u') {
                int cp = 0;
                int digits = 0;
                // The digits are looked at through in.s without being consumed, so a failed match
                // leaves the 'u' to be copied as plain text. A NUL stops the scan, because it is
                // no hex digit.
                for (; digits < 4 && rsfishex(in.s[1 + digits]) != 0; digits++) cp = cp * 16 + rsfhexval(in.s[1 + digits]);
                if (digits == 4 && unich2sjisch(cp) != 0) {
                    // Skips the 'u' and the four digits.
                    in.s += 5;
                    pututf8(d, static_cast<std::uint32_t>(cp));
                    continue;
                }
            }
            *d++ = '\\';
            continue;
        }
        const unsigned char* start = in.s;
        std::uint32_t value = 0;
        int follow = 0;
        if (utf8decode(in, value, follow)) {
            if (follow == 3) {
                while (start < in.s) *d++ = static_cast<char>(*start++);  // four-byte sequences as they stand
            } else {
                // Re-encoding drops overlong forms. For example, C1 81 decodes to 0x41 and is
                // written as 'A'.
                pututf8(d, value);  // the shortest form
            }
            continue;
        }
        // The first invalid sequence is dropped and marks the result 0; the second ends the copy.
        if (validity == 0) break;
        validity = 0;
    }
    *d = '\0';
    return validity;
}
