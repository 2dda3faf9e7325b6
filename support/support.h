// The support library: binary file channels and Shift-JIS / UTF-16 conversion.
#pragma once

#include <cstdint>

#include "abortkeys.h"
#include "periphery.h"
#include "posekeys.h"
#include "runstate.h"
#include "sjisliteral.h"
#include "startup.h"
#include "textinput.h"

// Result codes of the programs' operations; the driver ORs failing steps' codes.
constexpr int rcsuccess = 0;
constexpr int rcopenfailed = -1;      // a file cannot be opened, or memory is short
constexpr int rcshowikentries = 1;    // a show/IK key with more than 127 entries
constexpr int rcformatmismatch = 2;   // file format mismatch
constexpr int rcaxesunfit = 3;        // learned twist axes unfit for writing
constexpr int rcwritefailed = 4;      // a write failed

// Binary file channels. RD reads one file and WR writes one file at a time, byte
// by byte (or a few bytes at once) through 8192-byte buffers. A narrow path (UTF-8 bytes) opens a buffered
// stream; a UTF-16 path opens a descriptor with the channel's own buffer. Status
// results are 0 for success and -1 for failure; predicates give -1 (true) or 0.

constexpr int chanbufbytes = 8192;

int rfopen(const char* path);         // closes RD first; message and -1 when it does not open
int rfopenW(const char16_t* path);    // as rfopen, by UTF-16 path
int rftryopen(const char* path);      // as rfopen without messages or buffer
int rftryopenW(const char16_t* path); // as rfopenW without messages
int rfgetbyte();                      // 0-255; -1 when closed, at the end or on error (RD then closed)
int rfgetbytes(std::uint8_t* dst, int n);  // n bytes as n rfgetbyte calls (a missing byte 0xFF); the count read
int rfgetshort();                     // signed 16-bit, low byte first; a missing byte counts 0xFF
std::int32_t rfgetint();              // 32-bit, least significant byte first; a missing byte counts 0xFF
float rfgetfloat();                   // the bit pattern of rfgetint as an IEEE single
int rfeof();                          // -1 while RD is closed, 0 while open
int rfgetpos();                       // bytes delivered since the open
int rfclose();                        // -1 when already closed; else closes, 0 (or -1 if the system close failed)

// WR writes a regular file under a temporary name in the same folder and replaces
// the path only when wfclose succeeds; a failed write leaves the old file as it was.
int wfopen(const char* path);         // message and -1 when it does not open
int wfopenW(const char16_t* path);    // as wfopen, by UTF-16 path; keeps the path in wfnameW
int wfputbyte(int b);                 // the low byte of b; 0, or -1 (WR closed, or the write failed and closed it)
int wfputbytes(const std::uint8_t* src, int n);  // n bytes as n wfputbyte calls; wfisclosed() after
int wfputint(std::int32_t v);         // four bytes, least significant first; wfisclosed() after
int wfputfloat(float v);              // the bit pattern, as wfputint
int wfputstr(const char* s);          // at most 513 bytes before the NUL: 0 NUL reached, 1 cut, -1 WR closed
int wfflush();                        // writes out the channel's buffer (descriptor mode); 0 or -1
int wfisclosed();                     // -1 while WR is closed, 0 while open
int wfgetpos();                       // bytes accepted since the open
int wfclose();                        // -1 when closed or when anything failed (reported once); 0 when the file is complete
int wfdiscard();                      // gives up the open output, leaving the path as it was; -1 when closed
const char16_t* wfnameW();            // the path of the last UTF-16 open

// Shift-JIS / UTF-16 conversion by the tables (sjisch2unich and unich2sjisch are
// in sjisliteral.h). Texts end in NUL or a zero unit; buffers are the caller's.

int issjislead(int c);                // -1 for 0x80-0x9F and 0xE0-0xFC (low byte), else 0
int unistrlen(const char16_t* s);     // units before the zero unit, at most 4,999
int unistrcpy(char16_t* dst, const char16_t* src);  // units copied
int unistrcat(char16_t* dst, const char16_t* src);  // units appended
int utf16cmp(const char16_t* a, const char16_t* b); // 0 equal, 3 b a proper prefix of a, else -1
// Shift-JIS to UTF-16: at most 9,998 bytes; returns the bytes taken (9,999 after a
// stop at the limit). Unmapped pairs give '?'; dst needs one unit per source byte.
int sjis2uni(char16_t* dst, const char* src);
int sjis2unicat(char16_t* dst, const char* src);    // sjis2uni at the end of dst (within 9,999 units)
// UTF-16 to Shift-JIS: at most 9,998 units; returns the units taken. Units below
// 0x100 are copied as bytes; unmapped units give '?'; dst needs two bytes per unit.
int uni2sjis(char* dst, const char16_t* src);
int cutlastsjislead(char* s);         // 1 when a trailing lone lead byte was cut, else 0
int unistrcmp(const char16_t* a, const char16_t* b);  // 0 equal unit for unit, else -1
int uni2sjiscat(char* dst, const char16_t* src);      // uni2sjis at the end of dst (within 9,999 bytes)
int chkifuni2sjis(const char16_t* s);  // -1 at the first unit from 0x100 up without a code (9,998 units), else 0
// Prints the text and its byte length, converts at most 9,998 bytes by the tables into a
// buffer of its own (pairs by issjislead, unmapped characters skipped; "&&", "&r", "&n",
// "&v" give '&', CR, LF, VT, '&' with any other character is dropped), prints the unit
// count and returns it.
int sjis2unilen(const char* src);
int unibytelen(const char16_t* s);    // the length in bytes (two per unit)
