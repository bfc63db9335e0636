#!/usr/bin/env python3
"""Mutation run of orvanel-calc: a measuring tool, not a test of the suite.

Usage:
    python3 scripts/mutate-calc.py PATH/TO/orvanel-calc COUNT SEED [--jobs N] [--timeout S] [--save DIR]
    python3 scripts/mutate-calc.py PATH/TO/orvanel-calc COUNT SEED --dump INDEX   (prints document INDEX)

Document i depends only on SEED and i, so a run is reproduced by the same
arguments and one document by --dump. Each document starts from a valid one
(random points of several shapes, every continuity and end condition, the
options and weights, lines, arcs, kept degrees, tangents, radii, samples,
curvature, the editor keys), then is mutated: extreme or wrong-typed values,
removed, added and repeated keys, repeated, near-coincident and
near-collinear points, long point lists, then now and then its text is
truncated, its bytes flipped or deeply nested. A few documents are left
as generated.

Each document goes to orvanel-calc on standard input (one in ten through a
file argument) with a timeout. Reported as faults: an exit status other than
0 or 2, a signal, a timeout, sanitizer output on standard error, status 2
whose standard error is not exactly one line or whose standard output is not
empty, status 0 with anything on standard error or an output that is not a
JSON document of finite numbers. The exit status of the script is 1 when
there is a fault.

For a sanitizer build, ASAN_OPTIONS and UBSAN_OPTIONS are set (unless
already set) so that any report ends the process with a failure; refused
allocations return null (as in the test programs) so that a computation too
large is refused as the tool does outside the sanitizers, and one allocation
is capped at 2 GiB so that the run stays within the machine.
"""

import argparse
import collections
import functools
import json
import math
import multiprocessing
import os
import random
import re
import subprocess
import sys
import tempfile
import time


class Raw:
    """A token written as is (numbers JSON cannot hold, invalid ones)."""

    def __init__(self, text):
        self.text = text


class Pairs:
    """An object written from a list of pairs, so a key may repeat."""

    def __init__(self, pairs):
        self.pairs = pairs


def dump(v, rng, out):
    """Writes v as JSON text, with spacing that varies."""
    sp = rng.choice(["", " ", " ", "\n", "\t", "  "])
    if isinstance(v, Raw):
        out.append(v.text)
    elif v is None:
        out.append("null")
    elif v is True:
        out.append("true")
    elif v is False:
        out.append("false")
    elif isinstance(v, int):
        out.append(str(v))
    elif isinstance(v, float):
        if math.isnan(v):
            out.append("NaN")
        elif math.isinf(v):
            out.append("Infinity" if v > 0 else "-Infinity")
        else:
            out.append(repr(v))
    elif isinstance(v, str):
        out.append(json.dumps(v, ensure_ascii=rng.random() < 0.5))
    elif isinstance(v, (list, tuple)):
        out.append("[")
        for i, e in enumerate(v):
            if i:
                out.append("," + sp)
            dump(e, rng, out)
        out.append("]")
    elif isinstance(v, (dict, Pairs)):
        pairs = v.pairs if isinstance(v, Pairs) else list(v.items())
        out.append("{" + sp)
        for i, (k, e) in enumerate(pairs):
            if i:
                out.append("," + sp)
            out.append(json.dumps(k) + ":" + sp)
            dump(e, rng, out)
        out.append(sp + "}")
    else:
        raise TypeError(type(v))


# --- Valid documents ---------------------------------------------------------

CONTINUITIES = ["C2", "C2_smooth", "C3", "C3_smooth", "C2_tol", "C3_tol"]
ENDS = ["none", "zerocurv", "tangent"]


