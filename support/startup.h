// What the drivers share at start-up and in their dialogs: the console-language
// flags, the banner's second and third lines with the notice of authorship, and the
// message boxes. Included by support.h.
#pragma once

#include <cstddef>

#include "platform/platform.h"

// The notice of authorship that follows the program line of every banner.
constexpr const char* copyrightnotice = "(C) the project contributors";

// Sets japaneseuser, sjisconsole, utf8console and consoleoutcp from the user's
// language, the ANSI code page and the console output code page: Japanese messages
// for a Japanese user on a Shift-JIS console, UTF-8 names for one on a UTF-8 console.
void setconsolelang();

// The language word of the banner for the flags as they stand: "(日本語環境) " in
// Shift-JIS, "(UTF-8日本語環境) " in UTF-8, or "(English mode) ".
const char* consolelangtext();

// The banner's third line: " on ", system name, blank, kernel release, blank, the
// language word, "(x64) " on x86-64 (else "(" + machine + ") "), "\n"; without a
// system name (uname failed) " on Linux " and the machine the program was built for.
// Cut to cap - 1 bytes; returns the length.
int bannersysline(char* out, std::size_t cap, const char* sysname, const char* release, const char* machine);

// The version of the separator and of the programs that share its start-up, in the
// run state's versionstring and under Ver= of the files it writes.
constexpr const char* separatorversion = "1.218100";

// Sets the program folder exedir / exedirW from the running executable; each form
// that cannot be found prints "(Obtaining exe dir failed.) " and stays empty.
void setexedirs(const char* argv0);

// Prints the three banner lines: programline, two blanks and the notice; the
// full-capture line; the system line of the running system.
void printbanner(const char* programline);

// Message boxes: kinds plat_boxinfo ... plat_boxyesnocancel, answers plat_answerok ...
// (platform.h); the box reads no setting, the caller decides whether one is shown.
// A narrow text goes out as it is under console code page 932; elsewhere valid UTF-8
// as it is and any other text is taken as Shift-JIS and shown in UTF-8. A UTF-16 text
// is shown in Shift-JIS under 932, else in UTF-8. Returns the answer.
int msgbox(const char* text, const char* title, int kind);
int msgboxW(const char16_t* text, const char16_t* title, int kind);
