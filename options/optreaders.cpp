// The value readers of the option keywords.
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "optparse.h"
#include "support/support.h"
#include "options.h"

namespace {

bool isdigitbyte(char c) { return c >= '0' && c <= '9'; }

// strtol returns a long, which may be wider than 32 bits; "3000000000" then gives 2147483647 here
// instead of a wrapped value.
std::int32_t clampint32(long v)
{
    if (v > INT32_MAX) return INT32_MAX;
    if (v < INT32_MIN) return INT32_MIN;
    return static_cast<std::int32_t>(v);
}

// Length of the UTF-8 sequence starting with byte c (0 when c cannot start one).
int utf8length(unsigned char c)
{
    // Bytes 0x80-0xC1 (continuation bytes and overlong leads) and 0xF5 upward start no sequence
    // and give 0.
    if (c < 0x80) return 1;
    if (c >= 0xC2 && c <= 0xDF) return 2;
    if (c >= 0xE0 && c <= 0xEF) return 3;
    if (c >= 0xF0 && c <= 0xF4) return 4;
    return 0;
}

bool validutf8(const char* s, int n)
{
    for (int i = 0; i < n;) {
        int len = utf8length(static_cast<unsigned char>(s[i]));
        // A lead whose sequence runs past n fails the test: 0xE3 followed by only one more byte,
        // with n = 2, is not valid UTF-8.
        if (len == 0 || i + len > n) return false;
        for (int k = 1; k < len; k++)
            if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return false;
        i += len;
    }
    return true;
}

}  // namespace

void optskipeq(optctx& ctx)
{
    if (optpeek(ctx) == '=') optnext(ctx);
}

void optfileskipeq(optctx& ctx)
{
    optskipeq(ctx);
    rsfskipblank();
}

void optfileeqblanks(optctx& ctx)
{
    // Blanks are skipped only after an "="; without one the scanner does not move.
    if (optpeek(ctx) != '=') return;
    optnext(ctx);
    rsfskipblank();
}

bool optfilerequireeq(optctx& ctx)
{
    if (optpeek(ctx) != '=') return false;
    optnext(ctx);
    return true;
}

int optreaddigit(optctx& ctx, int absent, bool secondeq)
{
    int c = optpeek(ctx);
    if (c >= '0' && c <= '9') {
        optnext(ctx);
        return c - '0';
    }
    // The caller has already taken the first "=", so this takes a second one on the command line.
    if (secondeq) optskipeq(ctx);
    return absent;
}

double optreadfloat(optctx& ctx)
{
    char* end = nullptr;
    double v = std::strtod(ctx.cur, &end);
    // strtod sets end to the start when it converts nothing, so the cursor stays on the unread
    // byte.
    if (end == ctx.cur) return 0.0;
    ctx.cur = end;
    return v;
}

bool optvaluestarts(const optctx& ctx, bool allowminus)
{
    int c = optpeek(ctx);
    return (c >= '0' && c <= '9') || c == '.' || (allowminus && c == '-');
}

bool optinrange(double v, double lo, double hi)
{
    return v >= lo && v <= hi;
}

std::int32_t optreadint(optctx& ctx)
{
    char* end = nullptr;
    long v = std::strtol(ctx.cur, &end, 10);
    if (end == ctx.cur) return 0;
    ctx.cur = end;
    return clampint32(v);
}

bool optreadlistitem(optctx& ctx, std::int32_t* frame)
{
    while (*ctx.cur == ',') ctx.cur++;
    // Only a digit continues the list: a blank or a "-" ends it, although strtol would skip a
    // blank and accept a sign.
    if (!isdigitbyte(*ctx.cur)) return false;
    *frame = optreadint(ctx);
    return true;
}

int optreadname(optctx& ctx, char* buf, int bufsize)
{
    const char* start = ctx.cur;
    const char* end;
    char quote = *start;
    if (quote == '\'' || quote == '"') {
        start++;
        end = start;
        while (*end != '\0' && *end != quote) end++;
        // An unclosed quote takes the rest of the string, and the cursor stops on the NUL.
        ctx.cur = *end == quote ? end + 1 : end;
    } else {
        end = start;
        while (*end != '\0' && *end != ' ') end++;
        ctx.cur = end;
    }
    int kept = optnamefit(start, static_cast<int>(end - start), bufsize);
    // With bufsize 0, optnamefit keeps 0 bytes and buf is not touched.
    if (bufsize > 0) {
        std::memcpy(buf, start, static_cast<std::size_t>(kept));
        buf[kept] = '\0';
    }
    return kept;
}

int optnamefit(const char* s, int n, int bufsize)
{
    bool utf8 = validutf8(s, n);
    int kept = 0;
    while (kept < n) {
        int len;
        if (utf8)
            len = utf8length(static_cast<unsigned char>(s[kept]));
        else
            len = issjislead(static_cast<unsigned char>(s[kept])) != 0 && kept + 1 < n ? 2 : 1;
        // One byte is kept for the NUL. With bufsize 4 and two 3-byte UTF-8 characters, the first
        // fits (3 <= 3) and the second would reach 6, so 3 bytes are kept.
        if (kept + len > bufsize - 1) break;
        kept += len;
    }
    return kept;
}

int optfilefloat(optctx&, float* value)
{
    return rsfgetfloat(value) == 0 ? 0 : -1;
}

int optfileint(optctx&, std::int32_t* value)
{
    return rsfgetint(value) == 0 ? 0 : -1;
}

int optfilelong(optctx&, std::int32_t* value)
{
    return rsfgetlong(value) == 0 ? 0 : -1;
}

int optfileranged(optctx& ctx, bool allowminus, double lo, double hi, const char* path, const char* syntaxmsg,
                  const char* readmsg, const char* rangemsg, float* value)
{
    // Nothing is consumed and stop stays false, so the caller goes on reading the file.
    if (!optvaluestarts(ctx, allowminus)) {
        optmessage(ctx, path, syntaxmsg);
        return 1;
    }
    float v = 0.0f;
    if (rsfgetfloat(&v) != 0) {
        std::printf("%s", readmsg);
        ctx.stop = true;
        return -1;
    }
    // optinrange refuses NaN because both comparisons are false for it.
    if (!optinrange(static_cast<double>(v), lo, hi)) {
        std::printf(rangemsg, static_cast<double>(v));
        return 1;
    }
    *value = v;
    return 0;
}

int optfilename(optctx&, char* buf, int size)
{
    int n = rsfgettokenq(buf, size);
    return n < 0 ? -1 : n - 1;
}

std::int32_t optionreadint(const char** cursor)
{
    // The command-line reader takes its bytes from the string, so the apply and utf8 fields do not
    // affect these readers.
    optctx ctx{*cursor, optreader::cmdline, 255};
    std::int32_t v = optreadint(ctx);
    *cursor = ctx.cur;
    return v;
}

double optionreadfloat(const char** cursor)
{
    optctx ctx{*cursor, optreader::cmdline, 255};
    double v = optreadfloat(ctx);
    *cursor = ctx.cur;
    return v;
}