def make_points(rng, n):
    shape = rng.randrange(8)
    pts = []
    if shape == 0:  # window pixels
        pts = [[float(rng.randrange(800)), float(rng.randrange(600))] for _ in range(n)]
    elif shape == 1:  # a small grid: repeated and collinear points likely
        pts = [[300.0 + rng.randrange(4), 200.0 + rng.randrange(4)] for _ in range(n)]
    elif shape == 2:  # fractional, anywhere within the bound
        s = 10.0 ** rng.uniform(-3, 7)
        pts = [[rng.uniform(-s, s), rng.uniform(-s, s)] for _ in range(n)]
    elif shape == 3:  # on a circle
        r = 10.0 ** rng.uniform(-5, 6)
        a0 = rng.uniform(0, 6.3)
        step = rng.uniform(0.05, 2.0)
        pts = [[r * math.cos(a0 + i * step), r * math.sin(a0 + i * step)] for i in range(n)]
    elif shape == 4:  # a zigzag of varying chords
        x = 0.0
        for i in range(n):
            x += 10.0 ** rng.uniform(-4, 3)
            pts.append([x, (i % 2) * 10.0 ** rng.uniform(-4, 3)])
    elif shape == 5:  # a spiral
        for i in range(n):
            r = 1.0 + 3.0 * i
            pts.append([r * math.cos(0.7 * i), r * math.sin(0.7 * i)])
    elif shape == 6:  # chords of very different scales
        x = y = 0.0
        for _ in range(n):
            g = 10.0 ** rng.uniform(-6, 5)
            x += g * rng.uniform(-1, 1)
            y += g * rng.uniform(-1, 1)
            pts.append([x, y])
    else:  # a random walk in whole pixels
        x = y = 400
        for _ in range(n):
            x += rng.randint(-30, 30)
            y += rng.randint(-30, 30)
            pts.append([float(x), float(y)])
    # Keep the documented bound, and no two consecutive points equal.
    for p in pts:
        p[0] = max(-1e7, min(1e7, p[0]))
        p[1] = max(-1e7, min(1e7, p[1]))
    for i in range(1, len(pts)):
        if pts[i] == pts[i - 1]:
            pts[i] = [pts[i][0] + 1.0, pts[i][1] + 2.0]
    return pts


def make_document(rng):
    r = rng.random()
    n = 1 if r < 0.03 else rng.randint(2, 4) if r < 0.35 else rng.randint(5, 16) if r < 0.9 else rng.randint(17, 120)
    doc = {"points": make_points(rng, n)}
    if rng.random() < 0.6:
        types = []
        for _ in range(n):
            k = rng.random()
            types.append("poly" if k < 0.6 else "line" if k < 0.8 else rng.randint(1, 7))
        # Arcs: pairs of nodes followed by a third point, on a circle so that they hold.
        i = 0
        while i + 2 < n:
            a, c = doc["points"][i], doc["points"][i + 2]
            if rng.random() < 0.3 and a != c:
                types[i] = types[i + 1] = "circle"
                mx, my = (a[0] + c[0]) / 2, (a[1] + c[1]) / 2
                dx, dy = c[0] - a[0], c[1] - a[1]
                bulge = rng.choice([0.5, 0.3, 0.1, -0.4, 1.5])
                doc["points"][i + 1] = [max(-1e7, min(1e7, mx - bulge * dy)), max(-1e7, min(1e7, my + bulge * dx))]
                # The scan for pairs goes on at the third point, which may start the next.
                i += rng.choice([2, 3])
            else:
                i += 1
        doc["types"] = types
    if rng.random() < 0.4:
        doc["prec"] = [0.0 if rng.random() < 0.5 else 10.0 ** rng.uniform(-3, 2) for _ in range(n)]
    if rng.random() < 0.4:
        doc["start_tangent"] = [rng.uniform(-50, 50), rng.uniform(-50, 50)]
    if rng.random() < 0.4:
        doc["end_tangent"] = [rng.uniform(-50, 50), rng.uniform(-50, 50)]
    if rng.random() < 0.85:
        s = {}
        for key, make in [
            ("start", lambda: rng.choice(ENDS)),
            ("end", lambda: rng.choice(ENDS)),
            ("continuity", lambda: rng.choice(CONTINUITIES)),
            ("bi_option", lambda: rng.randint(0, 2)),
            ("tri_option", lambda: rng.randint(0, 3)),
            ("n_option", lambda: rng.randint(0, 10)),
            ("c1n1", lambda: 0.0001 * 10.0 ** rng.uniform(0, 8)),
            ("cmuc", lambda: rng.choice([0.0, 1.0, rng.random()])),
            ("cliss", lambda: rng.choice([0.0, 1.0, rng.random()])),
        ]:
            if rng.random() < 0.7:
                s[key] = make()
        doc["settings"] = s
    for key in ("samples", "arc_samples", "curvature"):
        if rng.random() < 0.5:
            doc[key] = rng.choice([1, 2, 3, 10, 50, 200, rng.randint(1, 500)])
    if rng.random() < 0.15:
        doc["editor"] = {
            "c1n1": 1.0,
            "cmuc": 0.5,
            "cliss_c2": rng.random(),
            "cliss_c3": rng.random(),
            "n_radio": rng.randint(1007, 1017),
            "current": rng.randint(-1, n - 1),
            "start_code": rng.randint(-1, 1),
            "end_code": rng.randint(-1, 1),
            "path": "/tmp/x.json",
            "modified": rng.random() < 0.5,
        }
    return doc


