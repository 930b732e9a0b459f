#!/usr/bin/env python3
"""bench/net/measure.py -- network play measured on this machine with local
sessions of the real engine (loopback, headless, 30 steps a second):

  traffic      UDP bytes a second per element for each synchronisation setting
               (a host and one joiner; the host's elements, the joiner's bytes
               received, minus a run without elements)
  convergence  time from a mover's last move until every other machine shows
               it at its end position, plain and with simulated conditions
  largest      the largest local session tried in which every machine agrees

  python3 bench/net/measure.py [INSTALLATION]   (default build/zelko)

Prints the Markdown tables for docs/network.md. ZELKO_NET_BENCH_ONLY=traffic,
convergence or largest runs one part.
"""
import os, re, shutil, subprocess, sys, tempfile

ROOT = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else "build/zelko")
STEP_MS = 1000.0 / 30
STOP = 60            # movers move while their tick count is below this
SPEED = 13


def record(name, flags, owner):
    r = name + "|-|./sounds/null_.wav|-" + "|0" * 26 + "|0|0|1|0|0|4||0/1|4096/2/50/0|0"
    return r + "|0|1000|1000|1000|0|0|%d|%d|0|0" % (flags, owner)


def mover_brain(k, watch):
    # Moves while t < STOP; on every machine, global 40 + k takes the tick at
    # which this element first stood at its end position there.
    x, z = SPEED * (k + 1) * (STOP - 1), -7 * (STOP - 1)
    b = ("var t=0\nvar seen=0\nt=t+1\nif t<%d\nposition_x_set(element,position_x(element)+%d)\n"
         "position_z_set(element,position_z(element)-7)\nendif\n" % (STOP, SPEED * (k + 1)))
    if watch:
        b += ("if seen=0\nif position_x(element)=%d\nif position_z(element)=%d\nseen=t\n"
              "global_set(%d,t)\nendif\nendif\nendif\n" % (x, z, 40 + k))
    return b


def project(elements):
    """elements: list of (flags, owner, brain)"""
    p = ";v1.0\r\n%d\r\n" % len(elements)
    for i, (flags, owner, _) in enumerate(elements):
        p += record("e%d" % i, flags, owner) + "\r\n"
    p += "||\r\n"
    for i, (_, _, brain) in enumerate(elements):
        p += "@%d\r\n" % i + brain.replace("\n", "\r\n")
    return p


def session(tree, text, count, steps, sim=None, port=47490):
    os.makedirs(tree + "/projects/m", exist_ok=True)
    open(tree + "/projects/m/m.prj", "w", newline="").write(text)
    shutil.rmtree(tree + "/temp/dumps", ignore_errors=True)
    args = ["./engine.dll", "--local-session", str(count), "--project", "projects/m/m.prj",
            "--headless", "--steps", str(steps), "--dump-dir", "temp/dumps", "--port", str(port)]
    if sim:
        args += ["--net-sim", sim]
    r = subprocess.run(args, cwd=tree, stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True, timeout=300)
    reports = {}
    for m in re.finditer(r"NETWORK: machine (\d+) started at (\d+) ms, sent (\d+) bytes, received (\d+) bytes", r.stderr):
        reports[int(m.group(1))] = tuple(int(v) for v in m.groups()[1:])
    dumps = []
    for i in range(1, count + 1):
        d = {"pos": [], "globals": []}
        try:
            for line in open(tree + "/temp/dumps/instance%d.txt" % i):
                w = line.split()
                if w and w[0] == "position":
                    d["pos"].append((int(w[1]), int(w[3])))
                elif w and w[0] == "globals":
                    d["globals"] += [int(v) for v in w[2:]]
        except OSError:
            pass
        dumps.append(d)
    return reports, dumps


def traffic(tree):
    rows = []
    settings = [("position", 0x002, 16), ("position, velocity", 0x003, 28),
                ("position, velocity, rotation, spin", 0x033, 52),
                ("all: + status, visibility, frame", 0x733, 57)]
    steps, n = 450, 64
    base, _ = session(tree, project([(0x002, 0, "")]), 2, steps)
    for name, flags, record in settings:
        rep, _ = session(tree, project([(flags, 0, "")] * (n + 1)), 2, steps)
        seconds = steps / 30.0
        per = (rep[1][2] - base[1][2]) / n / seconds  # bytes the joiner received for n more elements
        rows.append((name, "0x%03X" % flags, record, per))
    return rows


def convergence(tree, sim, count=3):
    els = [(0x003, k, mover_brain(k, True)) for k in range(count)]
    rep, dumps = session(tree, project(els), count, 240, sim)
    worst = 0.0
    ok = True
    for k in range(count):
        owner = k
        # The last move is the owner's tick STOP - 1, step STOP - 5 (four
        # ticks come before step 1); a step starts (step - 1) steps after the
        # first.
        stop_ms = rep[owner][0] + (STOP - 6) * STEP_MS
        for i in range(count):
            if i == owner:
                continue
            seen = dumps[i]["globals"][40 + k] if len(dumps[i]["globals"]) > 40 + k else 0
            if seen == 0:
                ok = False
                continue
            at = rep[i][0] + (seen - 5) * STEP_MS
            worst = max(worst, at - stop_ms)
    return worst, ok


def largest(tree, count, per_machine):
    els = []
    for m in range(count):
        for j in range(per_machine):
            els.append((0x003, m, mover_brain(len(els) % 8, False)))
    _, dumps = session(tree, project(els), count, 270)
    first = dumps[0]["pos"]
    return len(first) == len(els) and all(d["pos"] == first for d in dumps)


def main():
    only = os.environ.get("ZELKO_NET_BENCH_ONLY", "")
    tree = tempfile.mkdtemp(prefix="zelko-net-bench-")
    try:
        shutil.copytree(ROOT, tree, dirs_exist_ok=True, ignore=shutil.ignore_patterns("temp"))
        os.makedirs(tree + "/temp", exist_ok=True)
        if only in ("", "traffic"):
            print("| Synchronised properties | word 37 | bytes per element and message | bytes/s per element (measured) |")
            print("|---|---|---|---|")
            for name, flags, record, per in traffic(tree):
                print("| %s | %s | %d | %.0f |" % (name, flags, record, per))
            print()
        if only in ("", "convergence"):
            print("| Conditions (3 machines) | convergence after the last move (3 runs, min - max) |")
            print("|---|---|")
            for sim in [None, "latency=50,jitter=10,loss=1", "latency=150,jitter=30,loss=5"]:
                runs = [convergence(tree, sim) for _ in range(3)]
                times = sorted(w for w, ok in runs if ok)
                text = "%.0f - %.0f ms" % (times[0], times[-1]) if times else ""
                if len(times) < len(runs):
                    text += " (%d of %d runs did not converge)" % (len(runs) - len(times), len(runs))
                print("| %s | %s |" % (sim or "loopback", text))
            print()
        for count, per in [(8, 16), (8, 32)] if only in ("", "largest") else []:
            print("largest: %d instances x %d elements: %s" % (count, count * per,
                  "all agree" if largest(tree, count, per) else "NOT all agree"))
    finally:
        shutil.rmtree(tree, ignore_errors=True)


if __name__ == "__main__":
    main()
