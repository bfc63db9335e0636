#pragma once

// Helpers shared by the editing operations and the renderer: the circle-pair
// scan and the checks that keep every edit computable (the conversion of a
// coordinate to a pixel is the view's, view_xf.h).

#include <string>
#include <vector>

#include "compute/compute.h"
#include "editor/editor.h"
#include "model/trajlist.h"

// Role of a node in the circle-pair scan from the head.
constexpr int ARC_NONE = 0;    // starts no arc segment
constexpr int ARC_FIRST = 1;   // first node A of a pair (arc A -> B)
constexpr int ARC_SECOND = 2;  // second node B of a pair (arc B -> C)

// A pair found by the scan: the arc passes through a, b and b->next.
struct arc_pair {
    segtraj* a;
    segtraj* b;
};

// Scans from the head as the computation does: a SEG_CIRCLE node met by the
// scan (the tail excepted) starts a pair with its successor, whose type is
// not examined, and the scan goes on after that successor.
std::vector<arc_pair> scan_arc_pairs(const trajlist* traj);
int arc_role(const trajlist* traj, const segtraj* node);

// Whether every pair found by the scan stays computable when node (any node,
// or null) is given the position pos (null: its own point); the first pair
// that is not goes to *failed when failed is given.
bool arcs_computable_with(const trajlist* traj, const segtraj* node, const double* pos,
                          arc_pair* failed = nullptr);

// A refusal: stores its reason in ed.refusal and returns EDIT_REFUSED.
edit_status refuse(editor_state& ed, std::string reason);
// "3": the place of a node counted from 1, as messages count points.
std::string point_number(const trajlist* traj, const segtraj* node);
// Whether a position lies within the documents' bound (finite, |c| <=
// EDIT_COORD_LIMIT); else refuses with the reason.
bool within_bounds(editor_state& ed, const double* p);
// Refusal when the new position p of a point would coincide with node,
// "le point ajouté serait confondu avec le point 4"; false when it does not.
bool refuse_if_coincident(editor_state& ed, const double* p, const segtraj* node, const char* what);
// The reason an arc through a, b and c cannot be computed there, for a refusal.
std::string arc_refusal(const trajlist* traj, const segtraj* a, const segtraj* b, const segtraj* c);

// An editing entry starts with begin_edit, which keeps the state in
// ed.before_edit, and ends with finish_edit, which recomputes and, when the
// recomputation is refused, puts that state back and sets ed.refusal;
// an accepted one clears ed.refusal. finish_edit returns the status of the
// recomputation.
void begin_edit(editor_state& ed);
edit_status finish_edit(editor_state& ed);

// Bounding box of the nodes in trajectory coordinates: passage points and,
// with two nodes or more, segment starts (row 0) and the two handles at
// row0 + 30 * row1 of the head and the tail. Non-finite positions are left
// out; empty when nothing is left.
struct node_box {
    bool empty = true;
    double x0 = 0.0, y0 = 0.0, x1 = 0.0, y1 = 0.0;
};
node_box bound_nodes(const trajlist* traj);
