// Arc length along the trajectory: a table of the arc length of every
// segment and of the length before it, and the arc-length counterparts of the
// sequential evaluator. Lines and arcs have closed forms; polynomial segments
// of degree 2 or more are integrated by the midpoint rule with a fixed step.
#include <climits>
#include <cmath>

#include "eval/eval.h"
#include "linalg/linalg.h"
#include "model/fatal.h"

namespace {

// Polynomial segments whose arc length needs numerical integration.
bool is_curved_poly(int type)
{
    return type >= 2 && type <= MAXDEG;
}

// Segments whose speed is constant, so arc length and parameter are
// proportional.
bool is_uniform(int type)
{
    return type == 1 || type == SEG_LINE || type == SEG_CIRCLE;
}

// Number of integration steps of a segment of parameter length len with step
// h: the ratio rounded with 0.49 (2.5 gives 2, 2.6 gives 3). A segment
// shorter than 0.51 h still gets one step, and a ratio that is not a number
// or does not fit an int is clamped, so the conversion is always defined.
int step_count(double len, double h)
{
    const double r = len / h + 0.49;
    if (!(r >= 1.0))
        return 1;
    if (r >= static_cast<double>(INT_MAX))
        return INT_MAX;
    return static_cast<int>(r);
}

}  // namespace

double long_segtraj(segtraj* seg, double h)
{
    if (is_curved_poly(seg->type)) {
        seg->step = h;
        seg->slen = longtrajpol(seg->len, seg->coef.data(), seg->dim, seg->type, step_count(seg->len, h));
    } else if (seg->type == 1 || seg->type == SEG_LINE) {
        seg->slen = seg->len * norm_vec(seg->row(1), seg->dim);
    } else if (seg->type == SEG_CIRCLE) {
        seg->slen = seg->row(4)[0] * seg->row(4)[1];
    } else {
        fatal_exit("Type de trajectoire non traite dans long_segtraj.");
    }
    return seg->slen;
}

double gens_trajlist(trajlist* traj, double h)
{
    if (traj->count < 2)
        return 0.0;
    double s = 0.0;
    for (segtraj* node = traj->head; node != traj->tail; node = node->next) {
        node->s0 = s;
        s = s + long_segtraj(node, h);
    }
    traj->slen = s;
    return s;
}

segtraj* locs_trajlist(double s, const trajlist* traj)
{
    segtraj* node = traj->head;
    while (node->s0 + node->slen < s && !is_last_segment(node, traj))
        node = node->next;
    return node;
}

void inits_trajlist(trajlist* traj)
{
    traj->cursor = traj->head;
    traj->walk_s = 0.0;
    traj->walk_u = 0.0;
    traj->walk_duds = 0.0;
    traj->walk_step = traj->head->step;
}

double s2u_walk_trajlist(double s, trajlist* traj)
{
    while (s - traj->cursor->s0 > traj->cursor->slen && !is_last_segment(traj->cursor, traj)) {
        traj->cursor = traj->cursor->next;
        if (traj->cursor->type >= 2) {
            traj->walk_s = 0.0;
            traj->walk_u = 0.0;
            traj->walk_step = traj->cursor->step;
        }
    }
    const segtraj* seg = traj->cursor;
    const double s_loc = s - seg->s0;
    double u = 0.0;
    if (is_curved_poly(seg->type)) {
        // Walk forward by parameter steps; past the end of the segment the
        // walk goes on with full steps. Steps that add no length (a segment
        // that does not move) stop the walk after a bounded number in a row.
        constexpr int max_stall = 16;
        int stalled = 0;
        bool stuck = false;
        while (s_loc > traj->walk_s) {
            const double rem = seg->len - traj->walk_u;
            if (traj->walk_step > rem)
                traj->walk_step = rem > 0.0 ? rem : seg->step;
            const double ds = dsdutrajpol(traj->walk_u + traj->walk_step / 2.0, seg->coef.data(), seg->dim, seg->type) *
                              traj->walk_step;
            if (!(ds > 0.0)) {
                if (++stalled == max_stall) {
                    stuck = true;
                    break;
                }
                traj->walk_u = traj->walk_u + traj->walk_step;
                continue;
            }
            stalled = 0;
            traj->walk_duds = traj->walk_step / ds;
            traj->walk_s = traj->walk_s + ds;
            traj->walk_u = traj->walk_u + traj->walk_step;
        }
        u = stuck ? traj->walk_u : traj->walk_u - (traj->walk_s - s_loc) * traj->walk_duds;
    } else if (is_uniform(seg->type)) {
        u = s_loc * seg->len / seg->slen;
    } else {
        fatal_exit("Type de trajectoire non traite dans gens_trajlist.");
    }
    return u;
}

void pts_trajlist(double* out, double s, trajlist* traj)
{
    const double u = s2u_walk_trajlist(s, traj);
    ptu_segtraj(out, u, traj->cursor);
}

double u2s_segtraj(double s, const segtraj* seg)
{
    if (is_curved_poly(seg->type))
        return s2utrajpol(s, seg->len, seg->coef.data(), seg->dim, seg->type, step_count(seg->len, seg->step));
    if (is_uniform(seg->type))
        return s * seg->len / seg->slen;
    fatal_exit("Type de trajectoire non traite dans u2s_segtraj.");
}

double s2u_trajlist(double s, const trajlist* traj)
{
    const segtraj* node = locs_trajlist(s, traj);
    return u2s_segtraj(s - node->s0, node) + node->u0;
}
