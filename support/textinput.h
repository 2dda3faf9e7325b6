// Text input: the text scanner for setup and script files, the UTF-8 and
// code-page-932 converters, and the file-encoding tests. Included by support.h.
#pragma once

#include <cstdint>

// The text scanner RDs: one process-wide instance holding one text file and one
// character of lookahead. Characters are the file's bytes 0-255, undecoded; -1 is
// the end. Predicates give -1 (true) or 0; the prefix test gives 0 for a match.
// A file left open is closed at program exit.

int chkifexist(const char* path);         // closes the scanner's file; 0 when path opens for reading, else -1
int chkifexistW(const char16_t* path);    // as chkifexist, by UTF-16 path
int rsfopen(const char* path);            // closes the scanner's file, opens path; 0, or -1 without a message
int rsfopenW(const char16_t* path);       // as rsfopen, by UTF-16 path
int rsfclose();                           // closes the file when one is open; 0, or -1 when the close failed
// Every open starts with Shift-JIS pairing in the token readers; a reader that has
// found the file to be UTF-8 calls rsfsetutf8(1) after the open, so that no byte of a
// UTF-8 sequence takes the byte after it (quotes, blanks, separators) into a token.
int rsfsetutf8(int on);                   // on != 0: UTF-8 text mode for the open file; 0
int rsfgetc();                            // consumes and returns the lookahead; -1 (and the end flag) at the end
int rsfpeekc();                           // the lookahead, not consumed; -1 at the end
int rsfeof();                             // -1 once a character was asked for beyond the end (and before any open)
int rsflineno();                          // 1-based number of the line holding the lookahead
int rsfskipblank();                       // consumes TAB, LF, CR, 0x1A, space; 0
int rsfskipsep();                         // consumes blanks and , : ; =; 0
int rsfisblank(int c);                    // -1 for TAB, LF, CR, 0x1A, space
int rsfistokenend(int c);                 // -1 for a blank, '"' or ';'
int rsfissep(int c);                      // -1 for a blank, ',', ':', ';' or '='
// Decimal integers of at most 5 (rsfgetint) or 10 (rsfgetlong) digits after an optional
// '+' then '-', wrapping modulo 2^32: 0 stored (0 when no digit), -1 the text ended
// (nothing stored), -2 too many digits (message printed, nothing stored).
int rsfgetint(std::int32_t* value);
int rsfgetlong(std::int32_t* value);
int rsfgetfloat(float* value);            // decimal number read by atof; 0 stored, -1 no digit (nothing stored)
// Tokens after skipped separators, plain or quoted ("", and '' for rsfgettokenq);
// length + 1, or -1 when size cannot hold it (what fits is stored, the rest stays).
int rsfgettoken(char* buf, int size);     // double-byte pairs by the system code page's lead bytes
int rsfgettokenq(char* buf, int size);    // double-byte pairs by the fixed Shift-JIS lead bytes
int rsfgetline(char* buf, int size);      // the line (<= size-2 bytes) + 2 NULs, line ends skipped; bytes stored
int chkifkeyword(const char* line, const char* keyword);  // 0 when line begins with keyword (letters caseless), else -1
int rsfgetcount();                        // characters read into the lookahead since the open
int rsfgethex(std::int32_t* value);       // as rsfgetint in hexadecimal digits; "Hex value too Large.\n" and -2 past 5
int rsfskipline();                        // consumes through the next CR, LF or 0x1A; 0, or -1 when the text ends first
int rsfskiplower();                       // consumes 'a'-'z'; 0
int rsfissepq(int c);                     // -1 for a separator or '"'
int rsfskipsepq();                        // consumes separators and '"'; 0
int rsfishex(int c);                      // -1 for 0-9, A-F, a-f
int rsfhexval(int c);                     // the value of a hexadecimal digit, 0 for any other character
// Moves the file position of a UTF-16-path open back to the lookahead (buffer and
// lookahead given back, the lookahead read again alone); 0, -2 when the seek fails;
// 0 in stream mode.
int rsfresync();
// Parameter readers: numbers by rsfgetfloat, separators and '"' skipped before each;
// the one- and two-value forms take an optional '(' before and ')' after. In the p forms
// a '%' right behind a number takes a hundredth of it; in the d forms a number without
// '%' is divided by divisor (0: not divided). A missing value prints "\nNo parameter
// found. <line %d>\n" (first) or "\n2nd parameter not found. <line %d>\n" (second),
// except in the q forms. Values are stored as they are read.
int rsfgetparamp(float* value);           // one value with '%'; 0, or -1 missing
int rsfgetparam(float* value);            // one value; 0, or -1
int rsfgetparamq(float* value);           // one value, silent; 0, or -1
int rsfgetparam2pd(float* first, float* second, float divisor);  // both required; 0, or -1
int rsfgetparam2(float* first, float* second);                   // both required; 0, or -1
// The second optional: 0 when missing, and a second value of 0 becomes the first; 0, or -1.
int rsfgetparam2p(float* first, float* second);
int rsfgetparam4pd(float values[4], float divisor);   // up to four, the rest 0; the number read
int rsfgetparam4pdq(float values[4], float divisor);  // as rsfgetparam4pd, silent

