// Arc length along the trajectory: a table of the arc length of every
// segment and of the length before it, and the arc-length counterparts of the
// sequential evaluator. Lines and arcs have closed forms. A polynomial segment
// of degree 2 or more is integrated by a 10-point Gauss-Legendre rule on
// panels: a panel is kept when the rule over it agrees with the rule over its
// two halves to within the panel's share of a relative ARC_TOLERANCE of the
// segment's length, and is bisected otherwise. The halves of the kept panels
// are the segment's table. The way back from arc length to parameter locates
// the panel and solves s(u) = s by Newton steps on the same rule from the
// panel's start, bracketed by the panel so that a step never leaves it.
#include <algorithm>
#include <cmath>
#include <limits>

#include "eval/eval.h"
#include "linalg/linalg.h"
#include "model/fatal.h"

namespace {

// Relative error allowed on the arc length of a segment. The estimate (the
// rule over a panel against the rule over its halves) measures the error of
// the coarser value; the table keeps the finer one.
constexpr double ARC_TOLERANCE = 1e-12;
// Bisections of a segment's parameter range at most; a panel that deep is
// kept as it is (a cusp, where the speed has a corner, needs about 40).
constexpr int ARC_MAX_DEPTH = 48;
// Panels of one segment beyond which no panel is bisected further.
constexpr std::size_t ARC_MAX_PANELS = 4096;
// Newton residual |s(u) - s| relative to the segment's length at which the
// inverse takes one last step and stops.
constexpr double S2U_TOLERANCE = 1e-14;
// Newton or bisection steps of the inverse at most; halving a panel to
// adjacent doubles takes fewer.
constexpr int S2U_MAX_STEPS = 100;

// 10-point Gauss-Legendre rule on [-1, 1]: the nodes +-GL_NODE[i] share the
// weight GL_WEIGHT[i].
constexpr int GL_PAIRS = 5;
constexpr double GL_NODE[GL_PAIRS] = {0.14887433898163121088, 0.43339539412924719080, 0.67940956829902440623,
                                      0.86506336668898451073, 0.97390652851717172008};
constexpr double GL_WEIGHT[GL_PAIRS] = {0.29552422471475287017, 0.26926671930999635509, 0.21908636251598204400,
                                        0.14945134915058059315, 0.066671344308688137594};
constexpr int GL_POINTS = 2 * GL_PAIRS;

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

// Speeds |M'| at count parameters (at most GL_POINTS). The loops run over
// the parameters innermost, so that they vectorise.
void speeds(const velocity_poly& p, const double* u, double* out, int count)
{
    if (!p.fits) {
        std::fill(out, out + count, std::numeric_limits<double>::quiet_NaN());
        return;
    }
    double sq[GL_POINTS] = {};
    for (int j = 0; j < p.dim; ++j) {
        double v[GL_POINTS];
        for (int i = 0; i < count; ++i)
            v[i] = p.c[p.deg][j];
        for (int k = p.deg - 1; k >= 0; --k) {
            const double ck = p.c[k][j];
            for (int i = 0; i < count; ++i)
                v[i] = v[i] * u[i] + ck;
        }
        for (int i = 0; i < count; ++i)
            sq[i] += v[i] * v[i];
    }
    for (int i = 0; i < count; ++i)
        out[i] = std::sqrt(sq[i]);
}

double speed_at(const velocity_poly& p, double u)
{
    double v;
    speeds(p, &u, &v, 1);
    return v;
}

// The speed |M'| at u and its derivative d|M'|/du = (M' . M'') / |M'| (0
// where the speed is 0).
void speed_slope_at(const velocity_poly& p, double u, double& speed, double& slope)
{
    if (!p.fits) {
        speed = slope = std::numeric_limits<double>::quiet_NaN();
        return;
    }
    double vv = 0.0;
    double va = 0.0;
    for (int j = 0; j < p.dim; ++j) {
        double v = p.c[p.deg][j];
        double a = 0.0;
        for (int k = p.deg - 1; k >= 0; --k) {
            a = a * u + v;
            v = v * u + p.c[k][j];
        }
        vv += v * v;
        va += v * a;
    }
    speed = std::sqrt(vv);
    slope = speed > 0.0 ? va / speed : 0.0;
}

// The rule of the walk's steps on [-1, 1]: HL_END (f(-1) + f(1)) + HL_SLOPE
// (f'(-1) - f'(1)) + HL_CURVE (f''(-1) + f''(1)) + HL_INNER (f(-1/3) +
// f(1/3)), exact to degree 9 (its inner nodes the roots of the orthogonal
// polynomial of degree 2 for the weight (1 - x^2)^3).
constexpr double HL_END = 391.0 / 1120.0;
constexpr double HL_SLOPE = 13.0 / 280.0;
constexpr double HL_CURVE = 1.0 / 420.0;
constexpr double HL_INNER = 729.0 / 1120.0;
constexpr double HL_NODE = 1.0 / 3.0;

}  // namespace

