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
        return c == EOF ? -1 : c;
    }
    if (RDs.rsfbufpos >= RDs.rsfbuffill) {
        int got = plat_read(RDs.rsfhandle, RDs.rsfbuf.data(), rsfbufbytes);
        RDs.rsfbufpos = 0;
        RDs.rsfbuffill = got > 0 ? got : 0;
        if (got <= 0) return -1;
    }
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
    RDs.rsfnextch = rsfread();
    RDs.rsfline = 0;
}

bool isdecimal(int c)
{
    return c >= '0' && c <= '9';
}

// Optional '+', then optional '-', then at most limit digits.
int getnumber(std::int32_t* value, int limit, const char* toolarge)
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
        if (!isdecimal(c)) break;
        rsfgetc();
        v = v * 10u + static_cast<std::uint32_t>(c - '0');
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
