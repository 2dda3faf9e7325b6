// The argument tables: the command line split into UTF-16 entries, single
// arguments appended to either table, and both tables built from the argument vector.
#include <cstdio>

#include "platform/platform.h"
#include "support.h"

namespace {

constexpr int maxentries = maxargs - 1;  // the program and 510 arguments; the end entry takes the last slot
constexpr int linelimit = 65533;         // line units from here on are not taken
constexpr int splitfill = 65535;         // splitting stops with the text area filled to here
constexpr int splitnewargfill = 65275;   // no argument begins at or after this text position
constexpr int appendfill = 65535;        // appending stops with the text area filled to here

// The narrow appender pairs double-byte characters of the ANSI code page, so that a
// '"' trail byte does not close a quoted argument; UTF-16 units stand alone.
bool leadunit(const char* s)
{
    return static_cast<unsigned char>(s[0]) >= 0x80 && plat_isdbcslead(static_cast<unsigned char>(s[0])) &&
           s[1] != '\0';
}
bool leadunit(const char16_t*)
{
    return false;
}

// Appends text as entry *count into area at *fill (see addarglist). *cut (when given)
// tells whether the text was taken short of its end by the limits of the text area.
template <class C>
int append(int* count, C** list, const C* text, C* area, int* fill, bool* cut = nullptr)
{
    if (cut != nullptr) *cut = false;
    if (text[0] == 0) return 0;
    if (*count < 0 || *count >= maxentries) return 0;  // the end entry would not fit
    int p = *fill;
    int k = p;
    list[*count] = area + p;
    int limit = linelimit - p;  // text index from which nothing is taken
    int i = 0;
    bool quoted = text[0] == '"';
    if (quoted) i = 1;
    while (text[i] != 0 && i < limit && k < appendfill) {
        if (quoted && text[i] == '"') break;
        if (quoted && leadunit(text + i)) {
            area[k++] = text[i++];
            if (i >= limit || k >= appendfill) break;
        }
        area[k++] = text[i++];
    }
    if (cut != nullptr) *cut = text[i] != 0 && !(quoted && text[i] == '"');
    if (k > p) {
        area[k++] = 0;
        ++*count;
        list[*count] = area + k;
    }
    *fill = k;
    return 0;
}

// Takes the entry that the other table refused out again.
template <class C>
void dropentry(int* count, C** list, C* area, int* fill)
{
    --*count;
    *fill = static_cast<int>(list[*count] - area);
    area[*fill] = 0;
}

// Splits line into list and area (see splitarglineW); the narrow form copies the byte
// after a lead byte unchanged, never taking it for a quote or a blank.
template <class C>
int split(int* count, C** list, const C* line, C* area, int* fill)
{
    list[0] = area;
    int n = 1;          // entries begun
    int k = 0;          // fill position in area
    int pos = 0;        // position in the line
    bool quoted = false;
    while (line[pos] == ' ' || line[pos] == '\t') pos++;
    while (k < splitfill) {
        C u = line[pos];
        if (u == 0 || pos >= linelimit) break;
        if (leadunit(line + pos) && pos + 1 < linelimit && k + 1 < splitfill) {
            area[k++] = line[pos++];  // the lead byte, then its trail as it is
            area[k++] = line[pos++];
            continue;
        }
        pos++;
        if (u == '"') {
            quoted = !quoted;
        } else if (quoted) {
            area[k++] = u;
        } else if (u == ' ') {
            if (n >= maxentries || k >= splitnewargfill) break;
            area[k++] = 0;
            while (line[pos] == ' ') pos++;
            list[n++] = area + k;
        } else {
            area[k++] = u;
        }
    }
    area[k++] = 0;
    if (n == 2 && list[1][0] == 0) n = 1;
    *fill = k;
    *count = n;
    list[n] = area + k;
    return 0;
}

}  // namespace

void guardwideinput(const char16_t* path)
{
    static char narrow[argtextsize * 3];
    if (plat_utf16toutf8(path, narrow, sizeof narrow) >= 0) plat_guardinput(narrow);
}

int splitarglineW(int* count, char16_t** list, const char16_t* line)
{
    return split(count, list, line, argtextW, &argtextposW);
}

int splitarglist(int* count, char** list, const char* line)
{
    return split(count, list, line, argtext, &argtextpos);
}

int getarglist(int* count, char** list)
{
    static char line[argtextsize];
    plat_commandline8(line, argtextsize);
    return splitarglist(count, list, line);
}

int getarglistW(int* count, char16_t** list)
{
    static char16_t line[argtextsize];
    plat_commandline16(line, argtextsize);
    return splitarglineW(count, list, line);
}

int addarglistW(int* count, char16_t** list, const char16_t* text)
{
    return append(count, list, text, argtextW, &argtextposW);
}

int addarglist(int* count, char** list, const char* text)
{
    return append(count, list, text, argtext, &argtextpos);
}

int addarglist2(int* count, char** list, const char* text)
{
    return addarglist(count, list, text);
}

int fillargtables(int argc, const char* const* argv)
{
    argcountW = 0;
    argtextposW = 0;
    argtextW[0] = 0;
    arglistW[0] = argtextW;
    argcount = 0;
    argtextpos = 0;
    argtext[0] = '\0';
    arglist[0] = argtext;
    argsleftout = 0;
    plat_clearinputs();

    // An argument is taken whole into both tables or not at all: one that would be cut
    // by the text areas ends the tables as the entry limit does, and is reported with
    // those behind it.
    static char16_t wide[argtextsize];
    for (int i = 0; i < argc; i++) {
        bool fits = i < maxentries && plat_utf8toutf16(argv[i], wide, argtextsize) >= 0;
        const int narrowcount = argcount, widecount = argcountW;
        if (fits) {
            bool narrowcut = false, widecut = false;
            append(&argcount, arglist, argv[i], argtext, &argtextpos, &narrowcut);
            append(&argcountW, arglistW, static_cast<const char16_t*>(wide), argtextW, &argtextposW, &widecut);
            fits = !narrowcut && !widecut && argcount - narrowcount == argcountW - widecount;
            if (!fits) {
                if (argcount > narrowcount) dropentry(&argcount, arglist, argtext, &argtextpos);
                if (argcountW > widecount) dropentry(&argcountW, arglistW, argtextW, &argtextposW);
            }
        }
        if (!fits) {
            argsleftout = argc - i;
            std::printf("Too many command line parameters.\n");
            std::printf("%d command line parameter(s) not taken.\n", argsleftout);
            break;
        }
        if (i > 0) {
            // No output of the run may replace an input: the file the program opens is the
            // entry, after the quote rule (a file given as "b.vmd" opens b.vmd), in either form.
            plat_guardinput(argv[i]);
            if (argcount > narrowcount) plat_guardinput(arglist[argcount - 1]);
            if (argcountW > widecount) guardwideinput(arglistW[argcountW - 1]);
        }
    }
    return 0;
}

int runexitresult(int result)
{
    return argsleftout > 0 ? result | argsleftoutresult : result;
}
