#!/usr/bin/env bash
# bench/run.sh -- builds and runs every benchmark in rounds, then prints each
# figure as min / median / max over the rounds with its target, and the
# ratios between the variants of a figure, paired round by round. In every
# round each benchmark program runs once, one after the other, so the
# variants of a figure share the machine's state of that moment: variants
# that can share a process (compiled brains and C++; LuaJIT's C API and FFI
# bindings) alternate inside it, the others (Lua 5.4 and LuaJIT export the
# same symbols) run in alternating processes. The figures' "BENCH ..." lines
# are kept in build/bench.txt.
#
#   bash bench/run.sh
#   ZELKO_BENCH_ROUNDS=N      rounds (default 5, at least 5 for the table)
#   ZELKO_BENCH_BASELINE=DIR  an engine build tree (build/i386) of another
#                             commit: its programs run in the same rounds, as
#                             variants "<variant>@baseline", for before/after
#                             ratios of the same figure
set -euo pipefail
cd "$(dirname "$0")/.."
bash setup.sh build >/dev/null
B=build/i386
OUT=build/bench.txt
ROUNDS=${ZELKO_BENCH_ROUNDS:-5}
BASE=${ZELKO_BENCH_BASELINE:-}
: > "$OUT"
export ZELKO_ROOT_DIR="$PWD/build/zelko"

# One round of every program of build tree $1; variants get suffix $2.
round() {
  local tree=$1 suffix=$2 root=$ZELKO_ROOT_DIR
  [ -n "$suffix" ] && root="$(cd "$tree/../zelko" && pwd)"
  {
    for prog in bench_zelko bench_lua54 bench_luajit; do
      if [ -x "$tree/bench/$prog" ]; then ZELKO_ROOT_DIR="$root" ZELKO_BENCH_REPEATS=1 "$tree/bench/$prog"; fi
    done
    for part in bench/*/run-part.sh; do
      ZELKO_ROOT_DIR="$root" bash "$part" "$tree"
    done
  } | sed "s/^\(BENCH [^ ]* [^ ]*\)/\1$suffix/"
}

for r in $(seq "$ROUNDS"); do
  echo "bench: round $r of $ROUNDS" >&2
  export ZELKO_BENCH_ROUND=$r
  if [ -n "$BASE" ] && [ $((r % 2)) -eq 0 ]; then round "$BASE" "@baseline" | tee -a "$OUT"; fi
  round "$B" "" | tee -a "$OUT"
  if [ -n "$BASE" ] && [ $((r % 2)) -eq 1 ]; then round "$BASE" "@baseline" | tee -a "$OUT"; fi
done
python3 bench/table.py "$OUT"
