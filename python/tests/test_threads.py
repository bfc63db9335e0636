"""Trajectories computed in parallel threads equal the serial results."""

from concurrent.futures import ThreadPoolExecutor

import numpy as np

import orvanel
from conftest import assert_same_doubles


def problems():
    rng = np.random.default_rng(11)
    out = []
    for i, (continuity, n_option) in enumerate([("C2", 8), ("C2_smooth", 8), ("C3", 8), ("C3", 2), ("C3", 6),
                                                 ("C3_smooth", 9), ("C3_smooth", 10), ("C3", 0)]):
        steps = rng.uniform(20, 60, size=(120 + 10 * i, 2)) * [1, 0.3]
        points = np.cumsum(steps, axis=0)
        points[:, 1] += 40 * np.sin(np.arange(len(points)) / 3)
        out.append(dict(points=points, prec=rng.uniform(0, 3, len(points)), continuity=continuity,
                        n_option=n_option))
    return out


def result(kw):
    t = orvanel.compute(**kw)
    return t.coef, t.sample(500), t.sample_arc(300)


def test_parallel_equals_serial():
    ps = problems()
    serial = [result(kw) for kw in ps]
    # Each thread computes every problem, from a different start, several times.
    order = [ps[k:] + ps[:k] for k in range(len(ps))]
    with ThreadPoolExecutor(max_workers=4) as pool:
        runs = list(pool.map(lambda seq: [result(kw) for kw in seq * 2], order))
    for k, run in enumerate(runs):
        for i, got in enumerate(run):
            for a, b in zip(got, serial[(k + i) % len(ps)]):
                assert_same_doubles(a, b)
