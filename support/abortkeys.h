// Abort keys: the console is polled during long fits; small number helpers beside
// the poll. Included by support.h.
#pragma once

#include <cstdint>

// The pending key code, a character taken as a signed byte (0x80-0xFF give
// negative codes); 0 when none. It stays pending until getkeyhit fetches it.
extern std::int32_t keyhit;

// Takes at most one key record without waiting (a record without a character is
// taken and dropped) and returns keyhit: nonzero while a key is pending, also one
// stored by an earlier call.
int chkkeyhit();
int getkeyhit();  // returns keyhit and sets it to 0

int setkeyhit(int code);                   // stores code in keyhit; the previous code
float sinone();                            // the sine of 1 radian
std::uint32_t gethigh32(std::uint64_t v);  // the high 32 bits of v
std::uint32_t getlow32(std::uint64_t v);   // the low 32 bits of v
// The floor of v as an int: INT_MIN or INT_MAX beyond their range, 0 for NaN.
int floorint(float v);
