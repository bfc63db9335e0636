// Evaluation of any segment by its type: polynomial of degree 1..7 through
// the trajpol operations, closed forms for straight lines and circular arcs.
#include <cmath>

#include "eval/eval.h"
#include "model/fatal.h"

namespace {

// Codes above the highest degree would read past the block: they are treated
// as unknown types like 0 and the codes below the arc.
bool is_poly(int type)
{
    return type >= 1 && type <= MAXDEG;
}

// Closed-form data of an arc: start point, start velocity V, half start
// acceleration A, radius R, angular rate w, and S, C of the angle w*u.
struct arc {
    const double* P0;
    const double* V;
    const double* A;
    double R;
    double w;
    double S;
    double C;
};

arc arc_at(double u, const segtraj* seg)
{
    arc a{};
    a.P0 = seg->row(0);
    a.V = seg->row(1);
    a.A = seg->row(2);
    a.R = seg->row(4)[0];
    a.w = seg->row(4)[1] / seg->len;
    a.S = std::sin(a.w * u);
    a.C = std::cos(a.w * u);
    return a;
}

void zero(double* out, int dim)
{
    for (int j = 0; j < dim; ++j)
        out[j] = 0.0;
}

}  // namespace

void ptu_segtraj(double* out, double u, const segtraj* seg)
{
    const int dim = seg->dim;
    if (is_poly(seg->type)) {
        ptutrajpol(out, u, seg->coef.data(), dim, seg->type);
    } else if (seg->type == SEG_CIRCLE) {
        const arc a = arc_at(u, seg);
        for (int j = 0; j < dim; ++j)
            out[j] = a.P0[j] + (a.S / a.w) * a.V[j] + (2 * (1 - a.C) / (a.w * a.w)) * a.A[j];
    } else if (seg->type == SEG_LINE) {
        const double* P0 = seg->row(0);
        const double* V = seg->row(1);
        for (int j = 0; j < dim; ++j)
            out[j] = P0[j] + u * V[j];
    } else {
        fatal_exit("Type de trajectoire inconnu dans ptu_segtraj");
    }
}

void d1Mdu_segtraj(double* out, double u, const segtraj* seg)
{
    const int dim = seg->dim;
    if (is_poly(seg->type)) {
        der1trajpol(out, u, seg->coef.data(), dim, seg->type);
    } else if (seg->type == SEG_CIRCLE) {
        const arc a = arc_at(u, seg);
        for (int j = 0; j < dim; ++j)
            out[j] = a.C * a.V[j] + (2 * a.S / a.w) * a.A[j];
    } else if (seg->type == SEG_LINE) {
        const double* V = seg->row(1);
        for (int j = 0; j < dim; ++j)
            out[j] = V[j];
    } else {
        fatal_exit("Type de trajectoire inconnu dans d1Mdu_segtraj");
    }
}

void d2Mdu_segtraj(double* out, double u, const segtraj* seg)
{
    const int dim = seg->dim;
    if (is_poly(seg->type)) {
        der2trajpol(out, u, seg->coef.data(), dim, seg->type);
    } else if (seg->type == SEG_CIRCLE) {
        const arc a = arc_at(u, seg);
        for (int j = 0; j < dim; ++j)
            out[j] = 2 * a.C * a.A[j] - a.w * a.S * a.V[j];
    } else if (seg->type == SEG_LINE) {
        zero(out, dim);
    } else {
        fatal_exit("Type de trajectoire inconnu dans d2Mdu_segtraj");
    }
}

void d3Mdu_segtraj(double* out, double u, const segtraj* seg)
{
    const int dim = seg->dim;
    if (is_poly(seg->type)) {
        der3trajpol(out, u, seg->coef.data(), dim, seg->type);
    } else if (seg->type == SEG_CIRCLE) {
        const arc a = arc_at(u, seg);
        for (int j = 0; j < dim; ++j)
            out[j] = -2 * a.w * a.S * a.A[j] - a.w * a.w * a.C * a.V[j];
    } else if (seg->type == SEG_LINE) {
        zero(out, dim);
    } else {
        fatal_exit("Type de trajectoire inconnu dans d3Mdu_segtraj");
    }
}

void d2Mdsu_segtraj(double* out, double u, const segtraj* seg)
{
    const int dim = seg->dim;
    if (is_poly(seg->type)) {
        d2Mds2trajpol(out, u, seg->coef.data(), dim, seg->type);
    } else if (seg->type == SEG_CIRCLE) {
        // The u-derivatives divided by the square of the constant speed R*w.
        const arc a = arc_at(u, seg);
        const double R2 = a.R * a.R;
        for (int j = 0; j < dim; ++j)
            out[j] = (2 * a.C / ((a.w * a.w) * R2)) * a.A[j] - (a.S / (a.w * R2)) * a.V[j];
    } else if (seg->type == SEG_LINE) {
        zero(out, dim);
    } else {
        fatal_exit("Type de trajectoire inconnu dans d2Mdsu_segtraj");
    }
}

void d3Mdsu_segtraj(double* out, double u, const segtraj* seg)
{
    const int dim = seg->dim;
    if (is_poly(seg->type)) {
        d3Mds3trajpol(out, u, seg->coef.data(), dim, seg->type);
    } else if (seg->type == SEG_CIRCLE) {
        // The u-derivatives divided by the cube of the constant speed R*w.
        const arc a = arc_at(u, seg);
        const double R3 = a.R * a.R * a.R;
        for (int j = 0; j < dim; ++j)
            out[j] = -(2 * a.S / (R3 * (a.w * a.w))) * a.A[j] - (a.C / (R3 * a.w)) * a.V[j];
    } else if (seg->type == SEG_LINE) {
        zero(out, dim);
    } else {
        fatal_exit("Type de trajectoire inconnu dans d3Mdsu_segtraj");
    }
}
