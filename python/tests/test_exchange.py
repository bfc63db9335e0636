"""Points read from files and trajectories written for other programs, as the
program and orvanel-calc read and write them."""

import os
import re

import numpy as np
import pytest

import orvanel

CURVE = [[0, 0], [100, 50], [200, 0], [300, 80], [400, 0]]


def write(tmp_path, name, text):
    p = tmp_path / name
    p.write_bytes(text.encode("utf-8"))
    return p


def test_a_french_spreadsheet_table_reads_as_points(tmp_path):
    path = write(tmp_path, "points.csv", "x;y;prec\n0;0;0\n12,5;-3,25;0,5\n\n# fin\n40;7;1\n")
    r = orvanel.read_points(path)
    np.testing.assert_array_equal(r["points"], [[0, 0], [12.5, -3.25], [40, 7]])
    np.testing.assert_array_equal(r["prec"], [0, 0.5, 1])
    assert r["types"] == ["poly", "poly", "poly"]
    assert r["points"].dtype == np.float64 and r["points"].shape == (3, 2)
    # What is read goes straight into compute.
    t = orvanel.compute(r["points"], types=r["types"], prec=r["prec"])
    np.testing.assert_array_equal(t.coef[:, 8], r["points"])


def test_the_exact_dxf_reads_back_its_passage_points(tmp_path):
    t = orvanel.compute(CURVE)
    path = tmp_path / "curve.DXF"
    t.to_dxf(str(path))
    text = path.read_text()
    assert text.count("\nSPLINE\n") == len(CURVE) - 1
    assert "$INSUNITS\n70\n4\n" in text
    # A spline without fit points gives its control points: cubic segments,
    # so every third one is a passage point (their ends merged).
    r = orvanel.read_points(path)
    assert "contrôle" in r["notes"]
    np.testing.assert_allclose(r["points"][::3], CURVE, rtol=0, atol=1e-9)
    assert len(r["points"]) == 3 * (len(CURVE) - 1) + 1


@pytest.mark.parametrize("name, text, reason", [
    ("bad.csv", "x,y\n1,2\n3,abc\n5,6\n", "ligne 3"),
    ("empty.csv", "", "aucun point"),
    ("binary.dxf", "\x00\x01\x02SECTION", "binaire"),
])
def test_bad_files_are_refused_with_their_reason(tmp_path, name, text, reason):
    with pytest.raises(ValueError, match=reason):
        orvanel.read_points(write(tmp_path, name, text))


def test_a_missing_file_is_refused():
    with pytest.raises(ValueError, match="absent.csv"):
        orvanel.read_points("/nonexistent/absent.csv")


def moves(text):
    return [tuple(float(v) for v in re.findall(r"[XY](-?[\d.]+)", line))
            for line in text.splitlines() if line.startswith("G1 ")]


def test_gcode_follows_the_tolerance_the_scale_and_the_feed(tmp_path):
    t = orvanel.compute(CURVE)
    fine, coarse, scaled = tmp_path / "fine.nc", tmp_path / "coarse.nc", tmp_path / "scaled.nc"
    t.to_gcode(fine, tolerance=0.001)
    t.to_gcode(coarse)
    t.to_gcode(scaled, tolerance=0.002, scale=2.0, feed=1500)
    f, c, s = fine.read_text(), coarse.read_text(), scaled.read_text()
    for text in (f, c, s):
        assert text.splitlines()[4:7] == ["G21", "G90", "G17"]
        assert text.rstrip().endswith("M2")
    assert "(Document : fine.nc)" in f and "(Tolerance de corde : 0.001 mm)" in f
    assert "(Schema : C2," in f
    assert len(moves(f)) > 2 * len(moves(c))
    assert " F600\n" in c and " F1500\n" in s
    # Twice the scale at twice the tolerance: the same chords, twice as long.
    np.testing.assert_allclose(np.array(moves(s)), 2 * np.array(moves(f)), atol=2e-3)
    # The last block ends at the last point, y flipped.
    assert moves(c)[-1] == (400.0, 0.0)
    # Every block's end lies on the curve.
    curve = t.sample_arc(20000) * [1, -1]
    ends = np.array(moves(c))
    gaps = np.min(np.linalg.norm(ends[:, None, :] - curve[None, :, :], axis=2), axis=1)
    assert gaps.max() < 0.05


def test_bad_exports_are_refused(tmp_path):
    t = orvanel.compute(CURVE)
    for kw, reason in [({"tolerance": 0}, "tol"), ({"scale": -1}, "chelle"), ({"feed": float("nan")}, "vitesse|avance")]:
        with pytest.raises(ValueError, match=reason):
            t.to_gcode(tmp_path / "x.nc", **kw)
    with pytest.raises(ValueError, match="moins de deux points"):
        orvanel.compute([[1, 2]]).to_dxf(tmp_path / "one.dxf")
    assert not os.path.exists(tmp_path / "one.dxf")
    with pytest.raises(OSError):
        t.to_dxf(tmp_path / "no" / "such" / "dir.dxf")
    with pytest.raises(ValueError, match="tolerance must be a number"):
        t.to_gcode(tmp_path / "x.nc", tolerance="fine")
