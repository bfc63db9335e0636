#pragma once

#include <vector>

#include "model/trajlist.h"

// Largest dimension handled by the operations that keep derivative vectors
// in local arrays; beyond it they give NaN.
constexpr int MAXDIM = 10;

// --- Polynomial of one segment (trajpol): deg+1 rows of dim doubles, row k
// the coefficient of u^k.
void ptutrajpol(double* out, double u, const double* coef, int dim, int deg);
void der1trajpol(double* out, double u, const double* coef, int dim, int deg);
void der2trajpol(double* out, double u, const double* coef, int dim, int deg);
void der3trajpol(double* out, double u, const double* coef, int dim, int deg);
void tanutrajpol(double* out, double u, const double* coef, int dim, int deg);
void d2Mds2trajpol(double* out, double u, const double* coef, int dim, int deg);
void d3Mds3trajpol(double* out, double u, const double* coef, int dim, int deg);
double dsdutrajpol(double u, const double* coef, int dim, int deg);
double d2sdu2trajpol(double u, const double* coef, int dim, int deg);
double d2uds2trajpol(double u, const double* coef, int dim, int deg);
double longtrajpol(double u, const double* coef, int dim, int deg, int n);
double s2utrajpol(double s, double umax, const double* coef, int dim, int deg, int n);
void origtrajpol(double* coef, int dim, int deg, double u0);
double estim_long(const double* P0, const double* P1, const double* T0, const double* T1, int dim);

// --- Evaluation of any segment by its type (polynomial, line, arc).
void ptu_segtraj(double* out, double u, const segtraj* seg);
void d1Mdu_segtraj(double* out, double u, const segtraj* seg);
void d2Mdu_segtraj(double* out, double u, const segtraj* seg);
void d3Mdu_segtraj(double* out, double u, const segtraj* seg);
void d2Mdsu_segtraj(double* out, double u, const segtraj* seg);
void d3Mdsu_segtraj(double* out, double u, const segtraj* seg);
// The unit tangent t1 = dM/ds, the curvature vector t2 = d2M/ds2 and its
// derivative t3 = d3M/ds3 at local parameter u, from one evaluation of the
// u-derivatives; false (the outputs unspecified) where the speed |dM/du| is
// zero or a value is not finite, or dim is beyond MAXDIM.
bool dMds_segtraj(double* t1, double* t2, double* t3, double u, const segtraj* seg);
// The first three u-derivatives of the first `dims` coordinates of a
// polynomial segment (type 1..MAXDEG) at u, in one Horner pass each.
inline void poly_d123_segtraj(double* a, double* b, double* c, double u, const segtraj* seg, int dims)
{
    const int deg = seg->type;
    const int dim = seg->dim;
    const double* coef = seg->coef.data();
    for (int j = 0; j < dims; ++j) {
        double p0 = coef[deg * dim + j], p1 = 0.0, p2 = 0.0, p3 = 0.0;
        for (int k = deg - 1; k >= 0; --k) {
            p3 = p3 * u + p2;
            p2 = p2 * u + p1;
            p1 = p1 * u + p0;
            p0 = p0 * u + coef[k * dim + j];
        }
        a[j] = p1;
        b[j] = 2.0 * p2;
        c[j] = 6.0 * p3;
    }
}

// The dot products of M', M'', M''' (a, b, c; dim coordinates) that the
// derivatives by arc length are made of.
struct speed_dots {
    double q = 0.0;   // M' . M'
    double ab = 0.0;  // M' . M''
    double ac = 0.0;  // M' . M'''
    double bb = 0.0;  // M'' . M''
};
inline speed_dots speed_dots_of(const double* a, const double* b, const double* c, int dim)
{
    speed_dots d;
    for (int j = 0; j < dim; ++j) {
        d.q += a[j] * a[j];
        d.ab += a[j] * b[j];
        d.ac += a[j] * c[j];
        d.bb += b[j] * b[j];
    }
    return d;
}

// --- Locating along the trajectory by its global parameter.
void initu_trajlist(trajlist* traj);
void ptu_trajlist(double* out, double u, trajlist* traj);
segtraj* locu_trajlist(double u, const trajlist* traj);

