// Console text and bone-name translation, paths and file search, argument tables
// and the file-open dialog. Included by support.h.
#pragma once

#include <array>
#include <cstdint>

// Console text. Names are Shift-JIS, NUL-terminated.

// Appends src to out as it is for a Japanese user on a Shift-JIS console, else as
// UTF-8 through sjis2utf8cat (nothing once out holds 520 bytes before its NUL); out.
char* sjis2outcat(char* out, const char* src);
char* sjis2outcpy(char* out, const char* src);  // sjis2outcat into an emptied out; out

// printf for a text that holds Shift-JIS (a name read from a file, a Japanese-only
// literal): under a Shift-JIS console (consoleoutcp 932) the bytes as formatted, under
// any other console the formatted text in UTF-8, a byte or pair that stands for no
// character as '?'. ASCII is the same in both. Before setconsolelang has set the code
// page (consoleoutcp 0) the bytes go out as they are. A UTF-8 path must not go
// through it. Returns the bytes written, or -1.
int sjisprintf(const char* format, ...) __attribute__((format(printf, 1, 2)));

// printf for text read from a setup file (a name, a line), in the file's encoding:
// utf8 nonzero UTF-8, else Shift-JIS. Under a Shift-JIS console (consoleoutcp 932, or
// 0 before the code page is set) the bytes as formatted; under any other console UTF-8:
// Shift-JIS text as sjisprintf writes it, UTF-8 text as it is with each byte of a
// broken sequence (a name cut inside a character) as '?'. Returns the bytes written, or -1.
int setupprintf(std::uint8_t utf8, const char* format, ...) __attribute__((format(printf, 2, 3)));
// printf for a setup file's message that shows single bytes of the file with "%c" and
// is ASCII otherwise. Under a Shift-JIS console (or before the code page is set) the
// bytes as formatted; under any other console each byte above 0x7F, which stands for
// no character alone, as '?', or as its half-width katakana in UTF-8 when the file is
// Shift-JIS (utf8 0). Returns the bytes written, or -1.
int setupbyteprintf(std::uint8_t utf8, const char* format, ...) __attribute__((format(printf, 2, 3)));
// 1 when text is well-formed UTF-8 (no overlong form, surrogate or code point beyond
// U+10FFFF), else 0.
int isutf8text(const char* text);
// printf for a line that carries text the user gave (a path, a name on the command
// line), UTF-8 when the formatted line is well-formed UTF-8 and else taken as
// Shift-JIS. Under a Shift-JIS console (or before the code page is set) the bytes as
// formatted; under any other console the line in UTF-8 as setupprintf writes text of
// that encoding. Returns the bytes written, or -1.
int userprintf(const char* format, ...) __attribute__((format(printf, 1, 2)));
// The bytes of the character at s that a console line shows as one: 0 at the NUL; under
// a Shift-JIS console (or before the code page is set) 1, every byte by itself; under any
// other console a well-formed UTF-8 sequence of text that is UTF-8 (utf8 nonzero), a
// Shift-JIS pair whose trail byte is above 0x7F of text that is not, else 1. A byte
// below 0x80 is never part of a longer character.
int consolecharlen(const char* s, std::uint8_t utf8);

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
// The dot after the last '/' with up to three bytes of extension (a double-byte
// character only whole): -1; "" and 0 when the name has no dot.
int getfileext3(char* dst, const char* path);
// Replaces the name's last extension by ext (a leading '.' skipped, three bytes as
// getfileext3): -1; appends it to a name without a dot: 0. path needs room for it.
int setfileext(char* path, const char* ext);
// Of the file getfirstfile picks for path or pattern, with its -1 and -2: the last-write
// time as the file time's bits 20-51 (steps of 2^20 x 100 ns); ...
int getfiletime(const char* path);
int getfiletimeW(const char16_t* path);
// ... its time in local time by the TZ rules (weekday 1 = Sunday to 7): 0; in UTC after
// "Failed to convert UTC to local time. \n" when local time fails; -3 (all parts 0)
// when the time cannot be converted at all (before 1601); ...
int getfiledate(int* year, int* month, int* day, int* weekday, int* hour, int* minute, int* second,
                int* millisecond, const char* path);
int getfiledateW(int* year, int* month, int* day, int* weekday, int* hour, int* minute, int* second,
                 int* millisecond, const char16_t* path);
// ... its size in bytes, 2147483647 for 2^31 bytes or more.
int getfilesize(const char* path);
int getfilesizeW(const char16_t* path);
int chkifabspath(const char* path);   // -1 for a leading '/' or a letter and ':', else 0
int slash2backslash(char* path);      // '/' is the system's separator already: path unchanged; 0
// Prints "\nTgt: %s\n" and "Ref: %s\n", writes target relative to reference ("../" for
// each '/' of reference after their longest common part ending in '/' or ':', then the
// rest of target), prints "=> %s\n"; target unchanged when one begins with "//" and the
// other with a drive, or both with different drives. 0.
int getrelpath(char* dst, const char* target, const char* reference);
int getlistitem(char* dst, const char* list, int n);  // item n (from 0) of a ';' list: 0; "" and -1 when none

