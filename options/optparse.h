// Inside the option readers: the keyword trees and the value readers that the
// command-line parser and the setup-file reader share. Not for other folders.
#pragma once

#include <cstdint>
#include <span>

enum class optreader : std::uint8_t { cmdline, setupfile };

// One parse: the cursor, the reader that walks the text, and the pass.
struct optctx {
    const char* cur;       // the next unread byte; never moved past the NUL
    optreader reader;
    std::uint8_t apply;    // 255 the apply pass (store and echo), 0 the skip pass
};

// What a node does when the next character continues none of its keywords: read
// the node's own value (a keyword), print a message, or nothing (fn null). The
// unmatched character is still at the cursor; a message's "%c" receives it.
using opthandler = void (*)(optctx& ctx, const char* text);
struct optaction {
    opthandler fn;
    const char* text;  // the handler's message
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

// The node tables of the keyword families, walked together.
std::span<const optnode> framenodes();

// Matches a keyword from the first letter at the cursor as far as it goes; the
// path read is left in path (with a NUL) and the cursor on the first character
// that continues nothing. Returns the node of that path, or null when it has none.
constexpr int optpathsize = 24;
const optnode* optmatch(optctx& ctx, char* path);

// Prints what a node's text says, with the unmatched character for a "%c".
void optmessage(optctx& ctx, const char* text);

// Value readers. None skips blanks except where the standard conversions do.
void optskipeq(optctx& ctx);  // consumes one "=" if it stands at the cursor
// A digit 0-9 (consumed), else absent; with secondeq a "=" is consumed when no digit follows.
int optreaddigit(optctx& ctx, int absent, bool secondeq);
// strtod from the cursor; no number gives 0.0 and leaves the cursor.
double optreadfloat(optctx& ctx);
// The first-byte test of ranged floats: a digit or "." (and "-" with allowminus).
bool optvaluestarts(const optctx& ctx, bool allowminus);
// Inclusive range test on the value as read; NaN is refused.
bool optinrange(double v, double lo, double hi);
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
