// The shared line syntax of the script commands.
#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "macrosyntax.h"
#include "support/support.h"

namespace {

bool isblank(char c)
{
    return c == ' ' || c == '\t';
}

bool isdigit(char c)
{
    return c >= '0' && c <= '9';
}

int hexvalue(char c)
{
    // Gives the value of one hex digit in either case, or -1. A -1 makes macrogettoken treat a '%'
    // as not starting an escape.
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

unsigned byteof(char c)
{
    return static_cast<unsigned char>(c);
}

// The extent of a decimal number at pos (after blanks): sign, digits, point,
// exponent. Returns its end, or pos when no digit stands in the mantissa; *begin
// gets its first byte. integer stops after the digits.
int numberspan(const char* line, int pos, bool integer, int* begin)
{
    int p = pos;
    while (isblank(line[p])) p++;
    *begin = p;
    if (line[p] == '+' || line[p] == '-') p++;
    int digits = 0;
    while (isdigit(line[p])) {
        p++;
        digits++;
    }
    if (!integer && line[p] == '.') {
        p++;
        while (isdigit(line[p])) {
            p++;
            digits++;
        }
    }
    // A sign with no digits, or a lone point, is no number. An exponent counts only with at least
    // one digit: in "2e" the span ends after "2", and " -1.5e3x" spans "-1.5e3".
    if (digits == 0) return pos;
    if (!integer && (line[p] == 'e' || line[p] == 'E')) {
        int e = p + 1;
        if (line[e] == '+' || line[e] == '-') e++;
        if (isdigit(line[e])) {
            while (isdigit(line[e])) e++;
            p = e;
        }
    }
    return p;
}

}  // namespace

int macroskipblanks(const char* line, int pos)
{
    while (pos < macroblankstop && isblank(line[pos])) pos++;
    return pos;
}

int macrogettoken(char* dst, const char* line, int pos, const char* terms, std::uint8_t consume)
{
    // Bytes are copied up to the end of text or any byte of terms; the terminator is stepped past
    // only when consume is nonzero. A "%41"-style pair of hex digits decodes to one byte, and
    // codes below 0x20 are dropped with a message. "%%" gives one '%', and any other '%' is
    // dropped with a message while the bytes after it are read as usual.
    int p = pos;
    int n = 0;
    for (;;) {
        const char c = line[p];
        if (c == '\0') break;
        if (std::strchr(terms, c) != nullptr) {
            if (consume != 0) p++;
            break;
        }
        if (c == '%') {
            const int hi = hexvalue(line[p + 1]);
            const int lo = hexvalue(line[p + 2]);
            if (hi >= 0 && lo >= 0) {
                const int v = hi * 16 + lo;
                if (v < 0x20)
                    std::printf(" -- illegal string code %02X. \n", static_cast<unsigned>(v));
                else
                    dst[n++] = static_cast<char>(v);
                p += 3;
            } else if (line[p + 1] == '%') {
                dst[n++] = '%';
                p += 2;
            } else {
                std::printf(" -- syntax string code %c%c (%02X %02X). \n", line[p + 1], line[p + 2], byteof(line[p + 1]),
                            byteof(line[p + 2]));
                p++;
            }
        } else {
            dst[n++] = c;
            p++;
        }
        // Every source byte counts, so the decoded token never outgrows dst.
        if (p - pos > macrotokenmax) {
            n = 0;
            p = pos;
            break;
        }
    }
    // Two terminators are written, so dst needs room for the token plus two bytes. An overlong
    // token leaves dst empty and returns pos unchanged.
    dst[n] = '\0';
    dst[n + 1] = '\0';
    return p;
}

int macrogetname(char* dst, const char* line, int pos)
{
    // An unquoted name ends at a blank, tab or '/', which stays unread; a quoted one ends at the
    // closing quote, which is consumed. The start position comes back when nothing after the
    // opening quote was read, as for a quote at the end of the line. An empty pair "" still
    // advances by 2.
    if (line[pos] != '"') return macrogettoken(dst, line, pos, " \t/", 0);
    const int end = macrogettoken(dst, line, pos + 1, "\"", 0xFF);
    return end == pos + 1 ? pos : end;
}

void macronameerror(const char* line, int pos)
{
    sjisprintf("Err: string end not detected: %s \n", line + pos);
}

void macroechoraw(const char* line, int start, int end)
{
    if (end - start > macrorawechomax) return;
    for (int i = start; i < end; i++) std::putchar(byteof(line[i]));
}

void macroechotoken(const char* line, int start, int end, const char* token)
{
    // source counts the bytes the token came from, without its quotes. The raw text is shown in
    // parentheses only when decoding made the token shorter: "a%41" (4 bytes, token "aA") echoes
    // "(a%41)", and a plain "abc" echoes nothing.
    int source = end - start;
    if (line[start] == '"') source -= line[end - 1] == '"' && end - start >= 2 ? 2 : 1;
    if (static_cast<int>(std::strlen(token)) >= source || end - start > macrorawechomax) return;
    std::printf("(");
    macroechoraw(line, start, end);
    std::printf(")");
}

int macrogetrange(std::int32_t* from, std::int32_t* to, const char* line, int pos)
{
    pos = macroskipblanks(line, pos);
    // The words repeat in any order until another word comes. "fr" alone counts as "from", and a
    // word with no number after it sets its value to 0.
    for (;;) {
        if (line[pos] == 'f' && line[pos + 1] == 'r') {
            pos += 2;
            if (line[pos] == 'o' && line[pos + 1] == 'm') pos += 2;
            pos = macrogetint(line, macroskipblanks(line, pos), from);
            std::printf("from %ld ", static_cast<long>(*from));
        } else if (line[pos] == 't' && line[pos + 1] == 'o') {
            pos = macrogetint(line, macroskipblanks(line, pos + 2), to);
            std::printf("to %ld ", static_cast<long>(*to));
        } else {
            return pos;
        }
        pos = macroskipblanks(line, pos);
    }
}

int macrogetint(const char* line, int pos, std::int32_t* value)
{
    int begin = 0;
    const int end = numberspan(line, pos, true, &begin);
    *value = 0;
    if (end == pos) return pos;
    int p = begin;
    const bool negative = line[p] == '-';
    if (line[p] == '+' || line[p] == '-') p++;
    std::int64_t v = 0;
    // Digits are summed with a cap at 2^31, so a long run never overflows, and the sign is applied
    // before clamping. "-2147483648" stays exact, while "99999999999" gives 2147483647.
    constexpr std::int64_t limit = std::int64_t{INT32_MAX} + 1;
    for (; p < end; p++) v = std::min(v * 10 + (line[p] - '0'), limit);
    if (negative) v = -v;
    *value = static_cast<std::int32_t>(std::clamp<std::int64_t>(v, INT32_MIN, INT32_MAX));
    return end;
}

int macrogetdouble(const char* line, int pos, double* value)
{
    int begin = 0;
    const int end = numberspan(line, pos, false, &begin);
    *value = 0.0;
    if (end == pos) return pos;
    char text[macrolinebytes];
    std::memcpy(text, line + begin, static_cast<std::size_t>(end - begin));
    text[end - begin] = '\0';
    const double v = std::strtod(text, nullptr);  // the text is plain decimal: no hex, nan or inf
    // An overflowing exponent such as "1e999" gives a non-finite value and is treated as no
    // number: value 0 and the position unchanged.
    if (!std::isfinite(v)) return pos;
    *value = v;
    return end;
}

int macrogetfloat(const char* line, int pos, float* value)
{
    double v = 0.0;
    *value = 0.0f;
    const int end = macrogetdouble(line, pos, &v);
    // Values past the float range, such as "1e39", are refused the same way, with value 0.
    if (end == pos || std::fabs(v) > static_cast<double>(FLT_MAX)) return pos;
    *value = static_cast<float>(v);
    return end;
}

void macrosyntaxmsg(const char* format, ...)
{
    static char text[4 * macrolinebytes];
    std::va_list args;
    va_start(args, format);
    // Longer messages are cut at the buffer size. The text goes out through "%s", so a '%' in it
    // is printed rather than read as a format.
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    sjisprintf("%s", text);
}

int macronamecmp(const char* field, const char* token)
{
    char name[16];
    // Compares a 15-byte name field, which need not be terminated, with the token and returns
    // strcmp's result.
    std::memcpy(name, field, 15);
    name[15] = '\0';
    return std::strcmp(name, token);
}
