// The text scanner RDs: character reads with one byte of lookahead, and the number,
// token and line readers the setup and script parsers are built from.
#include <array>
#include <cstdio>
#include <cstdlib>

#include "platform/platform.h"
#include "support.h"

namespace {

constexpr std::uint8_t flagset = 0xFF;
constexpr int rsfbufbytes = 8192;  // one read per block in handle mode

constexpr int tab = 0x09;
constexpr int lf = 0x0A;
constexpr int cr = 0x0D;
constexpr int eofmark = 0x1A;  // old DOS end-of-file mark: a blank and a line end here
constexpr int intdigits = 5;
constexpr int longdigits = 10;
constexpr int floattextcap = 123;   // characters a number text can reach
constexpr int floatdigitstop = 120; // digits are taken only while the text is shorter

struct textscanner {
    std::uint8_t rsfopened = 0;      // 0xFF while a file is open
    std::uint8_t rsfatexit = 0;      // 0xFF once rsfclose runs at program exit
    std::uint8_t rsfwin32 = 0;       // 0xFF handle mode (UTF-16 path), 0 stream mode
    std::uint8_t rsfutf8 = 0;        // 0xFF UTF-8 text: the token readers pair no bytes
    int rsfhandle = -1;
    std::FILE* rsffp = nullptr;
    std::int32_t rsfbuffill = 0;     // bytes valid in rsfbuf
    std::int32_t rsfbufpos = 0;      // next unread byte in rsfbuf
    std::int32_t rsfnextch = -1;     // the lookahead, 0-255, or -1 at the end
    std::uint8_t rsfend = flagset;   // 0xFF before any open and after a read past the end
    std::int32_t rsfline = 0;        // line feeds consumed since the open
    std::int32_t rsfcount = 0;       // characters read into the lookahead since the open
    std::array<unsigned char, rsfbufbytes> rsfbuf{};
};

textscanner RDs;

// The next byte of the open file, or -1 at its end, on a read error, or with no
// file open (a closed stream must not be touched).
int rsfread()
{
    if (RDs.rsfopened == 0) return -1;
    if (RDs.rsfwin32 == 0) {
        int c = std::fgetc(RDs.rsffp);
        if (c == EOF) return -1;
        RDs.rsfcount++;
        return c;
    }
    if (RDs.rsfbufpos >= RDs.rsfbuffill) {
        int got = plat_read(RDs.rsfhandle, RDs.rsfbuf.data(), rsfbufbytes);
        RDs.rsfbufpos = 0;
        RDs.rsfbuffill = got > 0 ? got : 0;
        if (got <= 0) return -1;
    }
    RDs.rsfcount++;
    return RDs.rsfbuf[static_cast<std::size_t>(RDs.rsfbufpos++)];
}

void rsfexit()
{
    rsfclose();
}

void rsfstart(bool handle, int fd, std::FILE* fp)
{
    RDs.rsfwin32 = handle ? flagset : 0;
    RDs.rsfhandle = fd;
    RDs.rsffp = fp;
    RDs.rsfbuffill = RDs.rsfbufpos = 0;
    RDs.rsfopened = flagset;
    RDs.rsfutf8 = 0;
    if (RDs.rsfatexit == 0) {
        std::atexit(rsfexit);
        RDs.rsfatexit = flagset;
    }
    RDs.rsfend = 0;
    RDs.rsfcount = 0;
    RDs.rsfnextch = rsfread();
    RDs.rsfline = 0;
}

bool isdecimal(int c)
{
    return c >= '0' && c <= '9';
}

int decimalvalue(int c)
{
    return isdecimal(c) ? c - '0' : -1;
}

int hexvalue(int c)
{
    return rsfishex(c) != 0 ? rsfhexval(c) : -1;
}

// Optional '+', then optional '-', then at most limit digits in base radix, whose
// values digit() gives (-1 for a character that is no digit).
int getnumber(std::int32_t* value, int limit, const char* toolarge, unsigned radix = 10,
              int (*digit)(int) = decimalvalue)
{
    if (rsfpeekc() == '+') rsfgetc();
    bool negative = false;
    if (rsfpeekc() == '-') {
        rsfgetc();
        negative = true;
    }
    std::uint32_t v = 0;  // wraps modulo 2^32 by design
    int digits = 0;
    for (;;) {
        int c = rsfpeekc();
        if (c == -1) return -1;
        int d = digit(c);
        if (d < 0) break;
        rsfgetc();
        v = v * radix + static_cast<std::uint32_t>(d);
        if (++digits > limit) {
            std::printf("%s", toolarge);
            return -2;
        }
    }
    *value = static_cast<std::int32_t>(negative ? 0u - v : v);
    return 0;
}

bool sjislead(int c)
{
    return issjislead(c) != 0;
}

// Separators skipped, then a plain or quoted token; lead(c) tells a byte that takes
// the next one with it, except in UTF-8 text.
int gettoken(char* buf, int size, bool singlequote, bool (*lead)(int))
{
    if (size < 1) return -1;  // not even the NUL fits
    rsfskipsep();
    int quote = 0;
    if (rsfpeekc() == '"' || (singlequote && rsfpeekc() == '\'')) quote = rsfgetc();
    bool pairs = RDs.rsfutf8 == 0;
    bool trail = false;
    for (int i = 0;;) {
        if (rsfpeekc() == -1) {
            buf[i] = '\0';
            return i + 1;
        }
        int ch = rsfgetc();
        if (trail) {
            trail = false;
        } else if (pairs && lead(ch)) {
            trail = true;
        } else if (quote != 0 ? ch == quote : rsfistokenend(ch) != 0) {
            buf[i] = '\0';
            return i + 1;
        }
        if (i >= size - 1) {
            buf[i] = '\0';
            return -1;
        }
        buf[i++] = static_cast<char>(ch);
    }
}

// One number of a parameter list after separators and quotes; a '%' right behind it
// takes a hundredth of it, otherwise a divisor other than 0 divides it. 0, or -1 when
// no number is there (nothing stored).
int getparamvalue(float* value, bool percent, float divisor)
{
    rsfskipsepq();
    float v = 0.0f;
    if (rsfgetfloat(&v) != 0) return -1;
    if (percent && rsfpeekc() == '%') {
        rsfgetc();
        v = static_cast<float>(v * 0.01);
    } else if (divisor != 0.0f) {
        v /= divisor;
    }
    *value = v;
    return 0;
}

void openparen()
{
    rsfskipsepq();
    if (rsfpeekc() == '(') rsfgetc();
}

void closeparen()
{
    rsfskipsepq();
    if (rsfpeekc() == ')') rsfgetc();
}

void noparameter(bool second)
{
    if (second)
        std::printf("\n2nd parameter not found. <line %d>\n", rsflineno());
    else
        std::printf("\nNo parameter found. <line %d>\n", rsflineno());
}

// One value in optional parentheses.
int getparam1(float* value, bool percent, bool quiet)
{
    openparen();
    if (getparamvalue(value, percent, 0.0f) != 0) {
        if (!quiet) noparameter(false);
        return -1;
    }
    closeparen();
    return 0;
}

// Two values in optional parentheses, both required.
int getparam2(float* first, float* second, bool percent, float divisor)
{
    openparen();
    if (getparamvalue(first, percent, divisor) != 0) {
        noparameter(false);
        return -1;
    }
    if (getparamvalue(second, percent, divisor) != 0) {
        noparameter(true);
        return -1;
    }
    closeparen();
    return 0;
}

// Up to four values without parentheses, the missing ones 0; the number read.
int getparam4(float* values, float divisor, bool quiet)
{
    int n = 0;
    while (n < 4 && getparamvalue(&values[n], true, divisor) == 0) n++;
    for (int i = n; i < 4; i++) values[i] = 0.0f;
    if (n == 0 && !quiet) noparameter(false);
    return n;
}

int upper(unsigned char c)
{
    return c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c;
}

}  // namespace

