// The macro.ini editing script: run line by line on the loaded motion, with its
// conditions on the motion, the input file and the pose descriptions.
#pragma once

#include <cstdint>

// Runs the script at path (usewide 0) or pathW (any other value) on the loaded
// motion. Prints "Checking", the encoding line, the morph dump (display level 1 or
// more) and "Commands: ", then what each line does. 0 when the file was opened and
// read to its end (line errors never change it), -1 when it does not open.
int execmacro(const char* path, const char16_t* pathW, std::uint8_t usewide);
int execmacropath(const char* path);
int execmacropathW(const char16_t* path);  // prints an empty narrow path

// Wildcard compare of two Shift-JIS strings: 0 match, -1 no match, 3 when the name
// ends where the pattern still holds a '?'. '*' matches whatever follows, '?' one
// byte, the full-width question mark one double-byte character; letters keep case.
int namewildcmp(const char* name, const char* pattern);
// The narrower compares: only '*' is a wildcard (it then needs at least one more
// name byte, 3 when the name ends there), or only '?' and the full-width question
// mark are. Every other byte, the other wildcard included, must equal the name's.
int namewildcmpstar(const char* name, const char* pattern);
int namewildcmpquest(const char* name, const char* pattern);

// Keys of the block memory (morph array) whose first 15 name bytes match pattern
// and whose frame lies in from..to; with nonzero set only keys that move (position
// or rotation x, y, z; the weight) by more than 1e-7. Prints one result line.
int vmdcountbonekeys(const char* pattern, std::int32_t from, std::int32_t to, std::uint8_t nonzero);
int vmdcountmorphkeys(const char* pattern, std::int32_t from, std::int32_t to, std::uint8_t nonzero);

// The back-up of a macro.ini left by a BVH read-in (empty line 1, then the lines
// "// macro for \"...\" BVH read-in ", "// FPS =", "// Total height ="), found in exedir
// by narrow, then UTF-16 path. From dialog level 2 on it copies macro-bak.ini to
// macro-bak2.ini and macro.ini to macro-bak.ini, then removes macro.ini; a failed copy
// ends it there. 0 when nothing was to be done or all is done, -1 after a failure.
int macrobackup();
