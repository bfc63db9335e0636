// The time law between stations and the timed samples it gives.
#include "motion/time_law.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "eval/eval.h"

namespace {

// Gauss-Legendre nodes and weights on [0, 1], 10 points.
constexpr int GL_N = 10;
// No node lies at 0 or 1, so quad_time never samples x at the very ends of a stretch, where it may
// be exactly 0. The weights sum to 1 and pair with the nodes by index.
constexpr double GL_X[GL_N] = {0.013046735741414128, 0.067468316655507732, 0.16029521585048778, 0.28330230293537639,
                               0.42556283050918442,  0.57443716949081558,  0.71669769706462361, 0.83970478414951222,
                               0.93253168334449227,  0.98695326425858587};
constexpr double GL_W[GL_N] = {0.033335672154344069, 0.074725674575290296, 0.10954318125799102, 0.13463335965499818,
                               0.14776211235737644,  0.14776211235737644,  0.13463335965499818, 0.10954318125799102,
                               0.074725674575290296, 0.033335672154344069};

double quad_x(const time_piece& p, double sigma)
{
    return p.x0 + sigma * (2.0 * p.a0 + p.d * sigma);
}

// Time to go sigma into a quadratic piece.
double quad_time(const time_piece& p, double sigma)
{
    // Also turns a NaN distance into time 0, since the comparison is negated.
    if (!(sigma > 0.0))
        return 0.0;
    double sum = 0.0;
    for (int i = 0; i < GL_N; ++i) {
        const double th = std::numbers::pi * GL_X[i];
        // With z = sigma (1 - cos th) / 2, dz shrinks as fast as sqrt(x) near an end where x falls
        // linearly to 0, so the quotient stays finite. For x0 = 0, a0 = 2, d = 0 and sigma = 1 the
        // integrand becomes (pi / 2) cos(th / 2), whose integral over [0, 1] is 1, the time to
        // cover 1 at acceleration 2 from rest.
        const double z = 0.5 * sigma * (1.0 - std::cos(th));
        const double dz = 0.5 * std::numbers::pi * sigma * std::sin(th);
        const double q = quad_x(p, z);
        // An infinite time makes walk_pieces report MOTION_NOT_PLANNABLE, and in quad_inverse it
        // pulls the upper end of the bracket down.
        if (!(q > 0.0))
            return HUGE_VAL;
        sum += GL_W[i] * dz / std::sqrt(q);
    }
    return sum;
}

// sigma with quad_time(p, sigma) = tau: Newton steps kept inside a bracket.
double quad_inverse(const time_piece& p, double tau)
{
    // The time grows with sigma, from 0 at 0 to dt at ds, so for tau in [0, dt] the root lies in
    // this bracket.
    double lo = 0.0, hi = p.ds;
    const double v0 = std::sqrt(std::max(p.x0, 0.0));
    // The first guess holds the acceleration at its starting value; the clamp keeps it in the
    // bracket.
    double sigma = std::clamp(v0 * tau + 0.5 * p.a0 * tau * tau, 0.0, p.ds);
    for (int it = 0; it < 60; ++it) {
        const double f = quad_time(p, sigma) - tau;
        if (f > 0.0)
            hi = sigma;
        else
            lo = sigma;
        // The tolerances scale with the absolute time and arc length at the piece's end, because
        // the result is added to s0 and finer digits would be lost there.
        if (std::fabs(f) <= 1e-14 * (p.t0 + p.dt) || hi - lo <= 1e-15 * (p.s0 + p.ds))
            break;
        const double q = quad_x(p, sigma);
        // The slope of time over distance is 1 / sqrt(x), so the Newton step is f sqrt(x). Where x
        // is not positive there is no slope to use and the bracket is halved.
        double next = q > 0.0 ? sigma - f * std::sqrt(q) : 0.5 * (lo + hi);
        // Written as a negation so that an infinite or NaN step also falls back to halving.
        if (!(next > lo && next < hi))
            next = 0.5 * (lo + hi);
        sigma = next;
    }
    return sigma;
}

bool is_rest(const std::vector<motion_station_geom>& st, std::size_t k)
{
    return st[k].rest;
}

}  // namespace

