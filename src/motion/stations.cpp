// Stations along the trajectory and their geometry by arc length.
#include "motion/stations.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "eval/eval.h"

namespace {

bool evaluable(const segtraj* seg)
{
    return (seg->type >= 1 && seg->type <= MAXDEG) || seg->type == SEG_LINE || seg->type == SEG_CIRCLE;
}

// Angle between two planar directions, 0..pi.
double angle_between(const double* a, const double* b)
{
    return std::atan2(std::fabs(a[0] * b[1] - a[1] * b[0]), a[0] * b[0] + a[1] * b[1]);
}

// Largest rate of turn of the tangent, radians per unit length: over the 12
// equal parameter steps of a polynomial segment, the sine of the turn
// between the tangents at their ends (pi past a right angle) over the
// step's length, M' at the 13 ends by Horner on the segment's coefficients.
double turn_rate(const segtraj* seg)
{
    if (seg->type == SEG_CIRCLE)
        return std::fabs(seg->row(4)[1]) / seg->slen;
    if (seg->type < 2 || seg->type > MAXDEG)
        return 0.0;
    constexpr int samples = 12;
    const int deg = seg->type;
    const double du = seg->len / samples;
    double m[2][samples + 1];
    for (int j = 0; j < 2; ++j) {
        const double top = deg * seg->row(deg)[j];
        for (int i = 0; i <= samples; ++i)
            m[j][i] = top;
        for (int k = deg - 1; k >= 1; --k) {
            const double ck = k * seg->row(k)[j];
            for (int i = 0; i <= samples; ++i)
                m[j][i] = m[j][i] * (i * du) + ck;
        }
    }
    double norm[samples + 1];
    for (int i = 0; i <= samples; ++i)
        norm[i] = std::sqrt(m[0][i] * m[0][i] + m[1][i] * m[1][i]);
    double rate = 0.0;
    for (int i = 1; i <= samples; ++i) {
        const double dot = m[0][i - 1] * m[0][i] + m[1][i - 1] * m[1][i];
        const double cross = std::fabs(m[0][i - 1] * m[1][i] - m[1][i - 1] * m[0][i]);
        const double ds = 0.5 * (norm[i - 1] + norm[i]) * du;
        const double nn = norm[i - 1] * norm[i];
        if (dot > 0.0) {
            if (cross > 0.0)
                rate = std::max(rate, ds > 0.0 ? cross / (nn * ds) : HUGE_VAL);
        } else {
            rate = std::max(rate, ds > 0.0 ? std::numbers::pi / ds : HUGE_VAL);
        }
    }
    return rate;
}

int interval_count(const segtraj* seg, bool walked)
{
    const double L = walked ? seg->slen * (1.0 + 2.0 * MOTION_PLACE_TOL) : seg->slen;
    double n = std::max(static_cast<double>(MOTION_MIN_INTERVALS), std::ceil(L / MOTION_STATION_STEP));
    const double by_turn = std::ceil(L * turn_rate(seg) / MOTION_STATION_TURN);
    if (!(by_turn <= n))
        n = std::isfinite(by_turn) ? by_turn : MOTION_MAX_INTERVALS;
    return static_cast<int>(std::min(n, static_cast<double>(MOTION_MAX_INTERVALS)));
}

// Geometry at u in doc units, converted to millimetres.
motion_station_geom station_at(double s, double u, const segtraj* seg, double scale)
{
    motion_station_geom g;
    g.s = s * scale;
    double t1[MAXDIM], t2[MAXDIM], t3[MAXDIM];
    if (!dMds_segtraj(t1, t2, t3, std::clamp(u, 0.0, seg->len), seg)) {
        g.rest = true;
        return g;
    }
    for (int j = 0; j < 2; ++j) {
        g.d1[j] = t1[j];
        g.d2[j] = t2[j] / scale;
        g.d3[j] = t3[j] / (scale * scale);
    }
    return g;
}

// The geometry of a station of a polynomial segment in millimetres (g.s left
// alone) from M', M'', M''' there (a, b, c, doc units, planar), with the
// speed data of the arc-length walk of a planar segment (f, as
// arc_speed_derivs) and du/ds, d2u/ds2 (doc units; the first guess of the
// next station). The formulas of dMds_segtraj with the powers of the speed
// from one reciprocal; inv_scale is 1 / the millimetres per unit. False (g
// a rest station) where the speed is 0 or a value is not finite.
inline bool poly_geom(const double* a, const double* b, const double* c, double inv_scale, motion_station_geom& g,
                      double* f, double& duds, double& d2uds2)
{
    const double q = a[0] * a[0] + a[1] * a[1];
    const double ab = a[0] * b[0] + a[1] * b[1];
    const double ac = a[0] * c[0] + a[1] * c[1];
    const double bb = b[0] * b[0] + b[1] * b[1];
    const double inv_q = 1.0 / q;
    const double inv_n = std::sqrt(q) * inv_q;
    const double inv_n3 = inv_n * inv_q;
    const double inv_n5 = inv_n3 * inv_q;
    const double fa = 4.0 * (ab * ab) * (inv_n5 * inv_q) - (ac + bb) * inv_n5;
    const double r = ab * inv_q;
    f[0] = q * inv_n;
    f[1] = ab * inv_n;
    f[2] = (bb + ac) * inv_n - ab * ab * inv_n3;
    bool finite = q > 0.0 && std::isfinite(q);
    for (int j = 0; j < 2; ++j) {
        g.d1[j] = a[j] * inv_n;
        g.d2[j] = (b[j] - r * a[j]) * inv_q * inv_scale;
        g.d3[j] = (c[j] * inv_n3 - 3.0 * ab * b[j] * inv_n5 + fa * a[j]) * (inv_scale * inv_scale);
        finite = finite && std::isfinite(g.d1[j]) && std::isfinite(g.d2[j]) && std::isfinite(g.d3[j]);
    }
    g.rest = !finite;
    if (!finite)
        g = motion_station_geom{g.s, {0.0, 0.0}, {0.0, 0.0}, {0.0, 0.0}, true};
    duds = inv_n;
    d2uds2 = -r * inv_q;
    return finite;
}

// Scratch of the stations of one segment, kept from one segment to the next.
struct walk_scratch {
    std::vector<arc_node> nodes;
    std::vector<double> u;  // each station's parameter,
    std::vector<double> f;  // its speed data (3 per station)
    std::vector<double> s;  // and its arc length from the segment's start
};

// The geometry at the parameters of a planar polynomial segment whose M' has
// degree D into g (s left alone), with the speed data of the arc-length
// walk into f (3 per point); g.rest where it has no tangent.
template <int D>
void planar_stations(const velocity_poly& vel, const double* u, std::size_t n, double scale, motion_station_geom* g,
                     double* f)
{
    const double inv_scale = 1.0 / scale;
    for (std::size_t k = 0; k < n; ++k) {
        double a[2], b[2], c[2], duds, d2uds2;
        velocity_d123_2<D>(vel, u[k], a, b, c);
        poly_geom(a, b, c, inv_scale, g[k], f + 3 * k, duds, d2uds2);
    }
}

// Where the stations of a polynomial segment go: its parameter at each arc
// length t (increasing), by quintic Hermite interpolation of u(s) between
// the nodes of the table with du/ds = 1 / f and d2u/ds2 = -f' / f^3 there
// (f = |M'|): on the smooth segments of ordinary documents within 0.5 % of
// a step of the cut, far inside MOTION_PLACE_TOL.
void place(const std::vector<arc_node>& nodes, const double* t, std::size_t n, double len, double* u)
{
    std::size_t i = 0;
    double last = 0.0;
    // On the interval of nodes i, i + 1 (arc length H): 1 / H and the
    // interpolant's coefficients in x = (t - s_i) / H, from u, H du/ds and
    // H^2 d2u/ds2 at both ends.
    double inv_H = 0.0, p[6] = {};
    const auto interval = [&]() {
        const arc_node& A = nodes[i];
        const arc_node& B = nodes[i + 1];
        const double H = B.s - A.s;
        inv_H = 1.0 / H;
        const double a1 = H / A.f[0], b1 = H / B.f[0];
        const double a2 = -H * H * A.f[1] / (A.f[0] * A.f[0] * A.f[0]);
        const double b2 = -H * H * B.f[1] / (B.f[0] * B.f[0] * B.f[0]);
        p[0] = A.u;
        p[1] = a1;
        p[2] = 0.5 * a2;
        p[3] = -10.0 * A.u - 6.0 * a1 - 1.5 * a2 + 10.0 * B.u - 4.0 * b1 + 0.5 * b2;
        p[4] = 15.0 * A.u + 8.0 * a1 + 1.5 * a2 - 15.0 * B.u + 7.0 * b1 - b2;
        p[5] = -6.0 * A.u - 3.0 * a1 - 0.5 * a2 + 6.0 * B.u - 3.0 * b1 + 0.5 * b2;
    };
    interval();
    for (std::size_t k = 0; k < n; ++k) {
        if (i + 2 < nodes.size() && nodes[i + 1].s < t[k]) {
            while (i + 2 < nodes.size() && nodes[i + 1].s < t[k])
                ++i;
            interval();
        }
        const double x = (t[k] - nodes[i].s) * inv_H;
        const double v = ((((p[5] * x + p[4]) * x + p[3]) * x + p[2]) * x + p[1]) * x + p[0];
        last = std::clamp(v, last, len);
        u[k] = last;
    }
}

// The stations of a planar polynomial segment of degree 2 or more at the
// inner cuts, in order of arc length, into out, where place() puts them,
// each at its arc length there by the walk of arc_steps_segtraj: every
// station evaluated once (M', M'', M''' by Horner: its geometry and the
// walk's speed data), the stations independent of one another. False, with
// out as it was, when a station lands off its cut by more than
// MOTION_PLACE_TOL of the gap to the cut before, has no tangent, or the walk
// disagrees with the table (the segment's stations are then made by
// exact_stations).
template <int D>
bool planar_walk(const segtraj* seg, const velocity_poly& vel, double scale, const std::vector<double>& cuts,
                 walk_scratch& w, std::vector<motion_station_geom>& out)
{
    const std::size_t n = cuts.size() - 2;  // inner cuts
    arc_nodes_segtraj(seg, vel, w.nodes);
    if (w.nodes.size() < 2 || !(w.nodes[0].f[0] > 0.0) || !(w.nodes.back().f[0] > 0.0))
        return false;
    w.u.resize(n);
    w.f.resize(3 * n);
    w.s.resize(n);
    place(w.nodes, cuts.data() + 1, n, seg->len, w.u.data());
    const std::size_t first = out.size();
    out.resize(first + n);
    planar_stations<D>(vel, w.u.data(), n, scale, out.data() + first, w.f.data());
    bool good = arc_steps_segtraj(seg, vel, w.nodes, w.u.data(), w.f.data(), n, w.s.data());
    for (std::size_t k = 0; k < n; ++k) {
        const double gap = cuts[k + 1] - cuts[k];
        good = good && std::fabs(w.s[k] - cuts[k + 1]) <= MOTION_PLACE_TOL * gap && !out[first + k].rest;
        out[first + k].s = (seg->s0 + w.s[k]) * scale;
    }
    if (!good)
        out.resize(first);
    return good;
}

// planar_walk for the degree of seg (false for a segment it does not take).
bool planar_walk_any(const segtraj* seg, double scale, const std::vector<double>& cuts, walk_scratch& w,
                     std::vector<motion_station_geom>& out)
{
    if (seg->dim != 2)
        return false;
    const velocity_poly vel(seg, WITH_HIGHER);
    switch (vel.deg) {
    case 1: return planar_walk<1>(seg, vel, scale, cuts, w, out);
    case 2: return planar_walk<2>(seg, vel, scale, cuts, w, out);
    case 3: return planar_walk<3>(seg, vel, scale, cuts, w, out);
    case 4: return planar_walk<4>(seg, vel, scale, cuts, w, out);
    case 5: return planar_walk<5>(seg, vel, scale, cuts, w, out);
    case 6: return planar_walk<6>(seg, vel, scale, cuts, w, out);
    default: return false;
    }
}

// The stations of one polynomial segment of degree 2 or more at the inner
// cuts, in order of arc length, into out (stops: those without a tangent),
// each at its exact arc length from the table's rule: at the parameter that
// a second-order guess from the last one gives for its cut, or, when that
// misses the cut by more than MOTION_PLACE_TOL of the gap to the cut before,
// on the cut by the table's inverse. For the segments planar_walk does not
// take.
void exact_stations(const segtraj* seg, double scale, const std::vector<double>& cuts,
                    std::vector<motion_station_geom>& out, std::vector<double>& stops)
{
    double u = 0.0, s = 0.0;
    // du/ds and d2u/ds2 at the start, from M' and M'' there: rows 1 and 2
    // (twice).
    double duds = seg->len / seg->slen, d2uds2 = 0.0;
    {
        const double* a = seg->row(1);
        const double* b = seg->row(2);
        const double q = a[0] * a[0] + a[1] * a[1];
        if (q > 0.0) {
            duds = 1.0 / std::sqrt(q);
            d2uds2 = -2.0 * (a[0] * b[0] + a[1] * b[1]) / (q * q);
        }
    }
    for (std::size_t j = 1; j + 1 < cuts.size(); ++j) {
        const double s_loc = cuts[j];
        const double gap = cuts[j] - cuts[j - 1];
        const double d = s_loc - s;
        double v = u + d * (duds + 0.5 * d * d2uds2);
        const bool placed = v > u && v < seg->len;
        double s_at = placed ? longu_segtraj(v, seg) : 0.0;
        if (!placed || !(std::fabs(s_at - s_loc) <= MOTION_PLACE_TOL * gap)) {
            v = std::max(u2s_segtraj(s_loc, seg), u);
            s_at = longu_segtraj(v, seg);
        }
        double a[2], b[2], c[2], f[3];
        poly_d123_segtraj(a, b, c, v, seg, 2);
        motion_station_geom& g = out.emplace_back();
        g.s = (seg->s0 + s_at) * scale;
        if (!poly_geom(a, b, c, 1.0 / scale, g, f, duds, d2uds2)) {
            // A station inside a segment without a tangent is a stop too.
            stops.push_back(g.s);
            duds = seg->len / seg->slen;
            d2uds2 = 0.0;
        }
        u = v;
        s = s_at;
    }
}

// The station at either end of a segment: station_at, by one Horner pass
// for a polynomial segment of degree 2 or more.
motion_station_geom end_station(double s, double u, const segtraj* seg, double scale)
{
    if (seg->type < 2 || seg->type > MAXDEG)
        return station_at(s, u, seg, scale);
    double a[2], b[2], c[2], f[3], duds, d2uds2;
    poly_d123_segtraj(a, b, c, u, seg, 2);
    motion_station_geom g;
    g.s = s * scale;
    poly_geom(a, b, c, 1.0 / scale, g, f, duds, d2uds2);
    return g;
}

double norm2(const double* v)
{
    return std::hypot(v[0], v[1]);
}

// Whether the joint between the end station L of one segment and the start
// station R of the next needs the feed to stop.
bool joint_stops(const motion_station_geom& L, const motion_station_geom& R, bool jerk_limited, double inv_length)
{
    if (L.rest || R.rest)
        return true;
    if (angle_between(L.d1, R.d1) > MOTION_TANGENT_TOL)
        return true;
    if (!jerk_limited)
        return false;
    const double diff[2] = {L.d2[0] - R.d2[0], L.d2[1] - R.d2[1]};
    const double ref = std::max({norm2(L.d2), norm2(R.d2), inv_length});
    return norm2(diff) > MOTION_CURV_TOL * ref;
}

// Length (document units) of the graded zone next to a rest end of seg at
// local parameter u: twice the distance of the rise from rest (see
// motion/stations.h), at most a third of the segment and 25 h.
double rest_zone(const segtraj* seg, double u, double h, const motion_limits& lim)
{
    double t1[MAXDIM], t2[MAXDIM], t3[MAXDIM];
    if (!dMds_segtraj(t1, t2, t3, u, seg))
        return 0.0;
    double A = HUGE_VAL, J = HUGE_VAL, V = lim.feed;
    for (int i = 0; i < 2; ++i) {
        const double t = std::fabs(t1[i]);
        if (t > 0.0) {
            A = std::min(A, lim.amax[i] / t);
            J = std::min(J, lim.jmax[i] / t);
            V = std::min(V, lim.vmax[i] / t);
        }
    }
    // Without jerk limits the rise is the acceleration to V at A; with them it
    // ends when the acceleration reaches A, or earlier when the speed would
    // pass V: at half of V under jerk J alone.
    double rise = V * V / (2.0 * A);
    if (lim.jerk_limited)
        rise = std::min(A * A * A / (6.0 * J * J), J / 6.0 * std::pow(V / J, 1.5));
    rise /= lim.scale;
    return std::min({2.0 * rise, seg->slen / 3.0, 25.0 * h});
}

// Distances from a rest end of the graded cuts of a zone of length P: P r^-j
// for j = m .. 0, then growing by MOTION_REST_GROWTH while the step stays
// below h, and no further than half the segment (L / 2).
void graded(double P, double h, double L, std::vector<double>& out)
{
    out.clear();
    if (!(P > 0.0))
        return;
    for (int j = MOTION_REST_LEVELS; j >= 0; --j)
        out.push_back(P * std::pow(MOTION_REST_RATIO, -j));
    for (;;) {
        const double d = out.back();
        const double next = std::min(d * MOTION_REST_GROWTH, d + h);
        if (next - d >= h || next >= 0.5 * L)
            break;
        out.push_back(next);
    }
}

// Arc lengths into a segment of length L, increasing from 0 to L: the
// graded cuts next to a rest end (zone lengths zs at the start, ze at the
// end, 0 for none), and between them equal intervals no longer than h = L / n
// (n of them without zones).
void segment_cuts(double L, int n, double zs, double ze, std::vector<double>& grade, std::vector<double>& cuts)
{
    const double h = L / n;
    cuts.clear();
    cuts.push_back(0.0);
    graded(zs, h, L, grade);
    cuts.insert(cuts.end(), grade.begin(), grade.end());
    const double from = grade.empty() ? 0.0 : grade.back();
    graded(ze, h, L, grade);
    const double to = grade.empty() ? L : L - grade.back();
    const int m = std::max(1, static_cast<int>(std::ceil((to - from) / h * (1.0 - 1e-12))));
    const double step = (to - from) / m;
    for (int j = 1; j < m; ++j)
        cuts.push_back(from + step * j);
    for (auto it = grade.rbegin(); it != grade.rend(); ++it)
        cuts.push_back(L - *it);
    cuts.push_back(L);
}

}  // namespace

