#pragma once

#include <vector>

// Segment type codes: 1..7 is the degree of a computed polynomial segment.
constexpr int SEG_POLY = 0;     // polynomial whose degree is not assigned yet
constexpr int SEG_LINE = -1;    // straight line
constexpr int SEG_CIRCLE = -2;  // half of a circular arc; always a pair of nodes

// Coefficient block: COEF_ROWS rows of dim doubles, row-major.
constexpr int COEF_ROWS = 9;
constexpr int PT_ROW = 8;  // the passage point placed by the user

// One passage point and the segment that starts there (up to the next node).
struct segtraj {
    segtraj* prev = nullptr;
    segtraj* next = nullptr;
    int dim = 0;
    int type = SEG_POLY;
    double u0 = 0.0;   // global parameter at the start of the segment
    double len = 0.0;  // parameter length of the segment
    std::vector<double> coef;  // COEF_ROWS * dim doubles
    double step = 0.0;  // parameter step of the arc-length integration
    double s0 = 0.0;    // arc length before this segment
    double slen = 0.0;  // arc length of this segment
    double* pt = nullptr;  // row PT_ROW of coef
    double prec = 0.0;     // precision radius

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
    double walk_duds = 0.0;     // du/ds of the last walk step
    double walk_step = 0.0;     // current parameter step of the walk
};

trajlist* new_trajlist(int dim);
void free_trajlist(trajlist* traj);
void clear_trajlist(trajlist* traj);

segtraj* new_segtraj(int dim, const double* point);
void free_segtraj(segtraj* seg);

segtraj* append_segtraj(const double* point, trajlist* traj);
segtraj* insert_segtraj(const double* point, segtraj* before, trajlist* traj);
void remove_segtraj(segtraj* seg, trajlist* traj);
