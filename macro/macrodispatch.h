// The command dispatch of the script: one table of rows tried in order at the
// position of a line's command, then the final check for unknown text. Private to
// macro/ (and its tests).
//
// A handler gets the script line and the position at its keyword (it steps over the
// keyword itself). It returns macrolinedone when the line is finished: the command
// ran, failed with its message, or printed its syntax message in a row without
// hand-on. Only a row with hand-on may, after its syntax message, return the
// position where it stopped reading; the dispatch then tries the rows after it and
// the final check from there.
#pragma once

#include <cstdint>
#include <span>

constexpr int macrolinedone = -1;
constexpr std::uint8_t macrohandon = 0xFF;  // the handon byte of a row that hands on

using macrohandler = int (*)(const char* line, int pos);

struct macrorow {
    const char* keyword;  // case-insensitive prefix; nothing needs to follow it
    macrohandler handler;
    std::uint8_t handon;  // 0xFF: the row hands its rejected line on to the rows after it
};

// The rows of the commands built, in the order they are tried.
std::span<const macrorow> macrodispatchrows();
// Tries rows at pos and ends with the final check. The script passes
// macrodispatchrows(); tests pass their own rows.
void macrodispatch(const char* line, int pos, std::span<const macrorow> rows);
// NUL, CR, LF, space, tab or 0x1E at pos: nothing. Otherwise "%02X(%c) " with that
// byte (through sjisprintf: a lone lead byte is '?' on a console that is not
// Shift-JIS) and "Syntax: %s \n" with the rest of the line.
void macrofinalcheck(const char* line, int pos);

// The condition after "if " / "ifnot " (flags 0 or 0xFF, both may be set): prints
// its verdict; macrolinedone when the line is dropped, else the command's position.
int macrocondition(const char* line, int pos, std::uint8_t ifflag, std::uint8_t ifnotflag);

// The command handlers, in the table's order.
int macrocmdextract(const char* line, int pos);       // extract b"BONE"[.suffix] m"MORPH" [range]
int macrocmdreaxis(const char* line, int pos);        // reaxis b"NAME" [xS] <r x y z> <p x y z> [range]
int macrocmdoption(const char* line, int pos);        // option "-X -Y": the option parser's apply pass
int macrocmdsetmodelname(const char* line, int pos);  // setmodelname NAME: the output's model name
int macrocmdtimestretch(const char* line, int pos);   // timestretch [xF] [from F] [to T] [fitto N]
int macrocmdtimeshift(const char* line, int pos);     // timeshift +-N [range]
int macrocmdmirrorx(const char* line, int pos);       // mirrorx b"NAME" / ALLB / light / cam [range]
int macrocmdtype(const char* line, int pos);          // type b"NAME" / m"NAME" / ALLB / ALLM [range]
int macrocmdcopy(const char* line, int pos);          // copy b"A" b"B" [range] (or m, m)
int macrocmddel(const char* line, int pos);           // del TARGET [range]
int macrocmdinskey(const char* line, int pos);        // inskey b"NAME" = GROUPS [to F] / m"NAME" = W [to F]
int macrocmdren(const char* line, int pos);           // ren b"A" b"B" [range] (or m, m)
// ALLB[.suffix] *= V [range]; hands on after its syntax message.
int macrocmdallb(const char* line, int pos);
// ALLM OP V [range]; hands on.
int macrocmdallm(const char* line, int pos);
// light[.suffix] *= V or += groups [range]; hands on.
int macrocmdlight(const char* line, int pos);
// cam[.suffix] *= V or += groups [range]; hands on.
int macrocmdcam(const char* line, int pos);
// b"NAME"[.suffix] *= V, += groups, or b"DEST" = b"A" + b"B" [range]; hands on.
int macrocmdbone(const char* line, int pos);
// m"NAME" OP V, or m"DEST" = m"A" + m"B" [range]; hands on.
int macrocmdmorph(const char* line, int pos);
