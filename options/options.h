// Options and setup files: every setting, and the command-line option parser.
#pragma once

#include <cstdint>

#include "settings.h"

// Reads every option in the NUL-terminated text at *cursor. apply 255 stores and
// echoes each setting; apply 0 only steps over the text. Messages go to stdout.
// Always returns 0, with *cursor on the text's NUL.
int setoption(const char** cursor, std::uint8_t apply);
