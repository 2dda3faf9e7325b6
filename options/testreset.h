// Test support: every setting and the run state the readers write, put back to
// their static initial values, so that tests and fuzz targets start each case from
// the state a fresh process has. Not used by the programs.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

// One global the reset covers, by the name it is defined with.
struct opttestitem {
    const char* name;
    void* address;
    std::size_t bytes;
};

// Every covered global: each setting, setupreadutf8, and every run-state item but
// the argument tables and the program folder (set once by the drivers at start-up).
std::span<const opttestitem> opttestitems();

// The first call of any function below copies the values the items hold then; make
// it before anything writes a setting (a fuzz target: before its first input).
// Writes that copy back into every item.
void opttestreset();
// The bytes all items hold now, in table order.
std::vector<std::uint8_t> opttestsave();
// The name of the first item whose bytes differ between two saved states; null
// when they are equal.
const char* opttestdiff(const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& b);
