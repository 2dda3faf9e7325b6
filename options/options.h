// Options and setup files: every setting, and the command-line option parser.
#pragma once

#include <cstdint>

#include "settings.h"

// Reads every option in the NUL-terminated text at *cursor. apply 255 stores and
// echoes each setting; apply 0 only steps over the text. Messages go to stdout.
// Always returns 0, with *cursor on the text's NUL.
int setoption(const char** cursor, std::uint8_t apply);

// Reads one option-setup file (UTF-8 or Shift-JIS text of the same keywords); the
// wide path is used when usewide is not 0. -1 without a message when the file
// does not exist or cannot be opened, else 0 whatever it held.
int setupread(const char* path, const char16_t* pathW, std::uint8_t usewide);
int setupreadpath(const char* path);
int setupreadpathW(const char16_t* path);
extern std::uint8_t setupreadutf8;  // 0xFF while (and after) reading a file taken as UTF-8, else 0

// vmdsetup.ini, the learned twist axes of a model. The writer takes motionmodelname
// and the four recorded twist rotations: 0 written, 3 a rotation unfit for learning
// (nothing touched), -1 the file cannot be created, 4 a write failed (an earlier file
// stays). The reader sets twistaxisLA..RH with their flags and vmdsetupmodelname(W):
// 0 read, -1 no file (nothing printed), 3 an axis without a usable direction.
int vmdsetupwrite(const char* path, const char16_t* pathW, std::uint8_t usewide);
int vmdsetupwritepath(const char* path);
int vmdsetupwritepathW(const char16_t* path);
int vmdsetupread(const char* path, const char16_t* pathW, std::uint8_t usewide);
int vmdsetupreadpath(const char* path);
int vmdsetupreadpathW(const char16_t* path);

// Writes the four built-in twist axes of the standard model into twistaxisLA,
// twistaxisLH, twistaxisRA and twistaxisRH; their set flags stay as they are.
void twistaxessetbuiltin();
