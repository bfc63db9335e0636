"""Shapes, dtypes and array-likes of the module's arrays, and the evaluation
at given parameters."""

import numpy as np
import pytest

import orvanel
from conftest import assert_same_doubles

POINTS = [[0, 0], [40, 30], [80, 70], [120, 60], [170, 90]]
TYPES = ["poly", "line", "poly", "poly", "poly"]


@pytest.fixture(scope="module")
def traj():
    return orvanel.compute(POINTS, types=TYPES, prec=[0, 1, 2, 1, 0], continuity="C3_smooth")


def test_shapes_and_dtypes_of_every_array(traj):
    n = len(POINTS)
    assert type(traj.ulen) is float and type(traj.slen) is float
    expected = {
        "types": ((n,), np.int64), "u0": ((n,), np.float64), "len": ((n,), np.float64),
        "prec": ((n,), np.float64), "coef": ((n, 9, 2), np.float64),
    }
    for name, (shape, dtype) in expected.items():
        a = getattr(traj, name)
        assert (a.shape, a.dtype) == (shape, dtype), name
    for a, shape in [(traj.sample(7), (8, 2)), (traj.sample_arc(3), (4, 2)), (traj.curvature(6), (7, 3)),
                     (traj.evaluate(1.5), (2,)), (traj.evaluate([1.0, 2.0, 3.0]), (3, 2)),
                     (traj.evaluate(np.ones((2, 3)), derivative=2), (2, 3, 2))]:
        assert (a.shape, a.dtype) == (shape, np.float64)
    j = traj.joints()
    assert sorted(j) == ["dkappa_ds", "kappa", "node", "s"]
    assert (j["node"].shape, j["node"].dtype) == ((n - 2,), np.int64)
    assert j["s"].shape == (n - 2,)
    assert j["kappa"].shape == j["dkappa_ds"].shape == (n - 2, 2)


def test_arrays_are_copies(traj):
    coef = traj.coef
    coef[:] = 0.0
    traj.u0[:] = -1.0
    assert traj.coef[1, 1, 0] != 0.0
    assert traj.u0[1] > 0.0


# Coordinates a float32 holds exactly, so every form gives the same doubles.
PTS = np.array(POINTS, dtype=np.float64) + 0.25
WIDE = np.zeros((len(POINTS), 4))
WIDE[:, ::2] = PTS
ARRAY_LIKES = {
    "list": PTS.tolist(),
    "tuple": tuple(map(tuple, PTS.tolist())),
    "float32": PTS.astype(np.float32),
    "int": np.array(POINTS, dtype=np.int32),
    "non-contiguous": WIDE[:, ::2],
    "fortran order": np.asfortranarray(PTS),
}


@pytest.mark.parametrize("points", ARRAY_LIKES.values(), ids=ARRAY_LIKES.keys())
def test_array_likes_give_the_same_trajectory(points):
    reference = PTS if not np.issubdtype(np.asarray(points).dtype, np.integer) else np.array(POINTS, float)
    kw = dict(types=TYPES, prec=[0, 1, 2, 1, 0], start_tangent=[1, 0], start="tangent", continuity="C2_smooth")
    expected = orvanel.compute(reference, **kw)
    for types, prec, tangent in [(TYPES, [0, 1, 2, 1, 0], [1, 0]),
                                 (tuple(TYPES), np.array([0, 1, 2, 1, 0], np.float32), (1, 0)),
                                 (np.array(TYPES), np.array([0, 1, 2, 1, 0], np.int64), np.array([1.0, 0.0]))]:
        t = orvanel.compute(points, **{**kw, "types": types, "prec": prec, "start_tangent": tangent})
        assert_same_doubles(t.coef, expected.coef)
        assert_same_doubles(t.sample(20), expected.sample(20))


def test_degrees_as_an_integer_array():
    kw = dict(start_tangent=[1.0, 0.5], continuity="C3")
    assert_same_doubles(orvanel.compute(PTS, types=np.array([5, 6, 4, 5, 5]), **kw).coef,
                        orvanel.compute(PTS, types=[5, 6, 4, 5, 5], **kw).coef)


