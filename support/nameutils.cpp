// Name utilities beside the path functions: the number at the end or start of a
// name, wildcard matching of file names, backslash doubling, and a polling watcher
// that notices when a named file changes.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "support.h"

namespace {

constexpr int floatrunlimit = 258;      // characters of a tail number that are converted
constexpr int tailpatternlimit = 292;   // longer patterns are refused by the tail match
constexpr int tailnamelimit = 516;      // longer names are refused by the tail match
constexpr int duplimit = 4097;          // source bytes dupbackslash copies at most
constexpr int polldelayms = 300;        // the file is looked at no more often

bool decimaldigit(int c)
{
    return c >= '0' && c <= '9';
}

bool leadbyte(unsigned char c)
{
    return c >= 0x80 && plat_isdbcslead(c);
}

unsigned char fold(unsigned char c)
{
    return c >= 'a' && c <= 'z' ? static_cast<unsigned char>(c - 'a' + 'A') : c;
}

// For each byte of s, whether it belongs to a double-byte character.
std::vector<bool> doublebytes(const unsigned char* s, std::size_t n)
{
    std::vector<bool> in(n, false);
    for (std::size_t i = 0; i < n; i++) {
        if (leadbyte(s[i]) && i + 1 < n) {
            in[i] = in[i + 1] = true;
            i++;
        }
    }
    return in;
}

}  // namespace

float gettailnumf(const char* name)
{
    std::size_t n = std::strlen(name);
    if (n == 0) return -99999.0f;
    if (!decimaldigit(name[n - 1]) && name[n - 1] != '.') return -1.0f;
    std::size_t start = n;
    while (start > 0 && (decimaldigit(name[start - 1]) || name[start - 1] == '.' || name[start - 1] == '-')) start--;
    std::string run(name + start, std::min<std::size_t>(n - start, floatrunlimit));
    return static_cast<float>(std::strtod(run.c_str(), nullptr));
}

int gettailnum(const char* name)
{
    std::size_t n = std::strlen(name);
    if (n == 0 || !decimaldigit(name[n - 1])) return -1;
    std::size_t start = n;
    while (start > 0 && decimaldigit(name[start - 1])) start--;
    std::uint32_t v = 0;  // modulo 2^32, as the scanner's integer readers
    for (std::size_t i = start; i < n; i++) v = v * 10u + static_cast<std::uint32_t>(name[i] - '0');
    return static_cast<int>(v);
}

int getheadnum(const char* name)
{
    if (!decimaldigit(name[0])) return -1;
    std::uint32_t v = 0;
    for (std::size_t i = 0; decimaldigit(name[i]); i++) v = v * 10u + static_cast<std::uint32_t>(name[i] - '0');
    return static_cast<int>(v);
}

int chkwildhead(const char* name, const char* pattern)
{
    const auto* n = reinterpret_cast<const unsigned char*>(name);
    const auto* p = reinterpret_cast<const unsigned char*>(pattern);
    int ntrail = 0;  // bytes of a double-byte character still to come on each side
    int ptrail = 0;
    for (; *p != 0; p++) {
        bool pdouble = ptrail > 0 || leadbyte(*p);
        ptrail = ptrail > 0 ? ptrail - 1 : leadbyte(*p) ? 1 : 0;
        if (!pdouble && *p == '*') return 0;
        if (*n == 0) return -1;  // the name ended first, a '?' included
        bool ndouble = ntrail > 0 || leadbyte(*n);
        ntrail = ntrail > 0 ? ntrail - 1 : leadbyte(*n) ? 1 : 0;
        if (pdouble || *p != '?') {
            bool same = pdouble || ndouble ? *p == *n : fold(*p) == fold(*n);
            if (!same) return -1;
        }
        n++;
    }
    return *n == 0 || *n == '.' ? 0 : -1;
}

int chkwildtail(const char* name, const char* pattern)
{
    std::size_t plen = std::strlen(pattern);
    if (plen > tailpatternlimit) return -2;
    const auto* p = reinterpret_cast<const unsigned char*>(pattern);
    std::vector<bool> pin = doublebytes(p, plen);
    std::size_t star = plen;
    for (std::size_t i = 0; i < plen; i++)
        if (!pin[i] && p[i] == '*') star = i;
    if (star == plen || star + 1 == plen) return 0;
    std::size_t nlen = std::strlen(name);
    if (nlen > tailnamelimit) return -2;
    if (nlen < star) return 1;
    const auto* n = reinterpret_cast<const unsigned char*>(name);
    std::vector<bool> nin = doublebytes(n, nlen);
    std::size_t tail = star + 1;
    std::size_t tlen = plen - tail;
    std::size_t at = nlen > tlen ? nlen - tlen : 0;
    for (std::size_t k = 0; at + k < nlen && tail + k < plen; k++) {
        unsigned char pc = p[tail + k], nc = n[at + k];
        bool indouble = pin[tail + k] || nin[at + k];
        if (!pin[tail + k] && pc == '?') continue;
        bool same = indouble ? pc == nc : fold(pc) == fold(nc);
        if (!same) return -1;
    }
    return 0;
}