# --- Mutations ---------------------------------------------------------------

EXTREME_NUMBERS = [
    0, 0.0, -0.0, Raw("-0"), Raw("-0.0e0"), 1e-100, -1e-100, 1e300, -1e300, 1e7, -1e7, 1e7 + 2.0, 10000000.000000002,
    9999999.999999998, 5e-324, -5e-324, 2.2250738585072014e-308, 1e-310, 1e-15, 1e-12, 1e-6, 0.9999999999999999,
    1.0000000000000002, Raw("1e999"), Raw("-1e400"), Raw("1e-400"), Raw("NaN"), Raw("Infinity"), Raw("-Infinity"),
    Raw("nan"), Raw("inf"), Raw("1."), Raw(".5"), Raw("+1"), Raw("01"), Raw("0x10"), Raw("1e"), Raw("1E5"), Raw("-"),
    Raw("1" * 400), Raw("0." + "0" * 400 + "1"), Raw("1" + "0" * 330 + ".0"),
    10**30, -(10**30), 2**31 - 1, 2**31, -(2**31) - 1, 2**53 + 1, 2**63 - 1, 2**63, -(2**63) - 1, 2**64, 10**400,
    -1, 1000000, 1000001, 3, 7, 8, 11, 1007, 1017, 1.5, 2.0, -2.0,
]
WRONG_VALUES = [
    None, True, False, "", "NaN", "inf", "1", "poly", "circle", "C3", [], [1], [1, 2, 3], [[1, 2]], {}, {"x": 1},
    [None, None], ["1", "2"], [[0, 0], [1, 1]],
]
ALL_KEYS = ["points", "types", "prec", "start_tangent", "end_tangent", "settings", "samples", "arc_samples",
            "curvature", "editor"]
SETTING_KEYS = ["start", "end", "continuity", "bi_option", "tri_option", "n_option", "c1n1", "cmuc", "cliss"]


def containers(v):
    """Every (container, key) below v, with the leaf's path."""
    if isinstance(v, dict):
        for k in list(v):
            yield v, k
            yield from containers(v[k])
    elif isinstance(v, list):
        for i in range(len(v)):
            yield v, i
            yield from containers(v[i])


def pick_slot(rng, doc, leaves_only=False, numbers_only=False):
    slots = []
    for c, k in containers(doc):
        e = c[k]
        if numbers_only and not (isinstance(e, (int, float)) and not isinstance(e, bool)):
            continue
        if leaves_only and isinstance(e, (dict, list)):
            continue
        slots.append((c, k))
    return rng.choice(slots) if slots else None


def point_list(doc):
    pts = doc.get("points")
    if isinstance(pts, list) and pts and all(isinstance(p, list) and len(p) == 2 and
                                            all(isinstance(x, float) for x in p) for p in pts):
        return pts
    return None


def resize_parallel(doc, i, insert, rng):
    """Keeps types and prec one per point (most of the time)."""
    if rng.random() < 0.2:
        return
    for key, filler in (("types", "poly"), ("prec", 0.0)):
        a = doc.get(key)
        if isinstance(a, list) and i <= len(a):
            if insert:
                a.insert(i, a[i - 1] if i > 0 and rng.random() < 0.5 else filler)
            elif i < len(a):
                del a[i]


