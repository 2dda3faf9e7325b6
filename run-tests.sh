#!/usr/bin/env bash
# Builds everything into build/ and runs all tests.
set -euo pipefail
cd "$(dirname "$0")"
cmake -S . -B build -G Ninja
cmake --build build
# Many tests run the programs, which pause half a second at start-up: four tests a core
# keep the cores busy meanwhile.
ctest --test-dir build --output-on-failure -j "$((4 * $(nproc)))"
