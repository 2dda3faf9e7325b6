// Test support beside opttestreset (options/testreset.h): both pose descriptions
// and the solver's outputs put back to the all-zero state a fresh process has.
// Not used by the programs.
#pragma once

#include <cstdint>
#include <vector>

void posetestreset();
// The bytes of both sides and of the solver's outputs, in that order.
std::vector<std::uint8_t> posetestsave();
// Where two saved states first differ ("source side", "target side", "solver
// outputs"), or null when they are equal.
const char* posetestdiff(const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& b);
