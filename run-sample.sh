#!/usr/bin/env bash
# Builds the programs and runs the main job on the bundled sample dance: the motion
# goes through the binary reader and writer channels, by narrow and by UTF-16 path,
# and each copy is compared with the original.
set -euo pipefail
cd "$(dirname "$0")"
cmake -S . -B build -G Ninja >/dev/null
cmake --build build >/dev/null
sample=tests/data/wavefile/wavefile_v2.vmd
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
status=0
for mode in narrow wide; do
  flag=""
  [ "$mode" = wide ] && flag=--wide
  bytes=$(build/bin/chancopy $flag "$sample" "$out/copy-$mode.vmd")
  if cmp -s "$sample" "$out/copy-$mode.vmd"; then
    echo "$mode path copy: $bytes bytes, identical to $sample"
  else
    echo "$mode path copy: $bytes bytes, DIFFERS from $sample"
    status=1
  fi
done
exit $status