motion_station_geom between_geom(const motion_station_geom& a, const motion_station_geom& b, double f)
{
    motion_station_geom m;
    const double ds = b.s - a.s;
    m.s = a.s + f * ds;
    const double f2 = f * f, f3 = f2 * f;
    const double h00 = 2 * f3 - 3 * f2 + 1, h10 = (f3 - 2 * f2 + f) * ds;
    const double h01 = 3 * f2 - 2 * f3, h11 = (f3 - f2) * ds;
    for (int i = 0; i < 2; ++i) {
        m.d1[i] = h00 * a.d1[i] + h10 * a.d2[i] + h01 * b.d1[i] + h11 * b.d2[i];
        m.d2[i] = h00 * a.d2[i] + h10 * a.d3[i] + h01 * b.d2[i] + h11 * b.d3[i];
        m.d3[i] = (1 - f) * a.d3[i] + f * b.d3[i];
    }
    return m;
}

motion_status make_stations(trajlist* traj, const motion_limits& lim, motion_stations& out, int refine)
{
    const double scale = lim.scale;
    const bool jerk_limited = lim.jerk_limited;
    out.st.clear();
    out.inner.clear();
    out.stops.clear();
    if (refine < 1)
        refine = 1;
    if (traj->count < 2 || traj->head == nullptr)
        return MOTION_NO_TRAJECTORY;
    if (traj->dim < 2 || traj->dim > MAXDIM)
        return MOTION_BAD_TRAJECTORY;
    std::size_t total = 0;
    // The interval count of each segment of non-zero length and its end
    // stations, kept for the cutting, and which joints stop, from the
    // one-sided values, before the segments are cut (the intervals next to a
    // stop are refined). Curvature in 1/mm for the joint test.
    const double inv_length = 1.0 / (traj->slen * scale);
    std::vector<int> counts;
    std::vector<char> stop_before;  // per segment of non-zero length: its start is a stop
    std::vector<motion_station_geom> starts, ends;
    starts.reserve(static_cast<std::size_t>(traj->count));
    ends.reserve(static_cast<std::size_t>(traj->count));
    for (const segtraj* seg = traj->head; seg != traj->tail; seg = seg->next) {
        if (!evaluable(seg) || !finite_segtraj(seg) || !std::isfinite(seg->s0) || !(seg->slen >= 0.0) ||
            !std::isfinite(seg->slen) || !(seg->len > 0.0 || seg->slen == 0.0))
            return MOTION_BAD_TRAJECTORY;
        if (seg->slen == 0.0)
            continue;
        const bool walked = !jerk_limited && seg->type >= 2 && seg->type <= MAXDEG;
        counts.push_back(interval_count(seg, walked) * refine);
        total += static_cast<std::size_t>(counts.back()) + 1;
        starts.push_back(end_station(seg->s0, 0.0, seg, scale));
        ends.push_back(end_station(seg->s0 + seg->slen, seg->len, seg, scale));
        const std::size_t k = ends.size() - 1;
        stop_before.push_back(k > 0 && joint_stops(ends[k - 1], starts[k], jerk_limited, inv_length) ? 1 : 0);
    }
    if (!(traj->slen > 0.0) || !std::isfinite(traj->slen * scale) || total == 0)
        return MOTION_NO_TRAJECTORY;
    stop_before.push_back(1);  // the end
    // The equal cuts and, next to each rest end, the graded ones (a few
    // growing ones beyond them are left to the vector's growth): no more
    // than that is reserved, so that a plan's storage stays close to its size.
    std::size_t rest_ends = 2;
    for (char stop : stop_before)
        rest_ends += 2 * static_cast<std::size_t>(stop);
    out.st.reserve(total + rest_ends * (MOTION_REST_LEVELS + 8));

    inits_trajlist(traj);
    std::vector<double> cuts;
    std::vector<double> grade;
    walk_scratch scratch;
    std::size_t index = 0;
    for (segtraj* seg = traj->head; seg != traj->tail; seg = seg->next) {
        if (seg->slen == 0.0)
            continue;
        const bool rest_start = index == 0 || stop_before[index];
        const bool rest_end = stop_before[index + 1];
        const int n = counts[index];
        const motion_station_geom& start_geom = starts[index];
        const motion_station_geom& end_geom = ends[index];
        ++index;
        const double h = seg->slen / n;
        segment_cuts(seg->slen, n, rest_start ? rest_zone(seg, 0.0, h, lim) : 0.0,
                     rest_end ? rest_zone(seg, seg->len, h, lim) : 0.0, grade, cuts);
        const bool uniform = seg->type == 1 || seg->type == SEG_LINE || seg->type == SEG_CIRCLE;
        // Without jerk limits the stations of a polynomial segment are
        // walked (planar_walk, exact_stations); with them every station and quarter is on its
        // cut, where the programs take it.
        const bool walked = !uniform && !jerk_limited;
        auto at = [&](double s_loc) {
            double u = 0.0;
            if (uniform) {
                u = s_loc * seg->len / seg->slen;
            } else {
                u = s2u_walk_trajlist(seg->s0 + s_loc, traj);
                if (traj->cursor != seg)
                    u = u2s_segtraj(s_loc, seg);
            }
            return station_at(seg->s0 + s_loc, u, seg, scale);
        };
        const std::size_t first = out.st.size();
        if (jerk_limited && first > 0)
            out.inner.insert(out.inner.end(), 3, out.st.back());  // the joint: no length
        out.st.push_back(start_geom);
        if (walked) {
            if (!planar_walk_any(seg, scale, cuts, scratch, out.st))
                exact_stations(seg, scale, cuts, out.st, out.stops);
        } else {
            for (std::size_t j = 1; j < cuts.size(); ++j) {
                if (jerk_limited)
                    for (double f : {0.25, 0.5, 0.75})
                        out.inner.push_back(at(cuts[j - 1] + f * (cuts[j] - cuts[j - 1])));
                if (j + 1 < cuts.size()) {
                    out.st.push_back(at(cuts[j]));
                    // A station inside a segment without a tangent is a stop too.
                    if (out.st.back().rest)
                        out.stops.push_back(out.st.back().s);
                }
            }
        }
        out.st.push_back(end_geom);
        if (first > 0 && rest_start) {
            out.st[first - 1].rest = true;
            out.st[first].rest = true;
            out.stops.push_back(out.st[first].s);
        }
    }
    std::sort(out.stops.begin(), out.stops.end());
    out.st.front().rest = true;
    out.st.back().rest = true;
    return MOTION_OK;
}