// Name utilities. Integer readers compute modulo 2^32.
float gettailnumf(const char* name);  // the number that ends name (digits, '.', '-'); -1 when none, -99999 for ""
int gettailnum(const char* name);     // the digits that end name; -1 when none
int getheadnum(const char* name);     // the digits that begin name; -1 when none
// Wildcard match of a file name: head and tail match of the bodies, then of the
// extensions; 0, or the first non-zero result of the four.
int chkwildname(const char* name, const char* pattern);
// The pattern up to its first '*' against the start of name ('?' one byte, letters
// caseless outside double-byte characters); the pattern's end needs the name's end or
// '.'. 0, or -1 (also for a '?' where the name has ended).
int chkwildhead(const char* name, const char* pattern);
// The pattern after its last '*' against the end of name: 0 match (or no '*', or '*'
// last), -1 no match, 1 name shorter than the part before '*', -2 pattern over 292 or
// name over 516 bytes.
int chkwildtail(const char* name, const char* pattern);
// Copies src (at most 4,097 bytes) with every backslash byte doubled; bytes written, NUL included.
int dupbackslash(char* dst, const char* src);

// The file watcher: the watched file is the first item of watchname when it is a ';'
// list of two or more, else watchname; times are getfiletime's (-1 missing, -2 only
// directories). Names are kept to 259 bytes, cut between whole characters.
constexpr int watchnamesize = 260;
extern char watchname[watchnamesize];
extern char watchlastname[watchnamesize];  // watchname at the last start or poll
extern int watchtime;            // time of the watched file now
extern int watchprevtime;        // the same at the poll before
extern int watchflags;           // OR of the states reported since the last start
extern int watchtick;            // tick count of the last start or poll
// Sets watchname; 0 for an empty or unchanged name, else ORs 7 into watchflags and returns it.
int setwatchname(const char* name);
// Takes the file's time now ("Not found.\n" or "Directory.\n" and -1 when there is
// none), clears the flags; 0.
int startwatch();
// The reported flags while any is set; else, at most once per 300 ms, the file's time
// anew and the state (4 no earlier name, 3 name changed, 2 time changed, 1 touched, 0)
// ORed into watchflags, which it returns.
int pollwatch();
int touchwatch();  // asks for a touched state at the next poll; the previous request (0 or -1)

// Argument tables (storage in runstate.h). Entry count of a table is its end entry,
// pointing where the next text will begin.

// Splits line into list and argtextW as the system splits a command line: blanks
// separate (runs of them once), double quotes group and are dropped, no escapes; at
// most 511 entries. Sets *count and argtextposW; 0.
int splitarglineW(int* count, char16_t** list, const char16_t* line);
// splitarglineW on this process's command line (plat_commandline16); 0.
int getarglistW(int* count, char16_t** list);
// The narrow twins into argtext and argtextpos: the byte after a lead byte of the
// ANSI code page is copied as it is, never taken for a quote or a blank.
int splitarglist(int* count, char** list, const char* line);
int getarglist(int* count, char** list);  // splitarglist on plat_commandline8
// Append text as entry *count into argtextW (argtext); a leading quoted part alone
// when text begins with '"'; nothing for an empty text, a full text area, or a table
// that already holds 511 entries; 0.
int addarglistW(int* count, char16_t** list, const char16_t* text);
int addarglist(int* count, char** list, const char* text);
int addarglist2(int* count, char** list, const char* text);  // addarglist
// Builds both tables from the argument vector, the bytes (UTF-8) into the narrow table
// and their UTF-16 form into the wide one, so that entry i of both is the same
// argument; at most 511 entries. An argument is taken whole or not at all: at the
// entry limit, or at one that the text areas would cut, "Too many command line
// parameters.\n" and "%d command line parameter(s) not taken.\n" are printed and the
// rest is left out (counted in argsleftout). Every argument after the program is
// recorded as an input of the run (plat_guardinput): its entries of both tables, which
// are the paths the programs open, and the argument as it was given; 0.
int fillargtables(int argc, const char* const* argv);
// Records the file at a UTF-16 path (in its UTF-8 form) as an input of the run.
void guardwideinput(const char16_t* path);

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
// The same with title in place of the kind's when it is neither null nor empty.
int openfiledlgt(char* out, int kind, const char* initpath, const char* title);
int openfiledlgtW(char16_t* out, int kind, const char16_t* initpath, const char16_t* title);
// Asks for a file to save (the prompt of plat_promptsavefile) with the save filters and
// titles of the kind, printing its diagnostic lines; the name starts as the initial name
// without its extension. A choice gets the extension of the filter chosen last (all files:
// its own): 0 with the path in out (260 elements; may be null). -1 after "\nFailed Opening
// File-Save Dialog Box: %04X " and the status lines for a cancel or a failure.
int savefiledlg(char* out, int kind, const char* initpath);