def mutate(rng, doc):
    op = rng.randrange(22)
    pts = point_list(doc)
    if op <= 3:  # a number to an extreme
        s = pick_slot(rng, doc, numbers_only=True)
        if s:
            s[0][s[1]] = rng.choice(EXTREME_NUMBERS)
    elif op == 4:  # any value to a wrong type
        s = pick_slot(rng, doc)
        if s:
            s[0][s[1]] = rng.choice(WRONG_VALUES + EXTREME_NUMBERS)
    elif op == 5:  # a key removed
        objs = [doc] + [v for v in (doc.get("settings"), doc.get("editor")) if isinstance(v, dict)]
        o = rng.choice(objs)
        if o:
            del o[rng.choice(list(o))]
    elif op == 6:  # a key added, known or not, in any object
        o = rng.choice([doc, doc.setdefault("settings", {}) if isinstance(doc.get("settings", {}), dict) else doc])
        key = rng.choice(ALL_KEYS + SETTING_KEYS + ["colour", "", "points ", "Points", "n_radio", "\u00e9"])
        o[key] = rng.choice(WRONG_VALUES + EXTREME_NUMBERS + ["tangent", "zerocurv", "C2_smooth"])
    elif op == 7 and pts:  # a point repeated
        i = rng.randrange(len(pts))
        pts.insert(i + 1, list(pts[i]))
        resize_parallel(doc, i + 1, True, rng)
    elif op == 8 and pts and len(pts) >= 2:  # a point next to its neighbour
        i = rng.randrange(len(pts) - 1)
        g = 10.0 ** rng.uniform(-17, -4)
        rel = rng.random() < 0.5
        a = pts[i]
        pts[i + 1] = [a[0] + (g * max(abs(a[0]), 1.0) if rel else g), a[1] - (g if rng.random() < 0.5 else 0.0)]
    elif op == 9 and pts and len(pts) >= 3:  # a point almost on the line of its neighbours
        i = rng.randrange(len(pts) - 2)
        a, c = pts[i], pts[i + 2]
        t = rng.choice([0.5, rng.random(), 2.0, -1.0])
        off = 10.0 ** rng.uniform(-300, -3) * rng.choice([1, -1])
        pts[i + 1] = [a[0] + t * (c[0] - a[0]) + off, a[1] + t * (c[1] - a[1]) - off]
    elif op == 10 and pts:  # every point scaled
        f = rng.choice([1e-300, 1e-100, 1e-20, 1e-9, 1e-6, 1e3, 1e6, 1e7, 1.5e7])
        for p in pts:
            p[0] *= f
            p[1] *= f
    elif op == 11 and pts:  # a point removed
        i = rng.randrange(len(pts))
        del pts[i]
        resize_parallel(doc, i, False, rng)
    elif op == 12:  # types changed: arcs that break, degrees out of range
        n = len(pts) if pts else 3
        t = doc.setdefault("types", ["poly"] * n)
        if isinstance(t, list) and t:
            for _ in range(rng.randint(1, 3)):
                t[rng.randrange(len(t))] = rng.choice(["circle", "circle", "line", "poly", 0, 8, -1, -2, 1, 7, "Circle"])
    elif op == 13 and pts:  # a long point list
        n = rng.choice([200, 500, 1000, 2000, 4000])
        src = [list(p) for p in pts]
        while len(pts) < n:
            dx, dy = rng.uniform(1, 50), rng.uniform(-20, 20)
            base = pts[-1]
            pts.append([base[0] + dx, base[1] + dy] if rng.random() < 0.7 else list(rng.choice(src)))
        for k in ("types", "prec"):
            if isinstance(doc.get(k), list):
                if rng.random() < 0.5:
                    del doc[k]
                else:
                    a = doc[k]
                    while len(a) < len(pts):
                        a.append(rng.choice(a) if a else "poly")
    elif op == 14:  # a repeated key
        o = doc if rng.random() < 0.6 or not isinstance(doc.get("settings"), dict) else doc["settings"]
        if o:
            k = rng.choice(list(o))
            pairs = list(o.items())
            pairs.insert(rng.randrange(len(pairs) + 1), (k, o[k]))
            rep = Pairs(pairs)
            if o is doc:
                return rep
            doc["settings"] = rep
    elif op == 15:  # sample counts at their ends
        doc[rng.choice(["samples", "arc_samples", "curvature"])] = rng.choice(
            [0, 1, 1000000, 1000001, -1, 2**31, 1.0, 1e6, "1", 100000])
    elif op == 16:  # tangents degenerate or huge
        doc[rng.choice(["start_tangent", "end_tangent"])] = rng.choice(
            [[0.0, 0.0], [1e300, 1e300], [-0.0, 5e-324], [1e-300, 0.0], [1e7, -1e7], [1.0]])
        doc.setdefault("settings", {}) if isinstance(doc.get("settings", {}), dict) else None
        if isinstance(doc.get("settings"), dict):
            doc["settings"][rng.choice(["start", "end"])] = "tangent"
    elif op == 17:  # radii extreme
        n = len(pts) if pts else 2
        doc["prec"] = [rng.choice([0.0, 1e300, 1e-300, 1e7, 5.0, -0.0, 1e-6]) for _ in range(n)]
    elif op == 18:  # weights at and past their ends
        if isinstance(doc.get("settings", {}), dict):
            s = doc.setdefault("settings", {})
            s[rng.choice(["c1n1", "cmuc", "cliss"])] = rng.choice(
                [0.0, -0.0, 1.0, -1.0, 1e-300, 1e300, 2.0, 0.0001, 1e4, -1e-300, 5e-324])
            s["continuity"] = rng.choice(CONTINUITIES)
    elif op == 19:  # the whole document or a top value replaced
        if rng.random() < 0.3:
            return rng.choice(WRONG_VALUES + [Raw(""), Raw("{}"), 1])
        doc["points"] = rng.choice(WRONG_VALUES + [[[0.0, 0.0]], [[0.0, 0.0, 0.0]], [[[0.0, 0.0]]]])
    elif op == 20 and pts:  # coordinates just inside and past the bound
        p = rng.choice(pts)
        p[rng.randrange(2)] = rng.choice([1e7, -1e7, 10000000.000000002, -10000000.000000002, 9999999.999999998])
    elif op == 21 and pts and len(pts) >= 3:  # an arc over nearly equal or nearly collinear points
        i = rng.randrange(len(pts) - 2)
        t = doc.get("types")
        if not isinstance(t, list) or len(t) != len(pts):
            t = doc["types"] = ["poly"] * len(pts)
        t[i] = t[i + 1] = "circle"
        a = pts[i]
        g = 10.0 ** rng.uniform(-14, -5)
        if rng.random() < 0.5:
            pts[i + 1] = [a[0] + g, a[1] + g]
        else:
            c = pts[i + 2]
            pts[i + 1] = [(a[0] + c[0]) / 2 + g, (a[1] + c[1]) / 2]
    return doc


