// Shared by the fuzz targets: a private scratch folder for the files the readers
// open, a quiet console, and the checks that stop a run on a broken invariant.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// The entry point libFuzzer calls, and the replay main calls, once per input.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

// A path in the process's own scratch folder (made at the first call, removed at
// exit), and the same path in UTF-16.
std::string fuzzpath(const char* name);
std::u16string fuzzpathW(const char* name);
// Replaces the file at path by the bytes; aborts when that fails.
void fuzzwritefile(const std::string& path, const std::uint8_t* data, std::size_t size);
// Sends stdout to /dev/null for the rest of the process (the readers print their
// progress there), unless the environment variable FUZZ_VERBOSE is set.
void fuzzquiet();
// For the targets' own helpers that run on every input (hashing, filling stores):
// clang's sanitizer coverage leaves them out, since their branches say nothing about
// the code under test and each traced compare costs a call.
#if defined(__clang__)
#define FUZZNOCOVERAGE __attribute__((no_sanitize("coverage")))
#else
#define FUZZNOCOVERAGE
#endif

// Sets the sizing of a fresh load for one input: the programs' room of 640,000 keys
// and limit of 2,560,000 for one input in 1,024 (chosen by the input's bytes), otherwise
// room keys of room (at most 1,024) and at most 1,024 keys, so that a load costs what
// the input holds, whatever its count field claims, and the block memory's growth is
// reached.
FUZZNOCOVERAGE void fuzzsizing(const std::uint8_t* data, std::size_t size, std::int32_t room = 16);
// Aborts with what on stderr when ok is false: the fuzzer reports it as a crash.
void fuzzcheck(bool ok, const char* what);
