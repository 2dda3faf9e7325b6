// Inside the toolkit: small helpers its track operations share.
#pragma once

#include <cstdint>

#include "toolkit.h"

// Writes name into the key's 16-byte field: at most 15 bytes, a dangling Shift-JIS
// lead byte dropped, the rest zero.
void tracksetname(bonekey* key, const char* name);
// The neutral key's values: frame 0, position 0, rotation (0, 0, 0, 1), all four
// curves linear (bytes 31, 46, 47 and 61-63 keep their contents). Name untouched.
void tracksetneutral(bonekey* key);
void tracksetlinear(bonekey* keys, int i);  // all four curves of keys[i] linear
quat trackcanonical(quat q);                // w >= 0: all four negated when w < 0