def mutate_text(rng, text):
    b = bytearray(text.encode("utf-8"))
    op = rng.randrange(9)
    if op == 0 and b:  # truncated
        del b[rng.randrange(len(b)):]
    elif op == 1 and b:  # bits flipped
        for _ in range(rng.randint(1, 8)):
            b[rng.randrange(len(b))] ^= 1 << rng.randrange(8)
    elif op == 2:  # odd bytes inserted
        for _ in range(rng.randint(1, 4)):
            b.insert(rng.randrange(len(b) + 1), rng.choice([0, 1, 9, 10, 13, 0x7F, 0x80, 0xC0, 0xFF, 0xFE, 0x22, 0x5C]))
    elif op == 3 and b:  # a range removed or repeated
        i = rng.randrange(len(b))
        j = min(len(b), i + rng.randint(1, 40))
        if rng.random() < 0.5:
            del b[i:j]
        else:
            b[i:i] = b[i:j]
    elif op == 4 and b:  # a digit replaced
        digits = [i for i, c in enumerate(b) if 0x30 <= c <= 0x39]
        if digits:
            b[rng.choice(digits)] = ord(rng.choice("e.-+xE0"))
    elif op == 5:  # deep nesting
        # Nested objects stay shallower: the reader's memory grows with the
        # square of their depth (about 1 GB at 30000 levels).
        d = rng.choice([100, 1000, 10000, 100000])
        inner = rng.choice(["[" * d + "]" * d, '{"a":' * min(d, 5000) + "1" + "}" * min(d, 5000), "[" * d])
        b = bytearray(('{"points": [[0, 0], [1, 1]], "editor": {"x": ' + inner + "}}").encode())
    elif op == 6:  # byte order mark, trailing text
        b = bytearray(rng.choice([b"\xef\xbb\xbf", b""])) + b + bytearray(rng.choice([b" x", b"{}", b"\x00", b"\n\n"]))
    elif op == 7:  # a long string
        b = bytearray(b'{"points": [[0, 0], [1, 1]], "editor": {"path": "' + b"\\u00e9" * rng.choice([10, 100000]) + b'"}}')
    elif op == 8:  # an escape cut or unpaired surrogate
        b = bytearray(('{"points": [[0, 0], [1, 1]], "editor": {"path": "' +
                       rng.choice(["\\ud800", "\\udc00x", "\\u12", "\\", "\\u0000"]) + '"}}').encode())
    return bytes(b)


