#!/usr/bin/env bash
# bench/hugeframes.sh [BIN]
# CPU time (user + system, seconds) of the programs on motions with keys at the last
# frame a VMD can hold (2,147,483,647):
#   - Tarnwick with no options, with -AI and with -PC -FCAP on the separator's twist
#     fixture (left arm and arm twist keyed at 0/30/60) and on the converted sample
#     dance (dance-cnv.vmd as run-sample.sh makes it), each with its last 左腕捩 key
#     and its last 左腕 key moved to that frame;
#   - Tarnwick and Brellow mixing twist keys over long spans (the mixers' error-driven
#     key insertion): on the converted dance with its last 右腕 key moved to frame
#     2,147,483,000 at accuracy 0 and 1e-7 (-A), on 999 spans of 100,000 frames
#     (hugeprobe.py spans), on the converted dance with every frame multiplied by
#     764,229 (last key 2,146,719,261) and by -764,229;
#   - Tarnwick and Brellow on the motions of hugeprobe.py pairs, longspan and
#     tracklimit (small files whose mixes cost the key insertion most), at the
#     default accuracy, 0 and 100 (and 1e-5 for longspan), with the number of
#     notices the track-limit row prints;
#   - Brellow on the converted dance slowed 1,000 and 10,000 times, with the mixing
#     error twisttool checkmix finds at every frame (compare with an older BIN);
#   - each macro command that walks keys over frame ranges (inskey, timestretch,
#     timeshift, extract, del, copy, and the bone and morph mixing forms), run by
#     Tarnwick -ND -LIST as macro.ini on the probe motion of bench/hugeprobe.py (keys
#     at 0, 999,999 and 2,147,483,647 on every named bone, morphs, camera, light,
#     self-shadow, show/IK), the figure of a run with an empty macro.ini beside them.
# The programs are those of BIN (default build/bin, built first); every run is
# stopped after $HUGETIMEOUT seconds (default 600) and then shown as ">N". The lines
# end with the limits (Tarnwick and Brellow 5 s, 10 s on longspan and tracklimit, a
# macro command 1 s) and "over"
# where a figure passes its limit. Prints the core count and the load average before and after.
# Not a test: CI does not run it.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
limit=${HUGETIMEOUT:-600}
cmake -S . -B build -G Ninja >/dev/null
cmake --build build --target tarnwick brellow sepfixtures >/dev/null
bin=$root/build/bin
if [ $# -ge 1 ]; then bin=$(cd "$1" && pwd); fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
last=2147483647
probe=$root/bench/hugeprobe.py

# The motions.
mkdir -p "$work/make"
"$root/build/bin/sepfixtures" "$work/make/fixtures" >/dev/null
"$probe" move "$work/make/fixtures/twist.vmd" "$work/twist.vmd" $last 左腕捩 左腕
cp "$root/tests/data/wavefile/wavefile_v2.vmd" "$work/make/dance.vmd"
(cd "$work/make" && "$root/build/bin/tarnwick" dance.vmd </dev/null >/dev/null 2>&1)
"$probe" move "$work/make/dance-cnv.vmd" "$work/dance.vmd" $last 左腕捩 左腕
"$probe" probe "$work/probe.vmd" $last
"$probe" move "$work/make/dance-cnv.vmd" "$work/far.vmd" 2147483000 右腕
"$probe" spans "$work/spans.vmd"
"$probe" scale "$work/make/dance-cnv.vmd" "$work/scaled.vmd" 764229
"$probe" scale "$work/make/dance-cnv.vmd" "$work/negated.vmd" -764229

echo "cores: $(nproc); load average before: $(cut -d' ' -f1-3 /proc/loadavg)"
echo "programs: $bin"

# cpu LIMIT PROGRAM ARGS...: runs in $work/run (the program copied there, with the
# macro.ini of $work/macro.ini when present) and prints the CPU seconds.
cpu() {
  local lim=$1 prog=$2
  shift 2
  rm -rf "$work/run"
  mkdir -p "$work/run"
  cp "$bin/$prog" "$work/run/"
  [ -f "$work/macro.ini" ] && cp "$work/macro.ini" "$work/run/"
  cp "$work"/*.vmd "$work/run/"
  local t rc=0
  t=$( { TIMEFORMAT='%3U %3S'; time (cd "$work/run" && timeout "$limit" ./"$prog" "$@" </dev/null >"$work/out.txt" 2>&1) ; } 2>&1 ) || rc=$?
  if [ $rc -eq 124 ]; then
    printf '%9s' ">$limit"
    echo "   (limit $lim s) over"
    return
  fi
  local s
  s=$(echo "$t" | tail -1 | awk '{printf "%.2f", $1 + $2}')
  printf '%9s   (limit %s s)%s\n' "$s" "$lim" "$(awk -v s="$s" -v l="$lim" 'BEGIN { if (s + 0 >= l + 0) print " over" }')"
}

echo
echo "Tarnwick, the last 左腕捩 and 左腕 keys at frame $last:"
rm -f "$work/macro.ini"
for motion in twist dance; do
  for opts in "" "-AI" "-PC -FCAP"; do
    printf '  %-6s %-10s' "$motion" "${opts:-(none)}"
    cpu 5 tarnwick -ND $opts "$motion.vmd"
  done
done

echo
echo "Tarnwick and Brellow mixing over long spans:"
for row in "far -A0" "far -A1e-7" "spans" "scaled" "negated"; do
  set -- $row
  for prog in tarnwick brellow; do
    printf '  %-9s %-8s %-6s' "$prog" "$1" "${2:-}"
    cpu 5 $prog -ND ${2:-} "$1.vmd"
  done
done

echo
echo "Tarnwick and Brellow mixing motions shaped to cost the key insertion most:"
echo "  (pairs P S: two keys S frames apart on P arm/twist pairs, swinging far out;"
echo "   longspan K P: K keys, the last far out, on P pairs; tracklimit: fills a track at -A0)"
rm -f "$work/macro.ini"
for row in "pairs1 1 104096" "pairs4 4 104096" "pairs4b 4 50000"; do
  set -- $row
  "$probe" pairs "$work/$1.vmd" "$2" "$3"
  for opts in "" "-A0" "-A100"; do
    for prog in tarnwick brellow; do
      printf '  %-9s pairs %s %-6s %-6s' "$prog" "$2" "$3" "${opts:-(none)}"
      cpu 5 $prog -ND $opts "$1.vmd"
    done
  done
  rm -f "$work/$1.vmd"
done
for row in "long1k 1000 1" "long8k 8000 1" "long1k4 1000 4"; do
  set -- $row
  "$probe" longspan "$work/$1.vmd" "$2" "$3"
  for opts in "" "-A0" "-A100" "-A1e-5"; do
    for prog in tarnwick brellow; do
      printf '  %-9s longspan %s %s %-6s' "$prog" "$2" "$3" "${opts:-(none)}"
      cpu 10 $prog -ND $opts "$1.vmd"
    done
  done
  rm -f "$work/$1.vmd"
done
"$probe" tracklimit "$work/tracklimit.vmd" 4
for prog in tarnwick brellow; do
  printf '  %-9s tracklimit 4 -A0    ' "$prog"
  cpu 10 $prog -ND -A0 tracklimit.vmd
  echo "            notices: $(grep -a -c -e '^ Attn: mixing left' "$work/out.txt"), lines: $(wc -l <"$work/out.txt")"
done
rm -f "$work/tracklimit.vmd"

echo
echo "Brellow on the converted dance slowed 1,000 and 10,000 times, default accuracy:"
echo "  (twisttool checkmix --ea 0: the mixing error of every frame, against the input)"
cmake --build "$root/build" --target twisttool >/dev/null
for f in 1000 10000; do
  "$probe" scale "$work/make/dance-cnv.vmd" "$work/slow$f.vmd" $f
  printf '  brellow   slow%-6s' "$f"
  cpu 60 brellow -ND "slow$f.vmd"
  # checkmix says FAIL (status 1) wherever an error passes 0.05 degrees, as it does
  # for every revision here: the figures are what to compare.
  { "$root/build/bin/twisttool" checkmix --ea 0 "$work/slow$f.vmd" "$work/run/slow$f-mix.vmd" || true; } |
    grep -a '^checkmix [A-Z]' | sed 's/^/            /'
  rm -f "$work/slow$f.vmd"
done

echo
echo "Macro commands on the probe motion (Tarnwick -ND -LIST, macro.ini):"
m=999999
commands=(
  ""
  "inskey b\"センター\" = <1 2 3> (X 30) to $last"
  "inskey m\"あ\" = 0.5 to 1073741823"
  "timestretch x2 from 0 to $m"
  "timestretch x0.5"
  "timeshift +30 from 0 to $m"
  "timeshift -20 from 10"
  "extract b\"センター\".x m\"cx\" from 0 to $m"
  "extract b\"左腕\".rx m\"rx\""
  "del b\"センター\" from 1 to $m"
  "del allbut b\"左腕\" m\"まばたき\" from 0 to $m"
  "del cam from 1 to $m"
  "copy b\"センター\" b\"センター2\" from 0 to $m"
  "copy m\"あ\" m\"い\" from 0 to $m"
  "b\"センター\" = b\"センター\" + b\"グルーブ\""
  "b\"左腕\" = b\"左腕\" + b\"左腕捩\" from 0 to $m"
  "m\"あ\" = m\"あ\" + m\"まばたき\""
)
for c in "${commands[@]}"; do
  printf '%s\n' "$c" >"$work/macro.ini"
  printf '  %-52s' "${c:-(empty macro.ini)}"
  cpu 1 tarnwick -ND -LIST probe.vmd
done
echo
echo "load average after: $(cut -d' ' -f1-3 /proc/loadavg)"