void arc_speed_derivs(const double* a, const double* b, const double* c, int dim, double* f)
{
    const auto [q, ab, ac, bb] = speed_dots_of(a, b, c, dim);
    const double v = std::sqrt(q);
    const double inv = 1.0 / v;
    f[0] = v;
    f[1] = ab * inv;
    f[2] = (bb + ac) * inv - ab * ab * (inv * inv * inv);
}

namespace {

// Arc length from a to b by the 10-point rule.
double gauss(const velocity_poly& p, double a, double b)
{
    const double mid = 0.5 * (a + b);
    const double half = 0.5 * (b - a);
    double u[GL_POINTS];
    for (int i = 0; i < GL_PAIRS; ++i) {
        u[2 * i] = mid - half * GL_NODE[i];
        u[2 * i + 1] = mid + half * GL_NODE[i];
    }
    double v[GL_POINTS];
    speeds(p, u, v, GL_POINTS);
    double sum = 0.0;
    for (int i = 0; i < GL_PAIRS; ++i)
        sum += GL_WEIGHT[i] * (v[2 * i] + v[2 * i + 1]);
    return half * sum;
}

// Builds the panels of a polynomial segment into seg->arc and returns its
// arc length. Depth first, left to right, so the panels come out in order
// and the pending right halves never number more than one per depth.
double build_panels(segtraj* seg, const velocity_poly& p)
{
    struct pending {
        double a;
        double b;
        double whole;  // the rule over [a, b]
        int depth;
    };
    seg->arc.clear();
    const double len = seg->len;
    const double whole = gauss(p, 0.0, len);
    // Allowed error per unit of parameter; NaN for a segment of zero
    // parameter length, whose one panel is then kept.
    const double tol = ARC_TOLERANCE * std::fabs(whole) / len;
    pending stack[ARC_MAX_DEPTH + 2];
    int top = 0;
    stack[top++] = {0.0, len, whole, 0};
    double s = 0.0;
    while (top > 0) {
        const pending q = stack[--top];
        const double mid = 0.5 * (q.a + q.b);
        const double left = gauss(p, q.a, mid);
        const double right = gauss(p, mid, q.b);
        // Not finite (a NaN coefficient) also keeps the panel: bisecting
        // would not make it better.
        const bool keep = !(std::fabs(q.whole - (left + right)) > tol * (q.b - q.a)) || q.depth == ARC_MAX_DEPTH ||
                          seg->arc.size() + static_cast<std::size_t>(top) >= ARC_MAX_PANELS;
        if (keep) {
            s += left;
            seg->arc.push_back({mid, s});
            s += right;
            seg->arc.push_back({q.b, s});
        } else {
            stack[top++] = {mid, q.b, right, q.depth + 1};
            stack[top++] = {q.a, mid, left, q.depth + 1};
        }
    }
    return s;
}

// Start of panel k of a segment's table.
arc_panel panel_start(const segtraj* seg, std::size_t k)
{
    return k > 0 ? seg->arc[k - 1] : arc_panel{};
}

// The parameter in panel k at which the arc length from the segment's start
// reaches s_loc, from a first guess (used when strictly inside the panel,
// otherwise the panel's linear interpolation). Newton steps on the rule from
// the panel's start; a step that would leave the bracket, or a zero speed,
// bisects instead. The last step is the one whose residual is already within
// the tolerance, or would be by the quadratic term of s(u) around the point
// (half the slope of the speed times the step squared), so that the
// residual is not evaluated once more only to confirm it. du/ds at the result
// goes to duds (0 where the speed is 0).
double s2u_panel(const segtraj* seg, const velocity_poly& p, std::size_t k, double s_loc, double guess, double& duds)
{
    const arc_panel a = panel_start(seg, k);
    const arc_panel b = seg->arc[k];
    const double t = s_loc - a.s;
    const double span = b.s - a.s;
    double u;
    if (!(t > 0.0)) {
        u = a.u;
    } else if (!(t < span)) {
        u = b.u;
    } else {
        const double ftol = S2U_TOLERANCE * seg->slen;
        double lo = a.u;
        double hi = b.u;
        u = guess > lo && guess < hi ? guess : a.u + (b.u - a.u) * (t / span);
        for (int step = 0; step < S2U_MAX_STEPS; ++step) {
            const double f = gauss(p, a.u, u) - t;
            if (f < 0.0)
                lo = u;
            else if (f > 0.0)
                hi = u;
            else
                break;
            double v;
            double slope;
            speed_slope_at(p, u, v, slope);
            const double du = -f / v;
            const double newton = u + du;
            const bool inside = v > 0.0 && newton > lo && newton < hi;
            if (std::fabs(f) <= ftol || (inside && 0.5 * std::fabs(slope) * du * du <= ftol)) {
                if (inside)
                    u = newton;
                break;
            }
            const double next = inside ? newton : 0.5 * (lo + hi);
            if (!(next > lo && next < hi))
                break;  // the bracket is down to adjacent doubles
            u = next;
        }
    }
    const double v = speed_at(p, u);
    duds = v > 0.0 ? 1.0 / v : 0.0;
    return u;
}

// Proportional parameter of a segment of constant speed, within the segment.
double s2u_uniform(double s_loc, const segtraj* seg)
{
    if (!(seg->slen > 0.0))
        return 0.0;
    return std::clamp(s_loc, 0.0, seg->slen) * seg->len / seg->slen;
}

// Panel of a segment's table that holds arc length s_loc: the first whose
// end reaches it (the last one beyond the segment's end).
std::size_t panel_of_s(const segtraj* seg, double s_loc)
{
    const auto it = std::lower_bound(seg->arc.begin(), seg->arc.end() - 1, s_loc,
                                     [](const arc_panel& e, double s) { return e.s < s; });
    return static_cast<std::size_t>(it - seg->arc.begin());
}

}  // namespace