def test_evaluate_at_the_sample_parameters_gives_the_samples(traj):
    n = 37
    u = np.arange(n + 1) * (traj.ulen / n)
    assert_same_doubles(traj.evaluate(u), traj.sample(n))
    # The order of the parameters does not matter.
    perm = np.random.default_rng(3).permutation(n + 1)
    assert_same_doubles(traj.evaluate(u[perm]), traj.sample(n)[perm])
    assert_same_doubles(traj.evaluate(u.reshape(2, 19))[1, 4], traj.sample(n)[23])


def test_a_segment_end_belongs_to_that_segment():
    # C2 cubics: the third derivative is 6 c3, constant on each segment and
    # different on either side of node 2.
    t = orvanel.compute(POINTS)
    u2 = t.u0[2]
    before, after = t.evaluate([u2, np.nextafter(u2, np.inf)], derivative=3)
    np.testing.assert_allclose(before, 6 * t.coef[1, 3], rtol=1e-12)
    np.testing.assert_allclose(after, 6 * t.coef[2, 3], rtol=1e-12)
    assert not np.allclose(before, after, rtol=0.1, atol=0)


def test_beyond_the_ends_the_end_segments_go_on():
    t = orvanel.compute(POINTS)
    powers = lambda u: u ** np.arange(4)  # noqa: E731
    np.testing.assert_allclose(t.evaluate(-10.0), powers(-10.0) @ t.coef[0, :4], rtol=1e-12)
    last = len(POINTS) - 2
    local = 15.0 + t.len[last]
    np.testing.assert_allclose(t.evaluate(t.ulen + 15.0), powers(local) @ t.coef[last, :4], rtol=1e-12)


@pytest.mark.parametrize("continuity", ["C2", "C3", "C3_smooth", "C2_tol", "C3_tol"])
def test_derivatives_agree_with_differences_of_the_points(continuity):
    # Lines, an arc and polynomials; parameters inside segments.
    t = orvanel.compute([[0, 0], [40, 30], [80, 70], [120, 60], [170, 90], [210, 40], [260, 55]],
                        types=["line", "poly", "circle", "circle", "poly", "poly", "poly"],
                        prec=[0, 0, 0, 0, 1, 1, 0], continuity=continuity)
    u = t.u0[:-1] + 0.37 * t.len[:-1]
    h = 1e-3
    for d in (1, 2, 3):
        lo, hi = t.evaluate(u - h, derivative=d - 1), t.evaluate(u + h, derivative=d - 1)
        np.testing.assert_allclose(t.evaluate(u, derivative=d), (hi - lo) / (2 * h), rtol=1e-5, atol=1e-7)


def test_a_single_point_is_a_constant_curve():
    t = orvanel.compute(np.array([[5.0, 7.0]]))
    assert (t.ulen, t.slen) == (0.0, 0.0)
    np.testing.assert_array_equal(t.sample(3), [[5, 7]] * 4)
    np.testing.assert_array_equal(t.sample_arc(2), [[5, 7]] * 3)
    np.testing.assert_array_equal(t.evaluate([0.0, 3.0]), [[5, 7], [5, 7]])
    np.testing.assert_array_equal(t.evaluate(1.0, derivative=2), [0, 0])
    c = t.curvature(2)
    np.testing.assert_array_equal(c[:, 0], 0.0)
    assert np.isnan(c[:, 1:]).all()
    assert t.joints()["node"].shape == (0,)


@pytest.mark.parametrize("continuity", ["C2_tol", "C3_tol"])
def test_tolerance_types_keep_the_passage_points_within_their_radii(continuity):
    points = np.array([[40, 200], [110, 140], [180, 230], [250, 150], [320, 240], [390, 160], [460, 230], [530, 170]],
                      dtype=float)
    prec = np.array([0, 30, 12, 25, 8, 20, 15, 0], dtype=float)
    t = orvanel.compute(points, prec=prec, continuity=continuity)
    moved = np.hypot(*(t.coef[:, 0, :] - points).T)
    assert (moved <= prec + 1e-9).all()
    assert moved[0] == 0.0 and moved[-1] == 0.0
    assert moved.max() > 1.0
