#pragma once

#include "model/trajlist.h"

// Largest dimension handled by the operations that keep derivative vectors
// in local arrays; beyond it they give NaN.
constexpr int MAXDIM = 10;

// --- Polynomial of one segment (trajpol): deg+1 rows of dim doubles, row k
// the coefficient of u^k.
void ptutrajpol(double* out, double u, const double* coef, int dim, int deg);
void der1trajpol(double* out, double u, const double* coef, int dim, int deg);
void der2trajpol(double* out, double u, const double* coef, int dim, int deg);
void der3trajpol(double* out, double u, const double* coef, int dim, int deg);
void tanutrajpol(double* out, double u, const double* coef, int dim, int deg);
void d2Mds2trajpol(double* out, double u, const double* coef, int dim, int deg);
void d3Mds3trajpol(double* out, double u, const double* coef, int dim, int deg);
double dsdutrajpol(double u, const double* coef, int dim, int deg);
double d2sdu2trajpol(double u, const double* coef, int dim, int deg);
double d2uds2trajpol(double u, const double* coef, int dim, int deg);
double longtrajpol(double u, const double* coef, int dim, int deg, int n);
double s2utrajpol(double s, double umax, const double* coef, int dim, int deg, int n);
void origtrajpol(double* coef, int dim, int deg, double u0);
double estim_long(const double* P0, const double* P1, const double* T0, const double* T1, int dim);

// --- Evaluation of any segment by its type (polynomial, line, arc).
void ptu_segtraj(double* out, double u, const segtraj* seg);
void d1Mdu_segtraj(double* out, double u, const segtraj* seg);
void d2Mdu_segtraj(double* out, double u, const segtraj* seg);
void d3Mdu_segtraj(double* out, double u, const segtraj* seg);
void d2Mdsu_segtraj(double* out, double u, const segtraj* seg);
void d3Mdsu_segtraj(double* out, double u, const segtraj* seg);

// --- Locating along the trajectory by its global parameter.
void initu_trajlist(trajlist* traj);
void ptu_trajlist(double* out, double u, trajlist* traj);
segtraj* locu_trajlist(double u, const trajlist* traj);

// --- Arc length along the trajectory.
double long_segtraj(segtraj* seg, double h);
double gens_trajlist(trajlist* traj, double h);
segtraj* locs_trajlist(double s, const trajlist* traj);
void inits_trajlist(trajlist* traj);
void pts_trajlist(double* out, double s, trajlist* traj);
double u2s_segtraj(double s, const segtraj* seg);
double s2u_trajlist(double s, const trajlist* traj);