velocity_poly::velocity_poly(const segtraj* seg, velocity_parts which)
    : dim(seg->dim), deg(seg->type - 1), fits(seg->dim >= 1 && seg->dim <= MAXDIM), parts(which)
{
    if (!fits)
        return;
    for (int k = 0; k <= deg; ++k)
        for (int j = 0; j < dim; ++j)
            c[k][j] = (k + 1) * seg->row(k + 1)[j];
    if (parts != WITH_HIGHER)
        return;
    for (int k = 0; k < deg; ++k)
        for (int j = 0; j < dim; ++j)
            c2[k][j] = (k + 1) * c[k + 1][j];
    for (int k = 0; k + 1 < deg; ++k)
        for (int j = 0; j < dim; ++j)
            c3[k][j] = (k + 1) * c2[k + 1][j];
}

double long_segtraj(segtraj* seg)
{
    if (is_curved_poly(seg->type)) {
        seg->slen = build_panels(seg, velocity_poly(seg));
    } else if (seg->type == 1 || seg->type == SEG_LINE) {
        seg->arc.clear();
        seg->slen = seg->len * norm_vec(seg->row(1), seg->dim);
    } else if (seg->type == SEG_CIRCLE) {
        seg->arc.clear();
        seg->slen = seg->row(4)[0] * seg->row(4)[1];
    } else {
        fatal_exit("Type de trajectoire non traite dans long_segtraj.");
    }
    return seg->slen;
}

