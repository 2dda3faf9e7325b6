// The support library: binary file channels and Shift-JIS / UTF-16 conversion.
#pragma once

#include <cstdint>
#include <cstdio>

#include "abortkeys.h"
#include "fileinput.h"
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
// wfclose's result when the path had become (a link to) an input of the run at the
// last moment: "Output would replace the input file: %s " and nothing replaced.
constexpr int wfrefused = -2;
int wfdiscard();                      // gives up the open output, leaving the path as it was; -1 when closed
const char16_t* wfnameW();            // the path of the last UTF-16 open

// Further operations of the channels. Seeks, skips and rewinds give -2 on a closed
// reader (no message); positions are 32-bit.
struct chanfile {
    int fd;          // descriptor mode: the descriptor, else -1
    std::FILE* fp;   // stream mode: the stream, else nullptr
};
chanfile rfgetfile();                  // RD's file; {-1, nullptr} while closed
int rfgetshortbe();                    // signed 16-bit, most significant byte first
std::int32_t rfgetintbe();             // 32-bit, most significant byte first
float rfgetfloatbe();                  // the bit pattern of rfgetintbe
int rfbufrewind();                     // gives the unread buffer back to the file; 0, or -2 with a message
int rfseek(std::int32_t offset);       // to an absolute offset, rfpos = offset; 0, or -2 with a message
// By offset from origin 0 start, 1 rfpos, 2 end; rfpos the new position. 0, or -2
// (start, current) or -4 (end) with a message; -5 for another origin.
int rfseekorg(std::int32_t offset, int origin);
int rfkipbytes(int n);                 // skips n-1 bytes, then rfgetbyte; 0 for n = 0, -2 for n < 0 or a failed skip
// Up to n bytes: the unread buffer, then one read; the count, by which rfpos advances.
// A count below n closes RD; 0 while closed.
int rfgetblock(void* dst, int n);
// Copies the rest of RD into WR: byte by byte when either is in descriptor mode, else in
// blocks of 8192 bytes. The bytes copied, or -1 when RD was closed at the start or a
// write failed. RD ends closed, WR stays open.
int rfcopytowf();
int rfcopyntowf(int n);                // the same for at most n bytes
// Gives up an unfinished output, then tests whether path opens for reading: -1 when it
// does, 0 when not; WR stays closed.
int wfchkifexist(const char* path);
int wfchkifexistW(const char16_t* path);
// Opens path for writing in place, created when missing, never truncated; narrow: every
// write appends; UTF-16: written from the start. No messages; 0 or -1.
int wfopenupd(const char* path);
int wfopenupdW(const char16_t* path);
int wfputshort(int v);                 // 16-bit, least significant byte first; wfisclosed() after
int wfputshortbe(int v);               // 16-bit, most significant byte first
int wfputintbe(std::int32_t v);        // 32-bit, most significant byte first
int wfputfloatbe(float v);
// Descriptor mode: moves to the end, prints " FP:%08X:%08X \n" and " FS:%08X:%08X \n"
// (position and size, high and low halves) and returns the size's low 32 bits
// ("Failed in seek in wfgetfptr. \n" and -1 when the move fails); stream mode: the
// position; -1 while closed.
int wfgetfptr();  // writes out the waiting bytes first
// Closes WR, then reopens the file WR completed last (whichever open made it) at its
// end, printing " FP:%08X:%08X \n"; wfpos is its size. 0, or -2 with "Failed in seek in
// wfappendopen. \n" when there is no completed output or it cannot be reopened.
int wfappendopen();
// n bytes after the channel's buffer, in one write; the count, by which wfpos advances.
// A failed write: "File writing error.(or Disk full)\n" and -1; a short one: "File
// buffered writing error.(or Disk full)\n" and the count; both close WR. -1 while closed.
int wfputblock(const void* src, int n);

// RD2: a second reader with RD's behaviour and its own messages; rewind, seek and skip
// print nothing. The existence test closes RD2 first.
int rf2open(const char* path);
int rf2openW(const char16_t* path);
int rf2tryopen(const char* path);
int rf2tryopenW(const char16_t* path);
int rf2getbyte();
int rf2getshort();
std::int32_t rf2getint();
int rf2getshortbe();
std::int32_t rf2getintbe();
int rf2bufrewind();
int rf2seek(std::int32_t offset);
int rf2kipbytes(int n);
int rf2getblock(void* dst, int n);
int rf2copytowf();
int rf2copyntowf(int n);
int rf2chkifexist(const char* path);
int rf2chkifexistW(const char16_t* path);
int rf2eof();
int rf2getpos();
int rf2close();

// WR src: a second writer. Every open closes (and so completes) a file still open on
// it. Creates write under a temporary name, committed by a clean close; the other opens
// write in place. "Cannot open WR src file : %s\n" and "Src buffering failed.(WR)\n"
// for the buffered narrow opens; a failed stream byte write prints "Src file writing
// error.(or Disk full)\n", other failures WR's messages.
int wsfopenW(const char16_t* path);        // create, no message; 0 or -1
int wsfopenupdW(const char16_t* path);     // in place from the start, no message; 0 or -1
// In place at the end, printing " FP:%08X:%08X \n"; 0, -1, or -2 with "Failed in seek in
// wsfappendopenW. \n".
int wsfappendopenW(const char16_t* path);
int wsfopen(const char* path);             // create ("wb"); 0 or -1
int wsfappendopen(const char* path);       // append ("ab"); 0 or -1
int wsftryappendopen(const char* path);    // append without messages or buffer; 0 or -1
int wsfputbyte(int b);
int wsfputshort(int v);                    // least significant byte first; wsfisclosed() after
int wsfputint(std::int32_t v);
int wsfputstr(const char* s);              // as wfputstr
int wsfflush();
int wsfputblock(const void* src, int n);   // as wfputblock
int wsfchkifexist(const char* path);       // closes WR src, then as wfchkifexist
int wsfchkifexistW(const char16_t* path);
int wsfisclosed();
int wsfgetpos();
int wsfclose();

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
