#pragma once

#include "model/trajlist.h"
#include "schemes/schemes.h"

// End-constraint codes of a run end.
constexpr int CONS_NONE = 0;
constexpr int CONS_ZEROCURV = -1;
constexpr int CONS_TANGENT = 1;
constexpr int CONS_C2 = 2;  // rows 1, 2 imposed by an adjacent line or arc
constexpr int CONS_C3 = 3;  // rows 1, 2, 3 imposed by an adjacent line or arc

// Continuity types.
constexpr int CONT_C2 = 0;
constexpr int CONT_C2_SMOOTH = 1;
constexpr int CONT_C3 = 2;
constexpr int CONT_C3_SMOOTH = 3;
// The smoothest curve of the family that keeps every point within its
// precision radius (a point of radius 0 is met exactly), with the end
// conditions of the smoothing type of the family; the nodes joined to a line
// or an arc do not move. A run of one segment keeps the interpolant of
// lowest degree (its points do not move; with free C2 ends it is the chord,
// which has no curvature to lose). Every run of two or more segments is
// solved, the three points with free ends of a whole trajectory included
// (the other types give them a parabola). Under C3 tolerance the options
// choose the scheme as under C3 smoothing: the standard two- and
// three-segment schemes and the N-segment options other than the three mixed
// ones interpolate.
constexpr int CONT_C2_TOL = 4;
constexpr int CONT_C3_TOL = 5;

// Whether a continuity type computes its runs with the C2 schemes (cubic
// splines); the others use the C3 schemes. Values outside 0..5 keep the
// family their order gives them (below CONT_C3: C2).
constexpr bool cont_is_c2(int cont_type)
{
    return cont_type < CONT_C3 || cont_type == CONT_C2_TOL;
}
// Whether a continuity type lets the points move within their radius.
constexpr bool cont_moves_points(int cont_type)
{
    return cont_type == CONT_C2_SMOOTH || cont_type == CONT_C3_SMOOTH || cont_type == CONT_C2_TOL ||
           cont_type == CONT_C3_TOL;
}
constexpr bool cont_is_tolerance(int cont_type)
{
    return cont_type == CONT_C2_TOL || cont_type == CONT_C3_TOL;
}

// Outcome of a computation. The codes 1..3 are those of the N-segment
// schemes, which a failed run passes on unchanged.
enum calc_status {
    CALC_OK = SCHEME_OK,
    CALC_TOO_FEW = SCHEME_TOO_FEW,      // a scheme was given fewer segments than it takes
    CALC_NO_MEMORY = SCHEME_NO_MEMORY,  // work storage could not be allocated
    CALC_SINGULAR = SCHEME_SINGULAR,    // a scheme's system is singular
    CALC_BAD_OPTION = 4,                // an N-segment option outside 0..10
    CALC_BAD_ARC = 5,                   // an arc node without its third point, or whose
                                        // second node has a type that cannot be evaluated
    CALC_NO_CONVERGENCE = SCHEME_NO_CONVERGENCE,  // a tolerance run found no certified result
};

// A computation's outcome with what is known about the failure.
struct calc_report {
    calc_status status = CALC_OK;
    // The French line with which the process-ending entry points stop, or
    // null for a failure after which they go on (a singular two- or
    // three-segment system: its run keeps the coefficients it held).
    const char* message = nullptr;
    int first = -1;  // list index of the first node of the run that failed
    int nbseg = 0;   // its number of segments
};

// Two consecutive passage points closer than this make a segment the
// schemes cannot handle. Points are planar.
constexpr double MIN_POINT_GAP = 1e-6;
bool points_coincide(const double* p, const double* q);

// Whether the arc through three planar points can be computed, and if not
// why. The checks are made in this order.
enum arc_check {
    ARC_COMPUTABLE = 0,
    ARC_POINTS_COINCIDE = 1,  // two consecutive points coincide (points_coincide)
    ARC_COLLINEAR = 2,        // the three points lie exactly on one line
    // Nearly collinear: a half central angle would be lost to rounding (the
    // angles are acos of cosines that must stay clear of 1 and -1).
    ARC_TOO_FLAT = 3,
};
arc_check check_arc(const double* p0, const double* p1, const double* p2);
inline bool arc_computable(const double* p0, const double* p1, const double* p2)
{
    return check_arc(p0, p1, p2) == ARC_COMPUTABLE;
}

// First step of the arc through pa, pb, pc (chords l1 = |pb - pa| and
// l2 = |pc - pb|), shared by check_arc and the construction: the unit chords
// u1 and u2, the direction v = l2 u1 + l1 u2 of the tangent at pb, and the
// cosines c1 = u1.v / |v|, c2 = u2.v / |v| of the two half central angles.
// Returns |v|.
double form_arc_cosines(const double* pa, const double* pb, const double* pc, int dim, double l1, double l2, double* u1,
                        double* u2, double* v, double& c1, double& c2);

