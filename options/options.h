// Options and setup files: every setting, and the command-line option parser.
#pragma once

#include <cstdint>

#include "settings.h"
#include "support/records.h"

// Reads every option in the NUL-terminated text at *cursor. apply 255 stores and
// echoes each setting; apply 0 only steps over the text. Messages go to stdout.
// Always returns 0, with *cursor on the text's NUL.
int setoption(const char** cursor, std::uint8_t apply);

// The command line's number readers, for programs with an option parser of their
// own: strtol base 10 clamped to the int32 range / strtod, from *cursor, which moves
// past the number; no number gives 0 and leaves the cursor.
std::int32_t optionreadint(const char** cursor);
double optionreadfloat(const char** cursor);

// Reads one option-setup file (UTF-8 or Shift-JIS text of the same keywords); the
// wide path is used when usewide is not 0. -1 without a message when the file
// does not exist or cannot be opened, else 0 whatever it held.
int setupread(const char* path, const char16_t* pathW, std::uint8_t usewide);
int setupreadpath(const char* path);
int setupreadpathW(const char16_t* path);
// The reduced reader, which no program calls: the same files, but only the keywords
// -A, -AEH(A), -AI, -AK, -ATE, -C(A), -D, -EA, -EC, -EHA, -F(L), -kLA, -kLH, -kLW, -kRA,
// -kRH, -kRW, -KI, -LA, -LH, -LW, -M, -ND, -NS, -R, -RA, -RH, -RW, -SA, -SORT, -SR, -T,
// -TA, -TR, the -UL unlimit switches and -WTE; a character that begins none of them
// ends the reading with its "Error reading setup file" line. Results as setupread.
int setupreadreduced(const char* path, const char16_t* pathW, std::uint8_t usewide);
int setupreadreducedpath(const char* path);
int setupreadreducedpathW(const char16_t* path);
extern std::uint8_t setupreadutf8;  // 0xFF while (and after) reading a file taken as UTF-8, else 0

// vmdsetup.ini, the learned twist axes of a model. The writer takes motionmodelname
// and the four recorded twist rotations: 0 written, 3 a rotation unfit for learning
// (nothing touched), -1 the file cannot be created, 4 a write failed (an earlier file
// stays), wfrefused the path had become an input of the run when the file was complete
// (the refusal printed, nothing replaced; no retry by the other path, -1 for the run).
// The reader sets twistaxisLA..RH with their flags and vmdsetupmodelname(W): 0 read,
// -1 no file (nothing printed), 3 an axis without a usable direction.
int vmdsetupwrite(const char* path, const char16_t* pathW, std::uint8_t usewide);
int vmdsetupwritepath(const char* path);
int vmdsetupwritepathW(const char16_t* path);
// The writers' first step: prints "Checking ... \n", then the message of the first
// recorded twist rotation whose vector part is shorter than 0.01, or whose components
// or length are not finite numbers, and gives 3, else prints "OK. \n" and gives 0.
int vmdsetupcheckrecorded();
// The length of a rotation's vector part, summed in float, its root taken in double.
float recordedlength(const quat& q);
int vmdsetupread(const char* path, const char16_t* pathW, std::uint8_t usewide);
int vmdsetupreadpath(const char* path);
int vmdsetupreadpathW(const char16_t* path);

// Writes the four built-in twist axes of the standard model into twistaxisLA,
// twistaxisLH, twistaxisRA and twistaxisRH; their set flags stay as they are.
void twistaxessetbuiltin();

// Start-up steps shared by the drivers that read VMD files, in the order they run.
// Each prints its own lines; the folder is exedir / exedirW.

// angsetup.ini, modsetup.ini and timsetup.ini from the program's folder, each by
// narrow path and then by UTF-16 path, with " -- <name> read-in. " for one read.
void readsetupfiles();
// vmdsetup.ini from the program's folder (narrow, then UTF-16 path). Read: sets
// vmdsetupgiven and prints the model's setup line; 0. Otherwise twistaxesstartup()
// and the reader's nonzero result. A source of its own: a program that must not
// link the vmdsetup.ini reader calls twistaxesstartup() alone.
int vmdsetupstartup();
// The built-in twist axes for all four slots, their set flags cleared (a rejected
// vmdsetup.ini may have set some), vmdsetupgiven 0, and the standard model's setup line.
void twistaxesstartup();
// With no argument: the file-open dialog of kind, the chosen path appended to both
// argument tables and test-opened. 0 when it opened (Info.displayLevel is then 0);
// -1 when the dialog was cancelled or failed, or the file does not open.
int opendialogstep(int kind);
// The usage text, with the settings as they stand.
void printusage();
// Only '-' begins an option argument; an argument beginning with '/' is a path.
bool isoptionarg(const char* arg);
// The first pass over arglist 1 .. argcount - 1: options applied and echoed, every
// other argument test-opened by narrow path and then by UTF-16 path, with its lines;
// the indexes of the first and the last file argument recorded (-1 with none).
void optionfirstpass();
extern int firstfileindex;
extern int lastfileindex;