// UTF-8 and code-page-932 converters. Texts end in a NUL byte or a zero unit; buffers
// are the caller's and must hold the result. The code-page-932 forms use the fix-up
// codes of cp932fixups (sjisliteral.h) before the tables. UTF-8 validity results are 7
// (well formed) or 0; the second invalid sequence ends a conversion. sjisstat results
// start at 7: AND 2 for a lead 0x80, AND 1 for a trail 0x00-0x3F, OR 8 for a lead
// 0xE0-0xFC or a byte 0xFD-0xFF, AND 3 for a lead byte cut off by the end.

int utf8followbytes(int c);               // continuation bytes after first byte c: 0-3, or -1 when c begins none
int utf162sjis(char* dst, const char16_t* src);  // cp932, unmapped '?'; source bytes taken; dst 2 bytes per unit
int uni2utf8(char* dst, const char16_t* src);    // source bytes taken; a broken pair gives '?'; dst 3 bytes per unit
int utf82uni(char16_t* dst, const char* src);    // validity; past U+FFFF 'x' + 6 hex digits; dst 2 units per byte + 2
int utf82sjis(char* dst, const char* src);       // validity; cp932, unmapped and 4-byte '?'; dst 1 byte per byte
int sjis2utf8(char* dst, const char* src);       // sjisstat; unmapped pairs dropped, traced; dst 3 bytes per byte
int sjis2utf8cat(char* dst, const char* src);    // sjis2utf8 at a NUL in dst's first 520 bytes, else -1, dst unchanged
int sjis2utf16(char16_t* dst, const char* src);  // sjisstat; an unmapped pair gives its code; dst 1 unit per byte
int sjis2utf16cat(char16_t* dst, const char* src);  // sjis2utf16 at a zero unit in dst's first 520 units, else -1
// Copies UTF-8 text with two- and three-byte sequences in their shortest form; a
// backslash before '&' or '/' gives that character, one before 'u' and four hexadecimal
// digits the UTF-8 form of that code point when it has a Shift-JIS code; every
// backslash prints "(0x5C)", one before '/' also "(0x2F)". Validity as utf82sjis; dst
// needs as many bytes as src.
int utf8unescape(char* dst, const char* src);

// File-encoding tests. Each reads the whole file through the scanner and leaves the
// scanner closed; results are signed bytes, and a caller counts 3 or more as passed.
// usewide != 0 opens pathW, else path; a file that does not open gives a message and -1.
int chkifutf8(const char* path, const char16_t* pathW, int usewide);  // 7 valid UTF-8, 0 invalid
int chkfileutf8(const char* path);        // chkifutf8 by narrow path
int chkfileutf8W(const char16_t* path);   // chkifutf8 by UTF-16 path
int chkifsjis(const char* path, const char16_t* pathW, int usewide);  // sjisstat of the file
int chkfilesjis(const char* path);        // chkifsjis by narrow path
int chkfilesjisW(const char16_t* path);   // chkifsjis by UTF-16 path
// File converters: the scanner reads src (narrow path), WR writes dst, with a trace on
// the console; "Cannot open (RD) %s .\n" or "Cannot open (WR) %s .\n" and -1 when a file
// does not open; "done.\n" after a complete output, else 4 (dst keeps what it held).
// UTF-8 to Shift-JIS by the rules of utf82sjis, an invalid sequence written as '?' and
// the file converted to its end; the UTF-8 validity (7 or 0).
int utf8file2sjis(const char* src, const char* dst);
// Shift-JIS to UTF-8 by the rules of sjis2utf8, the trace of an unmapped pair written
// into dst; prints sjisstat and the counts of bytes 0xFD-0xFF, bad trail bytes and 0x80
// lead bytes; sjisstat.
int sjisfile2utf8(const char* src, const char* dst);
