"""The module gives orvanel-calc's numbers, bit for bit."""

import math

import numpy as np
import pytest

import orvanel
from conftest import assert_same_doubles, kwargs_of

P3 = [[0, 0], [40, 30], [90, 10]]
P4 = [[0, 0], [40, 30], [90, 10], [130, 60]]
P8 = [[0, 0], [40, 30], [80, 70], [120, 60], [170, 90], [210, 40], [260, 55], [300, 10]]
P9 = [[10.5, 3.25], [52, 40], [95, 71], [140, 66], [180, 100], [230, 48], [270, 60], [320, 20], [350, 35]]
R = [5 * math.cos(math.radians(a)) + 3 for a in (10, 70, 150)], [5 * math.sin(math.radians(a)) + 4 for a in (10, 70, 150)]
ARC = [[x, y] for x, y in zip(*R)]
TANGENTS = {"start_tangent": [0.6, -0.8], "end_tangent": [1.0, 0.25]}
PREC = [0.0, 2.0, 1.5, 3.0, 0.5, 2.5, 1.0, 0.0]

CASES = {
    "single point": {"points": [[5, 7]]},
    "chord": {"points": [[0, 0], [10, 5]]},
    "parabola": {"points": P3, "settings": {"start": "zerocurv"}},
    "C2": {"points": P8},
    "C2 tangent ends": {"points": P8, **TANGENTS, "settings": {"start": "tangent", "end": "tangent"}},
    "C2 zero curvature": {"points": P8, "settings": {"start": "zerocurv", "end": "zerocurv"}},
    "C2 smooth": {"points": P8, "prec": PREC, "settings": {"continuity": "C2_smooth", "cliss": 0.3}},
    "C2 smooth tangent": {"points": P8, "prec": PREC, **TANGENTS,
                          "settings": {"continuity": "C2_smooth", "start": "tangent", "end": "zerocurv"}},
    **{f"C3 bi {o}": {"points": P3, **TANGENTS, "settings": {"continuity": "C3", "start": "tangent", "bi_option": o}}
       for o in range(3)},
    **{f"C3 tri {o}": {"points": P4, "settings": {"continuity": "C3", "tri_option": o}} for o in range(4)},
    **{f"C3 n {o}": {"points": P9, "settings": {"continuity": "C3", "n_option": o, "c1n1": 2.5, "cmuc": 0.3}}
       for o in range(11)},
    "C3 tangent ends": {"points": P8, **TANGENTS, "settings": {"continuity": "C3", "start": "tangent", "end": "tangent"}},
    **{f"C3 smooth n {o}": {"points": P8, "prec": PREC, "settings": {"continuity": "C3_smooth", "n_option": o,
                                                                       "cliss": 0.7, "cmuc": 0.4}}
       for o in (8, 9, 10)},
    **{f"lines {c}": {"points": P8, "types": ["poly", "line", "poly", "poly", "line", "poly", "poly", "poly"],
                      "prec": PREC, "settings": {"continuity": c}}
       for c in ("C2", "C2_smooth", "C3", "C3_smooth", "C2_tol", "C3_tol")},
    **{f"arc {c}": {"points": P8, "types": ["poly", "poly", "circle", "circle", "poly", "poly", "line", "poly"],
                    "prec": PREC, "settings": {"continuity": c, "end": "zerocurv"}}
       for c in ("C2", "C2_smooth", "C3", "C3_smooth", "C2_tol", "C3_tol")},
    "C2 tolerance": {"points": P8, "prec": PREC, "settings": {"continuity": "C2_tol"}},
    **{f"C3 tolerance n {o}": {"points": P8, "prec": PREC, "settings": {"continuity": "C3_tol", "n_option": o,
                                                                         "cmuc": 0.4}}
       for o in (8, 9, 10)},
    "C3 tolerance interpolating scheme": {"points": P8, "prec": PREC, "settings": {"continuity": "C3_tol",
                                                                                    "n_option": 2}},
    "arc alone": {"points": ARC, "types": ["circle", "circle", "poly"]},
    "degrees kept": {"points": P8, "types": [5, 6, 4, 5, 5, 5, 6, 7], "start_tangent": [1.0, 0.5],
                     "settings": {"continuity": "C3"}},
    "zero start tangent": {"points": P3, "start_tangent": [0, 0], "settings": {"start": "tangent"}},
}


@pytest.mark.parametrize("doc", CASES.values(), ids=CASES.keys())
def test_every_field_and_sample_equals_the_tool(calc, doc):
    status, out, err = calc({**doc, "samples": 50, "arc_samples": 40, "curvature": 30})
    assert status == 0, err
    t = orvanel.compute(doc["points"], **kwargs_of(doc))

    nodes = out["nodes"]
    assert_same_doubles(t.ulen, out["ulen"])
    assert_same_doubles(t.slen, out["slen"])
    np.testing.assert_array_equal(t.types, [n["type"] for n in nodes])
    for field in ("u0", "len", "prec"):
        assert_same_doubles(getattr(t, field), [n[field] for n in nodes])
    assert_same_doubles(t.coef, [n["coef"] for n in nodes])
    assert_same_doubles(t.sample(50), out["samples"])
    assert_same_doubles(t.sample_arc(40), out["arc_samples"])

    nan = lambda v: math.nan if v is None else v  # noqa: E731
    assert_same_doubles(t.curvature(30), [[nan(v) for v in row] for row in out["curvature"]])
    j = t.joints()
    np.testing.assert_array_equal(j["node"], [o["node"] for o in out["joints"]])
    assert_same_doubles(j["s"], [o["s"] for o in out["joints"]])
    for key in ("kappa", "dkappa_ds"):
        expected = np.reshape([[nan(v) for v in o[key]] for o in out["joints"]], (-1, 2))
        assert_same_doubles(j[key], expected)
