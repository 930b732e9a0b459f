#!/usr/bin/env bash
# bench/sim/run-part.sh -- steps per second of the headless run: a project of
# 256 elements with typical motion brains (gravity, friction, drag, steering,
# attraction, tracking, distances) and every collision pair declared, run
# for a fixed number of steps as fast as
# the engine can, without display or sound. Prints a "BENCH sim_steps ..."
# line for bench/run.sh; alone:  bash bench/sim/run-part.sh
#
#   ZELKO_ROOT_DIR      installation folder (default build/zelko)
#   ZELKO_SIM_STEPS     steps per run (default 3000)
#   ZELKO_BENCH_REPEATS runs, the median is reported (default 3)
set -euo pipefail
cd "$(dirname "$0")/../.."
ROOT="${ZELKO_ROOT_DIR:-$PWD/build/zelko}"
STEPS="${ZELKO_SIM_STEPS:-3000}"
REPEATS="${ZELKO_BENCH_REPEATS:-3}"
ELEMENTS=256
[ -x "$ROOT/engine.dll" ] || { echo "bench/sim: no engine in $ROOT" >&2; exit 1; }
WORK="$(mktemp -d /tmp/zelko-sim-XXXXXX)"
trap '[ -n "${ZELKO_KEEP_WORK:-}" ] || rm -rf "$WORK"' EXIT
cp -r "$ROOT/." "$WORK/"
mkdir -p "$WORK/projects/bench"
python3 - "$WORK/projects/bench/sim.prj" "$ELEMENTS" <<'PY'
import sys
path, n = sys.argv[1], int(sys.argv[2])
brains = [
    # a falling, bouncing body with friction on the ground
    "var done=0\nif done=0\nvelocity_x_set(element,300)\nposition_y_set(element,512000)\ndone=1\nendif\n"
    "gravity(element,0,-200,0)\nvelocity_update(element)\nif position_y(element)<0\nboing_y(element)\n"
    "friction_xz(element,500)\nendif\n",
    # a car steering after the next element
    "var a=0\nvar s=0\na=steer_angle_to(element,element#1,4000)\ns=steer(element,a,400)\n"
    "thrust(element,20)\ndrag_xz(element,40)\nvelocity_update(element)\n",
    # a chaser attracted to the next element, looking at it
    "var d=0\nattract(element,element#1,30)\nfriction(element,480)\nvelocity_update(element)\n"
    "track_smooth(element,element#1,2)\nd=distance(element,element#1)\n",
    # a spinning, oscillating marker
    "var o=0\nspin_y_set(element,300)\nspin_update(element)\no=oscillate(512000,500,0)\n"
    "position_y_set(element,o)\n",
]
out = [";v1.0", str(n)]
for i in range(n):
    f = ["e%d" % i, "-", "./sounds/null_.wav", "-"] + ["0"] * 26
    f[4] = "%d.000" % (i % 16 - 8)          # field 5: x in metres
    f[6] = "%d.000" % (i // 16 - 8)         # field 7: z
    f += ["0", "0.600", "1", "0", "0", "4", "", "0/1", "4096/2/50/0", "0"]  # fields 31-40
    out.append("|".join(f))
out.append("||")
for i in range(n):
    out.append("@%d" % i)
    out.extend(brains[i % len(brains)].rstrip("\n").split("\n"))
open(path, "wb").write(("\r\n".join(out) + "\r\n").encode())
# Every pair of elements is declared in the collision map; the nine words of
# visibility settings at byte 65,024 stay 0 (defaults).
col = bytearray(65536)
for i in range(n):
    for j in range(n):
        if i != j:
            col[256 * i + j] = 1 + (i + j) % 11
col[65024:65024 + 36] = bytes(36)
open(path[:-3] + "col", "wb").write(bytes(col))
PY
times=()
for r in $(seq "$REPEATS"); do
  start=$(date +%s.%N)
  (cd "$WORK" && ./engine.dll --headless --project projects/bench/sim.prj --steps "$STEPS" \
     --dump "$WORK/dump.txt" 2>/dev/null)
  end=$(date +%s.%N)
  times+=("$(echo "$end - $start" | bc -l)")
done
median=$(printf '%s\n' "${times[@]}" | sort -g | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}')
sum=$(grep -E '^(position|rotation|velocity|spin) ' "$WORK/dump.txt" | cksum | cut -d' ' -f1)
sps=$(echo "$STEPS / $median" | bc -l)
share=$(echo "100 * 30 / $sps" | bc -l)
printf 'BENCH sim_steps zelko seconds=%.4f checksum=%08x elements=%d steps=%d steps_per_second=%.0f step_share_of_budget_pct=%.2f\n' \
  "$median" "$sum" "$ELEMENTS" "$STEPS" "$sps" "$share"
