"""Bad input raises ValueError with the tool's message; nothing ends the
interpreter."""

import math
import subprocess
import sys
import textwrap

import numpy as np
import pytest

import orvanel
from conftest import kwargs_of

TWO = [[0, 0], [10, 0]]

# Documents the tool refuses, as keyword arguments can say them too.
TOOL_REFUSALS = {
    "no points": {"points": []},
    "unknown type": {"points": TWO, "types": ["poly", "spline"]},
    "unknown start": {"points": TWO, "settings": {"start": "free"}},
    "unknown continuity": {"points": TWO, "settings": {"continuity": "C4"}},
    "types count": {"points": TWO, "types": ["poly"]},
    "prec count": {"points": TWO, "prec": [1, 2, 3]},
    "tangent size": {"points": TWO, "start_tangent": [1]},
    "degree": {"points": TWO, "types": ["poly", 8]},
    "float degree": {"points": TWO, "types": ["poly", 2.5]},
    "type not a name": {"points": TWO, "types": ["poly", True]},
    "end not a name": {"points": TWO, "settings": {"end": 1}},
    "bi option": {"points": TWO, "settings": {"bi_option": 3}},
    "tri option": {"points": TWO, "settings": {"tri_option": -1}},
    "n option float": {"points": TWO, "settings": {"n_option": 2.0}},
    "n option bool": {"points": TWO, "settings": {"n_option": True}},
    "weight not a number": {"points": TWO, "settings": {"cmuc": "0.5"}},
    "negative radius": {"points": TWO, "prec": [1, -2]},
    "coincident points": {"points": [[0, 0], [5, 5], [5, 5]]},
    "circle without pair": {"points": [[0, 0], [5, 5], [9, 0]], "types": ["circle", "poly", "poly"]},
    "circle at the end": {"points": [[0, 0], [5, 5]], "types": ["poly", "circle"]},
    "no third point": {"points": [[0, 0], [5, 5], [9, 0]], "types": ["poly", "circle", "circle"]},
    "collinear arc": {"points": [[0, 0], [5, 5], [10, 10], [20, 0]], "types": ["circle", "circle", "poly", "poly"]},
    "folded arc": {"points": [[0, 0], [5, 5], [0, 0]], "types": ["circle", "circle", "poly"]},
    "nearly flat arc": {"points": [[0, 0], [1, 0], [2, 1e-300]], "types": ["circle", "circle", "poly"]},
    "arc points nearly coincide": {"points": [[0, 0], [1e-7, 0], [5, 5]], "types": ["circle", "circle", "poly"]},
    "far coordinate": {"points": [[0, 0], [2e7, 0]]},
}


@pytest.mark.parametrize("doc", TOOL_REFUSALS.values(), ids=TOOL_REFUSALS.keys())
def test_the_tools_refusals_raise_value_error_with_its_message(calc, doc):
    status, _, err = calc(doc)
    assert status == 2
    tool_message = err.strip().removeprefix("orvanel-calc: ").replace("settings.", "")
    with pytest.raises(ValueError) as e:
        orvanel.compute(doc["points"], **kwargs_of(doc))
    assert not isinstance(e.value, orvanel.ComputationError)
    assert str(e.value) == tool_message


def points_apart(gap, n):
    return [[i * gap, (i % 2) * gap] for i in range(n)]


# Documents whose computation fails or gives non-finite numbers; before the
# computation returned a status, several of them ended the process.
FAILED = {
    "nearly coincident C3": {"points": [[0, 0], [1e-300, 0], [1, 1], [2, 0]], "settings": {"continuity": "C3"}},
    "tiny C3": {"points": points_apart(1e-100, 6), "settings": {"continuity": "C3"}},
    "tiny C3 smooth": {"points": points_apart(1e-100, 6), "settings": {"continuity": "C3_smooth"}},
    "one short chord": {"points": [[0, 0], [10, 0], [10, 1e-100], [30, 0], [40, 10], [50, 0]],
                        "settings": {"continuity": "C3", "n_option": 2}},
    "singular two segments": {"points": points_apart(1e-100, 3), "start_tangent": [1, 0], "end_tangent": [1, 0],
                              "settings": {"continuity": "C3", "start": "tangent", "end": "tangent"}},
    "too large": {"points": points_apart(1.0, 1400000), "settings": {"continuity": "C3"}},
}


