// The first file that matches a path or a pattern, as the system's file search
// would find it: wildcards in the last component only, matched without regard to
// ASCII case, "." and ".." first, then the names in caseless order.
#include "platform.h"

#include <cstring>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

namespace {

constexpr std::size_t namecap = 256;  // a directory entry's name and its NUL

unsigned char fold(unsigned char c)
{
    return c >= 'a' && c <= 'z' ? static_cast<unsigned char>(c - 'a' + 'A') : c;
}

// Bytes of the character at s: a UTF-8 sequence with its continuation bytes, else one.
int charbytes(const unsigned char* s)
{
    int n = 1;
    if (s[0] >= 0xC0)
        while (n < 4 && s[n] >= 0x80 && s[n] <= 0xBF) n++;
    return n;
}

// '*' matches any run of characters (a leading dot included), '?' one character.
// The last '*' is retried one character further on a mismatch, so the walk is linear
// in the pattern times the name.
bool matches(const char* pattern, const char* name)
{
    const auto* p = reinterpret_cast<const unsigned char*>(pattern);
    const auto* n = reinterpret_cast<const unsigned char*>(name);
    const unsigned char* star = nullptr;  // pattern position after the last '*'
    const unsigned char* mark = nullptr;  // name position that '*' is retried from
    while (*n != 0) {
        if (*p == '?') {
            p++;
            n += charbytes(n);
        } else if (*p == '*') {
            star = ++p;
            mark = n;
        } else if (*p != 0 && fold(*p) == fold(*n)) {
            p++;
            n++;
        } else if (star != nullptr) {
            mark += charbytes(mark);
            p = star;
            n = mark;
        } else {
            return false;
        }
    }
    while (*p == '*') p++;
    return *p == 0;
}

int rank(const char* name)
{
    if (std::strcmp(name, ".") == 0) return 0;
    if (std::strcmp(name, "..") == 0) return 1;
    return 2;
}

// The order of the search: "." and ".." first, then caseless, then by bytes.
int compare(const char* a, const char* b)
{
    int ra = rank(a), rb = rank(b);
    if (ra != rb) return ra - rb;
    const auto* x = reinterpret_cast<const unsigned char*>(a);
    const auto* y = reinterpret_cast<const unsigned char*>(b);
    for (; *x != 0 && fold(*x) == fold(*y); x++, y++) {
    }
    if (fold(*x) != fold(*y)) return fold(*x) - fold(*y);
    return std::strcmp(a, b);
}

void copyname(char* dst, std::size_t cap, const char* src)
{
    if (cap == 0) return;
    std::size_t len = std::strlen(src);
    if (len >= cap) len = cap - 1;
    std::memcpy(dst, src, len);
    dst[len] = '\0';
}

bool isdirat(int dirfd, const char* name)
{
    struct stat st;
    return fstatat(dirfd, name, &st, 0) == 0 && S_ISDIR(st.st_mode);
}

}  // namespace

int plat_findfirstfile(const char* path, char* name, std::size_t cap)
{
    if (cap > 0) name[0] = '\0';
    const char* slash = std::strrchr(path, '/');
    const char* last = slash == nullptr ? path : slash + 1;

    if (std::strpbrk(last, "*?") == nullptr) {
        struct stat st;
        if (stat(path, &st) != 0 || S_ISDIR(st.st_mode)) return -1;
        copyname(name, cap, last);
        return 0;
    }

    char folder[4096];
    if (slash == nullptr) {
        std::strcpy(folder, ".");
    } else {
        std::size_t len = slash == path ? 1 : static_cast<std::size_t>(slash - path);
        if (len >= sizeof folder) return -1;
        std::memcpy(folder, path, len);
        folder[len] = '\0';
    }
    DIR* dir = opendir(folder);
    if (dir == nullptr) return -1;

    // The first two matches in the search order.
    char first[namecap] = "";
    char second[namecap] = "";
    int found = 0;
    while (const dirent* e = readdir(dir)) {
        if (!matches(last, e->d_name)) continue;
        if (found == 0 || compare(e->d_name, first) < 0) {
            if (found > 0) std::memcpy(second, first, namecap);
            copyname(first, namecap, e->d_name);
        } else if (found == 1 || compare(e->d_name, second) < 0) {
            copyname(second, namecap, e->d_name);
        }
        if (found < 2) found++;
    }

    int rc = 0;
    const char* pick = first;
    if (found == 0) {
        rc = -1;
    } else if (isdirat(dirfd(dir), first)) {
        if (found < 2)
            rc = -1;
        else if (isdirat(dirfd(dir), second))
            rc = -2;
        pick = second;
    }
    closedir(dir);
    if (rc == 0) copyname(name, cap, pick);
    return rc;
}
