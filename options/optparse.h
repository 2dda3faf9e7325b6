// Inside the option readers: the keyword trees and the value readers that the
// command-line parser and the setup-file reader share. Not for other folders.
#pragma once

#include <cstdint>
#include <span>

enum class optreader : std::uint8_t { cmdline, setupfile };

// One parse. The command line reads a string at cur; a setup file reads the text
// scanner's open file.
struct optctx {
    const char* cur;       // command line: the next unread byte, never moved past the NUL
    optreader reader;
    std::uint8_t apply;    // 255 the apply pass (store and echo), 0 the skip pass (command line only)
    bool stop = false;     // setup file: a value could not be read, the rest of the file is skipped
    bool reduced = false;  // setup file: only the keywords of optreducedkeyword
    std::uint8_t utf8 = 0; // command line: nonzero when the text is well-formed UTF-8, else it is
                           // shown as Shift-JIS on a console that is not Shift-JIS
};

// The keywords of the reduced setup-file reader: its listed keywords, the -UL family
// of unlimit switches, and the initials E, K, L, N and S for their messages.
bool optreducedkeyword(const char* path);

// The next character, 0-255, without taking it: the NUL (0) ends the command line,
// -1 a setup file.
int optpeek(const optctx& ctx);
void optnext(optctx& ctx);  // takes the next character (never past the end)

// What a node does when the next character continues none of its keywords: read
// the node's own value (a keyword), print a message, or nothing (fn null). The
// unmatched character is still unread. path is the node's letters as the keyword
// tables spell them; text is the action's own message.
using opthandler = void (*)(optctx& ctx, const char* path, const char* text);
struct optaction {
    opthandler fn;
    const char* text;
};

// A node of the keyword trees, named by its path from the first letter. Letters
// match in either case, digits exactly. A path a reader does not know is no
// continuation for that reader.
constexpr std::uint8_t optcmdlineonly = 1;
constexpr std::uint8_t optsetupfileonly = 2;
constexpr std::uint8_t optbothreaders = optcmdlineonly | optsetupfileonly;
struct optnode {
    const char* path;
    std::uint8_t readers;
    optaction cmdline;
    optaction setupfile;
};

// The node tables of the keyword families, each in its own source file: the frame's
// own keywords (-EC, -N, -U, -W); twist separation; run control and output; arm
// conversion modes; bone names; bone mixing and trunk; pose correction.
std::span<const optnode> framenodes();
std::span<const optnode> kwtwistnodes();
std::span<const optnode> kwrunnodes();
std::span<const optnode> kwarmnodes();
std::span<const optnode> kwnamesnodes();
std::span<const optnode> kwmixnodes();
std::span<const optnode> kwposenodes();

// Tests only: an extra node table whose keywords begin with Z, a letter that begins
// no keyword otherwise; an empty span removes it.
void optsettestnodes(std::span<const optnode> nodes);

// True when c begins a keyword for the reader.
bool optfirstletter(optreader reader, int c);

// Matches a keyword from its first letter as far as it goes; path receives the
// letters read, spelled as the tables spell them. Returns the node of that path,
// or null when it has none. The first character that continues nothing stays unread.
constexpr int optpathsize = 24;
const optnode* optmatch(optctx& ctx, char* path);

// Prints text, with the unmatched character for a "%c" (taken as a signed byte,
// so the end of a setup file, -1, prints the byte 0xFF); a byte that is no character
// alone shows as setupbyteprintf shows it.
void optmessage(optctx& ctx, const char* path, const char* text);
// The setup file's message for a keyword broken off: "  Option -PATH[%c]: could not be recognized. \n".
void optunrecognized(optctx& ctx, const char* path, const char* text);

// What may stand between a keyword and its value.
void optskipeq(optctx& ctx);        // one "=" if it stands there
void optfileskipeq(optctx& ctx);    // setup file: one "=" if there, then blanks
void optfileeqblanks(optctx& ctx);  // setup file: blanks only after an "="
bool optfilerequireeq(optctx& ctx); // setup file: "=" directly, consumed; false when missing

// Value readers of both readers.
// A digit 0-9 (consumed), else absent; with secondeq a "=" is consumed when no digit follows.
int optreaddigit(optctx& ctx, int absent, bool secondeq);
// The first-byte test of ranged floats: a digit or "." (and "-" with allowminus).
bool optvaluestarts(const optctx& ctx, bool allowminus);
// Inclusive range test on the value as read; NaN is refused.
bool optinrange(double v, double lo, double hi);

// Value readers of the command line (no blank skipped except by strtod and strtol).
// strtod from the cursor; no number gives 0.0 and leaves the cursor.
double optreadfloat(optctx& ctx);
// strtol base 10 from the cursor, clamped to the int32 range; no number gives 0.
std::int32_t optreadint(optctx& ctx);
// One item of a frame list: commas are skipped, a run of digits is read. False at
// the first byte that is neither (the list ends there).
bool optreadlistitem(optctx& ctx, std::int32_t* frame);
// A name: quoted with ' or " up to the same quote (consumed) or the end, else up to
// a blank or the end. The whole value is consumed; buf (bufsize bytes) gets the
// longest prefix of whole characters that fits with its NUL, judged as UTF-8 when
// the value is valid UTF-8, else as Shift-JIS. Returns the bytes stored.
int optreadname(optctx& ctx, char* buf, int bufsize);
// The bytes of the longest prefix of the n bytes at s that holds whole characters and
// fits in bufsize bytes with a NUL, judged as optreadname judges them.
int optnamefit(const char* s, int n, int bufsize);

// Value readers of the setup file. A failed read returns -1 after printing failmsg;
// the caller then sets ctx.stop so that the file ends there.
int optfilefloat(optctx& ctx, float* value);             // 0, or -1 when no number stands there
int optfileint(optctx& ctx, std::int32_t* value);        // at most 5 digits; 0, or -1 (6 digits, the end)
int optfilelong(optctx& ctx, std::int32_t* value);       // at most 10 digits; 0 or -1
// A ranged float: the first-character test (syntaxmsg, nothing consumed), the number
// (readmsg and the file ends when there is none), the inclusive range on the float
// widened to double (rangemsg with the value). 0 stored in *value, 1 refused, -1 failed.
int optfileranged(optctx& ctx, bool allowminus, double lo, double hi, const char* path, const char* syntaxmsg,
                  const char* readmsg, const char* rangemsg, float* value);
// A name: separators skipped, quoted with " or ' up to the same quote, else up to a
// blank, a double quote or ";". At most size - 1 bytes are kept; on overflow the
// first byte that did not fit is dropped and the rest stays unread. Returns the
// bytes stored, or -1 after an overflow (what fitted is stored).
int optfilename(optctx& ctx, char* buf, int size);

// Reading one setup file's options (the scanner holds it open); reduced: only the
// keywords of optreducedkeyword, and a character that begins none ends the reading.
void optreadsetupfile(bool reduced = false);
