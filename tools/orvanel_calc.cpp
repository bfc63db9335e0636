// orvanel-calc: runs the trajectory computation on one JSON document and
// prints the computed trajectory as JSON (see tools/README.md).

#include <cmath>
#include <fstream>
#include <iostream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <string>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#endif

#include "calc_request.h"
#include "compute/compute.h"
#include "eval/eval.h"
#include "model/trajlist.h"

namespace {

constexpr const char* usage = R"(usage: orvanel-calc [FILE]
       orvanel-calc --help

Reads one JSON document from FILE (or standard input when FILE is absent or
"-"), computes the trajectory as the editor recomputes it, and writes one JSON
document on standard output.

Input (every key but "points" optional):
  {"points": [[x, y], ...],
   "types": ["poly" | "line" | "circle" | 1..7, ...],   one per point, default "poly"
   "prec": [r, ...],                                    precision radii >= 0, default 0
   "start_tangent": [x, y], "end_tangent": [x, y],      row 1 of the first / last node
   "settings": {"start": "none" | "zerocurv" | "tangent", "end": the same,
                "continuity": "C2" | "C2_smooth" | "C3" | "C3_smooth",
                "bi_option": 0..2, "tri_option": 0..3, "n_option": 0..10,
                "c1n1": d, "cmuc": d, "cliss": d},
   "samples": N,        N + 1 points at equal steps of the global parameter
   "arc_samples": N}    N + 1 points at equal arc-length steps (table step 10.0)
  Coordinates lie within +-1e7; N is 1..1000000. Defaults: none/none, C2,
  bi 1, tri 2, n 8, c1n1 1.0, cmuc 0.5, cliss 0.5. A "circle" node starts an arc with the next node, which
  must be marked "circle" too, and a third point must follow.

Output:
  {"ulen": d, "slen": d,
   "nodes": [{"type": code, "u0": d, "len": d, "prec": d,
              "coef": [[row 0], ..., [row 8]]}, ...],
   "samples": [[x, y], ...], "arc_samples": [[x, y], ...]}
  With a single point nothing is computed: ulen and slen are 0 and both sample
  arrays hold that point N + 1 times.

Exit status: 0 done; 2 bad input or a non-finite result (one line on standard
error); 1 when the computation itself ends the process (its French message is
then on standard output) or the output cannot be written.
)";

constexpr double arc_table_step = 10.0;

[[noreturn]] void bad_input(const std::string& message)
{
    std::cerr << "orvanel-calc: " << message << '\n';
    std::exit(2);
}

nlohmann::ordered_json point_json(const double* p)
{
    return nlohmann::ordered_json::array({p[0], p[1]});
}

// True when every number in the document is finite.
bool all_finite(const nlohmann::ordered_json& v)
{
    if (v.is_number_float())
        return std::isfinite(v.get<double>());
    if (v.is_structured())
        for (const auto& e : v)
            if (!all_finite(e))
                return false;
    return true;
}

nlohmann::ordered_json compute(const calc_request& r)
{
    trajlist* traj = new_trajlist(2);
    for (std::size_t i = 0; i < r.points.size(); ++i) {
        segtraj* n = append_segtraj(r.points[i].data(), traj);
        n->type = r.types[i];
        n->prec = r.prec[i];
    }
    for (int j = 0; j < 2; ++j) {
        traj->head->row(1)[j] = r.start_tangent[j];
        traj->tail->row(1)[j] = r.end_tangent[j];
    }

    calc_trajlist(traj, r.start_code, r.end_code, r.cont_type, r.bi_option, r.tri_option, r.n_option, r.c1n1, r.cmuc,
                  r.cliss);
    const bool computed = traj->count >= 2;
    if (computed) {
        segtraj* last = traj->tail->prev;
        d1Mdu_segtraj(traj->tail->row(1), last->len, last);
    }
    const double slen = computed ? gens_trajlist(traj, arc_table_step) : 0.0;

    nlohmann::ordered_json out;
    out["ulen"] = traj->ulen;
    out["slen"] = slen;
    out["nodes"] = nlohmann::ordered_json::array();
    for (const segtraj* n = traj->head; n != nullptr; n = n->next) {
        nlohmann::ordered_json rows = nlohmann::ordered_json::array();
        for (int k = 0; k < COEF_ROWS; ++k)
            rows.push_back(point_json(n->row(k)));
        out["nodes"].push_back({{"type", n->type}, {"u0", n->u0}, {"len", n->len}, {"prec", n->prec}, {"coef", rows}});
    }

    double p[2];
    out["samples"] = nlohmann::ordered_json::array();
    if (r.samples > 0) {
        const double step = traj->ulen / r.samples;
        if (computed)
            initu_trajlist(traj);
        for (int i = 0; i <= r.samples; ++i) {
            if (computed)
                ptu_trajlist(p, i * step, traj);
            out["samples"].push_back(point_json(computed ? p : traj->head->pt));
        }
    }
    out["arc_samples"] = nlohmann::ordered_json::array();
    if (r.arc_samples > 0) {
        const double step = slen / r.arc_samples;
        if (computed)
            inits_trajlist(traj);
        for (int i = 0; i <= r.arc_samples; ++i) {
            if (computed)
                pts_trajlist(p, i * step, traj);
            out["arc_samples"].push_back(point_json(computed ? p : traj->head->pt));
        }
    }
    free_trajlist(traj);
    return out;
}

}  // namespace

int main(int argc, char** argv)
{
#ifdef _WIN32
    // The same bytes as on Linux: no CR LF translation on the standard
    // streams, in or out.
    for (FILE* f : {stdin, stdout, stderr})
        _setmode(_fileno(f), _O_BINARY);
#endif
    std::string path;
    if (argc > 2)
        bad_input("expected at most one argument, the input file (see --help)");
    if (argc == 2) {
        path = argv[1];
        if (path == "--help" || path == "-h") {
            std::cout << usage;
            return 0;
        }
        if (path == "-")
            path.clear();
    }

    std::string text;
    if (path.empty()) {
        text.assign(std::istreambuf_iterator<char>(std::cin), std::istreambuf_iterator<char>());
    } else {
        std::ifstream in(path, std::ios::binary);
        if (!in)
            bad_input("cannot open " + path);
        text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        if (in.bad())
            bad_input("cannot read " + path);
    }

    calc_request request;
    try {
        request = parse_request(text);
    } catch (const request_error& e) {
        bad_input(e.what());
    } catch (const std::exception& e) {
        bad_input(std::string("cannot read the input: ") + e.what());
    }
    const nlohmann::ordered_json out = compute(request);
    if (!all_finite(out))
        bad_input("the computation gave a non-finite value (points nearly coincident, or arc points nearly "
                  "collinear)");
    std::cout << out.dump() << '\n';
    return std::cout.good() ? 0 : 1;
}
