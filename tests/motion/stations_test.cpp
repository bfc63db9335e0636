// The stations of computed documents: their geometry is the trajectory's at
// their arc length, and their spacing keeps the documented bounds.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "motion/stations.h"
#include "motion_fixture.h"

namespace {

// Distance of got from want relative to the larger of |want| and ref.
double rel_diff(const double* got, const double* want, double ref)
{
    return std::hypot(got[0] - want[0], got[1] - want[1]) / std::max(std::hypot(want[0], want[1]), ref);
}

// Each station against the table's inverse at its arc length and the
// general evaluation there, segment by segment (the second station of a
// joint starts the next segment); the second and third derivatives relative
// to their largest size over the document where they are nearly 0 (the
// natural ends). Every segment has at least 10 stations inside and none
// further apart than the step.
void expect_stations_on_the_trajectory(const motion_doc& d, double scale, const std::string& where)
{
    motion_limits lim = limits(150.0, 100.0, 500.0);
    lim.scale = scale;
    motion_stations st;
    ASSERT_EQ(make_stations(d.traj, lim, st), MOTION_OK) << where;
    const segtraj* seg = d.traj->head;
    while (seg->slen == 0.0)
        seg = seg->next;
    int inside = -1;  // stations of the current segment past its start
    std::vector<motion_station_geom> want;
    double ref2 = 0.0, ref3 = 0.0;
    for (std::size_t k = 0; k < st.st.size(); ++k) {
        const motion_station_geom& g = st.st[k];
        if (k > 0) {
            const double ds = g.s - st.st[k - 1].s;
            ASSERT_GE(ds, 0.0) << where << " at " << k;
            if (ds == 0.0) {
                EXPECT_GE(inside - 1, 10) << where << " segment ending at " << k;
                inside = 0;
                seg = seg->next;
                while (seg->slen == 0.0)
                    seg = seg->next;
            } else {
                EXPECT_LE(ds, MOTION_STATION_STEP * scale * (1.0 + 1e-12)) << where << " at " << k;
                ++inside;
            }
        }
        const double s_loc = std::clamp(g.s / scale - seg->s0, 0.0, seg->slen);
        ASSERT_LE(std::fabs(g.s / scale - seg->s0 - s_loc), 1e-9 * seg->slen) << where << " at " << k;
        double t1[MAXDIM], t2[MAXDIM], t3[MAXDIM];
        ASSERT_TRUE(dMds_segtraj(t1, t2, t3, u2s_segtraj(s_loc, seg), seg)) << where << " at " << k;
        motion_station_geom w;
        for (int c = 0; c < 2; ++c) {
            w.d1[c] = t1[c];
            w.d2[c] = t2[c] / scale;
            w.d3[c] = t3[c] / (scale * scale);
        }
        ref2 = std::max(ref2, std::hypot(w.d2[0], w.d2[1]));
        ref3 = std::max(ref3, std::hypot(w.d3[0], w.d3[1]));
        want.push_back(w);
    }
    EXPECT_GE(inside, 11) << where << " last segment";
    EXPECT_EQ(seg->next, d.traj->tail) << where;
    double worst = 0.0;
    for (std::size_t k = 0; k < want.size(); ++k)
        worst = std::max({worst, rel_diff(st.st[k].d1, want[k].d1, 0.0), rel_diff(st.st[k].d2, want[k].d2, ref2),
                          rel_diff(st.st[k].d3, want[k].d3, ref3)});
    EXPECT_LE(worst, 1e-12) << where;
}

TEST(Stations, GeometryOfTheTrajectoryAtTheirArcLength)
{
    for (int cont : {CONT_C2, CONT_C3, CONT_C3_SMOOTH}) {
        for (unsigned seed : {7u, 8u, 9u}) {
            for (double scale : {1.0, 0.25}) {
                const motion_doc d(wandering_points(30, seed), cont);
                expect_stations_on_the_trajectory(d, scale,
                                                  std::to_string(cont) + " seed " + std::to_string(seed) + " scale " +
                                                      std::to_string(scale));
            }
        }
    }
}

// A trajectory of three coordinates, its third 0: its polynomial segments
// take the stations' other way (each station's arc length from the table's
// rule), with the same guarantees.
TEST(Stations, AThreeCoordinateTrajectoryKeepsThemToo)
{
    for (int cont : {CONT_C2, CONT_C3}) {
        motion_doc d(wandering_points(12, 5), cont);
        d.owner = make_trajlist(3);
        d.traj = d.owner.get();
        for (const doc_point& p : wandering_points(12, 5)) {
            const double v[3] = {p.x, p.y, 0.0};
            append_segtraj(v, d.traj)->prec = 4.0;
        }
        calc_settings s;
        s.cont_type = cont;
        recalc_trajlist(d.traj, s);
        gens_trajlist(d.traj);
        expect_stations_on_the_trajectory(d, 1.0, "three coordinates " + std::to_string(cont));
    }
}

}  // namespace