namespace {

// The pieces of a plan in order, each given to emit (see make_time_law).
template <class Emit>
motion_status walk_pieces(const std::vector<motion_station_geom>& st, const std::vector<double>& x,
                          const std::vector<double>& a, bool jerk, Emit&& emit)
{
    // An interval of some length that both ends cross at a speed lost in
    // the rounding of the fastest one is a standstill (a cusp, where the
    // tangent turns back between two stations).
    double xmax = 0.0;
    for (double v : x)
        xmax = std::max(xmax, v);
    const double crawl = 1e-12 * std::sqrt(xmax);
    double t = 0.0;
    double v0 = std::sqrt(std::max(x[0], 0.0));  // speed at the piece's start
    for (std::size_t k = 0; k + 1 < st.size(); ++k) {
        time_piece p;
        p.s0 = st[k].s;
        p.ds = st[k + 1].s - st[k].s;
        p.t0 = t;
        p.x0 = std::max(x[k], 0.0);
        const double x1 = std::max(x[k + 1], 0.0);
        const double v1 = std::sqrt(x1);
        if (p.ds > 0.0) {
            if (!jerk) {
                p.kind = PIECE_LINEAR;
                p.a0 = a[k];
                const double vsum = v0 + v1;
                // The mean speed is exact under constant acceleration and needs no division by a0,
                // which may be 0: v0 = 2, v1 = 4 and ds = 6 give dt = 2.
                p.dt = vsum > crawl ? 2.0 * p.ds / vsum : HUGE_VAL;
            } else if (is_rest(st, k) && !is_rest(st, k + 1)) {
                p.kind = PIECE_FROM_REST;
                p.x0 = 0.0;
                // Eliminating the time from ds = j dt^3 / 6 and v1 = j dt^2 / 2 gives j = 2 v1^3 /
                // (9 ds^2): v1 = 3 and ds = 1 give j = 6 and dt = 1. The accelerations in a are
                // not read for this piece.
                p.d = (2.0 / 9.0) * x1 * v1 / (p.ds * p.ds);
                p.dt = v1 > crawl ? 3.0 * p.ds / v1 : HUGE_VAL;
            } else if (!is_rest(st, k) && is_rest(st, k + 1)) {
                p.kind = PIECE_TO_REST;
                // The mirror image of the start from rest: the jerk is positive here too, as it
                // brings the negative acceleration a0 back up to 0 at the station.
                p.d = (2.0 / 9.0) * p.x0 * v0 / (p.ds * p.ds);
                p.a0 = -2.0 * p.x0 / (3.0 * p.ds);
                p.dt = v0 > crawl ? 3.0 * p.ds / v0 : HUGE_VAL;
            } else if (!is_rest(st, k) && v0 + v1 > crawl) {
                p.kind = PIECE_QUADRATIC;
                p.a0 = a[k];
                // The piece ends at x0 + ds (a[k] + a[k + 1]), so the plan's x[k + 1] must satisfy
                // that relation for the speed to be continuous at the station.
                p.d = (a[k + 1] - a[k]) / p.ds;
                p.dt = quad_time(p, p.ds);
            } else {
                // Reached when both ends are rest stations, or when neither is and both speeds are
                // lost in rounding.
                p.dt = HUGE_VAL;
            }
            if (!std::isfinite(p.dt))
                return MOTION_NOT_PLANNABLE;
        } else {
            // dt keeps its default of 0, and the next piece starts from the speed of the joint's
            // second station.
            p.ds = 0.0;
            p.kind = jerk ? PIECE_QUADRATIC : PIECE_LINEAR;
            p.a0 = a[k];
        }
        t += p.dt;
        v0 = v1;
        emit(p);
    }
    return MOTION_OK;
}

}  // namespace

motion_status make_time_law(const std::vector<motion_station_geom>& st, const std::vector<double>& x,
                            const std::vector<double>& a, bool jerk, std::vector<time_piece>& out)
{
    out.clear();
    out.reserve(st.size() - 1);
    return walk_pieces(st, x, a, jerk, [&](const time_piece& p) { out.push_back(p); });
}

motion_status station_times(const std::vector<motion_station_geom>& st, const std::vector<double>& x,
                            const std::vector<double>& a, bool jerk, std::vector<double>& t)
{
    t.clear();
    t.reserve(st.size());
    double end = 0.0;
    // On failure the walk stops before emitting the bad piece, so t then holds fewer entries than
    // there are stations.
    const motion_status s = walk_pieces(st, x, a, jerk, [&](const time_piece& p) {
        t.push_back(p.t0);
        end = p.t0 + p.dt;
    });
    t.push_back(end);
    return s;
}

motion_status linear_plan_stations(const std::vector<motion_station_geom>& st, const std::vector<double>& x,
                                   const std::vector<double>& u, std::vector<motion_station>& out)
{
    // As walk_pieces: the crawl speed from the fastest station, then per
    // interval of some length dt = 2 ds / (v0 + v1), a standstill when the
    // speeds' sum is within the crawl or the time is not finite.
    const std::size_t n = x.size();
    out.clear();
    if (n < 2)
        return MOTION_NO_TRAJECTORY;
    double xmax = 0.0;
    for (double v : x)
        xmax = std::max(xmax, v);
    const double crawl = 1e-12 * std::sqrt(xmax);
    out.reserve(n);
    double time = 0.0;
    double v0 = std::sqrt(std::max(x[0], 0.0));
    bool moving = true;
    for (std::size_t k = 0; k + 1 < n; ++k) {
        out.push_back({st[k].s, time, v0, u[k]});
        const double v1 = std::sqrt(std::max(x[k + 1], 0.0));
        const double ds = st[k + 1].s - st[k].s;
        if (ds > 0.0) {
            const double vsum = v0 + v1;
            const double dt = 2.0 * ds / vsum;
            // The loop goes on after a standstill, so out still gets one entry per station, though
            // later times may be infinite.
            moving &= vsum > crawl && dt < HUGE_VAL;
            time += dt;
        }
        v0 = v1;
    }
    // u has one entry per interval, hence n - 2 for the last station.
    out.push_back({st[n - 1].s, time, v0, u[n - 2]});
    return moving ? MOTION_OK : MOTION_NOT_PLANNABLE;
}

