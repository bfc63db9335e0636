"""Trajectory computation of Orvanel on NumPy arrays."""

from typing import Literal, Sequence, TypedDict, Union

import numpy as np
import numpy.typing as npt

SegmentType = Union[Literal["poly", "line", "circle"], int]
Continuity = Literal["C2", "C2_smooth", "C3", "C3_smooth"]
EndConstraint = Literal["none", "zerocurv", "tangent"]

class ComputationError(RuntimeError):
    """A computation that fails on its input (a singular system, too little
    memory, a non-finite result)."""

class Joints(TypedDict):
    node: npt.NDArray[np.int64]
    s: npt.NDArray[np.float64]
    kappa: npt.NDArray[np.float64]
    dkappa_ds: npt.NDArray[np.float64]

class Settings(TypedDict, total=False):
    continuity: Continuity
    start: EndConstraint
    end: EndConstraint
    bi_option: int
    tri_option: int
    n_option: int
    c1n1: float
    cmuc: float
    cliss: float

class Comparison(TypedDict):
    slen: float
    distance: float
    trajectory: Trajectory

class Trajectory:
    """A computed trajectory: one node per passage point, every array a copy."""

    @property
    def ulen(self) -> float: ...
    @property
    def slen(self) -> float: ...
    @property
    def types(self) -> npt.NDArray[np.int64]: ...
    @property
    def u0(self) -> npt.NDArray[np.float64]: ...
    @property
    def len(self) -> npt.NDArray[np.float64]: ...
    @property
    def prec(self) -> npt.NDArray[np.float64]: ...
    @property
    def coef(self) -> npt.NDArray[np.float64]:
        """Shape (n, 9, 2): row 8 the passage point, rows 1..3 the first
        derivative, half the second and a sixth of the third at the node."""
    def sample(self, n: int) -> npt.NDArray[np.float64]:
        """n + 1 points at equal steps ulen / n of the global parameter."""
    def sample_arc(self, n: int) -> npt.NDArray[np.float64]:
        """n + 1 points at equal steps slen / n of arc length."""
    def evaluate(self, u: npt.ArrayLike, *, derivative: int = 0) -> npt.NDArray[np.float64]:
        """Points (or derivatives 1..3) at global parameters u; shape
        u.shape + (2,)."""
    def curvature(self, n: int) -> npt.NDArray[np.float64]:
        """Columns s, kappa, dkappa_ds at the positions of sample_arc(n);
        NaN where the speed is zero."""
    def joints(self) -> Joints:
        """One-sided curvature values (columns left, right) at every
        interior node."""
    @property
    def compare(self) -> list[Comparison]:
        """The computations of the compare settings, in their order, with
        their Hausdorff distance to this curve."""

def compute(
    points: npt.ArrayLike,
    *,
    types: Sequence[SegmentType] | None = None,
    prec: npt.ArrayLike | None = None,
    start_tangent: npt.ArrayLike | None = None,
    end_tangent: npt.ArrayLike | None = None,
    continuity: Continuity = "C2",
    start: EndConstraint = "none",
    end: EndConstraint = "none",
    bi_option: int = 1,
    tri_option: int = 2,
    n_option: int = 8,
    c1n1: float = 1.0,
    cmuc: float = 0.5,
    cliss: float = 0.5,
    compare: Sequence[Settings] | None = None,
) -> Trajectory:
    """Computes the trajectory through the passage points as orvanel-calc
    does; raises ValueError on bad input and ComputationError when the
    computation fails."""
