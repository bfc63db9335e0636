// The Hausdorff distance between two trajectories: both curves sampled, the
// nearest point of the other curve found for each sample through a grid of
// the other curve's chords and refined by Newton steps on the distance along
// its parameter, the largest distances refined by a golden-section search
// along the sampled curve.
#include "eval/curve_distance.h"

#include <algorithm>
#include <cmath>

#include "eval/eval.h"

namespace {

using sample = curve_distance_work::sample;

// Newton steps of a nearest-point refinement at most; they converge in a
// few from the chord's projection.
constexpr int NEAREST_STEPS = 30;
// Parameter step, relative to the interval, below which Newton stops: the
// distance is then within the square of it, relatively, of its minimum.
constexpr double NEAREST_TOLERANCE = 1e-12;
// Golden-section steps of a maximisation: the interval shrinks to 0.618^40
// (4e-9) of a chord's parameter, the distance to within the square of that
// of its largest value.
constexpr int GOLDEN_STEPS = 40;
constexpr double GOLDEN = 0.6180339887498948482;
// Local maxima of the sampled distance refined by the maximisation, per
// direction; the others are below them by more than the sampling can hide.
constexpr int MAX_CANDIDATES = 4;
// Chords of neighbouring samples visited from the nearest one while the
// minimum keeps landing at an end of the visited chord.
constexpr int MAX_WALK = 64;

double local_u(const sample& s)
{
    return s.u - s.seg->u0;
}

// Sample i of a curve at parameter local to seg.
sample sample_at(const segtraj* seg, double loc)
{
    sample s;
    s.seg = seg;
    s.u = seg->u0 + loc;
    ptu_segtraj(s.p, loc, seg);
    return s;
}

void sample_curve(const trajlist* traj, int n, std::vector<sample>& out)
{
    out.clear();
    const segtraj* seg = traj->head;
    for (; seg != traj->tail; seg = seg->next) {
        for (int i = 0; i < n; ++i)
            out.push_back(sample_at(seg, seg->len * i / n));
        if (is_last_segment(seg, traj))
            break;
    }
    out.push_back(sample_at(seg, seg->len));
}

// The local parameter interval of chord j (samples j and j + 1) on the
// segment of sample j.
void chord_interval(const std::vector<sample>& c, std::size_t j, double& lo, double& hi)
{
    const segtraj* seg = c[j].seg;
    lo = local_u(c[j]);
    hi = c[j + 1].seg == seg ? local_u(c[j + 1]) : seg->len;
}

double dist2(const double* p, const double* q)
{
    const double dx = p[0] - q[0];
    const double dy = p[1] - q[1];
    return dx * dx + dy * dy;
}

// Squared distance from p to the segment qr, and the fraction along it of
// the nearest point.
double chord_dist2(const double* p, const double* q, const double* r, double& frac)
{
    const double ex = r[0] - q[0];
    const double ey = r[1] - q[1];
    const double ee = ex * ex + ey * ey;
    double t = ee > 0.0 ? ((p[0] - q[0]) * ex + (p[1] - q[1]) * ey) / ee : 0.0;
    t = std::clamp(t, 0.0, 1.0);
    frac = t;
    const double x = q[0] + t * ex - p[0];
    const double y = q[1] + t * ey - p[1];
    return x * x + y * y;
}

// The chords of one curve bucketed on a grid of square cells, so that the
// chord nearest to a point is found by looking at the cells around it.
struct chord_grid {
    const std::vector<sample>* c = nullptr;
    double x0 = 0.0;
    double y0 = 0.0;
    double h = 1.0;
    int nx = 1;
    int ny = 1;
    std::vector<int>* start = nullptr;
    std::vector<int>* chords = nullptr;

