// Parts of a path and the first file that matches one, in narrow (UTF-8 or
// Shift-JIS) and UTF-16 form. '/' separates; a backslash is part of a name.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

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
    // The trail-byte test keeps a lead byte that ends the string single, so no scan steps over the
    // terminator.
    return static_cast<unsigned char>(s[0]) >= 0x80 && plat_isdbcslead(static_cast<unsigned char>(s[0])) &&
           s[1] != '\0';
}
// UTF-16 units are always stepped one at a time; a surrogate unit never equals '/' or '.', so
// pairs need no special step.
bool doublebyte(const char16_t*)
{
    return false;
}

// Index of the last single-byte character c in s, or -1.
template <class C>
int lastof(const C* s, C c)
{
    // A trail byte is never compared with c, so a pair whose second byte equals c is not taken for
    // it; "a/b.c" with '/' gives 1.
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
    // The copy stops at src's terminator even when n is larger, and n 0 leaves dst empty; reading
    // each unit before writing at the same or an earlier index is what lets dst overlap src.
    for (; (n < 0 || i < n) && src[i] != 0; i++) dst[i] = src[i];
    dst[i] = 0;
}

template <class C>
C upper(C c)
{
    // Only ASCII letters change; bytes from 0x80 up and all other units pass unchanged.
    return c >= 'a' && c <= 'z' ? static_cast<C>(c - 'a' + 'A') : c;
}

template <class C>
int prefix(const C* text, const C* pre)
{
    // When text is shorter than pre, its terminator meets a nonzero unit of pre and gives -1
    // before text is read past its end; an empty pre gives 0.
    for (int i = 0; pre[i] != 0; i++)
        if (upper(text[i]) != upper(pre[i])) return -1;
    return 0;
}

template <class C>
int filedir(C* dst, const C* path)
{
    // With no '/', lastof gives -1 and the count 0 leaves dst empty; "a/b/c.txt" copies 4 units,
    // "a/b/".
    copypart(dst, path, lastof(path, C('/')) + 1);
    return 0;
}

template <class C>
int fileext_cut(C* dst, const C* path)
{
    // The dot is searched in the whole path, so "a.d/b" gives "a"; with no dot the count -1 copies
    // everything.
    copypart(dst, path, lastof(path, C('.')));
    return 0;
}

template <class C>
int fileext(C* dst, const C* path)
{
    // Unlike the other parts, a found extension returns -1 and its absence 0; "x.tar.gz" gives
    // ".gz".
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
    // "dir/" gives "", and a path without '/' is copied whole.
    copypart(dst, path + lastof(path, C('/')) + 1, -1);
    return 0;
}

template <class C>
int lastslash(C* path)
{
    int n = 0;
    bool lastsingle = false;  // the character ending at n - 1 is a single byte
    // The count stops at 259 units or the terminator, so only the kept part is scanned.
    while (n < cutlength && path[n] != 0) {
        if (doublebyte(path + n)) {
            n += 2;
            lastsingle = false;
        } else {
            n++;
            lastsingle = true;
        }
    }
    // Only a pair starting at index 258 pushes n to 260; n is set back so the terminator goes at
    // 259.
    if (n > cutlength) n = cutlength;  // a double-byte character across the cut
    C first = upper(path[0]);
    bool drive = first >= 'A' && first <= 'Z' && path[1] == ':';
    int least = drive ? 4 : 2;
    // least keeps "/" (n 1) and "X:/" (n 3) whole while "X:/a/" becomes "X:/a". A path cut at 259
    // keeps its last unit, and only a single-byte last character is dropped as a '/'.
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
    // The platform's result is passed through, with 260 bytes of room for the name.
    return plat_findfirstfile(path, dst, foundnamesize);
}

