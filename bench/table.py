#!/usr/bin/env python3
"""bench/table.py BENCH_FILE -- the table of bench/run.sh: every figure as
min / median / max over its rounds, with its target, and the ratios between
the variants of a figure paired round by round (the k-th line of a variant
is its round k). Fails when the variants of a figure did not compute the
same result (checksums), where a figure has more than one variant."""
import collections
import statistics
import sys

# Targets: (figure, kind, value, stretch, text). Kinds:
#   "ratio_max": zelko time / variant time at most value
#   "faster":    variant time / zelko time at least value (zelko faster)
#   "slower_max": variant time / zelko time at most value (the variant's cost)
#   "max_s":     the figure's median seconds at most value
#   "min_fps":   fps at least value
#   "vs_base":   baseline time / zelko time at least value (the same figure
#                of the baseline build, when bench/run.sh measured one)
TARGETS = [
    ("exec", "cpp", "ratio_max", 1.4, 1.2, "brains vs C++ -O2 over the same handlers"),
    ("exec", "luajit*", "faster", 1.2, 1.35, "brains vs the faster LuaJIT binding"),
    ("exec", "lua54", "faster", 5.5, 6.5, "brains vs Lua 5.4"),
    ("exec", "zelko_debug", "slower_max", 3.0, 1.5, "debug build without a breakpoint vs the normal build"),
    ("compile", "zelko@baseline", "vs_base", 1.4, None, "compile throughput vs the baseline build"),
    ("compile", "lua54", "faster", 1.0, None, "compile vs Lua 5.4's loader"),
    ("sim_step", None, "max_s", 0.00015, None, "one step, 256 elements, all pairs"),
    ("render_draw_frame", "zelko@baseline", "vs_base", 1.3, None, "draw frame fps vs the baseline build"),
    ("render_draw_frame", None, "min_fps", 60, None, "draw frame fps (at load < 2)"),
    ("render_first_frame_demo_x11", None, "max_s", 0.25, None,
     "program start to first frame shown, demo, Xvfb without window manager"),
]


def main(path):
    runs = collections.defaultdict(list)   # (figure, variant) -> [kv per round]
    order = []
    for line in open(path):
        p = line.split()
        if len(p) < 4 or p[0] != "BENCH":
            continue
        kv = dict(x.split("=", 1) for x in p[3:] if "=" in x)
        if "seconds" not in kv:
            continue
        key = (p[1], p[2])
        if key not in runs:
            order.append(key)
        runs[key].append(kv)

    def times(key):
        return [float(kv["seconds"]) for kv in runs.get(key, [])]

    def paired(fig, a, b):
        """Per-round ratios time(a) / time(b)."""
        ta, tb = times((fig, a)), times((fig, b))
        return [x / y for x, y in zip(ta, tb) if y > 0]

    ok = True
    print()
    print("| figure | variant | rounds | min (s) | median (s) | max (s) | Zelko / variant, paired (median, min-max) | notes |")
    print("|---|---|---|---|---|---|---|---|")
    for fig, var in order:
        t = times((fig, var))
        ratio = ""
        if var != "zelko" and (fig, "zelko") in runs:
            r = paired(fig, "zelko", var)
            if r:
                ratio = "%.2f (%.2f-%.2f)" % (statistics.median(r), min(r), max(r))
        last = runs[(fig, var)][-1]
        notes = " ".join("%s=%s" % (k, v) for k, v in last.items() if k not in ("seconds", "checksum", "round"))
        print("| %s | %s | %d | %.6g | %.6g | %.6g | %s | %s |" % (
            fig, var, len(t), min(t), statistics.median(t), max(t), ratio, notes))
    # Same results: only figures with more than one variant of the same build.
    for fig in sorted({f for f, _ in order}):
        sums = {v: {kv.get("checksum") for kv in runs[(f, v)]} for f, v in order
                if f == fig and not v.endswith("@baseline")}
        values = set()
        for v, s in sums.items():
            values |= {x for x in s if x not in (None, "00000000")}
        if len(sums) > 1 and len(values) > 1:
            print("RESULT MISMATCH in %s: %s" % (fig, sums))
            ok = False

    print()
    print("| target | figure | measured (median, paired) | target | stretch | met |")
    print("|---|---|---|---|---|---|")
    for fig, var, kind, value, stretch, text in TARGETS:
        measured = None
        if kind in ("ratio_max", "faster"):
            variants = [v for f, v in order if f == fig and
                        (v == var or (var.endswith("*") and v.startswith(var[:-1]) and "@" not in v))]
            best = None
            for v in variants:
                r = paired(fig, "zelko", v)
                if not r:
                    continue
                m = statistics.median(r)
                if kind == "faster":
                    m = 1 / m
                # The fairest peer is the faster one: the smallest advantage.
                if best is None or (m > best if kind == "ratio_max" else m < best):
                    best, var_used = m, v
            if best is not None:
                measured = best
                shown = "%.2f%s (%s)" % (best, "x its time" if kind == "ratio_max" else "x faster", var_used)
        elif kind in ("vs_base", "slower_max"):
            r = paired(fig, var, "zelko")
            if r:
                measured = statistics.median(r)
                shown = "%.2fx" % measured
        elif kind == "max_s":
            t = times((fig, "zelko"))
            if t:
                measured = statistics.median(t)
                shown = "%.4g s" % measured
        elif kind == "min_fps":
            t = times((fig, "zelko"))
            if t:
                measured = 1 / statistics.median(t)
                shown = "%.1f fps" % measured
        if measured is None:
            print("| %s | %s | not measured | %s | %s | |" % (text, fig, value, stretch or ""))
            continue
        at_most = kind in ("ratio_max", "max_s", "slower_max")
        good = measured <= value if at_most else measured >= value
        great = stretch is not None and (measured <= stretch if at_most else measured >= stretch)
        print("| %s | %s | %s | %s | %s | %s |" % (text, fig, shown, value, stretch or "",
                                                   "stretch" if great else ("yes" if good else "no")))
    print()
    if not ok:
        print("RESULT MISMATCH: the variants of a figure did not compute the same result")
        return 1
    print("The variants of each figure computed the same result.")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))
