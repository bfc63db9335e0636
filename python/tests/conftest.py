import json
import os
import subprocess

import numpy as np
import pytest


@pytest.fixture(scope="session")
def calc():
    """Runs the built orvanel-calc on a document: (status, parsed output or
    None, standard error)."""
    path = os.environ.get("ORVANEL_CALC", "")
    if not os.access(path, os.X_OK):
        pytest.fail("ORVANEL_CALC must name the built orvanel-calc (make test-python sets it)")

    def run(doc):
        p = subprocess.run([path], input=json.dumps(doc), capture_output=True, text=True)
        out = json.loads(p.stdout) if p.returncode == 0 else None
        return p.returncode, out, p.stderr

    return run


def kwargs_of(doc):
    """The keyword arguments of orvanel.compute that ask what the document
    asks."""
    kw = {k: doc[k] for k in ("types", "prec", "start_tangent", "end_tangent") if k in doc}
    kw.update(doc.get("settings", {}))
    return kw


def assert_same_doubles(a, b):
    """Equal bit for bit; NaN where the other is NaN."""
    a = np.asarray(a, dtype=np.float64)
    b = np.asarray(b, dtype=np.float64)
    assert a.shape == b.shape
    np.testing.assert_array_equal(np.isnan(a), np.isnan(b))
    np.testing.assert_array_equal(a[~np.isnan(a)].view(np.uint64), b[~np.isnan(b)].view(np.uint64))
