#!/usr/bin/env bash
# bench/sim/run-part.sh -- one round of the simulation figures of the headless
# run: projects of 16, 64, 128 and 256 elements with typical motion brains
# (gravity, friction, drag, steering, attraction, tracking, distances) and
# every collision pair declared, each run for a short and a long number of
# steps as fast as the engine can, without display or sound. The cost of one
# step is the difference of the two runs over the difference of their steps,
# so the engine's start-up is not in it. Prints "BENCH sim_step ..." (256
# elements) and "BENCH sim_scaling_N ..." lines for bench/run.sh, and fails
# when a brain of the project does not compile.
#
#   ZELKO_ROOT_DIR      installation folder (default build/zelko)
#   ZELKO_SIM_STEPS     steps of the long run of 256 elements (default 3000; smaller
#                       projects run proportionally more; the short run is a tenth)
#   ZELKO_BENCH_ROUND   round number printed with the figures (default 1)
#   ZELKO_KEEP_WORK     keep the scratch folder
set -euo pipefail
cd "$(dirname "$0")/../.."
ROOT="${ZELKO_ROOT_DIR:-$PWD/build/zelko}"
STEPS="${ZELKO_SIM_STEPS:-3000}"
ROUND="${ZELKO_BENCH_ROUND:-1}"
[ -x "$ROOT/engine.dll" ] || { echo "bench/sim: no engine in $ROOT" >&2; exit 1; }
WORK="$(mktemp -d /tmp/zelko-sim-XXXXXX)"
trap '[ -n "${ZELKO_KEEP_WORK:-}" ] || rm -rf "$WORK"' EXIT
cp -r "$ROOT/." "$WORK/"
mkdir -p "$WORK/projects/bench"
for ELEMENTS in 16 64 128 256; do
python3 - "$WORK/projects/bench/sim$ELEMENTS.prj" "$ELEMENTS" <<'PY'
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
done

# Seconds of one headless run of N elements for S steps; stops the benchmark
# when a brain did not compile (its message would otherwise go unseen).
run_for() {
  local n=$1 steps=$2 start end
  start=$(date +%s.%N)
  (cd "$WORK" && ./engine.dll --headless --project "projects/bench/sim$n.prj" --steps "$steps" \
     --dump "$WORK/dump$n.txt" 2>"$WORK/err.txt")
  end=$(date +%s.%N)
  if grep -q "brain ERROR" "$WORK/err.txt"; then
    echo "bench/sim: a brain of the $n-element project did not compile:" >&2
    grep "brain ERROR" "$WORK/err.txt" | head -3 >&2
    exit 1
  fi
  echo "$end - $start" | bc -l
}

for n in 16 64 128 256; do
  # Smaller projects run more steps, so the difference stays well above the
  # noise of starting a process.
  LONG=$(( STEPS * 256 / n ))
  SHORT=$(( LONG / 10 ))
  short=$(run_for "$n" "$SHORT")
  long=$(run_for "$n" "$LONG")
  step=$(echo "($long - $short) / ($LONG - $SHORT)" | bc -l)
  # A step faster than the clock can tell counts as one microsecond.
  if [ "$(echo "$step <= 0" | bc -l)" = 1 ]; then step=0.000001; fi
  sum=$(grep -E '^(position|rotation|velocity|spin) ' "$WORK/dump$n.txt" | cksum | cut -d' ' -f1)
  sps=$(echo "1 / $step" | bc -l)
  name=sim_scaling_$n; [ "$n" = 256 ] && name=sim_step
  printf 'BENCH %s zelko seconds=%.8f checksum=%08x round=%d elements=%d steps=%d step_ms=%.4f steps_per_second=%.0f step_share_of_budget_pct=%.2f\n' \
    "$name" "$step" "$sum" "$ROUND" "$n" "$LONG" "$(echo "1000 * $step" | bc -l)" "$sps" "$(echo "100 * 30 * $step" | bc -l)"
done