feed_state piece_state(const time_piece& p, double tau)
{
    feed_state f;
    tau = std::clamp(tau, 0.0, p.dt);
    switch (p.kind) {
    case PIECE_LINEAR: {
        const double v0 = std::sqrt(p.x0);
        const double sigma = std::min(v0 * tau + 0.5 * p.a0 * tau * tau, p.ds);
        f.s = p.s0 + std::max(sigma, 0.0);
        f.v = std::max(v0 + p.a0 * tau, 0.0);
        f.a = p.a0;
        f.j = 0.0;
        break;
    }
    case PIECE_QUADRATIC: {
        // A piece of no length has nothing to invert and gives the state at its start.
        const double sigma = p.ds > 0.0 ? quad_inverse(p, tau) : 0.0;
        f.s = p.s0 + sigma;
        f.v = std::sqrt(std::max(quad_x(p, sigma), 0.0));
        f.a = p.a0 + p.d * sigma;
        // The chain rule: jerk is da/ds times ds/dt.
        f.j = p.d * f.v;
        break;
    }
    case PIECE_FROM_REST:
        f.s = p.s0 + std::min(p.d * tau * tau * tau / 6.0, p.ds);
        f.v = 0.5 * p.d * tau * tau;
        f.a = p.d * tau;
        f.j = p.d;
        break;
    case PIECE_TO_REST: {
        // Measured by the time left until rest. With ds = 1, dt = 1 and d = 6, tau = 0.5 gives s0
        // + 0.875, speed 0.75 and acceleration -3.
        const double r = p.dt - tau;
        f.s = p.s0 + std::max(p.ds - p.d * r * r * r / 6.0, 0.0);
        f.v = 0.5 * p.d * r * r;
        f.a = -p.d * r;
        f.j = p.d;
        break;
    }
    }
    return f;
}

motion_status timed_samples(trajlist* traj, double scale, double period, const std::vector<time_piece>& pieces,
                            std::vector<motion_sample>& out)
{
    out.clear();
    const double T = pieces.empty() ? 0.0 : pieces.back().t0 + pieces.back().dt;
    const double m_last = std::ceil(T / period);
    // Tested before the cast to long, which is undefined for values out of range; the negation
    // also rejects a NaN.
    if (!(m_last < static_cast<double>(MOTION_MAX_SAMPLES)))
        return MOTION_TOO_MANY_SAMPLES;
    const long count = static_cast<long>(m_last) + 1;
    out.reserve(static_cast<std::size_t>(count));
    inits_trajlist(traj);
    std::size_t k = 0;
    for (long m = 0; m < count; ++m) {
        // The last step may be shorter than the period: T = 1.05 at period 0.5 gives samples at 0,
        // 0.5, 1 and 1.05.
        const double t = std::min(static_cast<double>(m) * period, T);
        // Times only grow, so k never goes back. A time exactly on a boundary stays with the
        // earlier piece.
        while (k + 1 < pieces.size() && t > pieces[k].t0 + pieces[k].dt)
            ++k;
        const feed_state f = piece_state(pieces[k], t - pieces[k].t0);
        // The plan is in millimetres and the trajectory in document units; the cap stops rounding
        // from carrying s past the end.
        const double s_doc = std::min(f.s / scale, traj->slen);
        const double u = s2u_walk_trajlist(s_doc, traj);
        // Read after the walk, because u is a parameter of the segment the cursor then stands on.
        const segtraj* seg = traj->cursor;
        const double uc = std::clamp(u, 0.0, seg->len);
        double pos[MAXDIM], t1[MAXDIM], t2[MAXDIM], t3[MAXDIM];
        ptu_segtraj(pos, uc, seg);
        // Without a tangent the velocity, acceleration and jerk of the sample come out as 0, while
        // its position is still given.
        if (!dMds_segtraj(t1, t2, t3, uc, seg))
            t1[0] = t1[1] = t2[0] = t2[1] = t3[0] = t3[1] = 0.0;
        motion_sample smp;
        smp.t = t;
        for (int i = 0; i < 2; ++i) {
            const double p1 = t1[i];
            // Derivatives by arc length carry inverse lengths: at 2 mm per unit, a curvature of
            // 0.5 per unit is 0.25 per mm.
            const double p2 = t2[i] / scale;
            const double p3 = t3[i] / (scale * scale);
            smp.pos[i] = pos[i] * scale;
            smp.vel[i] = p1 * f.v;
            smp.acc[i] = p1 * f.a + p2 * f.v * f.v;
            smp.jerk[i] = p1 * f.j + 3.0 * p2 * f.v * f.a + p3 * f.v * f.v * f.v;
        }
        out.push_back(smp);
    }
    return MOTION_OK;
}
