#!/usr/bin/env bash
# tests/fuzz/run.sh TARGET MINUTES
# tests/fuzz/run.sh --build TARGET...
# Runs one fuzz target (fuzz_vmdread, fuzz_vmdappend, fuzz_setupfile, fuzz_posefile, fuzz_pmxread or
# fuzz_macro) for MINUTES minutes (a decimal fraction is allowed) in one job, with its seeds and the inputs
# that once failed as corpus, after the inputs kept for their time (timeout-*, bound-*) ran
# once each. Builds the target first with clang, libFuzzer, AddressSanitizer and
# UndefinedBehaviorSanitizer in build-fuzz/ (or $FUZZ_BUILD);
# with FUZZ_PREBUILT set it runs what is built there. --build only builds the targets
# named (in one build), so that several runs can then share the build at once.
# New inputs the fuzzer finds go to build-fuzz/corpus/TARGET/; the log and any
# failing input to build-fuzz/runs/TARGET/. The exit status is not 0 after a crash,
# a timeout or an out-of-memory (2 GB). The timeout per input is the target's: 15 s for
# fuzz_macro (its worst input within the harness's bounds runs under 3 s, see README.md),
# 5 s for the others; an input slower than a fifth of it is listed in the log (libFuzzer's
# "Slowest unit" lines, the input kept as slow-unit-*) and does not fail the run.
set -euo pipefail

usage() {
  echo "usage: $0 TARGET MINUTES" >&2
  echo "       $0 --build TARGET..." >&2
  exit 2
}
checktarget() {
  case "$1" in
    fuzz_vmdread | fuzz_vmdappend | fuzz_setupfile | fuzz_posefile | fuzz_pmxread | fuzz_macro) ;;
    *) echo "unknown target: $1" >&2; exit 2 ;;
  esac
}

root=$(cd "$(dirname "$0")/../.." && pwd)
build=${FUZZ_BUILD:-$root/build-fuzz}
fuzz="$root/tests/fuzz"

buildtargets() {
  local san="-fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer"
  CC=clang CXX=clang++ cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug \
    -DCMAKE_CXX_FLAGS="-fsanitize=fuzzer-no-link $san -g -O1" -DCMAKE_EXE_LINKER_FLAGS="$san" >/dev/null
  cmake --build "$build" --target "$@"
}

if [ "${1:-}" = "--build" ]; then
  shift
  [ $# -ge 1 ] || usage
  for target in "$@"; do checktarget "$target"; done
  buildtargets "$@"
  exit 0
fi

[ $# -eq 2 ] || usage
target=$1
minutes=$2
checktarget "$target"
seconds=$(awk -v m="$minutes" 'BEGIN { s = int(m * 60); if (s < 1) s = 1; print s }')
case "$target" in
  fuzz_macro) timeout=15 ;;
  *) timeout=5 ;;
esac

[ -n "${FUZZ_PREBUILT:-}" ] || buildtargets "$target"

corpus="$build/corpus/$target"
work="$build/runs/$target"
mkdir -p "$corpus" "$work"
# The inputs kept for their time (timeout-*: once over the timeout; bound-*: the worst
# within the target's bounds) run once first, each under the timeout, and seed no run:
# mutated, they keep it mixing (a minute of fuzz_macro ran some 1,000 inputs from them,
# some 90,000 from the seeds alone). The other inputs that once failed seed it.
timed=()
seeded="$work/regressions"
rm -rf "$seeded"
mkdir -p "$seeded"
for input in "$fuzz/regressions/$target"/*; do
  [ -f "$input" ] || continue
  case "$(basename "$input")" in
    timeout-* | bound-*) timed+=("$input") ;;
    *) cp "$input" "$seeded/" ;;
  esac
done

# One job: libFuzzer runs it as a child process that writes fuzz-0.log in the
# current folder and passes a failure on in the exit status.
cd "$work"
rm -f fuzz-0.log timed.log
status=0
log=timed.log
if [ ${#timed[@]} -gt 0 ]; then
  "$build/bin/$target" -timeout="$timeout" -rss_limit_mb=2048 -artifact_prefix="$work/" "${timed[@]}" \
    >timed.log 2>&1 || status=$?
fi
if [ "$status" -eq 0 ]; then
  log=fuzz-0.log
  "$build/bin/$target" -jobs=1 -max_total_time="$seconds" -max_len=65536 -timeout="$timeout" \
    -report_slow_units="$((timeout / 5))" -rss_limit_mb=2048 -dict="$fuzz/dict/$target.dict" \
    -artifact_prefix="$work/" "$corpus" "$fuzz/seeds/$target" "$seeded" || status=$?
fi

last=$(grep -E '^#[0-9]+' fuzz-0.log 2>/dev/null | tail -n 1 || true)
echo "$target: ${#timed[@]} timed input(s) run; ${last:-no status line}"
if [ "$status" -ne 0 ]; then
  tail -n 60 "$log" >&2
  echo "$target: failed (status $status); inputs and log in $work" >&2
fi
exit "$status"
