// The plan: stations, the passes without jerk, the programs with jerk, the
// time law and its samples.
#include "motion/plan_motion.h"

#include <cmath>
#include <new>

#include "motion/jerk_plan.h"
#include "motion/stations.h"
#include "motion/time_law.h"
#include "motion/va_plan.h"

namespace {

// The messages are string literals, so a report carries the pointer without owning it.
const char* message_of(motion_status s)
{
    switch (s) {
    case MOTION_OK: return nullptr;
    case MOTION_BAD_LIMITS: return "limite de mouvement invalide : chaque limite doit être un nombre fini et positif";
    case MOTION_NO_TRAJECTORY:
        return "pas de trajectoire à parcourir : il faut au moins deux points et une longueur non nulle";
    case MOTION_BAD_TRAJECTORY: return "trajectoire inutilisable : un segment n'est pas calculé ou n'est pas fini";
    case MOTION_NOT_PLANNABLE:
        return "mouvement impossible : sur une partie de la trajectoire l'avance ne peut que rester à l'arrêt (un "
               "point de vitesse nulle ?)";
    case MOTION_SOLVER_FAILED: return "le calcul du mouvement sous les limites de jerk n'a pas convergé";
    case MOTION_TOO_MANY_SAMPLES: return "trop d'échantillons : la période est trop courte pour la durée du mouvement";
    case MOTION_NO_MEMORY: return "mémoire insuffisante pour le plan de mouvement";
    }
    return nullptr;
}

motion_report fail(motion_status s, motion_result& out, const char* field = nullptr)
{
    out = motion_result{};
    return {s, message_of(s), field};
}

// Fills out as it goes, so an error return or a failed allocation can leave it half written;
// plan_motion then clears it.
motion_status plan(trajlist* traj, const motion_limits& lim, bool with_samples, motion_result& out)
{
    motion_stations stations;
    motion_status s = make_stations(traj, lim, stations);
    if (s != MOTION_OK)
        return s;
    const std::vector<motion_station_geom>& st = stations.st;

    // Planned a little below the limits: between stations the plan may pass
    // what it meets at them by a fraction of the margin.
    motion_limits planned = lim;
    // A feed of 100 mm/s is planned as 99.97, and a jerk limit of 1000 mm/s^3 as 998.
    planned.feed *= 1.0 - MOTION_PLAN_MARGIN;
    for (int i = 0; i < 2; ++i) {
        planned.vmax[i] *= 1.0 - MOTION_PLAN_MARGIN;
        planned.amax[i] *= 1.0 - MOTION_PLAN_MARGIN;
        planned.jmax[i] *= 1.0 - MOTION_JERK_MARGIN;
    }
    va_plan va;
    // Runs in both modes: without jerk limits its x and u are the plan itself, with them its x is
    // handed to plan_jerk.
    plan_va(st, planned, va);
    // x is the squared path speed at each station; a is the path acceleration, one per station
    // with jerk limits and otherwise one per interval.
    std::vector<double> x;
    std::vector<double> a;
    if (lim.jerk_limited) {
        jerk_plan jp;
        s = plan_jerk(stations, planned, va.x, jp);
        if (s != MOTION_OK)
            return s;
        x = std::move(jp.x);
        a = std::move(jp.a);
    } else {
        x = std::move(va.x);
        a = std::move(va.u);
    }
    // Without jerk limits and samples the time law is written straight into
    // the plan's stations.
    const std::size_t n = st.size();
    // Only the stops are moved out; st still refers to stations.st, which every branch below
    // reads.
    out.stops = std::move(stations.stops);
    if (!lim.jerk_limited && !with_samples) {
        s = linear_plan_stations(st, x, a, out.stations);
        out.time = out.stations.back().t;
        return s;
    }
    // The pieces of the time law are kept only for the samples.
    std::vector<time_piece> pieces;
    std::vector<double> times;
    if (with_samples) {
        s = make_time_law(st, x, a, lim.jerk_limited, pieces);
        if (s == MOTION_OK) {
            times.reserve(st.size());
            for (const time_piece& p : pieces)
                times.push_back(p.t0);
            // The piece starts time every station but the last, which takes the end of the last
            // piece; the station loop below needs n times, hence one piece per interval.
            times.push_back(pieces.back().t0 + pieces.back().dt);
        }
    } else {
        s = station_times(st, x, a, lim.jerk_limited, times);
    }
    if (s != MOTION_OK)
        return s;

    out.time = times.back();
    out.stations.resize(n);
    for (std::size_t k = 0; k < n; ++k) {
        motion_station& o = out.stations[k];
        o.s = st[k].s;
        o.t = times[k];
        // A slightly negative x would make sqrt give NaN, so it counts as standing still; x = 2500
        // gives 50 mm/s.
        o.speed = std::sqrt(std::max(x[k], 0.0));
        // With 4 stations and 3 interval accelerations, stations 0 to 2 read a[0] to a[2] and
        // station 3 reads a[2] again.
        o.accel = lim.jerk_limited ? a[k] : a[k < a.size() ? k : a.size() - 1];
    }
    if (with_samples)
        return timed_samples(traj, lim.scale, lim.period, pieces, out.samples);
    return MOTION_OK;
}

}  // namespace

motion_report plan_motion(trajlist* traj, const motion_limits& lim, bool with_samples, motion_result& out)
{
    out = motion_result{};
    // Checked before any planning, because the scale and the limits later serve as divisors.
    if (const char* field = bad_motion_limit(lim))
        return fail(MOTION_BAD_LIMITS, out, field);
    if (traj == nullptr)
        return fail(MOTION_NO_TRAJECTORY, out);
    try {
        const motion_status s = plan(traj, lim, with_samples, out);
        if (s != MOTION_OK)
            return fail(s, out);
    } catch (const std::bad_alloc&) {
        // Unwinding has already freed the vectors local to plan() by now, and resetting out needs
        // no new storage.
        return fail(MOTION_NO_MEMORY, out);
    }
    return {};
}
