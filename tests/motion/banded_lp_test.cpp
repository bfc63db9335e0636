// The banded interior-point method on small programs whose optimum needs
// rows that are far from binding at the start, or that are unbounded
// without them: the result is that of the whole program.
#include <gtest/gtest.h>

#include <cmath>
#include <utility>
#include <vector>

#include "motion/banded_lp.h"

namespace {

struct lp_row {
    std::vector<std::pair<int, double>> terms;
    double lo, hi;
};

struct lp_case {
    const char* name;
    std::vector<double> obj, col_lo, col_hi;
    std::vector<lp_row> rows;
    std::vector<double> optimum;
};

TEST(BandedLp, RowsLeftOutAtTheStartStillHoldAtTheOptimum)
{
    const double inf = HUGE_VAL;
    const lp_case cases[] = {
        // From 0 only the column bounds are near binding: the first solve
        // gives (10, 10, 10), which breaks both rows.
        {"rows binding only at the optimum",
         {1, 1, 1},
         {0, 0, 0},
         {10, 10, 10},
         {{{{0, 1}, {1, 1}}, -inf, 4}, {{{1, 1}, {2, 1}}, -inf, 3}},
         {4, 0, 3}},
        // Without its one row the program is unbounded.
        {"unbounded on the rows near binding", {1, 0}, {0, 0}, {inf, inf}, {{{{0, 1}, {1, 1}}, -inf, 5}}, {5, 0}},
        // A range row binding at its lower side, and an equality.
        {"range and equality",
         {-1, -1, 1},
         {-inf, -inf, 0},
         {inf, inf, 2},
         {{{{0, 1}, {1, 1}}, 6, 20}, {{{1, 1}, {2, -1}}, 1, 1}, {{{0, 1}}, -inf, 8}},
         {3, 3, 2}},
    };
    for (const lp_case& c : cases) {
        banded_lp lp;
        lp.vars_per_station = 1;
        lp.ncols = static_cast<int>(c.obj.size());
        lp.obj = c.obj;
        lp.col_lo = c.col_lo;
        lp.col_hi = c.col_hi;
        for (const lp_row& r : c.rows) {
            lp.add_row(r.lo, r.hi);
            for (const auto& [col, v] : r.terms)
                lp.put(col, v);
        }
        std::vector<double> z(c.obj.size(), 0.0);
        ASSERT_EQ(solve_banded_lp(lp, std::vector<double>(c.obj.size(), 1.0), z), BANDED_LP_OPTIMAL) << c.name;
        for (std::size_t j = 0; j < z.size(); ++j)
            EXPECT_NEAR(z[j], c.optimum[j], 1e-6) << c.name << " column " << j;
    }
}

}  // namespace