// --- Arc length along the trajectory.
// The table: every segment's arc length slen and the arc length s0 before
// it, the total in the trajlist's slen. Lines and arcs have closed forms; a
// polynomial segment of degree 2 or more is integrated by Gauss-Legendre
// panels bisected until the estimated relative error of its length is below
// 1e-12, and keeps its panels (seg->arc) for the way back from arc length to
// parameter. Valid from gens_trajlist until the trajectory changes.
double long_segtraj(segtraj* seg);
// 0.0, changing nothing, with fewer than 2 nodes.
double gens_trajlist(trajlist* traj);
segtraj* locs_trajlist(double s, const trajlist* traj);
void inits_trajlist(trajlist* traj);
void pts_trajlist(double* out, double s, trajlist* traj);
// The walk of pts_trajlist without the evaluation: the parameter, local to
// the segment traj->cursor is left on, at arc length s (inits_trajlist
// first, then s not decreasing). Each call goes on from the panel and the
// parameter of the last one, so a walk costs one pass over the panels plus a
// few evaluations of the rule per call. The parameter stays within the
// segment: s beyond the end of the last segment gives its end.
double s2u_walk_trajlist(double s, trajlist* traj);
// The local parameter at which the arc length from the segment's start
// reaches s, within 0..len (s below 0 gives 0, beyond slen gives len; 0 for
// a segment of no length).
double u2s_segtraj(double s, const segtraj* seg);
double s2u_trajlist(double s, const trajlist* traj);
// The arc length from the segment's start to local parameter u, u taken
// within 0..len: the inverse of u2s_segtraj.
double longu_segtraj(double u, const segtraj* seg);
// The derivatives M', M'' and M''' of a polynomial segment as polynomials of
// their own: coefficient k of coordinate j of M' is (k + 1) times row k + 1
// of the segment, and so on. The arc-length rules integrate the norm of M'
// (SPEED_ONLY: c alone is set); a walk along the segment evaluates all three
// at each of its points (WITH_HIGHER), by Horner on each (half the operations
// of the pass on the segment's own coefficients). A dimension beyond MAXDIM
// gives NaN speeds. Only the rows up to each degree and the columns up to dim
// are set.
enum velocity_parts { SPEED_ONLY, WITH_HIGHER };
struct velocity_poly {
    int dim;
    int deg;  // degree of M', the segment's degree less one
    bool fits;
    velocity_parts parts;
    double c[MAXDEG][MAXDIM];   // M'
    double c2[MAXDEG][MAXDIM];  // M'', degree deg - 1 (WITH_HIGHER)
    double c3[MAXDEG][MAXDIM];  // M''', degree deg - 2 (WITH_HIGHER)

    explicit velocity_poly(const segtraj* seg, velocity_parts parts = SPEED_ONLY);
    velocity_poly(const velocity_poly&) = delete;
    velocity_poly& operator=(const velocity_poly&) = delete;
};
// M', M'', M''' at u of a planar segment whose M' has degree D (1 .. MAXDEG
// - 1) into a, b, c, unrolled: for the loops over many points. p is
// WITH_HIGHER.
template <int D>
inline void velocity_d123_2(const velocity_poly& p, double u, double* a, double* b, double* c)
{
    for (int j = 0; j < 2; ++j) {
        double v1 = p.c[D][j];
        for (int k = D - 1; k >= 0; --k)
            v1 = v1 * u + p.c[k][j];
        double v2 = p.c2[D - 1][j];
        for (int k = D - 2; k >= 0; --k)
            v2 = v2 * u + p.c2[k][j];
        double v3 = 0.0;
        if constexpr (D >= 2) {
            v3 = p.c3[D - 2][j];
            for (int k = D - 3; k >= 0; --k)
                v3 = v3 * u + p.c3[k][j];
        }
        a[j] = v1;
        b[j] = v2;
        c[j] = v3;
    }
}

