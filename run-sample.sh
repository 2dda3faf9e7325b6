#!/usr/bin/env bash
# Builds the two programs the sample needs and converts the bundled sample dance as a
# user would: Tarnwick with no options on a copy of the dance in build/sample/, then
# an outside check of the converted motion against its input, whose "check: OK" is
# the last line of a good run.
set -euo pipefail
cd "$(dirname "$0")"
echo "Building tarnwick and its checker (the first build takes a few minutes) ..."
cmake -S . -B build -G Ninja >/dev/null
cmake --build build --target tarnwick twisttool
sample=build/sample
rm -rf "$sample"
mkdir -p "$sample"
cp tests/data/wavefile/wavefile_v2.vmd "$sample/dance.vmd"
echo "Converting $sample/dance.vmd ..."
status=0
build/bin/tarnwick "$sample/dance.vmd" || status=$?
axes=()
[ -f build/bin/vmdsetup.ini ] && axes=(--axes build/bin/vmdsetup.ini)
if [ -f "$sample/dance-cnv.vmd" ]; then
  echo "converted motion: $sample/dance-cnv.vmd"
  build/bin/twisttool check "${axes[@]}" "$sample/dance.vmd" "$sample/dance-cnv.vmd" || status=1
else
  echo "no converted motion in $sample"
  status=1
fi
exit $status
