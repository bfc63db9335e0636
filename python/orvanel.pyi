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

class Motion(TypedDict):
    time: float
    stops: npt.NDArray[np.float64]
    stations: npt.NDArray[np.float64]
    samples: npt.NDArray[np.float64]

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
    def plan_motion(
        self,
        *,
        feed: float,
        vmax: npt.ArrayLike,
        amax: npt.ArrayLike,
        jmax: npt.ArrayLike | None = None,
        scale: float = 1.0,
        period: float = 0.001,
    ) -> Motion:
        """The fastest feed from rest to rest under the limits (mm, s):
        time, stops (k,), stations (m, 4: s, t, speed, path acceleration),
        samples (q, 9: t, x, y, vx, vy, ax, ay, jx, jy), as orvanel-calc's
        "motion"; releases the GIL."""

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
) -> Trajectory:
    """Computes the trajectory through the passage points as orvanel-calc
    does; raises ValueError on bad input and ComputationError when the
    computation fails."""