int chkifexist(const char* path)
{
    rsfclose();
    std::FILE* fp = plat_fopenread(path);
    if (fp == nullptr) return -1;
    std::fclose(fp);
    return 0;
}

int chkifexistW(const char16_t* path)
{
    rsfclose();
    int fd = -1;
    if (plat_openread16(path, &fd) != 0) return -1;
    plat_close(fd);
    return 0;
}

int rsfopen(const char* path)
{
    rsfclose();
    std::FILE* fp = plat_fopenread(path);
    if (fp == nullptr) return -1;
    rsfstart(false, -1, fp);
    return 0;
}

int rsfopenW(const char16_t* path)
{
    rsfclose();
    int fd = -1;
    if (plat_openread16(path, &fd) != 0) return -1;
    rsfstart(true, fd, nullptr);
    return 0;
}

int rsfclose()
{
    if (RDs.rsfopened == 0) return 0;
    int rc = RDs.rsfwin32 != 0 ? plat_close(RDs.rsfhandle) : std::fclose(RDs.rsffp);
    RDs.rsfopened = 0;
    RDs.rsfhandle = -1;
    RDs.rsffp = nullptr;
    return rc == 0 ? 0 : -1;
}

int rsfsetutf8(int on)
{
    RDs.rsfutf8 = on != 0 ? flagset : 0;
    return 0;
}

