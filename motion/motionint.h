// Inside the motion store: helpers its reader, loader, merge and writer share.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "motion.h"

// Clang's sanitizer coverage leaves out a function marked NOCOVERAGE: a check that runs
// on every key of every input and whose branches tell a coverage-guided fuzzer nothing
// new, while each traced compare costs a call. Other compilers have no such coverage.
#if defined(__clang__)
#define NOCOVERAGE __attribute__((no_sanitize("coverage")))
#else
#define NOCOVERAGE
#endif

// Prints a line for every byte of interpolation rows 1-3 that does not repeat row 0.
// Its branches only choose the lines, and most keys of a fuzzed motion have damaged curves.
NOCOVERAGE void checkinterp(const std::uint8_t* bz);

// The bytes after the last section as "%02X " would print them, 16 to a line; a line
// is written when full and by finish().
struct hexdump {
    char line[16 * 3 + 1];
    int n = 0;
    long total = 0;
    void add(int c);
    void finish();
};

// Every name the tracks accept (bone names, the full-width upper-body forms, the IK
// option names as they stand now), mapped to the tracks taking it, in the order given.
using tracknames = std::unordered_map<std::string, std::vector<int>>;
tracknames tracknamemap(const std::vector<int>& order);
std::vector<int> loadorder();    // table order
std::vector<int> appendorder();  // the order in which the merge appends the tracks

// The block memory must exist with a positive capacity and a count not below 0;
// otherwise a "Fail: FN(): ..." line names the caller and the result is -1.
int checkblockmem(const char* fn);

// The conversion range test, on frames taken as unsigned 32-bit numbers.
bool inconvrange(std::int32_t frame);

// Little-endian fields of a record read or written in one piece.
inline std::uint32_t getle32(const std::uint8_t* p)
{
    return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
           static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

inline std::uint8_t* putle32(std::uint8_t* p, std::uint32_t v)
{
    p[0] = static_cast<std::uint8_t>(v);
    p[1] = static_cast<std::uint8_t>(v >> 8);
    p[2] = static_cast<std::uint8_t>(v >> 16);
    p[3] = static_cast<std::uint8_t>(v >> 24);
    return p + 4;
}

// One bone key's 111-byte record to the open WR: the name in 15 bytes, the frame,
// the position (each axis times scale's, when scale is given), the rotation and the
// interpolation block. False when WR is closed after it (a write failed).
bool putbonerecord(const bonekey& key, const vec3* scale);
