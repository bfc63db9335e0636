"""Compared settings: the tool's numbers, bit for bit, and the main
computation unchanged by them."""

import gc

import pytest

import orvanel
from conftest import assert_same_doubles, kwargs_of

P8 = [[0, 0], [40, 30], [80, 70], [120, 60], [170, 90], [210, 40], [260, 55], [300, 10]]
DOC = {"points": P8, "types": ["poly", "line", "poly", "circle", "circle", "poly", "poly", "poly"],
       "prec": [0.0, 2.0, 1.5, 3.0, 0.5, 2.5, 1.0, 0.0], "start_tangent": [0.6, -0.8],
       "settings": {"continuity": "C3", "start": "tangent", "n_option": 6}}
COMPARED = [{"continuity": "C2"}, {"continuity": "C3_smooth", "cliss": 0.3, "end": "zerocurv"},
            {"continuity": "C3", "n_option": 2, "c1n1": 2.5}]


def test_compared_results_equal_the_tool(calc):
    status, out, err = calc({**DOC, "compare": COMPARED})
    assert status == 0, err
    t = orvanel.compute(DOC["points"], **kwargs_of(DOC), compare=COMPARED)
    assert len(t.compare) == len(out["compare"]) == len(COMPARED)
    for c, o in zip(t.compare, out["compare"]):
        assert_same_doubles(c["slen"], o["slen"])
        assert_same_doubles(c["distance"], o["distance"])
        tr = c["trajectory"]
        assert_same_doubles(tr.slen, o["slen"])
        assert list(tr.types) == [n["type"] for n in o["nodes"]]
        for field in ("u0", "len", "prec"):
            assert_same_doubles(getattr(tr, field), [n[field] for n in o["nodes"]])
        assert_same_doubles(tr.coef, [n["coef"] for n in o["nodes"]])
    assert t.compare[0]["distance"] > 0.1


def test_comparing_leaves_the_main_computation_as_it_is():
    plain = orvanel.compute(DOC["points"], **kwargs_of(DOC))
    compared = orvanel.compute(DOC["points"], **kwargs_of(DOC), compare=COMPARED)
    assert plain.compare == []
    assert_same_doubles(compared.coef, plain.coef)
    assert_same_doubles(compared.sample_arc(100), plain.sample_arc(100))
    assert_same_doubles(compared.slen, plain.slen)


def test_a_compared_trajectory_outlives_the_result_it_came_from():
    t = orvanel.compute(DOC["points"], **kwargs_of(DOC), compare=COMPARED[:1])
    c = t.compare[0]["trajectory"]
    expected = c.sample(20)
    del t
    gc.collect()
    assert_same_doubles(c.sample(20), expected)


@pytest.mark.parametrize("compare", [
    {"continuity": "C3"},
    [{}, 3],
    [{}, {"continuity": "C5"}],
    [{"bi_option": 7}],
    [{"speed": 1}],
    [{"cliss": "a"}],
    [{}] * 17,
])
def test_refusals_are_the_tools(calc, compare):
    status, _, err = calc({"points": P8, "compare": compare})
    assert status == 2
    with pytest.raises(ValueError) as e:
        orvanel.compute(P8, compare=compare)
    assert not isinstance(e.value, orvanel.ComputationError)
    assert str(e.value) == err.strip().removeprefix("orvanel-calc: ")


def test_a_failed_compared_computation_is_a_computation_error(calc):
    one_short = [[0, 0], [10, 0], [10, 1e-100], [30, 0], [40, 10], [50, 0]]
    compare = [{}, {"continuity": "C3", "n_option": 2}]
    status, _, err = calc({"points": one_short, "compare": compare})
    assert status == 2
    with pytest.raises(orvanel.ComputationError) as e:
        orvanel.compute(one_short, compare=compare)
    assert str(e.value) == err.strip().removeprefix("orvanel-calc: ")
