#pragma once

// Hand-built trajectories for the evaluation tests: there is no computation
// driver here, so lengths, parameters and coefficient rows are set directly.
#include <cmath>
#include <initializer_list>
#include <vector>

#include "support/stdout_redirect.h"

#include "eval/eval.h"
#include "model/trajlist.h"

// The fatal helper writes to standard output; the death-test statement sends
// it to standard error, where the death test reads it.
#define EXPECT_FATAL(statement, message)                                                                               \
    EXPECT_EXIT(                                                                                                       \
        {                                                                                                              \
            send_stdout_to_stderr();                                                                                   \
            statement;                                                                                                 \
        },                                                                                                             \
        ::testing::ExitedWithCode(1), "^" message "\n$")

struct point2 {
    double x;
    double y;
};

// Owns a trajlist of dim 2 whose nodes hold the given points in rows 8 and 0.
struct traj_holder {
    trajlist_ptr owner = make_trajlist(2);
    trajlist* traj = owner.get();

    explicit traj_holder(std::initializer_list<point2> pts)
    {
        for (const point2& p : pts) {
            const double v[2] = {p.x, p.y};
            segtraj* seg = append_segtraj(v, traj);
            seg->row(0)[0] = p.x;
            seg->row(0)[1] = p.y;
        }
    }

    segtraj* node(int i) const
    {
        segtraj* seg = traj->head;
        for (int k = 0; k < i; ++k)
            seg = seg->next;
        return seg;
    }
};

inline double chord(const segtraj* seg)
{
    const double dx = seg->next->row(0)[0] - seg->row(0)[0];
    const double dy = seg->next->row(0)[1] - seg->row(0)[1];
    return std::sqrt(dx * dx + dy * dy);
}

// A straight line from the node's row 0 to the next node's row 0.
inline void make_line(segtraj* seg)
{
    const double L = chord(seg);
    seg->type = SEG_LINE;
    seg->len = L;
    for (int j = 0; j < 2; ++j) {
        seg->row(1)[j] = (seg->next->row(0)[j] - seg->row(0)[j]) / L;
        seg->row(2)[j] = 0.0;
        seg->row(3)[j] = 0.0;
    }
}

// A polynomial segment of the given degree: rows 1..deg as given (x, y pairs),
// row 0 kept.
inline void make_poly(segtraj* seg, double len, const std::vector<point2>& rows)
{
    seg->type = static_cast<int>(rows.size());
    seg->len = len;
    for (std::size_t k = 0; k < rows.size(); ++k) {
        seg->row(static_cast<int>(k) + 1)[0] = rows[k].x;
        seg->row(static_cast<int>(k) + 1)[1] = rows[k].y;
    }
}

// The circle pair A, B (with C = B's next) through the three points in
// row 0, with the arc length as parameter: unit tangents in rows 1, half
// the curvature vector in rows 2, (R, angle) in rows 4.
inline void make_circle_pair(segtraj* A)
{
    segtraj* B = A->next;
    const double* PA = A->row(0);
    const double* PB = B->row(0);
    const double L1 = chord(A);
    const double L2 = chord(B);
    double u1[2], u2[2], v[2];
    for (int j = 0; j < 2; ++j) {
        u1[j] = (PB[j] - PA[j]) / L1;
        u2[j] = (B->next->row(0)[j] - PB[j]) / L2;
        v[j] = L2 * u1[j] + L1 * u2[j];
    }
    const double nv = std::hypot(v[0], v[1]);
    const double c1 = (u1[0] * v[0] + u1[1] * v[1]) / nv;
    const double c2 = (u2[0] * v[0] + u2[1] * v[1]) / nv;
    double w[2];
    for (int j = 0; j < 2; ++j) {
        B->row(1)[j] = v[j] / nv;
        A->row(1)[j] = 2 * c1 * u1[j] - B->row(1)[j];
        w[j] = L1 * u1[j] - L1 * c1 * A->row(1)[j];
    }
    const double nw = std::hypot(w[0], w[1]);
    const double R = 0.5 * L1 * L1 / nw;
    const double th1 = 2 * std::acos(c1);
    const double th2 = 2 * std::acos(c2);
    for (int j = 0; j < 2; ++j) {
        A->row(2)[j] = (R / nw) * w[j];
        B->row(2)[j] = PA[j] - PB[j] + A->row(2)[j];
        A->row(2)[j] *= 0.5 / (R * R);
        B->row(2)[j] *= 0.5 / (R * R);
    }
    A->row(4)[0] = R;
    A->row(4)[1] = th1;
    B->row(4)[0] = R;
    B->row(4)[1] = th2;
    A->type = SEG_CIRCLE;
    B->type = SEG_CIRCLE;
    A->len = R * th1;
    B->len = R * th2;
    double d3[2];
    d3Mdu_segtraj(d3, 0.0, A);
    A->row(3)[0] = d3[0] / 6;
    A->row(3)[1] = d3[1] / 6;
}

// Global parameters from the lengths already set: u0 of every segment and
// ulen of the trajectory.
inline void fill_params(trajlist* traj)
{
    double u = 0.0;
    for (segtraj* seg = traj->head; seg != traj->tail; seg = seg->next) {
        seg->u0 = u;
        u += seg->len;
    }
    traj->ulen = u;
}

// The worked example: radius 5 around (3, 4), points at 10, 70 and 150 degrees.
constexpr double kPi = 3.14159265358979323846;
constexpr double kCx = 3.0;
constexpr double kCy = 4.0;
constexpr double kR = 5.0;

inline point2 on_circle(double degrees)
{
    const double a = degrees * kPi / 180.0;
    return {kCx + kR * std::cos(a), kCy + kR * std::sin(a)};
}
