#pragma once

#include <vector>

// A linear program whose rows each couple the variables of neighbouring
// stations, solved by a primal-dual interior-point method (Mehrotra's
// predictor-corrector) whose Newton systems are banded: linear in the
// number of stations per step. The inequalities far from binding at the
// start are left out of the first solve; every row is checked at each
// solution and the broken ones are added for the next, so the result is
// that of the whole program (a start near the solution saves the most). A
// solve on some of the rows stops at a loose tolerance, which tells the
// rows it breaks as well, and goes on to convergence when it breaks none.
// Column bounds are no rows: they add to the Newton matrix's diagonal.
//
//     maximise obj . z  subject to  row_lo <= A z <= row_hi,  col_lo <= z <= col_hi
//
// Variable j belongs to station j / vars_per_station; a row may only hold
// variables of two consecutive stations. Infinite bounds are +-HUGE_VAL; a row
// or column with equal bounds is an equality (a fixed column is removed).
struct banded_lp {
    int vars_per_station = 2;
    // The first solve takes the inequalities whose slack at the start is at
    // most this (rows scaled to a largest coefficient of 1, columns by
    // col_scale): smaller when the start is near the solution.
    double screen = 0.3;
    int ncols = 0;
    std::vector<double> col_lo, col_hi, obj;
    // Rows by rows: row r holds entries start[r] .. start[r + 1] - 1.
    std::vector<int> start{0};
    std::vector<int> col;
    std::vector<double> val;
    std::vector<double> row_lo, row_hi;

    int add_row(double lo, double hi)
    {
        row_lo.push_back(lo);
        row_hi.push_back(hi);
        start.push_back(start.back());
        return static_cast<int>(row_lo.size()) - 1;
    }
    // An entry of the last row added.
    void put(int c, double v)
    {
        if (v == 0.0)
            return;
        col.push_back(c);
        val.push_back(v);
        ++start.back();
    }
    void clear_rows()
    {
        start.assign(1, 0);
        col.clear();
        val.clear();
        row_lo.clear();
        row_hi.clear();
    }
};

enum banded_lp_status {
    BANDED_LP_OPTIMAL = 0,
    BANDED_LP_NOT_CONVERGED = 1,  // the iterations ran out or a step failed
};

// Solves lp from z (the start, one value per column; need not be
// feasible), leaving the solution in z. The columns are scaled by
// col_scale (their typical magnitude) inside the method.
banded_lp_status solve_banded_lp(const banded_lp& lp, const std::vector<double>& col_scale, std::vector<double>& z);
