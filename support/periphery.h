// Console text and bone-name translation, paths and file search, argument tables
// and the file-open dialog. Included by support.h.
#pragma once

#include <array>

// Console text. Names are Shift-JIS, NUL-terminated.

// Appends src to out as it is for a Japanese user on a Shift-JIS console, else as
// UTF-8 through sjis2utf8cat (nothing once out holds 520 bytes before its NUL); out.
char* sjis2outcat(char* out, const char* src);

// One rule of the bone-name translation: a Shift-JIS word and its English word.
struct boneword {
    const char* sjis;
    const char* english;
};
constexpr int bonewordcount = 74;
// The rules in the order bonename2eng tries them; longer words before their prefixes.
extern const std::array<boneword, bonewordcount> bonewords;

// Writes name as English words, each followed by a blank (the last blank dropped),
// full-width digits as ASCII, other bytes as they are, then two NULs. dst needs 4.5
// times the name's length plus two bytes. Returns the position after the second NUL.
char* bonename2eng(char* dst, const char* name);

// Paths. The separator is '/'; a backslash is an ordinary character. Narrow forms step
// over the double-byte characters of the ANSI code page; destinations must hold the
// part copied (at most the source's length and its terminator); dst may be the source.

int chkifprefix(const char* text, const char* prefix);              // 0 when text begins with prefix (a-z caseless), else -1
int chkifprefixW(const char16_t* text, const char16_t* prefix);
// The name of the first file matching path (wildcards '*' '?' in the last component),
// at most 259 bytes or units: 0, or -1 no file, -2 only directories among the first
// two matches (dst then empty). dst holds 260 elements.
int getfirstfile(char* dst, const char* path);
int getfirstfileW(char16_t* dst, const char16_t* path);
int getfiledir(char* dst, const char* path);                        // up to and including the last '/'; "" without one; 0
int getfiledirW(char16_t* dst, const char16_t* path);
int cutfileext(char* dst, const char* path);                        // before the last '.' of the whole path; all without one; 0
int cutfileextW(char16_t* dst, const char16_t* path);
int getfileext(char* dst, const char* path);                        // from the last '.' of the whole path: -1; "" and 0 without one
int getfileextW(char16_t* dst, const char16_t* path);
int getfilename(char* dst, const char* path);                       // after the last '/'; all without one; 0
int getfilenameW(char16_t* dst, const char16_t* path);
// Drops one trailing '/' (not of "/" or "X:/") and cuts the path to 259 characters; 0.
int cutlastslash(char* path);
int cutlastslashW(char16_t* path);

// Argument tables (storage in runstate.h). Entry count of a table is its end entry,
// pointing where the next text will begin.

// Splits line into list and argtextW as the system splits a command line: blanks
// separate (runs of them once), double quotes group and are dropped, no escapes; at
// most 511 entries. Sets *count and argtextposW; 0.
int splitarglineW(int* count, char16_t** list, const char16_t* line);
// splitarglineW on this process's command line (plat_commandline16); 0.
int getarglistW(int* count, char16_t** list);
// Append text as entry *count into argtextW (argtext); a leading quoted part alone
// when text begins with '"'; nothing for an empty text, a full text area, or a table
// that already holds 511 entries; 0.
int addarglistW(int* count, char16_t** list, const char16_t* text);
int addarglist(int* count, char** list, const char* text);
// Builds both tables from the argument vector, the bytes (UTF-8) into the narrow table
// and their UTF-16 form into the wide one, so that entry i of both is the same
// argument; at most 511 entries, beyond which "Too many command line parameters.\n"
// is printed once; 0.
int fillargtables(int argc, const char* const* argv);

// File-open dialog. Kinds: 0 any file, 1 image, 2 script, 3 script and image, 4 VMD
// motion, 5 VRM model, 6 PMX model, 7 VRM animation, 8 BVH motion; any other is 0.

constexpr int filterlistsize = 16384;  // units of the filter list
constexpr int dlgpathsize = 260;       // units of the chosen path with its terminator
constexpr int dlginitsize = 4096;      // an initial path of this many units or more is not used

// What the dialog is opened with, built from the kind and the initial path.
struct openfilerec {
    char filter[filterlistsize];  // description, NUL, pattern, NUL, ..., NUL, NUL
    int filterindex;              // selected filter counted from 1; 0 selects the first
    char title[32];
    char defext[8];               // without the dot; empty: none
    char initdir[dlginitsize];    // folder part, its last '/' dropped unless it is the root
    char initname[dlgpathsize];   // name part; empty when it does not fit
};
struct openfilerecW {
    char16_t filter[filterlistsize];
    int filterindex;
    char16_t title[32];
    char16_t defext[8];
    char16_t initdir[dlginitsize];
    char16_t initname[dlgpathsize];
};
int openfiledlgsetup(openfilerec* rec, int kind, const char* initpath);        // 0
int openfiledlgsetupW(openfilerecW* rec, int kind, const char16_t* initpath);  // 0

// Asks for one existing file (the prompt of plat_promptopenfile). 0 with the full path
// in out (260 elements; may be null); -1 after the console lines of a cancel or a
// failure, out untouched.
int openfiledlg(char* out, int kind, const char* initpath);
int openfiledlgW(char16_t* out, int kind, const char16_t* initpath);
