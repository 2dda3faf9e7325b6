// The line syntax every script command shares: blanks, name tokens with %XX
// escapes, frame ranges, numbers, syntax messages and the key-name compare. Private
// to macro/ (and its tests).
//
// A script line is Shift-JIS text of at most 253 bytes in a buffer of macrolinebytes
// that is NUL from the line's end on, so every look-ahead up to position 255 (and a
// few bytes beyond) reads NULs. Positions are indexes into it. Every reader returns
// the position where it stopped and never moves before the position it was given.
#pragma once

#include <cstdint>

constexpr int macrolinebytes = 512;   // the script line buffer, NUL after the text
constexpr int macroblankstop = 255;   // blank skipping stops here at the latest
constexpr int macrotokenmax = 127;    // source bytes a name token may hold
constexpr int macrotokensize = macrotokenmax + 2;  // a decoded token and its two NULs
constexpr int macrorawechomax = 127;  // longest source text (quotes included) the raw echo shows

// Spaces and tabs from pos on, stopping at macroblankstop.
int macroskipblanks(const char* line, int pos);

// The token reader: bytes from pos up to the first byte of terms (consumed when
// consume is not 0) or the end of the line, decoding %XX (bytes below 0x20 dropped
// with a message), %% and a stray '%' (dropped with a message). dst (macrotokensize
// bytes) gets the decoded token and two NULs. Returns the position after the token;
// pos itself (dst empty) on failure: nothing consumed, or more than macrotokenmax
// source bytes.
int macrogettoken(char* dst, const char* line, int pos, const char* terms, std::uint8_t consume);
// A name token at pos: quoted when the byte there is '"' (runs to the next '"', which
// is consumed; the line's end also ends it), else bare (ends before a space, tab or
// '/'). Returns the position after it, or pos on failure. A quoted token with nothing
// between its quotes is an empty token, no failure.
int macrogetname(char* dst, const char* line, int pos);
// After a failed macrogetname at pos: "Err: string end not detected: %s \n" with the
// rest of the line from pos, as it stands.
void macronameerror(const char* line, int pos);
// Prints the raw bytes line[start..end-1] when there are fewer than 128.
void macroechoraw(const char* line, int start, int end);
// The raw echo of a name token read from start to end: "(", its source text, ")",
// printed only when escapes were used or bytes dropped, and only for a source text
// (quotes included) shorter than 128 bytes.
void macroechotoken(const char* line, int start, int end, const char* token);

// Range words from pos on (blanks skipped first and after each): "fr" with an
// optional "om", then an integer into *from, echoed "from %ld "; "to" and an integer
// into *to, echoed "to %ld ". Lower case only, any order, the last one wins; a
// missing number reads 0. The caller sets -1 and 999999 first; nothing is checked.
int macrogetrange(std::int32_t* from, std::int32_t* to, const char* line, int pos);

// Decimal numbers at pos: blanks, a sign, digits, a point and an exponent. "nan",
// "inf", hexadecimal, values beyond the double range (the float range for a float)
// are no number: *value = 0 and pos is returned unchanged. An integer stops at its
// last digit and is clamped to the int32 range.
int macrogetint(const char* line, int pos, std::int32_t* value);
int macrogetdouble(const char* line, int pos, double* value);
int macrogetfloat(const char* line, int pos, float* value);

// Prints a message that begins "Syntax: " (the format; the script text goes in by
// %s) through sjisprintf: as it stands under a Shift-JIS console, else in UTF-8.
void macrosyntaxmsg(const char* format, ...) __attribute__((format(printf, 1, 2)));

// A key's name field (first 15 bytes, NUL appended) against a token: 0 when equal,
// else the sign of the first difference, as strcmp.
int macronamecmp(const char* field, const char* token);
