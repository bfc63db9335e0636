"""The stub for editors describes the module as it is."""

import ast
import os
import re

import orvanel

STUB = os.path.join(os.path.dirname(orvanel.__file__), "orvanel.pyi")


def stub_tree():
    with open(STUB, encoding="utf-8") as f:
        return ast.parse(f.read())


def test_the_stub_names_every_public_name():
    tree = stub_tree()
    typed_dicts = {"Joints", "Motion", "Points", "Settings", "Comparison"}
    stub_names = {n.name for n in tree.body if isinstance(n, (ast.ClassDef, ast.FunctionDef))} - typed_dicts
    assert stub_names == {n for n in dir(orvanel) if not n.startswith("_")}
    traj = next(n for n in tree.body if isinstance(n, ast.ClassDef) and n.name == "Trajectory")
    assert {n.name for n in traj.body if isinstance(n, ast.FunctionDef)} == \
        {n for n in dir(orvanel.Trajectory) if not n.startswith("_")}


def test_the_stub_gives_the_defaults_of_compute():
    compute = next(n for n in stub_tree().body if isinstance(n, ast.FunctionDef) and n.name == "compute")
    stub = {a.arg: ast.literal_eval(d) for a, d in zip(compute.args.kwonlyargs, compute.args.kw_defaults)}
    # The signature line the module writes: "name: object = default".
    line = orvanel.compute.__doc__.splitlines()[0]
    module = {name: ast.literal_eval(value) for name, value in re.findall(r"(\w+): object = ([^,)]+)", line)}
    assert stub == module
    assert [a.arg for a in compute.args.args] == ["points"]


def test_the_stub_types_every_parameter_and_result():
    for node in ast.walk(stub_tree()):
        if not isinstance(node, ast.FunctionDef):
            continue
        args = node.args.posonlyargs + node.args.args + node.args.kwonlyargs
        for a in args:
            if a.arg != "self":
                assert a.annotation is not None, f"{node.name}({a.arg})"
        assert node.returns is not None, node.name
    version = [n for n in stub_tree().body if isinstance(n, ast.AnnAssign) and n.target.id == "__version__"]
    assert version and isinstance(orvanel.__version__, str)
