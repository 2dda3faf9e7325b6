#!/usr/bin/env bash
# bench/toolsame.sh REV [OLDBIN]
# Checks that the five programs of build/bin/ write the same files, print the same
# text on both streams and exit with the same status as those of git revision REV,
# on the motions of tests/data/ with a set of option lines, on the sample dance as
# run-sample.sh converts it and on that converted dance (which holds twist keys, so
# the mixers run; also at accuracy 0, as it is and with its last right-arm key at
# frame 20,000, 100,000 and 1,000,000, and slowed 2 to 100 times at the default
# accuracy, 0 and 1e-7), with the macro and pose files of
# tests/data/macro/ beside the programs, and for Dravensil and Mornaveth on all
# motions and the model. REV is built from `git archive` in a scratch folder unless
# OLDBIN names the bin folder of a build of it. Each run starts from a fresh scratch
# folder holding copies of the programs, the inputs and the setup files of the run
# (so that vmdsetup.ini and the other files a program writes beside itself stay
# apart), the same folder for both sides, since the programs print paths. Exit
# status 0 when everything matches.
set -euo pipefail
cd "$(dirname "$0")/.."
if [ $# -lt 1 ] || [ $# -gt 2 ]; then
  echo "usage: $0 REV [OLDBIN]" >&2
  exit 2
fi
root=$PWD
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
programs=(tarnwick brellow quistel dravensil mornaveth)

if [ $# -eq 2 ]; then
  oldbin=$(cd "$2" && pwd)
else
  git archive "$1" | tar -x -C "$work" --one-top-level=old
  cmake -S "$work/old" -B "$work/old/build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
  cmake --build "$work/old/build" --target "${programs[@]}" >/dev/null
  oldbin=$work/old/build/bin
fi
cmake --build build --target "${programs[@]}" >/dev/null
newbin=$root/build/bin

# The programs of each side; a run moves them into $work/s/bin, so that both sides
# run from the same folder (the programs print it) and then keep what they wrote.
for side in a b; do
  mkdir -p "$work/prog-$side"
  bin=$oldbin
  [ $side = b ] && bin=$newbin
  for p in "${programs[@]}"; do cp "$bin/$p" "$work/prog-$side/"; done
done

data=$root/tests/data
motions=("$data"/*/*.vmd)
failed=0
checked=0
wrote=0

# run NAME SETUP PROGRAM ARGS...: SETUP is a list of FILE=NAME copies into the
# programs' folder (or "-"); the inputs are the files of $work/in, copied fresh.
run() {
  local name=$1 setup=$2
  shift 2
  for side in a b; do
    local s=$work/s
    rm -rf "$s" "$work/$side"
    mkdir -p "$s"
    mv "$work/prog-$side" "$s/bin"
    cp -r "$work/in" "$s/run"
    if [ "$setup" != - ]; then
      local pair
      for pair in $setup; do cp "${pair%%=*}" "$s/bin/${pair#*=}"; done
    fi
    local rc=0
    (cd "$s/run" && timeout 600 ../bin/"$@" </dev/null >../out.txt 2>../err.txt) || rc=$?
    echo "$rc" >"$s/rc.txt"
    mkdir -p "$s/run/.setup"
    find "$s/bin" -maxdepth 1 -name '*.ini' -exec mv {} "$s/run/.setup/" \;
    mv "$s/bin" "$work/prog-$side"
    mv "$s" "$work/$side"
  done
  checked=$((checked + 1))
  local made
  made=$(cd "$work/b/run" && find . -type f \( -name '*.vmd' -o -name vmdsetup.ini \) | sort |
    comm -13 <(cd "$work/in" && find . -type f | sort) - | wc -l)
  if [ "$made" -gt 0 ]; then wrote=$((wrote + 1)); fi
  # The lines of a mix that runs out of room in a track (three a span before, the one
  # notice of what mixing left now, when a full track is all it tells) are left out on
  # both sides: the motions written must still match.
  for side in a b; do
    grep -a -v -e '^  block memory over capacity\. ' -e '^Err: vmdforcemixinsertkeyframe() (-5) ' \
      -e '^errframe=.* errang=' -e '^ Attn: mixing left errors above the accuracy .*(a full track)\. $' \
      "$work/$side/out.txt" >"$work/$side/outf.txt" || true
  done
  if ! cmp -s "$work/a/rc.txt" "$work/b/rc.txt" || ! cmp -s "$work/a/outf.txt" "$work/b/outf.txt" ||
    ! cmp -s "$work/a/err.txt" "$work/b/err.txt" || ! diff -r -q "$work/a/run" "$work/b/run" >/dev/null; then
    echo "differs: $name (exit $(cat "$work/a/rc.txt") / $(cat "$work/b/rc.txt"))"
    failed=1
  fi
}

# The sample dance, as run-sample.sh converts it, and its converted motion.
rm -rf "$work/in" && mkdir -p "$work/in"
cp "$data/wavefile/wavefile_v2.vmd" "$work/in/dance.vmd"
run "sample dance" - tarnwick dance.vmd
cp "$work/b/run/dance-cnv.vmd" "$work/in/dance-cnv.vmd"
for opts in "" "-AI" "-ND -AI" "-PC -FCAP" "-ND2 -LIST"; do
  run "tarnwick $opts dance-cnv" - tarnwick $opts dance-cnv.vmd
  run "brellow $opts dance-cnv" - brellow $opts dance-cnv.vmd
done
# Accuracy 0 (a key wherever the mix errs at all) on it, and with its last right-arm
# key moved far out: the long span is divided for rounding errors as before.
for far in 20000 100000 1000000; do
  "$root/bench/hugeprobe.py" move "$work/in/dance-cnv.vmd" "$work/in/far$far.vmd" $far 右腕
done
for m in dance-cnv far20000 far100000 far1000000; do
  run "tarnwick -ND -A0 $m" - tarnwick -ND -A0 $m.vmd
  run "brellow -ND -A0 $m" - brellow -ND -A0 $m.vmd
done
# The converted dance slowed in time: spans of up to 17,500 frames, mixed at every
# frame up to the track's room at accuracy 0.
for f in 2 4 8 10 20 50 100; do
  "$root/bench/hugeprobe.py" scale "$work/in/dance-cnv.vmd" "$work/in/slow$f.vmd" $f
done
for f in 2 4 8 10 20 50 100; do
  for opts in "" "-A0" "-A1e-7"; do
    run "tarnwick -ND $opts slow$f" - tarnwick -ND $opts slow$f.vmd
    run "brellow -ND $opts slow$f" - brellow -ND $opts slow$f.vmd
  done
done

# Every motion of tests/data under each option line, with and without setup files.
rm -rf "$work/in" && mkdir -p "$work/in"
for m in "${motions[@]}"; do cp "$m" "$work/in/"; done
vrm="$data/macro/trgpose_vrm.ini=trgpose.ini"
for m in "${motions[@]}"; do
  f=$(basename "$m")
  for opts in "" "-AI" "-ND -AI" "-PC -FCAP" "-ND2 -SORT" "-ND -RETRY360"; do
    run "tarnwick $opts $f" - tarnwick $opts "$f"
  done
  run "tarnwick -PC $f (vrm target)" "$vrm" tarnwick -PC "$f"
  run "tarnwick $f (macro conditions)" "$data/macro/conditions.ini=macro.ini" tarnwick "$f"
  run "tarnwick $f (macro lines)" "$data/macro/lines.ini=macro.ini" tarnwick "$f"
  run "brellow $f" - brellow "$f"
  run "quistel $f" - quistel "$f"
done
names=()
for m in "${motions[@]}"; do names+=("$(basename "$m")"); done
run "dravensil all" - dravensil "${names[@]}"
run "tarnwick all" - tarnwick -ND "${names[@]}"

# Every macro script of the fuzz seeds on the sample dance.
rm -rf "$work/in" && mkdir -p "$work/in"
cp "$data/wavefile/wavefile_v2.vmd" "$work/in/dance.vmd"
for script in "$root"/tests/fuzz/seeds/fuzz_macro/*.ini; do
  run "tarnwick dance ($(basename "$script"))" "$script=macro.ini" tarnwick -ND dance.vmd
done

# The model of tests/data.
rm -rf "$work/in" && mkdir -p "$work/in"
cp "$data"/*/*.pmx "$work/in/"
run "mornaveth" - mornaveth "$(basename "$data"/*/*.pmx)"

echo "$checked runs ($wrote of them writing a motion or vmdsetup.ini) compared with $1: $([ $failed -eq 0 ] && echo identical || echo DIFFERENCES)"
exit $failed
