#include "write_result.h"

#include <charconv>
#include <cmath>
#include <nlohmann/json.hpp>
#include <vector>

#include "eval/eval.h"

void json_writer::separate()
{
    if (comma_)
        out_ += ',';
    comma_ = true;
}

void json_writer::open(char c)
{
    separate();
    out_ += c;
    comma_ = false;
}

void json_writer::close(char c)
{
    out_ += c;
    comma_ = true;
}

void json_writer::key(std::string_view k)
{
    separate();
    out_ += '"';
    out_ += k;
    out_ += "\":";
    comma_ = false;
}

void json_writer::number(double v)
{
    separate();
    if (!std::isfinite(v)) {
        finite_ = false;
        out_ += "null";
        return;
    }
    // The JSON library's own formatter, so that every number is printed
    // exactly as a document dumped by the library (its shortest-digits
    // search differs from std::to_chars on about one double in a thousand).
    char buf[64];
    const char* end = nlohmann::detail::to_chars(buf, buf + sizeof buf, v);
    out_.append(buf, static_cast<std::size_t>(end - buf));
}

void json_writer::integer(long long v)
{
    separate();
    char buf[24];
    const auto res = std::to_chars(buf, buf + sizeof buf, v);
    out_.append(buf, static_cast<std::size_t>(res.ptr - buf));
}

void json_writer::null()
{
    separate();
    out_ += "null";
}

namespace {

void write_point(json_writer& w, const double* p)
{
    w.begin_array();
    w.number(p[0]);
    w.number(p[1]);
    w.end_array();
}

// A defined value as a number, an undefined one as null.
void write_value(json_writer& w, bool defined, double v)
{
    if (defined)
        w.number(v);
    else
        w.null();
}

void write_sides(json_writer& w, const curv_value& left, const curv_value& right, bool kappa)
{
    w.begin_array();
    write_value(w, left.defined, kappa ? left.kappa : left.dkappa_ds);
    write_value(w, right.defined, kappa ? right.kappa : right.dkappa_ds);
    w.end_array();
}

// "curvature" at n + 1 equal arc-length steps and "joints" at every interior
// node; both empty when n is 0. The arc-length table must be built.
void write_curvature(json_writer& w, const trajlist* traj, int n)
{
    std::vector<curv_sample> samples;
    std::vector<curv_joint> joints;
    if (n > 0) {
        curvs_trajlist(traj, n, samples);
        joint_curv_trajlist(traj, joints);
    }
    w.key("curvature");
    w.begin_array();
    for (const curv_sample& c : samples) {
        w.begin_array();
        w.number(c.s);
        write_value(w, c.c.defined, c.c.kappa);
        write_value(w, c.c.defined, c.c.dkappa_ds);
        w.end_array();
    }
    w.end_array();
    w.key("joints");
    w.begin_array();
    for (const curv_joint& j : joints) {
        w.begin_object();
        w.key("node");
        w.integer(j.node);
        w.key("s");
        w.number(j.s);
        w.key("kappa");
        write_sides(w, j.left, j.right, true);
        w.key("dkappa_ds");
        write_sides(w, j.left, j.right, false);
        w.end_object();
    }
    w.end_array();
}

// Room for the longest text the document can have: a double takes at most
// 24 characters, a node its keys and 22 numbers. Pages of the reserve that
// the text does not reach are never touched, so the text is written once,
// without being moved as it grows.
std::size_t result_bound(const trajlist* traj, const calc_request& r)
{
    constexpr std::size_t number = 25;
    const std::size_t nodes = static_cast<std::size_t>(traj->count);
    const std::size_t points = static_cast<std::size_t>(r.samples) + static_cast<std::size_t>(r.arc_samples) + 2;
    const std::size_t curv = static_cast<std::size_t>(r.curvature) + 1;
    return 256 + nodes * (80 + 2 * COEF_ROWS * number + 3 * number) + points * (2 * number + 4) +
           curv * (3 * number + 4) + nodes * (80 + 5 * number);
}

}  // namespace

bool write_result(std::string& out, trajlist* traj, const calc_request& r, double slen)
{
    const bool computed = traj->count >= 2;
    out.reserve(out.size() + result_bound(traj, r));
    json_writer w(out);
    w.begin_object();
    w.key("ulen");
    w.number(traj->ulen);
    w.key("slen");
    w.number(slen);
    w.key("nodes");
    w.begin_array();
    for (const segtraj* n = traj->head; n != nullptr; n = n->next) {
        w.begin_object();
        w.key("type");
        w.integer(n->type);
        w.key("u0");
        w.number(n->u0);
        w.key("len");
        w.number(n->len);
        w.key("prec");
        w.number(n->prec);
        w.key("coef");
        w.begin_array();
        for (int k = 0; k < COEF_ROWS; ++k)
            write_point(w, n->row(k));
        w.end_array();
        w.end_object();
    }
    w.end_array();

    double p[2];
    w.key("samples");
    w.begin_array();
    if (r.samples > 0) {
        const double step = traj->ulen / r.samples;
        if (computed)
            initu_trajlist(traj);
        for (int i = 0; i <= r.samples; ++i) {
            if (computed)
                ptu_trajlist(p, i * step, traj);
            write_point(w, computed ? p : traj->head->pt);
        }
    }
    w.end_array();
    w.key("arc_samples");
    w.begin_array();
    if (r.arc_samples > 0) {
        const double step = slen / r.arc_samples;
        if (computed)
            inits_trajlist(traj);
        for (int i = 0; i <= r.arc_samples; ++i) {
            if (computed)
                pts_trajlist(p, i * step, traj);
            write_point(w, computed ? p : traj->head->pt);
        }
    }
    w.end_array();
    if (computed) {
        write_curvature(w, traj, r.curvature);
    } else {
        // A single point has no curvature: null at every position.
        w.key("curvature");
        w.begin_array();
        for (int i = 0; r.curvature > 0 && i <= r.curvature; ++i) {
            w.begin_array();
            w.number(0.0);
            w.null();
            w.null();
            w.end_array();
        }
        w.end_array();
        w.key("joints");
        w.begin_array();
        w.end_array();
    }
    w.end_object();
    return w.finite();
}
