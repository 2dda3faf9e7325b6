#!/usr/bin/env bash
# bench/vmdsame.sh REV
# Checks that build/bin/vmdroundtrip writes the same bytes, prints the same text
# (but for the warning on a cut bone section) and exits the same as the vmdroundtrip of git revision REV, on every VMD of
# tests/data/ and every seed of the VMD reader's fuzz target, by narrow and by
# UTF-16 path and in the sort mode. REV is built from `git archive` in a scratch
# folder. Exit status 0 when everything matches.
set -euo pipefail
cd "$(dirname "$0")/.."
if [ $# -ne 1 ]; then
  echo "usage: $0 REV" >&2
  exit 2
fi
root=$PWD
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

git archive "$1" | tar -x -C "$work" --one-top-level=old
cmake -S "$work/old" -B "$work/old/build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$work/old/build" --target vmdroundtrip >/dev/null
cmake --build build --target vmdroundtrip >/dev/null

mkdir -p "$work/a" "$work/b"
inputs=("$root"/tests/data/*/*.vmd "$root"/tests/fuzz/seeds/fuzz_vmdread/*)
failed=0
checked=0
for in in "${inputs[@]}"; do
  for mode in "" -w -s; do
    ra=0
    rb=0
    (cd "$work/a" && rm -f out.vmd && "$work/old/build/bin/vmdroundtrip" $mode "$in" out.vmd >out.txt 2>&1) || ra=$?
    (cd "$work/b" && rm -f out.vmd && "$root/build/bin/vmdroundtrip" $mode "$in" out.vmd >out.txt 2>&1) || rb=$?
    checked=$((checked + 1))
    # The one line the reader added at one time, for a file that ends inside its bone
    # section: left out on both sides, so that REV may come before or after it.
    grep -v '^ Attn: the file ended after ' "$work/a/out.txt" >"$work/a/said.txt" || true
    grep -v '^ Attn: the file ended after ' "$work/b/out.txt" >"$work/b/said.txt" || true
    same=1
    [ "$ra" = "$rb" ] || same=0
    cmp -s "$work/a/said.txt" "$work/b/said.txt" || same=0
    if [ -e "$work/a/out.vmd" ] || [ -e "$work/b/out.vmd" ]; then
      cmp -s "$work/a/out.vmd" "$work/b/out.vmd" 2>/dev/null || same=0
    fi
    if [ $same -eq 0 ]; then
      echo "differs: ${mode:-narrow} $in (exit $ra / $rb)"
      failed=1
    fi
  done
done
echo "$checked runs compared with $1: $([ $failed -eq 0 ] && echo identical || echo DIFFERENCES)"
exit $failed