int rsfgetc()
{
    int ch = RDs.rsfnextch;
    if (ch == -1) {
        RDs.rsfend = flagset;
        return -1;
    }
    RDs.rsfnextch = rsfread();
    if (ch == lf) RDs.rsfline++;
    return ch;
}

int rsfpeekc() { return RDs.rsfnextch; }
int rsfeof() { return static_cast<std::int8_t>(RDs.rsfend); }
int rsflineno() { return RDs.rsfline + 1; }

int rsfskipblank()
{
    while (rsfisblank(rsfpeekc()) != 0) rsfgetc();
    return 0;
}

int rsfskipsep()
{
    while (rsfissep(rsfpeekc()) != 0) rsfgetc();
    return 0;
}

int rsfisblank(int c)
{
    return c == tab || c == lf || c == cr || c == eofmark || c == ' ' ? -1 : 0;
}

int rsfistokenend(int c)
{
    return rsfisblank(c) != 0 || c == '"' || c == ';' ? -1 : 0;
}

int rsfissep(int c)
{
    return rsfisblank(c) != 0 || c == ',' || c == ':' || c == ';' || c == '=' ? -1 : 0;
}

int rsfgetint(std::int32_t* value) { return getnumber(value, intdigits, "Integer too Large.\n"); }
int rsfgetlong(std::int32_t* value) { return getnumber(value, longdigits, "Integer(long) too Large.\n"); }

int rsfgetfloat(float* value)
{
    std::array<char, floattextcap + 1> text{};
    int n = 0;
    bool digit = false;
    auto takedigits = [&] {
        while (n < floatdigitstop && isdecimal(rsfpeekc())) {
            text[static_cast<std::size_t>(n++)] = static_cast<char>(rsfgetc());
            digit = true;
        }
    };
    auto takesign = [&] {
        if (rsfpeekc() == '+' || rsfpeekc() == '-') text[static_cast<std::size_t>(n++)] = static_cast<char>(rsfgetc());
    };
    takesign();
    takedigits();
    if (rsfpeekc() == '.') {
        text[static_cast<std::size_t>(n++)] = static_cast<char>(rsfgetc());
        takedigits();
    }
    if (digit && (rsfpeekc() == 'e' || rsfpeekc() == 'E')) {
        text[static_cast<std::size_t>(n++)] = static_cast<char>(rsfgetc());
        takesign();
        takedigits();
    }
    if (!digit) return -1;
    text[static_cast<std::size_t>(n)] = '\0';
    *value = static_cast<float>(std::atof(text.data()));  // the C locale: '.' is the point
    return 0;
}