double gens_trajlist(trajlist* traj)
{
    if (traj->count < 2)
        return 0.0;
    double s = 0.0;
    for (segtraj* node = traj->head; node != traj->tail; node = node->next) {
        node->s0 = s;
        s = s + long_segtraj(node);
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
    traj->walk_panel = 0;
}

double s2u_walk_trajlist(double s, trajlist* traj)
{
    while (s - traj->cursor->s0 > traj->cursor->slen && !is_last_segment(traj->cursor, traj)) {
        traj->cursor = traj->cursor->next;
        traj->walk_s = 0.0;
        traj->walk_u = 0.0;
        traj->walk_duds = 0.0;
        traj->walk_panel = 0;
    }
    const segtraj* seg = traj->cursor;
    const double s_loc = s - seg->s0;
    double u = 0.0;
    if (is_curved_poly(seg->type) && !seg->arc.empty() && seg->slen > 0.0) {
        std::size_t k = std::min(static_cast<std::size_t>(traj->walk_panel), seg->arc.size() - 1);
        while (k + 1 < seg->arc.size() && seg->arc[k].s < s_loc)
            ++k;
        // From the last point of the walk, the tangent line at it is a close
        // first guess when the samples are dense.
        const double guess = s_loc >= traj->walk_s ? traj->walk_u + (s_loc - traj->walk_s) * traj->walk_duds : -1.0;
        double duds = 0.0;
        u = s2u_panel(seg, velocity_poly(seg), k, s_loc, guess, duds);
        traj->walk_panel = static_cast<int>(k);
        traj->walk_duds = duds;
    } else if (is_curved_poly(seg->type) || is_uniform(seg->type)) {
        // Constant speed, or a polynomial segment of no length (or without
        // its table: gens_trajlist not run).
        u = s2u_uniform(s_loc, seg);
        traj->walk_duds = seg->slen > 0.0 ? seg->len / seg->slen : 0.0;
    } else {
        fatal_exit("Type de trajectoire non traite dans gens_trajlist.");
    }
    traj->walk_s = s_loc;
    traj->walk_u = u;
    return u;
}

void pts_trajlist(double* out, double s, trajlist* traj)
{
    const double u = s2u_walk_trajlist(s, traj);
    ptu_segtraj(out, u, traj->cursor);
}

double u2s_segtraj(double s, const segtraj* seg)
{
    if (is_curved_poly(seg->type) && !seg->arc.empty() && seg->slen > 0.0) {
        double duds = 0.0;
        return s2u_panel(seg, velocity_poly(seg), panel_of_s(seg, s), s, -1.0, duds);
    }
    if (is_curved_poly(seg->type) || is_uniform(seg->type))
        return s2u_uniform(s, seg);
    fatal_exit("Type de trajectoire non traite dans u2s_segtraj.");
}

double s2u_trajlist(double s, const trajlist* traj)
{
    const segtraj* node = locs_trajlist(s, traj);
    return u2s_segtraj(s - node->s0, node) + node->u0;
}

double longu_segtraj(double u, const segtraj* seg)
{
    if (!is_curved_poly(seg->type) && !is_uniform(seg->type))
        fatal_exit("Type de trajectoire non traite dans longu_segtraj.");
    if (!(u > 0.0) || !(seg->len > 0.0))
        return 0.0;
    if (!(u < seg->len))
        return seg->slen;
    if (is_curved_poly(seg->type) && !seg->arc.empty()) {
        const auto it = std::lower_bound(seg->arc.begin(), seg->arc.end() - 1, u,
                                         [](const arc_panel& e, double x) { return e.u < x; });
        const arc_panel a = panel_start(seg, static_cast<std::size_t>(it - seg->arc.begin()));
        return a.s + gauss(velocity_poly(seg), a.u, u);
    }
    return u * seg->slen / seg->len;
}

namespace {

// The nodes of arc_nodes_segtraj; D the degree of a planar M', or 0 for any
// degree and dimension.
template <int D>
void nodes_of(const segtraj* seg, const velocity_poly& vel, std::vector<arc_node>& nodes)
{
    const auto node = [&](double u, double s) {
        arc_node n{u, s};
        double a[MAXDIM], b[MAXDIM], c[MAXDIM];
        if constexpr (D > 0)
            velocity_d123_2<D>(vel, u, a, b, c);
        else
            poly_d123_segtraj(a, b, c, u, seg, vel.dim);
        arc_speed_derivs(a, b, c, vel.dim, n.f);
        nodes.push_back(n);
    };
    node(0.0, 0.0);
    for (const arc_panel& p : seg->arc)
        node(p.u, p.s);
}

}  // namespace

void arc_nodes_segtraj(const segtraj* seg, const velocity_poly& vel, std::vector<arc_node>& nodes)
{
    nodes.clear();
    if (!is_curved_poly(seg->type) || !vel.fits || seg->arc.empty())
        return;
    if (vel.dim == 2 && vel.parts == WITH_HIGHER) {
        switch (vel.deg) {
        case 1: return nodes_of<1>(seg, vel, nodes);
        case 2: return nodes_of<2>(seg, vel, nodes);
        case 3: return nodes_of<3>(seg, vel, nodes);
        case 4: return nodes_of<4>(seg, vel, nodes);
        case 5: return nodes_of<5>(seg, vel, nodes);
        case 6: return nodes_of<6>(seg, vel, nodes);
        default: break;
        }
    }
    nodes_of<0>(seg, vel, nodes);
}

namespace {

// The walk of arc_steps_segtraj; D the degree of a planar M', or 0 for any
// degree and dimension.
template <int D>
bool steps(const segtraj* seg, const velocity_poly& vel, const std::vector<arc_node>& nodes, const double* u,
           const double* f, std::size_t n, double* s)
{
    const auto rule = [&vel](double a, const double* f0, double b, const double* f1) {
        const double h = 0.5 * (b - a);
        const double mid = 0.5 * (a + b);
        const double x[2] = {mid - HL_NODE * h, mid + HL_NODE * h};
        double v[2];
        if constexpr (D > 0) {
            for (int i = 0; i < 2; ++i) {
                double m0 = vel.c[D][0], m1 = vel.c[D][1];
                for (int k = D - 1; k >= 0; --k) {
                    m0 = m0 * x[i] + vel.c[k][0];
                    m1 = m1 * x[i] + vel.c[k][1];
                }
                v[i] = std::sqrt(m0 * m0 + m1 * m1);
            }
        } else {
            speeds(vel, x, v, 2);
        }
        return h * (HL_END * (f0[0] + f1[0]) + HL_SLOPE * h * (f0[1] - f1[1]) + HL_CURVE * (h * h) * (f0[2] + f1[2]) +
                    HL_INNER * (v[0] + v[1]));
    };
    const double tol = ARC_STEP_TOLERANCE * seg->slen;
    bool agrees = true;
    std::size_t p = 0;  // the last node passed
    double at_u = 0.0, at_s = 0.0;
    const double* at_f = nodes[0].f;
    // On to node p + 1, checked against the table there.
    const auto pass_node = [&]() {
        const arc_node& e = nodes[p + 1];
        if (!(std::fabs(at_s + rule(at_u, at_f, e.u, e.f) - e.s) <= tol))
            agrees = false;
        ++p;
        at_u = e.u;
        at_s = e.s;
        at_f = e.f;
    };
    for (std::size_t k = 0; k < n; ++k) {
        while (p + 1 < nodes.size() && !(nodes[p + 1].u > u[k]))
            pass_node();
        if (u[k] > at_u) {
            at_s += rule(at_u, at_f, u[k], f + 3 * k);
            at_u = u[k];
            at_f = f + 3 * k;
        }
        s[k] = at_s;
    }
    while (p + 1 < nodes.size())
        pass_node();
    return agrees && std::isfinite(at_s);
}

}  // namespace

bool arc_steps_segtraj(const segtraj* seg, const velocity_poly& vel, const std::vector<arc_node>& nodes,
                       const double* u, const double* f, std::size_t n, double* s)
{
    if (nodes.size() < 2 || !vel.fits)
        return false;
    if (vel.dim == 2) {
        switch (vel.deg) {
        case 1: return steps<1>(seg, vel, nodes, u, f, n, s);
        case 2: return steps<2>(seg, vel, nodes, u, f, n, s);
        case 3: return steps<3>(seg, vel, nodes, u, f, n, s);
        case 4: return steps<4>(seg, vel, nodes, u, f, n, s);
        case 5: return steps<5>(seg, vel, nodes, u, f, n, s);
        case 6: return steps<6>(seg, vel, nodes, u, f, n, s);
        default: break;
        }
    }
    return steps<0>(seg, vel, nodes, u, f, n, s);
}

double longu_trajlist(double u, const trajlist* traj)
{
    const segtraj* node = locu_trajlist(u, traj);
    return node->s0 + longu_segtraj(u - node->u0, node);
}