def document(seed, index):
    """The text of document index of the run with seed, and what it was made of."""
    rng = random.Random(seed * 1000003 + index)
    doc = make_document(rng)
    kind = "valid"
    if rng.random() >= 0.05:
        kind = "mutated"
        for _ in range(rng.choice([1, 1, 1, 2, 2, 3, 5])):
            doc = mutate(rng, doc)
            if not isinstance(doc, (dict, Pairs)):
                break
            if isinstance(doc, Pairs):
                break
    out = []
    dump(doc, rng, out)
    text = "".join(out)
    if kind == "mutated" and rng.random() < 0.15:
        kind = "text"
        return mutate_text(rng, text), kind, rng.random() < 0.1
    return text.encode("utf-8"), kind, rng.random() < 0.1


# --- Running -----------------------------------------------------------------

SANITIZER = re.compile(rb"AddressSanitizer|UndefinedBehaviorSanitizer|LeakSanitizer|runtime error:|==\d+==ERROR")


def finite_json(data):
    def no_constant(name):
        raise ValueError("non-finite constant " + name)

    def number(s):
        v = float(s)
        if not math.isfinite(v):
            raise ValueError("non-finite number " + s)
        return v

    return json.loads(data, parse_constant=no_constant, parse_float=number, parse_int=number)


def run_one(calc, seed, index, timeout=60.0):
    text, kind, as_file = document(seed, index)
    args = [calc]
    path = None
    if as_file:
        fd, path = tempfile.mkstemp(prefix="mutate-calc-", suffix=".json")
        with os.fdopen(fd, "wb") as f:
            f.write(text)
        args.append(path)
    start = time.monotonic()
    try:
        if as_file:
            p = subprocess.run(args, stdin=subprocess.DEVNULL, capture_output=True, timeout=timeout)
        else:
            p = subprocess.run(args, input=text, capture_output=True, timeout=timeout)
    except subprocess.TimeoutExpired:
        return index, kind, "timeout", "timeout after %g s" % timeout, "", time.monotonic() - start
    finally:
        if path:
            os.unlink(path)
    elapsed = time.monotonic() - start
    status = p.returncode
    fault = None
    if status < 0:
        fault = "signal %d" % -status
    elif status not in (0, 2):
        fault = "status %d" % status
    elif SANITIZER.search(p.stderr):
        fault = "sanitizer output"
    elif status == 2:
        if p.stdout:
            fault = "status 2 with standard output"
        elif not p.stderr.endswith(b"\n") or p.stderr.count(b"\n") != 1 or len(p.stderr) < 2:
            fault = "status 2 without exactly one line on standard error"
    else:
        if p.stderr:
            fault = "status 0 with standard error"
        else:
            try:
                out = finite_json(p.stdout)
                if not isinstance(out, dict) or not {"ulen", "slen", "nodes"} <= set(out):
                    fault = "status 0 without ulen, slen and nodes"
            except ValueError as e:
                fault = "status 0 output: %s" % str(e)[:200]
    # Only what the tally needs goes back: the refusal's kind, or the whole
    # standard error of a fault.
    detail = p.stderr.decode("utf-8", "replace")[:4000] if fault else reason_of(p.stderr) if status == 2 else ""
    return index, kind, "status %d" % status, fault, detail, elapsed