int rsfgettoken(char* buf, int size) { return gettoken(buf, size, false, plat_isdbcslead); }
int rsfgettokenq(char* buf, int size) { return gettoken(buf, size, true, sjislead); }

int rsfgetline(char* buf, int size)
{
    if (size <= 2) return 0;
    int n = 0;
    while (n < size - 2) {
        int c = rsfpeekc();
        if (c == cr || c == lf || c == eofmark) break;
        c = rsfgetc();
        if (c == -1) break;
        buf[n++] = static_cast<char>(c);
    }
    buf[n] = '\0';
    buf[n + 1] = '\0';
    for (int c = rsfpeekc(); c == cr || c == lf || c == eofmark; c = rsfpeekc()) rsfgetc();
    return n;
}

int chkifkeyword(const char* line, const char* keyword)
{
    for (int i = 0; keyword[i] != '\0'; i++)
        if (upper(static_cast<unsigned char>(line[i])) != upper(static_cast<unsigned char>(keyword[i]))) return -1;
    return 0;
}

int rsfgetcount() { return RDs.rsfcount; }

int rsfgethex(std::int32_t* value) { return getnumber(value, intdigits, "Hex value too Large.\n", 16, hexvalue); }

int rsfskipline()
{
    for (;;) {
        int c = rsfgetc();
        if (c == -1) return -1;
        if (c == cr || c == lf || c == eofmark) return 0;
    }
}

int rsfskiplower()
{
    while (rsfpeekc() >= 'a' && rsfpeekc() <= 'z') rsfgetc();
    return 0;
}

int rsfissepq(int c)
{
    return rsfissep(c) != 0 || c == '"' ? -1 : 0;
}

int rsfskipsepq()
{
    while (rsfissepq(rsfpeekc()) != 0) rsfgetc();
    return 0;
}

int rsfishex(int c)
{
    return isdecimal(c) || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f') ? -1 : 0;
}

int rsfhexval(int c)
{
    if (isdecimal(c)) return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return 0;
}

int rsfresync()
{
    if (RDs.rsfopened == 0 || RDs.rsfwin32 == 0) return 0;
    long long back = static_cast<long long>(RDs.rsfbuffill - RDs.rsfbufpos) + (RDs.rsfnextch != -1 ? 1 : 0);
    if (plat_seek(RDs.rsfhandle, -back, 1) < 0) return -2;
    RDs.rsfbuffill = RDs.rsfbufpos = 0;
    unsigned char c = 0;
    RDs.rsfnextch = plat_read(RDs.rsfhandle, &c, 1) == 1 ? c : -1;
    return 0;
}

int rsfgetparamp(float* value) { return getparam1(value, true, false); }
int rsfgetparam(float* value) { return getparam1(value, false, false); }
int rsfgetparamq(float* value) { return getparam1(value, false, true); }
int rsfgetparam2pd(float* first, float* second, float divisor) { return getparam2(first, second, true, divisor); }
int rsfgetparam2(float* first, float* second) { return getparam2(first, second, false, 0.0f); }

int rsfgetparam2p(float* first, float* second)
{
    openparen();
    if (getparamvalue(first, true, 0.0f) != 0) {
        noparameter(false);
        return -1;
    }
    float v = 0.0f;
    if (getparamvalue(&v, true, 0.0f) != 0) v = 0.0f;
    *second = v == 0.0f ? *first : v;
    closeparen();
    return 0;
}

int rsfgetparam4pd(float values[4], float divisor) { return getparam4(values, divisor, false); }
int rsfgetparam4pdq(float values[4], float divisor) { return getparam4(values, divisor, true); }
