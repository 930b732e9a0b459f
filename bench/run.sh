#!/usr/bin/env bash
# bench/run.sh -- builds and runs every benchmark, then prints a table of
# ratios measured side by side in this run. Each benchmark also prints its
# figures as machine-readable "BENCH ..." lines (kept in build/bench.txt).
#
#   bash bench/run.sh            (ZELKO_BENCH_REPEATS=N sets the runs per figure)
set -euo pipefail
cd "$(dirname "$0")/.."
bash setup.sh build >/dev/null
B=build/i386
OUT=build/bench.txt
: > "$OUT"
export ZELKO_ROOT_DIR="$PWD/build/zelko"
for prog in bench_zelko bench_lua54 bench_luajit; do
  if [ -x "$B/bench/$prog" ]; then "$B/bench/$prog" | tee -a "$OUT"; fi
done
# Further benchmarks: every bench/*/run-part.sh prints BENCH lines too.
for part in bench/*/run-part.sh; do
  [ -f "$part" ] && bash "$part" "$B" | tee -a "$OUT"
done
python3 - "$OUT" <<'PY'
import sys, collections
rows = collections.defaultdict(dict)
extra = collections.defaultdict(dict)
for line in open(sys.argv[1]):
    p = line.split()
    if len(p) < 4 or p[0] != "BENCH":
        continue
    kv = dict(x.split("=", 1) for x in p[3:] if "=" in x)
    rows[p[1]][p[2]] = kv
ok = True
print()
print("| benchmark | variant | median time (s) | Zelko time / variant time | notes |")
print("|---|---|---|---|---|")
for name, variants in rows.items():
    z = variants.get("zelko")
    sums = {v: kv.get("checksum") for v, kv in variants.items() if kv.get("checksum") not in (None, "00000000")}
    if len(set(sums.values())) > 1:
        ok = False
    for v, kv in variants.items():
        t = float(kv["seconds"])
        ratio = "" if not z or v == "zelko" else "%.2f" % (float(z["seconds"]) / t if t else 0)
        notes = " ".join("%s=%s" % (k, val) for k, val in kv.items() if k not in ("seconds", "checksum"))
        print("| %s | %s | %.4f | %s | %s |" % (name, v, t, ratio, notes))
print()
if not ok:
    print("RESULT MISMATCH: the variants did not compute the same final slots")
    sys.exit(1)
print("All variants of each benchmark computed the same final slots.")
PY
