#include "document/write_result.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <functional>
#include <new>
#include <nlohmann/json.hpp>
#include <system_error>
#include <thread>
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

// The n + 1 points `sample` gives, as the array `key`; empty when n is 0.
// `points` is the caller's buffer, reused from one array to the next.
void write_samples(json_writer& w, const char* key, request_result& res, int n,
                   void (*sample)(request_result&, int, std::vector<std::array<double, 2>>&),
                   std::vector<std::array<double, 2>>& points)
{
    points.clear();
    if (n > 0)
        sample(res, n, points);
    w.key(key);
    w.begin_array();
    for (const auto& p : points)
        write_point(w, p.data());
    w.end_array();
}

// "curvature" at n + 1 equal arc-length steps and "joints" at every interior
// node; both empty when n is 0.
void write_curvature(json_writer& w, const request_result& res, int n)
{
    std::vector<curv_sample> samples;
    std::vector<curv_joint> joints;
    if (n > 0) {
        curvature_result(res, n, samples);
        joints_result(res, joints);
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

// "motion": the plan's time, stops, stations [s, t, speed, path
// acceleration] and, when asked, samples [t, x, y, vx, vy, ax, ay, jx, jy].
void write_motion(json_writer& w, const motion_result& m, bool samples)
{
    w.key("motion");
    w.begin_object();
    w.key("time");
    w.number(m.time);
    w.key("stops");
    w.begin_array();
    for (double s : m.stops)
        w.number(s);
    w.end_array();
    w.key("stations");
    w.begin_array();
    for (const motion_station& st : m.stations) {
        w.begin_array();
        for (double v : {st.s, st.t, st.speed, st.accel})
            w.number(v);
        w.end_array();
    }
    w.end_array();
    if (samples) {
        w.key("samples");
        w.begin_array();
        for (const motion_sample& q : m.samples) {
            w.begin_array();
            for (double v : {q.t, q.pos[0], q.pos[1], q.vel[0], q.vel[1], q.acc[0], q.acc[1], q.jerk[0], q.jerk[1]})
                w.number(v);
            w.end_array();
        }
        w.end_array();
    }
    w.end_object();
}

// Room for the longest text: a double takes at most 24 characters, a node
// its keys and 22 numbers. Pages of a reserve that the text does not reach
// are never touched, so the text is written once, without being moved as it
// grows.
constexpr std::size_t NUMBER_BOUND = 25;
constexpr std::size_t NODE_BOUND = 80 + (2 * COEF_ROWS + 3) * NUMBER_BOUND;

// Room for the document but its nodes.
std::size_t rest_bound(const trajlist* traj, const calc_request& r)
{
    const std::size_t nodes = static_cast<std::size_t>(traj->count);
    const std::size_t points = static_cast<std::size_t>(r.samples) + static_cast<std::size_t>(r.arc_samples) + 2;
    const std::size_t curv = static_cast<std::size_t>(r.curvature) + 1;
    const std::size_t joint = 80 + 5 * NUMBER_BOUND;
    return 256 + nodes * joint + points * (2 * NUMBER_BOUND + 4) + curv * (3 * NUMBER_BOUND + 4);
}

void write_node(json_writer& w, const segtraj* n)
{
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

// Nodes per slice below which the nodes are written by one thread.
constexpr int NODES_PER_SLICE = 8192;

// Every node of traj, as pieces of text that continue the open array of w
// (w itself when the trajectory is short); false when one is not finite.
// Formatting the numbers takes most of the time of a long trajectory's
// document: its nodes are cut into slices that threads write apart.
bool write_nodes(json_writer& w, const trajlist* traj, std::vector<std::string>& pieces)
{
    const unsigned cores = std::max(1u, std::min(8u, std::thread::hardware_concurrency()));
    const int slices = static_cast<int>(std::min<long>(cores, traj->count / NODES_PER_SLICE));
    if (slices <= 1) {
        for (const segtraj* n = traj->head; n != nullptr; n = n->next)
            write_node(w, n);
        return true;
    }
    struct slice {
        const segtraj* first = nullptr;
        int count = 0;
        std::string text;
        bool finite = true;
        bool failed = false;
    };
    std::vector<slice> parts(static_cast<std::size_t>(slices));
    const segtraj* n = traj->head;
    for (int s = 0; s < slices; ++s) {
        slice& part = parts[static_cast<std::size_t>(s)];
        part.first = n;
        part.count = traj->count / slices + (s < traj->count % slices ? 1 : 0);
        for (int i = 0; i < part.count; ++i)
            n = n->next;
    }
    auto write_slice = [](slice& part, bool after_value) {
        try {
            part.text.reserve(static_cast<std::size_t>(part.count) * NODE_BOUND);
            json_writer sw(part.text, after_value);
            const segtraj* node = part.first;
            for (int i = 0; i < part.count; ++i, node = node->next)
                write_node(sw, node);
            part.finite = sw.finite();
        } catch (const std::exception&) {
            part.failed = true;  // reported once the threads are joined
        }
    };
    std::vector<std::thread> threads;
    threads.reserve(parts.size() - 1);
    try {
        for (std::size_t s = 1; s < parts.size(); ++s)
            threads.emplace_back(write_slice, std::ref(parts[s]), true);
    } catch (const std::system_error&) {
        // No more threads to be had: this thread writes the slices left.
    }
    write_slice(parts[0], false);
    for (std::size_t s = threads.size() + 1; s < parts.size(); ++s)
        write_slice(parts[s], true);
    for (std::thread& t : threads)
        t.join();
    bool finite = true;
    for (slice& part : parts) {
        if (part.failed)
            throw std::bad_alloc();
        finite = finite && part.finite;
        pieces.push_back(std::move(part.text));
    }
    return finite;
}

}  // namespace

bool write_result(std::vector<std::string>& pieces, request_result& res, const calc_request& r)
{
    const trajlist* traj = res.traj.get();
    std::string head;
    json_writer h(head);
    h.begin_object();
    h.key("ulen");
    h.number(traj->ulen);
    h.key("slen");
    h.number(res.slen);
    h.key("nodes");
    h.begin_array();
    std::vector<std::string> nodes;
    const bool nodes_finite = write_nodes(h, traj, nodes);
    pieces.push_back(std::move(head));
    for (std::string& piece : nodes)
        pieces.push_back(std::move(piece));

    // The rest continues the nodes' array, which it closes.
    std::string rest;
    rest.reserve(rest_bound(traj, r));
    json_writer w(rest);
    w.end_array();
    std::vector<std::array<double, 2>> points;
    write_samples(w, "samples", res, r.samples, samples_result, points);
    write_samples(w, "arc_samples", res, r.arc_samples, arc_samples_result, points);
    write_curvature(w, res, r.curvature);
    if (!r.motion.asked) {
        w.end_object();
        rest += '\n';
        pieces.push_back(std::move(rest));
        return h.finite() && nodes_finite && w.finite();
    }
    // The motion, which may hold millions of samples, in a piece of its own.
    pieces.push_back(std::move(rest));
    motion_result m;
    motion_result_of(res, r.motion.limits, r.motion.samples, m);
    std::string motion;
    motion.reserve(256 + m.stations.size() * (4 * NUMBER_BOUND + 4) + m.samples.size() * (9 * NUMBER_BOUND + 4));
    json_writer mw(motion, true);
    write_motion(mw, m, r.motion.samples);
    mw.end_object();
    motion += '\n';
    pieces.push_back(std::move(motion));
    return h.finite() && nodes_finite && w.finite() && mw.finite();
}
