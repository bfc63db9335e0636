"""Documents computed as orvanel-calc computes them: orvanel.load(path) and
orvanel.compute_document(dict), the scheme options by their dialog labels,
and the module's version."""

import json
import os
import subprocess

import numpy as np
import pytest

import orvanel
from conftest import assert_same_doubles, kwargs_of

P9 = [[10.5, 3.25], [52, 40], [95, 71], [140, 66], [180, 100], [230, 48], [270, 60], [320, 20], [350, 35]]

# A document as the program saves it: its "editor" object, degrees kept,
# the options by number; and tool documents with the options by label.
DOCUMENTS = {
    "saved by the program": {
        "points": P9[:5], "types": ["poly", "line", 5, 6, "poly"], "prec": [0, 1, 2, 1, 0],
        "start_tangent": [1, 0.5], "end_tangent": [0, 0],
        "settings": {"continuity": "C3_smooth", "start": "tangent", "end": "none", "bi_option": 1,
                     "tri_option": 2, "n_option": 9, "c1n1": 1.0, "cmuc": 0.25, "cliss": 0.75},
        "editor": {"n_radio": 1016, "c1n1": 1.0, "cmuc": 0.25, "cliss_c2": 0.5, "cliss_c3": 0.75, "current": 2},
    },
    "labels": {"points": P9, "settings": {"continuity": "C3", "n_option": "degré 65..6 minL", "c1n1": 2.5}},
    "two segments by label": {"points": P9[:3], "settings": {"continuity": "C3", "bi_option": "Cf. N-segm."}},
    "three segments by label": {"points": P9[:4], "settings": {"continuity": "C3", "tri_option": "degré 6-4-5"}},
}


def assert_same_trajectory(t, out):
    assert_same_doubles(t.ulen, out["ulen"])
    assert_same_doubles(t.slen, out["slen"])
    np.testing.assert_array_equal(t.types, [n["type"] for n in out["nodes"]])
    assert_same_doubles(t.coef, [n["coef"] for n in out["nodes"]])
    assert_same_doubles(t.sample(50), out["samples"])


@pytest.mark.parametrize("doc", DOCUMENTS.values(), ids=DOCUMENTS.keys())
def test_load_and_compute_document_give_the_tools_numbers(calc, tmp_path, doc):
    status, out, err = calc({**doc, "samples": 50})
    assert status == 0, err
    path = tmp_path / "courbe.json"
    path.write_text(json.dumps(doc), encoding="utf-8")
    for t in (orvanel.load(path), orvanel.load(str(path)), orvanel.compute_document(doc)):
        assert_same_trajectory(t, out)


def test_options_by_label_are_the_options_by_number():
    labels = {
        "bi_option": ["Cf. N-segm.", "degré 5-6", "degré 6-5"],
        "tri_option": ["Cf. N-segm.", "degré 5-4-6", "degré 5-5-5", "degré 6-4-5"],
        "n_option": ["degré 64..45", "degré 54..46", "degré 6 minC", "degré 5 minC", "degré 65..6 minC",
                     "degré 6 min L", "degré 5 minL", "degré 65..6 minL", "degré 6 minL-C", "degré 5 minL-C",
                     "degré 65..6 minL-C"],
    }
    points = {"bi_option": P9[:3], "tri_option": P9[:4], "n_option": P9}
    for key, names in labels.items():
        for number, label in enumerate(names):
            a = orvanel.compute(points[key], continuity="C3", **{key: label})
            b = orvanel.compute(points[key], continuity="C3", **{key: number})
            assert_same_doubles(a.coef, b.coef)
    with pytest.raises(ValueError, match=r'n_option: unknown name "degré 7 minC"'):
        orvanel.compute(P9, n_option="degré 7 minC")


def test_refusals_are_the_tools(calc, tmp_path):
    bad = {"points": [[0, 0], [5, 5], [5, 5]]}
    status, _, err = calc(bad)
    assert status == 2
    with pytest.raises(ValueError) as e:
        orvanel.compute_document(bad)
    assert str(e.value) in err
    # a file the tool reads as it reads it: refused or computed alike
    for name, data in (("virgule.json", b'{"points": [[0, 0], [1, 1]],}'),
                       ("nul.json", b'{"points": [[0, 0], [1, 1]]}\x00junk')):
        path = tmp_path / name
        path.write_bytes(data)
        p = subprocess.run([os.environ["ORVANEL_CALC"], str(path)], capture_output=True, text=True)
        if p.returncode == 2:
            with pytest.raises(ValueError) as e:
                orvanel.load(path)
            assert str(e.value) in p.stderr
        else:
            assert p.returncode == 0, p.stderr
            assert_same_doubles(orvanel.load(path).ulen, json.loads(p.stdout)["ulen"])
    with pytest.raises(OSError):
        orvanel.load(tmp_path / "absent.json")
    with pytest.raises(ValueError, match="JSON object"):
        orvanel.compute_document([[0, 0], [1, 1]])
    with pytest.raises(ValueError):
        orvanel.compute_document({"points": [[0, 0], [float("nan"), 1]]})


def test_version_is_the_tools():
    path = os.environ["ORVANEL_CALC"]
    out = subprocess.run([path, "--version"], capture_output=True, text=True, check=True).stdout
    assert out == f"orvanel-calc {orvanel.__version__}\n"
