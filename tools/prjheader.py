#!/usr/bin/env python3
"""prjheader.py -- brings the parameter table (record field 35) and the header
signature (field 40) of every element of a project file up to date with the
header lines of its embedded brain, as the engine computes them when a brain
is chosen or edited. For project files written or changed in a text editor.

Usage: tools/prjheader.py PROJECT.prj [...]   (rewrites the files in place)
"""
import sys

UNITS = {"ele ": 1, "int ": 2, "met ": 3, "deg ": 4, "vel ": 5, "spi ": 6}


def rotl(v, k):
    k &= 31
    return ((v << k) | (v >> (32 - k))) & 0xFFFFFFFF if k else v


def line_hash(line):
    h = 0
    for k, byte in enumerate(reversed(line.encode("latin-1"))):
        h = (h + rotl(byte, k)) & 0xFFFFFFFF
    return h


def signature(lines):
    s, n = 0, 0
    for line in lines:
        t = line.lower().replace("\t", " ").split(";", 1)[0].strip()
        if t.startswith("var ") or t.startswith("user"):
            s ^= rotl(line_hash(t), n)
            n += 1
    return s - (1 << 32) if s >= 1 << 31 else s


def parameters(lines):
    items, offset = [], 1020
    for line in lines:
        t = line.lower().strip()
        if t.startswith("var "):
            kind = 7
        elif t.startswith("user"):
            kind = UNITS.get(t[4:8], 0) if len(t) >= 8 else 0
        else:
            continue
        value = t.split("=", 1)[1] if "=" in t else ""
        value = value.split(";", 1)[0].replace("/", "").replace("|", "").strip()
        items.append("%d/%s/%d" % (kind, value, offset))
        offset -= 4
        if len(items) == 129:
            break
    return "/".join([str(len(items))] + items)


def update(path):
    data = open(path, "rb").read().decode("latin-1")
    head, sep, brains = data.partition("\r\n@0\r\n")
    if not sep:
        sys.exit("%s: no embedded brains" % path)
    texts = ("@0\r\n" + brains).split("@")[1:]
    bodies = [t.split("\r\n", 1)[1] if "\r\n" in t else "" for t in texts]
    lines = head.split("\r\n")
    k = 0
    for i, line in enumerate(lines):
        fields = line.split("|")
        if line.startswith(";") or len(fields) < 36 or fields[35] == "":
            continue
        body = bodies[k].split("\r\n") if k < len(bodies) else []
        while len(fields) < 40:
            fields.append("")
        fields[34] = parameters(body)
        fields[39] = str(signature(body))
        lines[i] = "|".join(fields)
        k += 1
    open(path, "wb").write(("\r\n".join(lines) + sep + brains).encode("latin-1"))


if __name__ == "__main__":
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    for p in sys.argv[1:]:
        update(p)
