// The separator driver: the start-up and per-file pipeline of Tarnwick, and of its
// mixer (Brellow, BUILD_MIXER) and extractor (Quistel, BUILD_EXTRACTOR) builds.
#pragma once

int separatormain(int argc, char** argv);  // the run's result
