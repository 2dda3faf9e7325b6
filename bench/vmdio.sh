#!/usr/bin/env bash
# bench/vmdio.sh [ROUNDS]
# Times the VMD round trip (build/bin/vmdroundtrip: read, sort, tracks, merge,
# write) against cp of the same file, whole process, with hyperfine: the dance of
# tests/data/ and synthetic motions of 100,000, 200,000 and 500,000 bone keys made
# by bench/vmdsynth. Builds its own Release tree in build-bench/. Each of ROUNDS
# rounds (default 10) times both commands back to back, 5 runs each; the medians of
# the rounds' medians and of their ratios are printed. Both commands write to a
# path that is removed before every run, so neither pays for replacing a file.
# VMDROUNDTRIP=PATH times another build of vmdroundtrip (an older one, say) instead.
set -euo pipefail
cd "$(dirname "$0")/.."
rounds=${1:-10}

if ! command -v hyperfine >/dev/null; then
  sudo=""
  [ "$(id -u)" -ne 0 ] && sudo=sudo
  $sudo apt-get update
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y --no-install-recommends hyperfine
fi

cmake -S . -B build-bench -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build-bench --target vmdroundtrip vmdsynth >/dev/null
bin=$PWD/build-bench/bin
roundtrip=${VMDROUNDTRIP:-$bin/vmdroundtrip}

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp tests/data/wavefile/wavefile_v2.vmd "$work/dance.vmd"
for keys in 100000 200000 500000; do "$bin/vmdsynth" "$keys" "$work/synth$keys.vmd"; done

echo "cores: $(nproc); load average: $(cut -d' ' -f1-3 /proc/loadavg)"
printf '%-16s %9s %14s %9s %9s\n' input "bone keys" "round trip ms" "cp ms" ratio
for name in dance synth100000 synth200000 synth500000; do
  in=$work/$name.vmd
  for ((r = 1; r <= rounds; r++)); do
    hyperfine -N -w 2 -r 5 --style none --export-json "$work/round$r.json" \
      --prepare "rm -f $work/rt.vmd" "$roundtrip $in $work/rt.vmd" \
      --prepare "rm -f $work/cp.vmd" "cp $in $work/cp.vmd" >/dev/null 2>"$work/hyperfine.log" ||
      { cat "$work/hyperfine.log" >&2; exit 1; }
  done
  python3 - "$name" "$in" "$work" "$rounds" <<'PY'
import json, statistics, struct, sys
name, path, work, rounds = sys.argv[1], sys.argv[2], sys.argv[3], int(sys.argv[4])
with open(path, "rb") as f:
    f.seek(50)
    keys = struct.unpack("<i", f.read(4))[0]
rt, cp, ratio = [], [], []
for r in range(1, rounds + 1):
    with open(f"{work}/round{r}.json") as f:
        res = json.load(f)["results"]
    a, b = res[0]["median"], res[1]["median"]
    rt.append(a)
    cp.append(b)
    ratio.append(a / b)
med = statistics.median
print(f"{name:<16} {keys:9d} {med(rt) * 1000:14.2f} {med(cp) * 1000:9.2f} {med(ratio):9.2f}")
with open(f"{work}/medians.txt", "a") as f:
    f.write(f"{name} {keys} {med(rt)}\n")
PY
done
python3 - "$work/medians.txt" <<'PY'
import sys
rows = [line.split() for line in open(sys.argv[1])]
base = next(r for r in rows if r[0] == "dance")
for r in rows:
    if r[0] == "dance":
        continue
    print(f"growth {r[0]}: {float(r[2]) / float(base[2]):.1f}x the dance's round trip "
          f"for {int(r[1]) / int(base[1]):.1f}x its keys")
PY