// Recomputes the whole trajectory from its passage points, types and
// settings. Stops at the first run whose scheme fails, except that a singular
// two- or three-segment system is recorded and the remaining runs are still
// computed; on failure the trajectory holds a partial computation.
calc_report try_calc_trajlist(trajlist* traj, int start_code, int end_code, int cont_type, int bi_option,
                              int tri_option, int n_option, double C1N1, double Cmuc, double Cliss);

// Number of try_calc_trajlist calls (those of calc_trajlist included) since
// the process started: tests check with it how often an action recomputes.
unsigned long calc_trajlist_calls();

// try_calc_trajlist that ends the process, after the failure's French line
// on standard output, when the computation cannot go on.
void calc_trajlist(trajlist* traj, int start_code, int end_code, int cont_type, int bi_option, int tri_option,
                   int n_option, double C1N1, double Cmuc, double Cliss);

// The nine arguments of a computation after the trajectory, in the order
// calc_trajlist takes them, at the program's start-up values (the scheme
// options as the scheme dialog stores them before any point exists; Cliss as
// both continuity families start, read only by the smoothing types).
struct calc_settings {
    int start_code = CONS_NONE;  // CONS_TANGENT, CONS_ZEROCURV or CONS_NONE
    int end_code = CONS_NONE;
    int cont_type = CONT_C2;  // CONT_C2 .. CONT_C3_TOL
    int bi_option = 1;        // 0..2
    int tri_option = 2;       // 0..3
    int n_option = 8;         // 0..10
    double c1n1 = 1.0;
    double cmuc = 0.5;
    double cliss = 0.5;
};

// The recomputation of the editor and of the tools: try_calc_trajlist with
// the settings, then row 1 of the tail := the first derivative of the last
// segment at its end, the end tangent that the end handle shows and that
// CONS_TANGENT imposes next time. When the computation fails the tail is
// left alone.
calc_report recalc_trajlist(trajlist* traj, const calc_settings& s);

// Computes one run of polynomial segments starting at first. After a failed
// scheme the run has its degrees and completed end data, and the scheme's
// own rows are as they were.
calc_report try_select_scheme(segtraj* first, int s, int e, int nbseg, int cont_type, int bi_option, int tri_option,
                              int n_option, double C1N1, double Cmuc, double Cliss);
// try_select_scheme that ends the process on a failure with a message.
void select_scheme(segtraj* first, int s, int e, int nbseg, int cont_type, int bi_option, int tri_option, int n_option,
                   double C1N1, double Cmuc, double Cliss);

// Computes one isolated polynomial segment (Hermite interpolant of lowest degree).
void calc_monoseg(segtraj* A, int s, int e);

// C2 interpolating spline of one run: CALC_OK, or CALC_NO_MEMORY with
// nothing written.
calc_status try_trisplin(double* const* blocks, const double* lens, int s, int e, int nbseg, int dim);
// try_trisplin that ends the process when its work storage is not available.
void trisplin(double* const* blocks, const double* lens, int s, int e, int nbseg, int dim);

// C2 smoothing spline of one run: CALC_OK, or CALC_NO_MEMORY with nothing
// written.
calc_status try_lispline(double* const* blocks, const double* lens, int s, int e, int nbseg, int dim,
                         const double* precs, double Cliss);
// try_lispline that ends the process when its work storage is not available.
void lispline(double* const* blocks, const double* lens, int s, int e, int nbseg, int dim, const double* precs,
              double Cliss);

// C2 tolerance spline of one run: the C2 piecewise cubic (quartic next to a
// code-2 end) of least integral of |P''|^2 whose passage points stay within
// precs of the points, with the end conditions of the smoothing spline
// (codes 0 and -1 natural, 1 the tangent of row 1, 2 the position and rows 1
// and 2 kept). Writes rows 1 .. degree of the segments (not the imposed
// start rows) and row 0 of the moved points. A scheme_status: SCHEME_OK, or
// SCHEME_NO_MEMORY, SCHEME_SINGULAR, SCHEME_NO_CONVERGENCE with nothing
// written.
int try_tolspline(double* const* blocks, const double* lens, int s, int e, int nbseg, int dim, const double* precs);

// French lines of the failures that end the computation.
constexpr const char* CALC_ERROR_MESSAGE = "Erreur calcul trajectoire";
constexpr const char* TRISPLIN_MEMORY_MESSAGE = "Echec allocation dans trisplin !";
constexpr const char* LISPLINE_MEMORY_MESSAGE = "Echec allocation memoire dans Lispline !!";