    int cell_x(double x) const { return std::clamp(static_cast<int>(std::floor((x - x0) / h)), 0, nx - 1); }
    int cell_y(double y) const { return std::clamp(static_cast<int>(std::floor((y - y0) / h)), 0, ny - 1); }
};

// Cells about four times as many as the chords: the cell side is the mean
// chord, or larger when the bounding box would need more cells than that
// (a curve that fills its box then has a few chords per cell).
chord_grid build_grid(const std::vector<sample>& c, std::vector<int>& start, std::vector<int>& chords)
{
    chord_grid g;
    g.c = &c;
    g.start = &start;
    g.chords = &chords;
    double x1 = c[0].p[0], y1 = c[0].p[1];
    g.x0 = x1;
    g.y0 = y1;
    double total = 0.0;
    for (std::size_t i = 0; i < c.size(); ++i) {
        g.x0 = std::min(g.x0, c[i].p[0]);
        g.y0 = std::min(g.y0, c[i].p[1]);
        x1 = std::max(x1, c[i].p[0]);
        y1 = std::max(y1, c[i].p[1]);
        if (i > 0)
            total += std::sqrt(dist2(c[i - 1].p, c[i].p));
    }
    const double m = static_cast<double>(c.size() - 1);
    const double w = x1 - g.x0;
    const double hgt = y1 - g.y0;
    g.h = std::max(total / m, std::sqrt(w * hgt / (4 * m)));
    if (!(g.h > 0.0) || !std::isfinite(g.h))
        g.h = 1.0;
    g.nx = static_cast<int>(std::min(w / g.h, 4.0 * m)) + 1;
    g.ny = static_cast<int>(std::min(hgt / g.h, 4.0 * m)) + 1;
    const std::size_t cells = static_cast<std::size_t>(g.nx) * static_cast<std::size_t>(g.ny);
    start.assign(cells + 1, 0);
    // Two passes over the chords' cell ranges: count, then place.
    for (int pass = 0; pass < 2; ++pass) {
        for (std::size_t j = 0; j + 1 < c.size(); ++j) {
            const int ax = g.cell_x(std::min(c[j].p[0], c[j + 1].p[0]));
            const int bx = g.cell_x(std::max(c[j].p[0], c[j + 1].p[0]));
            const int ay = g.cell_y(std::min(c[j].p[1], c[j + 1].p[1]));
            const int by = g.cell_y(std::max(c[j].p[1], c[j + 1].p[1]));
            for (int y = ay; y <= by; ++y)
                for (int x = ax; x <= bx; ++x) {
                    const std::size_t cell = static_cast<std::size_t>(y) * g.nx + x;
                    if (pass == 0)
                        ++start[cell + 1];
                    else
                        chords[static_cast<std::size_t>(start[cell]++)] = static_cast<int>(j);
                }
        }
        if (pass == 0) {
            for (std::size_t k = 0; k < cells; ++k)
                start[k + 1] += start[k];
            chords.resize(static_cast<std::size_t>(start[cells]));
        } else {
            // start[k] now holds the end of cell k: shift back.
            for (std::size_t k = cells; k > 0; --k)
                start[k] = start[k - 1];
            start[0] = 0;
        }
    }
    return g;
}

// The chord nearest to p and the fraction along it of the nearest point.
// Rings of cells around p's cell are searched until the nearest chord found
// is closer than any cell of the next ring can be.
std::size_t nearest_chord(const chord_grid& g, const double* p, double& frac)
{
    const std::vector<sample>& c = *g.c;
    const int cx = g.cell_x(p[0]);
    const int cy = g.cell_y(p[1]);
    const int rings = std::max(g.nx, g.ny);
    double best = HUGE_VAL;
    std::size_t best_j = 0;
    frac = 0.0;
    auto visit = [&](int x, int y) {
        if (x < 0 || y < 0 || x >= g.nx || y >= g.ny)
            return;
        const std::size_t cell = static_cast<std::size_t>(y) * g.nx + x;
        for (int k = (*g.start)[cell]; k < (*g.start)[cell + 1]; ++k) {
            const std::size_t j = static_cast<std::size_t>((*g.chords)[static_cast<std::size_t>(k)]);
            double f;
            const double d = chord_dist2(p, c[j].p, c[j + 1].p, f);
            if (d < best) {
                best = d;
                best_j = j;
                frac = f;
            }
        }
    };
    for (int r = 0; r <= rings; ++r) {
        if (r == 0) {
            visit(cx, cy);
        } else {
            for (int x = cx - r; x <= cx + r; ++x) {
                visit(x, cy - r);
                visit(x, cy + r);
            }
            for (int y = cy - r + 1; y <= cy + r - 1; ++y) {
                visit(cx - r, y);
                visit(cx + r, y);
            }
        }
        const double reach = r * g.h;
        if (best <= reach * reach)
            break;
    }
    return best_j;
}

// The point of seg nearest to p for a local parameter within lo..hi, from
// t: Newton steps on the derivative of the squared distance, kept within
// the interval. Returns the squared distance; t and q take the place.
double nearest_on(const segtraj* seg, double lo, double hi, const double* p, double& t, double* q)
{
    double best = HUGE_VAL;
    double best_t = t;
    double best_q[2] = {0.0, 0.0};
    const double span = hi - lo;
    for (int step = 0; step < NEAREST_STEPS; ++step) {
        double m[2], d1[2], d2[2];
        ptu_segtraj(m, t, seg);
        const double f = dist2(m, p);
        if (f < best) {
            best = f;
            best_t = t;
            best_q[0] = m[0];
            best_q[1] = m[1];
        }
        d1Mdu_segtraj(d1, t, seg);
        d2Mdu_segtraj(d2, t, seg);
        const double dx = m[0] - p[0];
        const double dy = m[1] - p[1];
        const double g = dx * d1[0] + dy * d1[1];
        const double gp = d1[0] * d1[0] + d1[1] * d1[1] + dx * d2[0] + dy * d2[1];
        // Downhill by a quarter of the interval where the distance is not
        // convex.
        const double dt = gp > 0.0 ? -g / gp : (g > 0.0 ? -0.25 : 0.25) * span;
        const double next = std::clamp(t + dt, lo, hi);
        if (!(std::fabs(next - t) > NEAREST_TOLERANCE * span))
            break;
        t = next;
    }
    t = best_t;
    q[0] = best_q[0];
    q[1] = best_q[1];
    return best;
}

// The nearest point of curve c (gridded by g) to p: the nearest chord, then
// the refinement on it, going on along the neighbouring chords while the
// minimum is at the end that faces them.
double nearest_point(const chord_grid& g, const double* p, curve_place& at)
{
    const std::vector<sample>& c = *g.c;
    double frac;
    const std::size_t j0 = nearest_chord(g, p, frac);
    double lo, hi;
    chord_interval(c, j0, lo, hi);
    double t = lo + frac * (hi - lo);
    double q[2];
    double best = nearest_on(c[j0].seg, lo, hi, p, t, q);
    const segtraj* best_seg = c[j0].seg;
    double best_t = t;
    double best_q[2] = {q[0], q[1]};
    for (int dir = -1; dir <= 1; dir += 2) {
        bool at_end = dir < 0 ? !(best_t > lo) : !(best_t < hi);
        std::size_t j = j0;
        for (int k = 0; k < MAX_WALK && at_end; ++k) {
            if (dir < 0 ? j == 0 : j + 2 >= c.size())
                break;
            j = dir < 0 ? j - 1 : j + 1;
            double a, b;
            chord_interval(c, j, a, b);
            double s = dir < 0 ? b : a;
            const double d = nearest_on(c[j].seg, a, b, p, s, q);
            if (!(d < best))
                break;
            best = d;
            best_seg = c[j].seg;
            best_t = s;
            best_q[0] = q[0];
            best_q[1] = q[1];
            at_end = dir < 0 ? !(s > a) : !(s < b);
        }
    }
    at.u = best_seg->u0 + best_t;
    at.p[0] = best_q[0];
    at.p[1] = best_q[1];
    return std::sqrt(best);
}

// The distance to curve g of the point of seg at local parameter t.
double distance_at(const chord_grid& g, const segtraj* seg, double t, curve_place& from, curve_place& to)
{
    from.u = seg->u0 + t;
    ptu_segtraj(from.p, t, seg);
    return nearest_point(g, from.p, to);
}

// Golden-section search for the largest distance to g along seg between
// the local parameters lo and hi; raises best when it finds more.
void maximise(const chord_grid& g, const segtraj* seg, double lo, double hi, double& best, curve_place& from,
              curve_place& to)
{
    curve_place f1, t1, f2, t2;
    double x1 = hi - GOLDEN * (hi - lo);
    double x2 = lo + GOLDEN * (hi - lo);
    double d1 = distance_at(g, seg, x1, f1, t1);
    double d2 = distance_at(g, seg, x2, f2, t2);
    for (int step = 0; step < GOLDEN_STEPS && x2 > x1; ++step) {
        if (d1 > best) {
            best = d1;
            from = f1;
            to = t1;
        }
        if (d2 > best) {
            best = d2;
            from = f2;
            to = t2;
        }
        if (d1 > d2) {
            hi = x2;
            x2 = x1;
            d2 = d1;
            f2 = f1;
            t2 = t1;
            x1 = hi - GOLDEN * (hi - lo);
            d1 = distance_at(g, seg, x1, f1, t1);
        } else {
            lo = x1;
            x1 = x2;
            d1 = d2;
            f1 = f2;
            t1 = t2;
            x2 = lo + GOLDEN * (hi - lo);
            d2 = distance_at(g, seg, x2, f2, t2);
        }
    }
}

// The largest distance from the samples of curve `from` to curve g: every
// sample's nearest distance, then the maximisation around the largest local
// maxima. Raises best and fills the places when it finds more.
void directed(const std::vector<sample>& from, const chord_grid& g, std::vector<double>& near, double& best,
              curve_place& at_from, curve_place& at_to)
{
    near.resize(from.size());
    for (std::size_t k = 0; k < from.size(); ++k) {
        curve_place to;
        near[k] = nearest_point(g, from[k].p, to);
        if (near[k] > best) {
            best = near[k];
            at_from.u = from[k].u;
            at_from.p[0] = from[k].p[0];
            at_from.p[1] = from[k].p[1];
            at_to = to;
        }
    }
    // The largest local maxima, largest first.
    std::size_t cand[MAX_CANDIDATES];
    int count = 0;
    for (std::size_t k = 0; k < from.size(); ++k) {
        const bool peak = (k == 0 || near[k] >= near[k - 1]) && (k + 1 == from.size() || near[k] >= near[k + 1]);
        if (!peak)
            continue;
        int pos = count < MAX_CANDIDATES ? count++ : MAX_CANDIDATES;
        while (pos > 0 && near[cand[pos - 1]] < near[k]) {
            if (pos < MAX_CANDIDATES)
                cand[pos] = cand[pos - 1];
            --pos;
        }
        if (pos < MAX_CANDIDATES)
            cand[pos] = k;
    }
    for (int i = 0; i < count; ++i) {
        const std::size_t k = cand[i];
        double lo, hi;
        if (k > 0) {
            chord_interval(from, k - 1, lo, hi);
            maximise(g, from[k - 1].seg, lo, hi, best, at_from, at_to);
        }
        if (k + 1 < from.size()) {
            chord_interval(from, k, lo, hi);
            maximise(g, from[k].seg, lo, hi, best, at_from, at_to);
        }
    }
}

}  // namespace

curve_distance hausdorff_trajlist(const trajlist* a, const trajlist* b, curve_distance_work& work, int samples)
{
    curve_distance r;
    if (a->count < 2 || b->count < 2)
        return r;
    const int n = std::max(1, samples);
    sample_curve(a, n, work.a);
    sample_curve(b, n, work.b);
    double best = -1.0;
    const chord_grid gb = build_grid(work.b, work.cell_start, work.cell_chords);
    directed(work.a, gb, work.gaps, best, r.at_a, r.at_b);
    const chord_grid ga = build_grid(work.a, work.cell_start, work.cell_chords);
    double best_b = best;
    curve_place on_b, on_a;
    directed(work.b, ga, work.gaps, best_b, on_b, on_a);
    if (best_b > best) {
        best = best_b;
        r.at_a = on_a;
        r.at_b = on_b;
    }
    r.defined = true;
    r.distance = best;
    return r;
}