def reason_of(stderr):
    """A refusal's line without its numbers, to tally them by kind."""
    line = stderr.decode("utf-8", "replace").strip()
    line = re.sub(r'"[^"]*"', '"_"', line)
    line = re.sub(r"[-+]?\d[\d.e+-]*", "N", line)
    return line[:110]


def main():
    ap = argparse.ArgumentParser(description="Mutation run of orvanel-calc (see the top of this file).")
    ap.add_argument("calc")
    ap.add_argument("count", type=int)
    ap.add_argument("seed", type=int)
    ap.add_argument("--jobs", type=int, default=6)
    ap.add_argument("--timeout", type=float, default=60.0)
    ap.add_argument("--save", default=None, help="directory where the documents of faults are written")
    ap.add_argument("--dump", type=int, default=None, help="print document DUMP and stop")
    a = ap.parse_args()

    if a.dump is not None:
        text, kind, as_file = document(a.seed, a.dump)
        sys.stdout.buffer.write(text)
        sys.stderr.write("(%s document%s)\n" % (kind, ", given as a file" if as_file else ""))
        return 0

    os.environ.setdefault("ASAN_OPTIONS", "halt_on_error=1:detect_leaks=1:allocator_may_return_null=1:"
                                          "max_allocation_size_mb=2048")
    os.environ.setdefault("UBSAN_OPTIONS", "halt_on_error=1:print_stacktrace=1")
    calc = os.path.abspath(a.calc)
    statuses = collections.Counter()
    kinds = collections.Counter()
    reasons = collections.Counter()
    faults = []
    slowest = (0.0, -1)
    start = time.monotonic()
    # Processes, not threads: checking a long output takes the interpreter a while.
    work = functools.partial(run_one, calc, a.seed, timeout=a.timeout)
    with multiprocessing.Pool(a.jobs) as pool:
        for done, result in enumerate(pool.imap_unordered(work, range(a.count), chunksize=4), 1):
            index, kind, status, fault, detail, elapsed = result
            statuses[status] += 1
            kinds[(kind, status)] += 1
            slowest = max(slowest, (elapsed, index))
            if status == "status 2" and not fault:
                reasons[detail] += 1
            if fault:
                faults.append((index, status, fault, detail))
                print("FAULT document %d (%s): %s" % (index, status, fault), flush=True)
                print(detail, flush=True)
                if a.save:
                    os.makedirs(a.save, exist_ok=True)
                    with open(os.path.join(a.save, "doc-%d.json" % index), "wb") as out:
                        out.write(document(a.seed, index)[0])
            if done % 2000 == 0:
                print("%d documents, %.0f s" % (done, time.monotonic() - start), flush=True)
    total = time.monotonic() - start

    print("orvanel-calc: %s" % calc)
    print("documents: %d, seed %d, jobs %d, timeout %g s, wall time %.1f s" % (a.count, a.seed, a.jobs, a.timeout, total))
    print("ASAN_OPTIONS=%s" % os.environ["ASAN_OPTIONS"])
    print("UBSAN_OPTIONS=%s" % os.environ["UBSAN_OPTIONS"])
    print("slowest document: %d (%.2f s)" % (slowest[1], slowest[0]))
    print("exit statuses:")
    for s, c in sorted(statuses.items()):
        print("  %-10s %d" % (s, c))
    print("by document kind:")
    for (k, s), c in sorted(kinds.items()):
        print("  %-8s %-10s %d" % (k, s, c))
    print("refusals (status 2) by message, numbers and names elided, most frequent first:")
    for r, c in reasons.most_common(40):
        print("  %6d  %s" % (c, r))
    if len(reasons) > 40:
        print("  ... %d other messages, %d refusals" % (len(reasons) - 40, sum(c for _, c in reasons.most_common()[40:])))
    print("faults: %d" % len(faults))
    for index, status, fault, _ in sorted(faults):
        print("  document %d: %s (%s)" % (index, fault, status))
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
