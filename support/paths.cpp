// Parts of a path and the first file that matches one, in narrow (UTF-8 or
// Shift-JIS) and UTF-16 form. '/' separates; a backslash is part of a name.
#include <cstring>

#include "platform/platform.h"
#include "support.h"

namespace {

constexpr int cutlength = 259;        // cutlastslash keeps at most this many characters
constexpr int foundnamesize = 260;    // a found file name with its terminator
constexpr std::size_t narrowpathcap = 4096 * 3;  // UTF-8 bytes of a UTF-16 path of 4096 units

// A lead byte of the ANSI code page with a trail byte after it: the two are one
// character. UTF-16 units are characters each.
bool doublebyte(const char* s)
{
    return static_cast<unsigned char>(s[0]) >= 0x80 && plat_isdbcslead(static_cast<unsigned char>(s[0])) &&
           s[1] != '\0';
}
bool doublebyte(const char16_t*)
{
    return false;
}

// Index of the last single-byte character c in s, or -1.
template <class C>
int lastof(const C* s, C c)
{
    int last = -1;
    for (int i = 0; s[i] != 0;) {
        if (doublebyte(s + i)) {
            i += 2;
            continue;
        }
        if (s[i] == c) last = i;
        i++;
    }
    return last;
}

// Copies n units of src (or all of it when n < 0) and a terminator; dst may overlap
// src at or before it.
template <class C>
void copypart(C* dst, const C* src, int n)
{
    int i = 0;
    for (; (n < 0 || i < n) && src[i] != 0; i++) dst[i] = src[i];
    dst[i] = 0;
}

template <class C>
C upper(C c)
{
    return c >= 'a' && c <= 'z' ? static_cast<C>(c - 'a' + 'A') : c;
}

template <class C>
int prefix(const C* text, const C* pre)
{
    for (int i = 0; pre[i] != 0; i++)
        if (upper(text[i]) != upper(pre[i])) return -1;
    return 0;
}

template <class C>
int filedir(C* dst, const C* path)
{
    copypart(dst, path, lastof(path, C('/')) + 1);
    return 0;
}

template <class C>
int fileext_cut(C* dst, const C* path)
{
    copypart(dst, path, lastof(path, C('.')));
    return 0;
}

template <class C>
int fileext(C* dst, const C* path)
{
    int dot = lastof(path, C('.'));
    if (dot < 0) {
        dst[0] = 0;
        return 0;
    }
    copypart(dst, path + dot, -1);
    return -1;
}

template <class C>
int filename(C* dst, const C* path)
{
    copypart(dst, path + lastof(path, C('/')) + 1, -1);
    return 0;
}

template <class C>
int lastslash(C* path)
{
    int n = 0;
    bool lastsingle = false;  // the character ending at n - 1 is a single byte
    while (n < cutlength && path[n] != 0) {
        if (doublebyte(path + n)) {
            n += 2;
            lastsingle = false;
        } else {
            n++;
            lastsingle = true;
        }
    }
    if (n > cutlength) n = cutlength;  // a double-byte character across the cut
    C first = upper(path[0]);
    bool drive = first >= 'A' && first <= 'Z' && path[1] == ':';
    int least = drive ? 4 : 2;
    if (n >= least && n < cutlength && lastsingle && path[n - 1] == '/') n--;
    path[n] = 0;
    return 0;
}

}  // namespace

int chkifprefix(const char* text, const char* pre)
{
    return prefix(text, pre);
}
int chkifprefixW(const char16_t* text, const char16_t* pre)
{
    return prefix(text, pre);
}

int getfirstfile(char* dst, const char* path)
{
    return plat_findfirstfile(path, dst, foundnamesize);
}

int getfirstfileW(char16_t* dst, const char16_t* path)
{
    dst[0] = 0;
    static char narrow[narrowpathcap];
    char name[foundnamesize];
    if (plat_utf16toutf8(path, narrow, sizeof narrow) < 0) return -1;
    int rc = plat_findfirstfile(narrow, name, sizeof name);
    if (rc != 0) return rc;
    if (plat_utf8toutf16(name, dst, foundnamesize) < 0) {
        dst[0] = 0;
        return -1;
    }
    return 0;
}

int getfiledir(char* dst, const char* path)
{
    return filedir(dst, path);
}
int getfiledirW(char16_t* dst, const char16_t* path)
{
    return filedir(dst, path);
}

int cutfileext(char* dst, const char* path)
{
    return fileext_cut(dst, path);
}
int cutfileextW(char16_t* dst, const char16_t* path)
{
    return fileext_cut(dst, path);
}

int getfileext(char* dst, const char* path)
{
    return fileext(dst, path);
}
int getfileextW(char16_t* dst, const char16_t* path)
{
    return fileext(dst, path);
}

int getfilename(char* dst, const char* path)
{
    return filename(dst, path);
}
int getfilenameW(char16_t* dst, const char16_t* path)
{
    return filename(dst, path);
}

int cutlastslash(char* path)
{
    return lastslash(path);
}
int cutlastslashW(char16_t* path)
{
    return lastslash(path);
}
