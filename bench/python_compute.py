"""Times of orvanel.compute: the 10-point C2 request of bench_request, to set
against the C++ time that benchmark reports (the difference is the cost of
the Python call: argument conversion, the GIL, the Trajectory object), and
larger C3 computations serially and in 4 threads (the computation releases
the GIL).

    PYTHONPATH=build-python/python/site /usr/bin/python3 bench/python_compute.py
"""

import time
import timeit
from concurrent.futures import ThreadPoolExecutor

import numpy as np

import orvanel

POINTS = [[0, 0], [40, 30], [80, 70], [120, 60], [170, 90], [210, 40], [260, 55], [300, 10], [350, 35], [400, 0]]

for name, points in [("list", POINTS), ("float64 array", np.array(POINTS, dtype=np.float64))]:
    n, _ = timeit.Timer(lambda: orvanel.compute(points)).autorange()
    best = min(timeit.repeat(lambda: orvanel.compute(points), number=n, repeat=7)) / n
    print(f"orvanel.compute, 10-point C2 from a {name}: {best * 1e6:.2f} us per call")

rng = np.random.default_rng(1)
big = [np.cumsum(rng.uniform(20, 60, size=(2000, 2)), axis=0) for _ in range(16)]
run = lambda p: orvanel.compute(p, continuity="C3")  # noqa: E731
for threads in (1, 4):
    best = float("inf")
    for _ in range(3):
        start = time.perf_counter()
        with ThreadPoolExecutor(max_workers=threads) as pool:
            list(pool.map(run, big))
        best = min(best, time.perf_counter() - start)
    print(f"16 computations of 2000 points under C3 in {threads} thread(s): {best * 1e3:.0f} ms")
