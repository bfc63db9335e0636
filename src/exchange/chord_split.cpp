#include "exchange/chord_split.h"

#include <algorithm>
#include <cmath>

#include "eval/eval.h"

namespace {

constexpr int ERROR_SAMPLES = 32;    // samples of the curve along a chord
constexpr int GOLDEN_STEPS = 16;     // refinement of the largest sample (to 5e-4 of its bracket)
constexpr double GROWTH = 1.5;       // of a chord that holds, in the search of the longest
constexpr int BISECTION_STEPS = 8;   // then bisection, to 1/512 of the chord

double dist_to_chord(const double* p, const double* a, const double* b)
{
    const double dx = b[0] - a[0], dy = b[1] - a[1];
    const double l2 = dx * dx + dy * dy;
    double t = l2 > 0.0 ? ((p[0] - a[0]) * dx + (p[1] - a[1]) * dy) / l2 : 0.0;
    t = std::clamp(t, 0.0, 1.0);
    return std::hypot(p[0] - (a[0] + t * dx), p[1] - (a[1] + t * dy));
}

// Largest distance of the curve on [ua, ub] from the chord between its ends.
double chord_error(const segtraj* seg, double ua, double ub)
{
    double a[2], b[2], p[2];
    ptu_segtraj(a, ua, seg);
    ptu_segtraj(b, ub, seg);
    const auto d = [&](double u) {
        ptu_segtraj(p, u, seg);
        return dist_to_chord(p, a, b);
    };
    const double h = (ub - ua) / ERROR_SAMPLES;
    int best = 0;
    double worst = 0.0;
    for (int i = 1; i < ERROR_SAMPLES; ++i) {
        const double e = d(ua + i * h);
        if (e > worst) {
            worst = e;
            best = i;
        }
    }
    if (best == 0)
        return worst;
    // Golden-section search for the maximum between the best sample's neighbours.
    const double g = 0.5 * (std::sqrt(5.0) - 1.0);
    double lo = ua + (best - 1) * h, hi = ua + (best + 1) * h;
    double x1 = hi - g * (hi - lo), x2 = lo + g * (hi - lo);
    double f1 = d(x1), f2 = d(x2);
    for (int k = 0; k < GOLDEN_STEPS; ++k) {
        if (f1 > f2) {
            hi = x2;
            x2 = x1;
            f2 = f1;
            x1 = hi - g * (hi - lo);
            f1 = d(x1);
        } else {
            lo = x1;
            x1 = x2;
            f1 = f2;
            x2 = lo + g * (hi - lo);
            f2 = d(x2);
        }
    }
    return std::max({worst, f1, f2});
}

}  // namespace

void split_into_chords(const segtraj* seg, double max_error, std::vector<double>& ends)
{
    ends.clear();
    if (seg->type == SEG_LINE) {
        ends.push_back(seg->len);
        return;
    }
    const double target = max_error;
    const double len = seg->len;
    double ua = 0.0;
    double step = len;
    while (ua < len) {
        double good = std::min(len, ua + step);
        double bad = len;
        bool bracketed = false;  // bad: a chord end that does not hold
        if (chord_error(seg, ua, good) > target) {
            bad = good;
            good = ua;
            bracketed = true;
        } else {
            // Grow while the chord holds.
            while (good < len) {
                const double next = std::min(len, ua + GROWTH * (good - ua));
                if (chord_error(seg, ua, next) > target) {
                    bad = next;
                    bracketed = true;
                    break;
                }
                good = next;
            }
        }
        if (bracketed) {
            // Between good (holds, or ua) and bad (does not); on until
            // some chord holds.
            for (int k = 0; k < BISECTION_STEPS || good == ua; ++k) {
                const double mid = 0.5 * (good + bad);
                if (mid <= ua || mid >= bad)
                    break;
                if (chord_error(seg, ua, mid) > target)
                    bad = mid;
                else
                    good = mid;
            }
            if (good == ua)
                good = bad;  // nothing shorter is representable
        }
        ends.push_back(good);
        step = good - ua;
        ua = good;
    }
}
