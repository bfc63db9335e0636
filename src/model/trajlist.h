#pragma once

#include <memory>
#include <vector>

// Segment type codes: 1..7 is the degree of a computed polynomial segment.
constexpr int SEG_POLY = 0;     // polynomial whose degree is not assigned yet
constexpr int SEG_LINE = -1;    // straight line
constexpr int SEG_CIRCLE = -2;  // half of a circular arc; always a pair of nodes

// Coefficient block: COEF_ROWS rows of dim doubles, row-major (row r,
// coordinate j at coef[r * dim + j]). What the rows of a node hold, by the
// type of the segment that starts there (u is the local parameter, 0..len,
// M the curve, R the radius of an arc, T and N its unit tangent and unit
// normal toward the centre):
//
//   row  polynomial of degree d  SEG_LINE            SEG_CIRCLE (nodes A, B)
//   ---  ----------------------  ------------------  -------------------------
//   0    start position: a copy of row 8 made before every computation, which
//        the smoothing schemes replace by the smoothed position
//   1    u^1 coefficient, M'     unit vector along   T at the node
//                                the chord
//   2    u^2 coefficient, M''/2  zero                N/(2R) at the node
//   3    u^3 coefficient, M'''/6 zero                A: M'''(0)/6 = -T/(6R^2);
//                                                    B: not set
//   4    u^4 coefficient         unused              [0] R, [1] the angle this
//                                                    half sweeps (radians)
//   5-7  u^5..u^7 coefficients   unused              unused
//        (rows above d unused)
//   8    pt, the passage point placed by the user (new_segtraj, the editor's
//        drag); no computation writes it
//
// For every type rows 1, 2 and 3 are M', M''/2 and M'''/6 at the node. The
// end data of a segment are rows 1-3 of the next node: a line writes them in
// both its nodes, an arc pair in the node after B, and a run of polynomials
// reads there the end data its end constraint asks for. An arc half is
// M(u) = row 0 + (sin(w u) / w) row 1 + (2 (1 - cos(w u)) / w^2) row 2 with
// w = row 4[1] / len (= 1/R). A SEG_POLY node means nothing in rows 1-7 until
// a scheme gives it a degree. The tail starts no segment: its row 1 is the
// end tangent, as the head's row 1 is the start tangent.
constexpr int COEF_ROWS = 9;
constexpr int PT_ROW = 8;  // the passage point placed by the user
constexpr int MAXDEG = 7;  // highest polynomial degree: rows 0..7

// End of one panel of a segment's arc-length table: the local parameter there
// and the arc length from the segment's start to it. A panel starts where the
// one before it ends (the first at u = 0, s = 0).
struct arc_panel {
    double u = 0.0;
    double s = 0.0;
};

// One passage point and the segment that starts there (up to the next node).
struct segtraj {
    segtraj* prev = nullptr;
    segtraj* next = nullptr;
    int dim = 0;
    int type = SEG_POLY;
    double u0 = 0.0;           // global parameter at the start of the segment
    double len = 0.0;          // parameter length of the segment
    std::vector<double> coef;  // COEF_ROWS * dim doubles
    double s0 = 0.0;           // arc length before this segment
    double slen = 0.0;         // arc length of this segment
    // Panels of the arc-length table of a polynomial segment of degree 2 or
    // more, start to end (empty for the other types); the storage is kept
    // from one table to the next.
    std::vector<arc_panel> arc;
    double* pt = nullptr;      // row PT_ROW of coef
    double prec = 0.0;         // precision radius

    segtraj() = default;
    segtraj(const segtraj&) = delete;
    segtraj& operator=(const segtraj&) = delete;

    double* row(int r) { return coef.data() + r * dim; }
    const double* row(int r) const { return coef.data() + r * dim; }
};

// The whole trajectory: a doubly linked list of nodes.
struct trajlist {
    segtraj* head = nullptr;
    segtraj* tail = nullptr;
    double ulen = 0.0;  // total parameter length
    int count = 0;      // number of nodes
    int dim = 0;
    segtraj* cursor = nullptr;  // segment of the last sequential evaluation
    double slen = 0.0;          // total arc length
    double walk_s = 0.0;        // arc length reached by the walk in the cursor's segment
    double walk_u = 0.0;        // local parameter reached by the walk
    double walk_duds = 0.0;     // du/ds at walk_u (0 where the speed is 0)
    int walk_panel = 0;         // panel of the cursor's table holding walk_u
};

// The creating operations end the process when memory cannot be had; their
// try_ variants return null instead, leaving the list as it was.
trajlist* new_trajlist(int dim);
trajlist* try_new_trajlist(int dim);
void free_trajlist(trajlist* traj);
void clear_trajlist(trajlist* traj);

// Owning handle of a trajectory made by new_trajlist, for a trajectory
// created and released in one scope: free_trajlist runs however the scope
// is left.
struct trajlist_deleter {
    void operator()(trajlist* traj) const { free_trajlist(traj); }
};
using trajlist_ptr = std::unique_ptr<trajlist, trajlist_deleter>;
inline trajlist_ptr make_trajlist(int dim)
{
    return trajlist_ptr(new_trajlist(dim));
}

segtraj* new_segtraj(int dim, const double* point);
segtraj* try_new_segtraj(int dim, const double* point);
void free_segtraj(segtraj* seg);

// Whether a walk along the segments stops at node: it starts the last
// segment (the node before the tail), or it has no successor (a list of one
// node).
inline bool is_last_segment(const segtraj* node, const trajlist* traj)
{
    return node->next == nullptr || node->next == traj->tail;
}

// Whether the numbers a computation writes into a node (its coefficient
// block, u0, len) and its precision radius are all finite.
bool finite_segtraj(const segtraj* seg);

// Place of a node in the list, head first from 0; -1 for null or a node not
// in the list.
int place_of_segtraj(const trajlist* traj, const segtraj* node);
// The node at a place in the list; null for a negative place or one past the
// tail.
segtraj* segtraj_at(const trajlist* traj, int place);

segtraj* append_segtraj(const double* point, trajlist* traj);
segtraj* try_append_segtraj(const double* point, trajlist* traj);
segtraj* insert_segtraj(const double* point, segtraj* before, trajlist* traj);
segtraj* try_insert_segtraj(const double* point, segtraj* before, trajlist* traj);
void remove_segtraj(segtraj* seg, trajlist* traj);
