#!/usr/bin/env bash
# Builds the programs and converts the bundled sample dance as a user would: Tarnwick
# with no options on a copy of the dance in build/sample/, then an outside check of
# the converted motion against its input.
set -euo pipefail
cd "$(dirname "$0")"
cmake -S . -B build -G Ninja >/dev/null
cmake --build build >/dev/null
sample=build/sample
rm -rf "$sample"
mkdir -p "$sample"
cp tests/data/wavefile/wavefile_v2.vmd "$sample/dance.vmd"
status=0
build/bin/tarnwick "$sample/dance.vmd" || status=$?
axes=()
[ -f build/bin/vmdsetup.ini ] && axes=(--axes build/bin/vmdsetup.ini)
if [ -f "$sample/dance-cnv.vmd" ]; then
  build/bin/twisttool check "${axes[@]}" "$sample/dance.vmd" "$sample/dance-cnv.vmd" || status=1
  echo "converted motion: $sample/dance-cnv.vmd"
else
  echo "no converted motion in $sample"
  status=1
fi
exit $status
