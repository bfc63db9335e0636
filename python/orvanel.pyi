"""Trajectory computation of Orvanel on NumPy arrays."""

import os
from typing import Any, Literal, Mapping, Sequence, TypedDict, Union

import numpy as np
import numpy.typing as npt

SegmentType = Union[Literal["poly", "line", "circle"], int]
Continuity = Literal["C2", "C2_smooth", "C3", "C3_smooth", "C2_tol", "C3_tol"]
EndConstraint = Literal["none", "zerocurv", "tangent"]
# The scheme options by number or by the label of the scheme dialog.
BiOption = Union[int, Literal["Cf. N-segm.", "degré 5-6", "degré 6-5"]]
TriOption = Union[int, Literal["Cf. N-segm.", "degré 5-4-6", "degré 5-5-5", "degré 6-4-5"]]
NOption = Union[
    int,
    Literal[
        "degré 64..45",
        "degré 54..46",
        "degré 6 minC",
        "degré 5 minC",
        "degré 65..6 minC",
        "degré 6 min L",
        "degré 5 minL",
        "degré 65..6 minL",
        "degré 6 minL-C",
        "degré 5 minL-C",
        "degré 65..6 minL-C",
    ],
]

__version__: str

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

class Points(TypedDict):
    points: npt.NDArray[np.float64]
    prec: npt.NDArray[np.float64]
    types: list[Literal["poly", "circle"]]
    notes: str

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
    def to_dxf(self, path: str | os.PathLike[str]) -> None:
        """Writes the trajectory as an exact DXF drawing (SPLINE of the
        segments' Bezier control points, LINE, ARC; y upwards)."""
    def to_gcode(
        self,
        path: str | os.PathLike[str],
        *,
        tolerance: float = 0.01,
        scale: float = 1.0,
        feed: float = 600.0,
    ) -> None:
        """Writes G-code: G1 chords within tolerance mm of the curve, G2/G3
        for arcs, feed in mm/min, scale mm per document unit."""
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
    bi_option: BiOption = 1,
    tri_option: TriOption = 2,
    n_option: NOption = 8,
    c1n1: float = 1.0,
    cmuc: float = 0.5,
    cliss: float = 0.5,
    compare: Sequence[Settings] | None = None,
) -> Trajectory:
    """Computes the trajectory through the passage points as orvanel-calc
    does; raises ValueError on bad input and ComputationError when the
    computation fails."""

def load(path: Union[str, os.PathLike[str]]) -> Trajectory:
    """Computes a saved document (or any orvanel-calc input document) as
    orvanel-calc does; raises OSError when the file cannot be read,
    ValueError when the tool would refuse it and ComputationError when the
    computation fails."""

def compute_document(document: Mapping[str, Any]) -> Trajectory:
    """Computes a document given as a dict of JSON values, as load()
    computes a file."""

def read_points(path: str | os.PathLike[str]) -> Points:
    """Passage points from a CSV/text table or a DXF drawing, as the
    program imports them; raises ValueError with the French reason."""