int chkwildname(const char* name, const char* pattern)
{
    // Copies sized from the inputs: body and extension are never longer than the whole.
    std::vector<char> nbody(std::strlen(name) + 1), next(std::strlen(name) + 1);
    std::vector<char> pbody(std::strlen(pattern) + 1), pext(std::strlen(pattern) + 1);
    cutfileext(nbody.data(), name);
    getfileext(next.data(), name);
    cutfileext(pbody.data(), pattern);
    getfileext(pext.data(), pattern);
    if (int rc = chkwildhead(nbody.data(), pbody.data()); rc != 0) return rc;
    if (int rc = chkwildtail(nbody.data(), pbody.data()); rc != 0) return rc;
    if (int rc = chkwildhead(next.data(), pext.data()); rc != 0) return rc;
    return chkwildtail(next.data(), pext.data());
}

int dupbackslash(char* dst, const char* src)
{
    int d = 0;
    for (int i = 0; i < duplimit && src[i] != '\0'; i++) {
        dst[d++] = src[i];
        if (src[i] == '\\') dst[d++] = '\\';
    }
    dst[d++] = '\0';
    return d;
}

// The watcher.

char watchname[watchnamesize];
char watchlastname[watchnamesize];
int watchtime = -1;
int watchprevtime = -1;
int watchflags = 0;
int watchtick = 0;
std::uint8_t watchtouched = 0;

namespace {

// Copies name into a watcher buffer: at most 259 bytes, cut between whole characters
// (Shift-JIS pairs under a Shift-JIS code page, UTF-8 sequences otherwise).
void copywatchname(char* dst, const char* name)
{
    const auto* s = reinterpret_cast<const unsigned char*>(name);
    int n = 0;
    while (n < watchnamesize - 1 && s[n] != 0) n++;
    if (s[n] != 0) {  // cut: do not leave half a character
        if (plat_ansicp() == plat_cpsjis) {
            int i = 0;
            while (i < n) i += leadbyte(s[i]) ? 2 : 1;
            if (i > n) n -= 1;
        } else {
            while (n > 0 && (s[n] & 0xC0) == 0x80) n--;
        }
    }
    std::memcpy(dst, name, static_cast<std::size_t>(n));
    dst[n] = '\0';
}

// The time of the watched file: the first item of a list of two or more, else the name.
int watchedtime()
{
    char first[watchnamesize];
    char second[watchnamesize];
    const char* file = getlistitem(second, watchname, 1) == 0 && getlistitem(first, watchname, 0) == 0 ? first : watchname;
    int t = getfiletime(file);
    if (t == -1) std::printf("Not found.\n");
    if (t == -2) std::printf("Directory.\n");
    return t;
}

int ticknow()
{
    return static_cast<int>(plat_tickcount());
}

}  // namespace

int setwatchname(const char* name)
{
    copywatchname(watchname, name);
    if (watchname[0] == '\0' || std::strcmp(watchname, watchlastname) == 0) return 0;
    std::memcpy(watchlastname, watchname, sizeof watchlastname);
    watchflags |= 7;
    return watchflags;
}

int startwatch()
{
    watchtick = ticknow();
    std::memcpy(watchlastname, watchname, sizeof watchlastname);
    watchtime = watchprevtime = watchedtime();
    watchtouched = 0;
    watchflags = 0;
    return watchtime == -1 || watchtime == -2 ? -1 : 0;
}

int pollwatch()
{
    if (watchflags != 0) return watchflags;
    if (watchname[0] == '\0') return 0;
    int now = ticknow();
    auto elapsed = static_cast<int>(static_cast<std::uint32_t>(now) - static_cast<std::uint32_t>(watchtick));
    if (elapsed >= 0 && elapsed < polldelayms) return 0;
    watchtick = now;
    watchprevtime = watchtime;
    watchtime = watchedtime();
    int state = watchlastname[0] == '\0' ? 4 : 0;
    if (watchtime == watchprevtime) state = 0;
    if (state == 0) {
        if (std::strcmp(watchname, watchlastname) != 0)
            state = 3;
        else if (watchtime != watchprevtime)
            state = 2;
        else if (watchtouched != 0)
            state = 1;
    }
    watchtouched = 0;
    std::memcpy(watchlastname, watchname, sizeof watchlastname);
    watchflags |= state;
    return watchflags;
}

int touchwatch()
{
    int previous = static_cast<std::int8_t>(watchtouched);
    watchtouched = 0xFF;
    return previous;
}