@pytest.mark.parametrize("doc", FAILED.values(), ids=FAILED.keys())
def test_failed_computations_raise_computation_error(calc, doc):
    status, _, err = calc(doc)
    assert status == 2
    with pytest.raises(orvanel.ComputationError) as e:
        orvanel.compute(doc["points"], **kwargs_of(doc))
    assert isinstance(e.value, RuntimeError)
    assert str(e.value) == err.strip().removeprefix("orvanel-calc: ")
    # The interpreter goes on computing.
    assert orvanel.compute(TWO).ulen == 10.0


def test_memory_that_cannot_be_had_is_a_computation_error():
    # In a child interpreter whose address space ends 300 MB beyond what it
    # uses: three million nodes do not fit.
    script = textwrap.dedent("""
        import resource
        import numpy as np
        import orvanel
        points = np.cumsum(np.ones((3_000_000, 2)), axis=0)
        points[:, 1] += np.sin(np.arange(len(points)))
        soft, hard = resource.getrlimit(resource.RLIMIT_AS)
        with open("/proc/self/statm") as f:
            used = int(f.read().split()[0]) * resource.getpagesize()
        resource.setrlimit(resource.RLIMIT_AS, (used + 300 * 2**20, hard))
        try:
            orvanel.compute(points)
        except orvanel.ComputationError as e:
            print(e)
        resource.setrlimit(resource.RLIMIT_AS, (soft, hard))
        print(orvanel.compute([[0, 0], [10, 0]]).ulen)
    """)
    p = subprocess.run([sys.executable, "-c", script], capture_output=True, text=True)
    assert (p.returncode, p.stdout) == (0, "too large to compute: not enough memory for the result\n10.0\n"), p.stderr


# What only Python can pass: the message names the argument.
PYTHON_REFUSALS = [
    (dict(points="abc"), '"points" must be an array of [x, y] pairs'),
    (dict(points=[[0, 0, 0], [1, 1, 1]]), '"points" must be an array of [x, y] pairs'),
    (dict(points=[[True, False], [True, True]]), '"points" must be an array of [x, y] pairs'),
    (dict(points=[[0, 0], [1, None]]), '"points" must be an array of [x, y] pairs'),
    (dict(points=np.zeros((0, 2))), 'no points: "points" is empty'),
    (dict(points=[[0, 0], [math.inf, 1]]), "points[1][0] is not a finite number"),
    (dict(points=[[0, 0], [1, math.nan]]), "points[1][1] is not a finite number"),
    (dict(points=TWO, types="poly"), '"types" must be an array'),
    (dict(points=TWO, types=np.array([1, 9])), "types[1] (a degree) must be an integer 1..7"),
    (dict(points=TWO, prec=5.0), '"prec" must be an array of numbers'),
    (dict(points=TWO, prec=["a", "b"]), '"prec" must be an array of numbers'),
    (dict(points=TWO, prec=[0, math.nan]), "prec[1] is not a finite number"),
    (dict(points=TWO, end_tangent=[0, math.inf]), "end_tangent[1] is not a finite number"),
    (dict(points=TWO, bi_option=10**30), "bi_option must be an integer 0..2"),
    (dict(points=TWO, tri_option=np.bool_(True)), "tri_option must be an integer 0..3"),
    (dict(points=TWO, c1n1=math.inf), "c1n1 is not a finite number"),
    (dict(points=TWO, c1n1=10**400), "c1n1 is not a finite number"),
    (dict(points=TWO, cliss=None), "cliss must be a number"),
    (dict(points=TWO, continuity=None), 'continuity must be one of "C2", "C2_smooth", "C3", "C3_smooth", "C2_tol", "C3_tol"'),
]


@pytest.mark.parametrize("kwargs,message", PYTHON_REFUSALS)
def test_python_arguments_are_refused_by_name(kwargs, message):
    with pytest.raises(ValueError) as e:
        orvanel.compute(**kwargs)
    assert str(e.value) == message


@pytest.mark.parametrize("call,message", [
    (lambda t: t.sample(0), "n must be an integer 1..1000000"),
    (lambda t: t.sample_arc(1000001), "n must be an integer 1..1000000"),
    (lambda t: t.curvature(2.0), "n must be an integer 1..1000000"),
    (lambda t: t.evaluate(1.0, derivative=4), "derivative must be an integer 0..3"),
    (lambda t: t.evaluate("x"), "u must be a number or an array of numbers"),
])
def test_bad_arguments_of_the_trajectory_methods(call, message):
    with pytest.raises(ValueError) as e:
        call(orvanel.compute(TWO))
    assert str(e.value) == message


def test_settings_are_keywords_only():
    with pytest.raises(TypeError):
        orvanel.compute(TWO, None)
    with pytest.raises(TypeError):
        orvanel.compute(TWO, speed=1)