// The arc lengths at many increasing parameters of one polynomial segment of
// degree 2 or more with its table, walked from one to the next: each step by
// a rule over it, a step over a node of the table (its start and panel ends)
// taken in two, on from the table's value there. The rule takes the speed
// |M'| and its first two u-derivatives at the step's ends (arc_speed_derivs,
// from the evaluation of M', M'', M''' that the caller makes at its points
// anyway; arc_nodes_segtraj at the nodes) and the speed at two inner points,
// 1/3 of the half-step either side of the middle: exact for polynomials of
// degree 9, as the 5-point Gauss-Legendre rule, with two evaluations of the
// speed instead of five. At every node the steps over the panel before it are
// checked against the table: their sum must be within ARC_STEP_TOLERANCE of
// the segment's length of the panel's arc length. A step being a fraction of
// a panel, the rule over it is then as good as the table's; a walk whose
// checks all pass is trusted at each of its points.
constexpr double ARC_STEP_TOLERANCE = 1e-13;
struct arc_node {
    double u = 0.0;  // parameter and arc length from the segment's start
    double s = 0.0;
    double f[3] = {0.0, 0.0, 0.0};  // |M'| and its first two u-derivatives there
};
// |M'| and its first two u-derivatives into f from M', M'', M''' (dim
// coordinates); not finite where the speed is 0.
void arc_speed_derivs(const double* a, const double* b, const double* c, int dim, double* f);
// The start of the segment's table and the end of each of its panels, with
// the speed data there, into nodes (cleared first; empty without a table).
void arc_nodes_segtraj(const segtraj* seg, const velocity_poly& vel, std::vector<arc_node>& nodes);
// The arc lengths from the segment's start at the n parameters u (not
// decreasing, within the segment) into s, from the speed data f there (3
// per parameter, arc_speed_derivs) and the nodes of arc_nodes_segtraj; vel
// is the segment's own. True when the walk agreed with the table at every
// node (the last one the segment's end), false when a check failed, a value
// is not finite or the segment has no table (s is then not to be used).
bool arc_steps_segtraj(const segtraj* seg, const velocity_poly& vel, const std::vector<arc_node>& nodes,
                       const double* u, const double* f, std::size_t n, double* s);
// The arc length from the trajectory's start to global parameter u.
double longu_trajlist(double u, const trajlist* traj);

// --- Curvature of the planar trajectory (coordinates 0 and 1).
// kappa = (x'y'' - y'x'') / |M'|^3, signed: positive when the curve turns
// from the x axis towards the y axis (left in a frame whose y points up, so
// clockwise on the screen, whose y points down), and its arc-length
// derivative dkappa/ds. Where the speed |M'|
// is zero, or a value is not finite, the point is undefined.
struct curv_value {
    bool defined = false;
    double kappa = 0.0;
    double dkappa_ds = 0.0;
};

// One sample along arc length s.
struct curv_sample {
    double s = 0.0;
    curv_value c;
};

// Both one-sided values at an interior node: left is the end of the earlier
// segment, right the start of the node's own segment.
struct curv_joint {
    int node = 0;    // index of the node from the head
    double s = 0.0;  // arc length at the node
    curv_value left;
    curv_value right;
};

// Largest jumps over the joints, each relative to the largest absolute
// value of its quantity over the samples and the joints (0 when that is 0).
// The scale of dkappa/ds is at least the square of the largest |kappa|, the
// same unit, so that the round-off left on a curve of constant curvature
// does not read as a jump.
struct curv_jump {
    double kappa = 0.0;
    double dkappa_ds = 0.0;
};

// Curvature at local parameter u of a segment of any type.
curv_value curv_segtraj(double u, const segtraj* seg);
// n + 1 samples at equal arc-length steps slen / n, s = 0 .. slen, into out
// (cleared first), located by the arc-length walk (so at the points
// pts_trajlist gives, and in one pass over the segments). Needs gens_trajlist
// after the last computation and at least 2 nodes; n >= 1. Moves the walk's
// cursor.
void curvs_trajlist(trajlist* traj, int n, std::vector<curv_sample>& out);
// Every interior node, head to tail, into out (cleared first). Needs
// gens_trajlist after the last computation.
void joint_curv_trajlist(const trajlist* traj, std::vector<curv_joint>& out);
curv_jump max_curv_jump(const std::vector<curv_sample>& samples, const std::vector<curv_joint>& joints);
