"""Trajectory.plan_motion gives orvanel-calc's "motion", bit for bit."""

from concurrent.futures import ThreadPoolExecutor

import numpy as np
import pytest

import orvanel
from conftest import assert_same_doubles, kwargs_of

P6 = [[0, 0], [60, 20], [110, -10], [150, 40], [150, 90], [200, 120]]
LIMITS = {"feed": 120.0, "vmax": [90.0, 70.0], "amax": [600.0, 450.0]}

CASES = {
    "C2 no jerk": ({"points": P6}, {}),
    "C3 jerk": ({"points": P6, "settings": {"continuity": "C3"}}, {"jmax": [4000.0, 3000.0]}),
    "corner scaled": ({"points": P6, "types": ["poly", "poly", "line", "line", "poly", "poly"]},
                      {"scale": 0.5, "period": 0.01}),
    "C3 smooth jerk scaled": ({"points": P6, "prec": [0, 3, 2, 4, 1, 0], "settings": {"continuity": "C3_smooth"}},
                              {"jmax": [20000.0, 20000.0], "scale": 2.0, "period": 0.004}),
}


@pytest.mark.parametrize("doc, extra", CASES.values(), ids=CASES.keys())
def test_the_plan_equals_the_tool(calc, doc, extra):
    status, out, err = calc({**doc, "motion": {**LIMITS, **extra}})
    assert status == 0, err
    t = orvanel.compute(doc["points"], **kwargs_of(doc))
    m = t.plan_motion(**LIMITS, **extra)
    tool = out["motion"]
    assert_same_doubles(m["time"], tool["time"])
    assert_same_doubles(m["stops"], np.array(tool["stops"], dtype=np.float64).reshape(-1))
    assert_same_doubles(m["stations"], np.array(tool["stations"]))
    assert_same_doubles(m["samples"], np.array(tool["samples"]))
    assert m["stations"].shape[1] == 4 and m["samples"].shape[1] == 9
    # From rest to rest, the last sample at the end at the time of the plan.
    assert m["samples"][-1, 0] == m["time"]
    assert np.all(m["samples"][0, 3:5] == 0.0)
    assert np.all(np.abs(m["samples"][-1, 3:5]) <= 1e-9 * np.abs(m["samples"][:, 3:5]).max())


def test_bad_limits_name_the_field():
    t = orvanel.compute(P6)
    for kw, field in [({"feed": 0.0}, "feed"), ({"vmax": [1.0, -2.0]}, "vmax[1]"),
                      ({"amax": [float("nan"), 1.0]}, "amax[0]"), ({"jmax": [1.0, 0.0]}, "jmax[1]"),
                      ({"scale": float("inf")}, "scale"), ({"period": -1.0}, "period")]:
        with pytest.raises(ValueError, match=field.replace("[", r"\[").replace("]", r"\]")):
            t.plan_motion(**{**LIMITS, **kw})
    with pytest.raises(ValueError, match="vmax must be an array of 2 numbers"):
        t.plan_motion(**{**LIMITS, "vmax": [1.0, 2.0, 3.0]})


def test_a_plan_that_cannot_be_made_is_a_computation_error():
    with pytest.raises(orvanel.ComputationError, match="no trajectory to follow"):
        orvanel.compute([[3, 4]]).plan_motion(**LIMITS)
    with pytest.raises(orvanel.ComputationError, match="samples"):
        orvanel.compute(P6).plan_motion(**LIMITS, period=1e-12)


def test_plans_in_parallel_threads_equal_the_serial_ones():
    trajectories = [orvanel.compute(P6, continuity=c) for c in ("C2", "C3", "C3_smooth")]
    serial = [t.plan_motion(**LIMITS, jmax=[4000.0, 3000.0]) for t in trajectories]
    # The same trajectories planned and sampled from several threads at once.
    def run(k):
        got = []
        for i in range(len(trajectories)):
            t = trajectories[(i + k) % len(trajectories)]
            t.sample_arc(200)
            got.append(((i + k) % len(trajectories), t.plan_motion(**LIMITS, jmax=[4000.0, 3000.0])))
        return got
    with ThreadPoolExecutor(max_workers=3) as pool:
        for got in pool.map(run, range(6)):
            for i, m in got:
                for key in ("time", "stops", "stations", "samples"):
                    assert_same_doubles(m[key], serial[i][key])
