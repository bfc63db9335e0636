#pragma once

// A passage point by its numbers: what the point dialog shows and applies.

#include "editor/edit_status.h"
#include "editor/editor_state.h"
#include "model/trajlist.h"

// The kind of the segment that starts at a point, as the user sees it.
enum point_segment {
    POINT_FREE = 0,  // a polynomial segment ("libre")
    POINT_LINE = 1,  // a straight line ("droite")
    POINT_ARC = 2,   // one half of an arc pair, through this point ("arc")
};

struct point_values {
    double x = 0.0;
    double y = 0.0;
    double prec = 0.0;
    point_segment segment = POINT_FREE;
};

// Largest coordinate a point may be given: the range of a document.
constexpr double POINT_MAX_COORDINATE = 1e7;

// The values of a node of ed.traj: its passage point, precision radius and
// the kind of its segment (POINT_ARC for either node of an arc pair; the
// tail starts no segment and is POINT_FREE).
point_values values_of_point(const editor_state& ed, const segtraj* node);

// Gives the current point the values, as one edit. Refused (EDIT_REFUSED,
// nothing changed) with the reason in French:
// - no current point; a coordinate or radius that is not finite, a
//   coordinate beyond POINT_MAX_COORDINATE, a negative radius;
// - a point that would coincide with a neighbour (points_coincide);
// - a line or an arc from the last point; an arc needs two points after
//   the current one, neither already part of another arc; an arc that
//   would be flat (three points nearly collinear) or whose points would
//   coincide.
// Turning an arc into a free segment or a line frees both halves of its
// pair. A refused recomputation gives back the state before the call with
// its status and the computation's reason. EDIT_OK with an empty reason
// when applied, also when nothing changed.
struct point_edit {
    edit_status status = EDIT_OK;
    const char* reason = "";
};
point_edit set_point(editor_state& ed, const point_values& v);
