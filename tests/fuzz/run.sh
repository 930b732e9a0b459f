#!/usr/bin/env bash
# run.sh -- builds the fuzz tree and runs fuzz targets.
#
#   bash tests/fuzz/run.sh TARGET SECONDS    one target (or "all": every target,
#                                            at most FUZZ_JOBS at a time, default 6)
#   bash tests/fuzz/run.sh list              the target names
#
# The targets run in a copy of the installation folder (build/zelko, made by
# `bash setup.sh build`) under build/fuzz/work/TARGET; their corpora grow in
# build/fuzz/corpus/TARGET, seeded from the demo and the generated data.
# A finding is saved as build/fuzz/findings/TARGET-crash-* and the exit
# status is not 0. The last lines of each run's log give its statistics.
set -euo pipefail
cd "$(dirname "$0")/../.."
ROOT=$PWD
TARGETS=(project col 3ds pcx wav v3d m3d sync globals compiler brainrun picture)
FUZZ=$ROOT/build/fuzz

usage() { echo "usage: bash tests/fuzz/run.sh TARGET|all|list SECONDS" >&2; exit 2; }

build() {
  if [ ! -f "$FUZZ/build.ninja" ]; then
    cmake -S tests/fuzz -B "$FUZZ" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
      -DCMAKE_TOOLCHAIN_FILE="$ROOT/cmake/fuzz-i386.cmake" >/dev/null
  fi
  cmake --build "$FUZZ" -j "${FUZZ_BUILD_JOBS:-8}" --target "$@"
}

# One target for SECONDS; prints a one-line summary.
run_one() {
  local t=$1 seconds=$2
  local work=$FUZZ/work/$t corpus=$FUZZ/corpus/$t
  rm -rf "$work"
  mkdir -p "$work" "$corpus" "$FUZZ/findings" "$FUZZ/logs"
  cp -r "$ROOT/build/zelko/." "$work/"
  if [ -z "$(ls -A "$corpus")" ]; then  # first run: the target writes its seeds
    (cd "$work" && ZELKO_FUZZ_SEEDS="$corpus" "$FUZZ/fuzz_$t" -runs=0 "$corpus" >/dev/null 2>&1) || true
  fi
  local log=$FUZZ/logs/$t.log status=0
  (cd "$work" && SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy ALSOFT_DRIVERS=null ZELKO_HEADLESS=1 \
    ASAN_OPTIONS=detect_leaks=0:allocator_may_return_null=1 UBSAN_OPTIONS=print_stacktrace=1 \
    "$FUZZ/fuzz_$t" "$corpus" -max_total_time="$seconds" -timeout=30 -rss_limit_mb=3000 \
      -print_final_stats=1 -artifact_prefix="$FUZZ/findings/$t-" >"$log" 2>&1) || status=$?
  local runs
  runs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$log" | grep -o '[0-9]*$' || echo "?")
  if [ "$status" -eq 0 ]; then
    echo "fuzz $t: ${seconds}s, $runs executions, no findings"
  else
    echo "fuzz $t: FINDING (status $status), see $log and $FUZZ/findings/" >&2
    grep -m5 -E "ERROR|FUZZ FINDING|runtime error" "$log" >&2 || true
  fi
  return "$status"
}

[ $# -ge 1 ] || usage
case "$1" in
  list) printf '%s\n' "${TARGETS[@]}"; exit 0 ;;
esac
[ $# -eq 2 ] || usage
[ -x "$ROOT/build/zelko/engine.dll" ] || { echo "run.sh: build the installation folder first (bash setup.sh build)" >&2; exit 2; }
if [ "$1" = all ]; then
  build "${TARGETS[@]/#/fuzz_}"
  jobs_max=${FUZZ_JOBS:-6} failed=0
  pids=()
  for t in "${TARGETS[@]}"; do
    while [ "$(jobs -rp | wc -l)" -ge "$jobs_max" ]; do wait -n || failed=1; done
    run_one "$t" "$2" &
  done
  while [ "$(jobs -rp | wc -l)" -gt 0 ]; do wait -n || failed=1; done
  exit "$failed"
fi
printf '%s\n' "${TARGETS[@]}" | grep -qx "$1" || usage
build "fuzz_$1"
run_one "$1" "$2"
