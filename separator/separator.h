// The separator driver: the start-up and per-file pipeline of Tarnwick, and of its
// mixer (Brellow, BUILD_MIXER) and extractor (Quistel, BUILD_EXTRACTOR) builds.
#pragma once

#include <string>

int separatormain(int argc, char** argv);  // the run's result

// The path pair of the input file in hand: its argument's narrow (UTF-8) and UTF-16
// text. An argument may be as long as the argument tables allow; nothing cuts it.
extern std::string inputpath;
extern std::u16string inputpathW;

// Empties the names of the last run and puts the motion store into its empty state.
void startupclear();
// Sets the program folder exedir / exedirW from the running executable; each form
// that cannot be found prints "(Obtaining exe dir failed.) " and stays empty.
void setprogramfolder(const char* argv0);
// The run's counters and result, zeroed once after the first pass.
void resetruncounters();
