// Abort keys: the console is polled during long fits. Included by support.h.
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