int getfirstfileW(char16_t* dst, const char16_t* path)
{
    // dst is cleared first so every failure leaves it empty.
    dst[0] = 0;
    // The buffer is static and shared by every call of getfirstfileW; a path that does not convert
    // returns -1, the same as no file.
    static char narrow[narrowpathcap];
    char name[foundnamesize];
    if (plat_utf16toutf8(path, narrow, sizeof narrow) < 0) return -1;
    int rc = plat_findfirstfile(narrow, name, sizeof name);
    if (rc != 0) return rc;
    // The found name goes back to UTF-16 in at most 260 units.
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

namespace {

constexpr int extcharacters = 3;  // extensions of getfileext3 and setfileext
// Sizes of this value or more are reported as this value, the largest int.
constexpr long long sizecap = 2147483647;

// Up to three bytes of ext, a double-byte character only whole, and a terminator.
void copyext3(char* dst, const char* ext)
{
    int n = 0;
    while (ext[n] != '\0') {
        int width = doublebyte(ext + n) ? 2 : 1;
        // A character that would pass three bytes ends the copy; "jpeg" gives "jpe", and a pair
        // starting at byte 2 is left out.
        if (n + width > extcharacters) break;
        for (int k = 0; k < width; k++, n++) dst[n] = ext[n];
    }
    dst[n] = '\0';
}

// The file that getfirstfile picks for path, examined: 0, -1 or -2 as getfirstfile.
int examinefirstfile(const char* path, plat_fileinfo* info)
{
    char name[foundnamesize];
    int rc = getfirstfile(name, path);
    if (rc != 0) return rc;
    // The found name has no folder, so path's part up to its last '/' is put in front before the
    // file is examined.
    std::string full(path, static_cast<std::size_t>(lastof(path, '/') + 1));
    full += name;
    return plat_getfileinfo(full.c_str(), info) == 0 ? 0 : -1;
}

// The narrow form of a UTF-16 path, or nullptr when it has none.
const char* narrowed(const char16_t* path)
{
    // The pointer stays valid only until the next call, so each caller uses it at once.
    static char narrow[narrowpathcap];
    return plat_utf16toutf8(path, narrow, sizeof narrow) < 0 ? nullptr : narrow;
}

bool driveprefix(const char* p)
{
    char c = upper(p[0]);
    return c >= 'A' && c <= 'Z' && p[1] == ':';
}

bool twoseparators(const char* p)
{
    return p[0] == '/' && p[1] == '/';
}

}  // namespace

int getfileext3(char* dst, const char* path)
{
    // Unlike getfileext, only the name after the last '/' is searched: "a.d/b" gives "" and 0.
    const char* name = path + lastof(path, '/') + 1;
    int dot = lastof(name, '.');
    if (dot < 0) {
        dst[0] = '\0';
        return 0;
    }
    dst[0] = '.';
    copyext3(dst + 1, name + dot + 1);
    return -1;
}

int setfileext(char* path, const char* ext)
{
    if (ext[0] == '.') ext++;
    char* name = path + lastof(path, '/') + 1;
    int dot = lastof(name, '.');
    // Without a dot the extension goes at the name's end: "a/b" and "png" give "a/b.png" and 0,
    // while "a/b.txt" gives "a/b.png" and -1.
    char* at = dot >= 0 ? name + dot : name + std::strlen(name);
    at[0] = '.';
    copyext3(at + 1, ext);
    return dot >= 0 ? -1 : 0;
}

int getfiletime(const char* path)
{
    plat_fileinfo info{};
    int rc = examinefirstfile(path, &info);
    if (rc != 0) return rc;
    // Shifting by 20 and keeping the low 32 bits leaves bits 20-51 of the file time.
    return static_cast<int>(static_cast<std::uint32_t>(static_cast<unsigned long long>(info.filetime) >> 20));
}

int getfiletimeW(const char16_t* path)
{
    const char* narrow = narrowed(path);
    return narrow == nullptr ? -1 : getfiletime(narrow);
}

int getfiledate(int* year, int* month, int* day, int* weekday, int* hour, int* minute, int* second,
                int* millisecond, const char* path)
{
    *year = *month = *day = *weekday = *hour = *minute = *second = *millisecond = 0;
    plat_fileinfo info{};
    int rc = examinefirstfile(path, &info);
    if (rc != 0) return rc;
    plat_systemtime st{};
    // UTC is filled first, and a failure here returns -3 with every part still 0.
    if (plat_filetimetoutc(info.filetime, &st) != 0) return -3;
    if (plat_filetimetolocal(info.filetime, &st) != 0) {
        std::printf("Failed to convert UTC to local time. \n");
        // After a failed local conversion st is filled again from UTC, so the parts returned are
        // UTC.
        plat_filetimetoutc(info.filetime, &st);
    }
    *year = st.year;
    *month = st.month;
    *day = st.day;
    *weekday = st.dayofweek + 1;
    *hour = st.hour;
    *minute = st.minute;
    *second = st.second;
    *millisecond = st.millisecond;
    return 0;
}

int getfiledateW(int* year, int* month, int* day, int* weekday, int* hour, int* minute, int* second,
                 int* millisecond, const char16_t* path)
{
    const char* narrow = narrowed(path);
    if (narrow == nullptr) {
        *year = *month = *day = *weekday = *hour = *minute = *second = *millisecond = 0;
        return -1;
    }
    return getfiledate(year, month, day, weekday, hour, minute, second, millisecond, narrow);
}

int getfilesize(const char* path)
{
    plat_fileinfo info{};
    int rc = examinefirstfile(path, &info);
    if (rc != 0) return rc;
    return static_cast<int>(info.size < sizecap ? info.size : sizecap);
}

int getfilesizeW(const char16_t* path)
{
    const char* narrow = narrowed(path);
    return narrow == nullptr ? -1 : getfilesize(narrow);
}

int chkifabspath(const char* path)
{
    // "C:name" counts as absolute here, as any letter followed by ':' does.
    return path[0] == '/' || driveprefix(path) ? -1 : 0;
}

// Paths already use '/', so nothing is changed.
int slash2backslash(char*)
{
    return 0;
}

int getrelpath(char* dst, const char* target, const char* reference)
{
    std::printf("\nTgt: %s\n", target);
    std::printf("Ref: %s\n", reference);
    // Drive letters are compared byte for byte, so "c:/a" and "C:/b" count as different drives.
    bool unrelated = (twoseparators(target) && driveprefix(reference)) ||
                     (driveprefix(target) && twoseparators(reference)) ||
                     (driveprefix(target) && driveprefix(reference) && target[0] != reference[0]);
    if (unrelated) {
        copypart(dst, target, -1);
        std::printf("=> %s\n", dst);
        return 0;
    }
    // The longest common leading part that ends in '/' or ':'.
    int common = 0;
    // Only whole characters are compared; common ends after the last shared '/' or ':'.
    for (int i = 0; target[i] != '\0' && target[i] == reference[i];) {
        if (doublebyte(target + i)) {
            if (target[i + 1] != reference[i + 1]) break;
            i += 2;
            continue;
        }
        if (target[i] == '/' || target[i] == ':') common = i + 1;
        i++;
    }
    std::string rel;
    // Each '/' of reference after the common part adds one "../"; its last component counts as a
    // file. Target "a/b/c" and reference "a/d/e" give common 2 and "../b/c".
    for (int i = common; reference[i] != '\0';) {
        if (doublebyte(reference + i)) {
            i += 2;
            continue;
        }
        if (reference[i] == '/') rel += "../";
        i++;
    }
    rel += target + common;
    // dst must hold the whole result, which can be longer than target.
    std::memcpy(dst, rel.c_str(), rel.size() + 1);
    std::printf("=> %s\n", dst);
    return 0;
}

int getlistitem(char* dst, const char* list, int n)
{
    dst[0] = '\0';
    if (n < 0) return -1;
    const char* s = list;
    // Each earlier item is skipped up to its ';'; a list that ends first returns -1 with dst
    // empty. "a;b;c" with n 1 gives "b", and "a;;b" with n 1 gives "".
    for (int item = 0; item < n; item++) {
        int sep = 0;
        while (s[sep] != '\0' && s[sep] != ';') sep += doublebyte(s + sep) ? 2 : 1;
        if (s[sep] == '\0') return -1;
        s += sep + 1;
    }
    int len = 0;
    while (s[len] != '\0' && s[len] != ';') len += doublebyte(s + len) ? 2 : 1;
    copypart(dst, s, len);
    return 0;
}
