// orvanel-calc: runs the trajectory computation on one JSON document and
// prints the computed trajectory as JSON (see tools/README.md).

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <iterator>
#include <new>
#include <string>
#include <system_error>
#include <vector>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#endif

#include "compute/compute.h"
#include "document/export_settings.h"
#include "document/parse_request.h"
#include "document/write_result.h"
#include "eval/eval.h"
#include "exchange/dxf_export.h"
#include "exchange/gcode_export.h"
#include "model/trajlist.h"
#include "request/calc_request.h"

namespace {

constexpr const char* VERSION = ORVANEL_VERSION;

constexpr const char* USAGE = R"(usage: orvanel-calc [FILE]
       orvanel-calc --export dxf [FILE]
       orvanel-calc --export gcode [--tolerance MM] [FILE]
       orvanel-calc --help | --version

Reads one JSON document from FILE (or standard input when FILE is absent or
"-"), computes the trajectory as the editor recomputes it, and writes one JSON
document on standard output. --version prints the version.

--export writes the computed trajectory for another program on standard
output instead of the JSON result:
  dxf    an R2000 drawing: polynomial segments as SPLINE of their own degree
         (their Bezier control points), lines as LINE, arcs as ARC, units mm,
         y upwards (a point (x, y) of the document is (x, -y)).
  gcode  G21 G90, a rapid move to the start, G1 chords within MM millimetres
         of the curve (--tolerance, default 0.01), G2/G3 for arcs. The feed
         F is the document's "motion" object's "feed" (mm/s) times 60 and its
         "scale" the millimetres per document unit; without them F600
         (mm/min) and 1 mm per unit.
  A trajectory of fewer than two points is refused.

Input (every key but "points" optional, none twice in an object):
  {"points": [[x, y], ...],
   "types": ["poly" | "line" | "circle" | 1..7, ...],   one per point, default "poly"
   "prec": [r, ...],                                    precision radii >= 0, default 0
   "start_tangent": [x, y], "end_tangent": [x, y],      row 1 of the first / last node
   "settings": {"start": "none" | "zerocurv" | "tangent", "end": the same,
                "continuity": "C2" | "C2_smooth" | "C3" | "C3_smooth",
                "bi_option": 0..2, "tri_option": 0..3, "n_option": 0..10,
                "c1n1": d, "cmuc": d, "cliss": d},
   "samples": N,        N + 1 points at equal steps of the global parameter
   "arc_samples": N,    N + 1 points at equal arc-length steps
   "curvature": N,      curvature at the N + 1 positions of arc_samples, and at
                        every interior node its values on both sides
   "motion": {"feed": F, "scale": mm_per_unit, ...}}    read by --export gcode
  Coordinates lie within +-1e7; N is 1..1000000. Defaults: none/none, C2,
  bi 1, tri 2, n 8, c1n1 1.0, cmuc 0.5, cliss 0.5. A "circle" node starts an arc with the next node, which
  must be marked "circle" too, and a third point must follow.

Output:
  {"ulen": d, "slen": d,
   "nodes": [{"type": code, "u0": d, "len": d, "prec": d,
              "coef": [[row 0], ..., [row 8]]}, ...],
   "samples": [[x, y], ...], "arc_samples": [[x, y], ...],
   "curvature": [[s, kappa, dkappa_ds], ...],
   "joints": [{"node": i, "s": d, "kappa": [left, right],
               "dkappa_ds": [left, right]}, ...]}
  kappa = (x'y'' - y'x'') / |M'|^3 (positive turning from x towards y),
  dkappa_ds its arc-length derivative; null where the speed is zero. With a
  single point nothing is computed: ulen and slen are 0, both sample arrays
  hold that point N + 1 times and the curvature is null N + 1 times.
  tools/README.md gives the meaning of the coef rows for each segment type.

Exit status: 0 done; 2 bad input, a computation that fails or needs more
memory than it can have, or a non-finite result (one line on standard error);
1 only when the output cannot be written.
)";

[[noreturn]] void bad_input(const std::string& message)
{
    std::cerr << "orvanel-calc: " << message << '\n';
    std::exit(2);
}

// Why a file cannot be opened or read, from the system's error number.
std::string file_problem(int error)
{
    switch (error) {
    case ENOENT: return "no such file";
    case EACCES:
    case EPERM: return "permission denied";
    case EISDIR: return "it is a directory";
    default: return std::generic_category().message(error);
    }
}

std::string read_file(const std::string& path)
{
    std::error_code ec;
    if (std::filesystem::is_directory(path, ec))
        bad_input("cannot open " + path + ": " + file_problem(EISDIR));
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (f == nullptr)
        bad_input("cannot open " + path + ": " + file_problem(errno));
    std::string text;
    char buf[65536];
    std::size_t n = 0;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0)
        text.append(buf, n);
    const int error = std::ferror(f) ? errno : 0;
    std::fclose(f);
    if (error != 0)
        bad_input("cannot read " + path + ": " + file_problem(error));
    return text;
}

// The result document of r, as pieces of text.
std::vector<std::string> compute(const calc_request& r)
{
    request_result res = run_request(r);
    std::vector<std::string> out;
    if (!write_result(out, res, r))
        throw calc_failure(NON_FINITE_MESSAGE);
    return out;
}

enum export_kind { EXPORT_NONE, EXPORT_DXF, EXPORT_GCODE };

struct options {
    std::string path;  // empty: standard input
    export_kind kind = EXPORT_NONE;
    bool tolerance_given = false;
    double tolerance_mm = 0.01;
};

double tolerance_of(const std::string& text)
{
    double v = 0.0;
    std::size_t used = 0;
    try {
        v = std::stod(text, &used);
    } catch (const std::exception&) {
        used = 0;
    }
    if (used == 0 || used != text.size() || !std::isfinite(v) || v <= 0.0)
        bad_input("--tolerance must be a positive number of millimetres, not \"" + text + "\"");
    return v;
}

options read_options(int argc, char** argv)
{
    options o;
    bool have_path = false;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--help" || a == "-h") {
            std::cout << USAGE;
            std::exit(0);
        }
        if (a == "--version") {
            std::cout << "orvanel-calc " << VERSION << '\n';
            std::exit(0);
        }
        if (a == "--export" || a == "--tolerance") {
            if (i + 1 >= argc)
                bad_input(a + " needs a value (see --help)");
            const std::string v = argv[++i];
            if (a == "--tolerance") {
                o.tolerance_mm = tolerance_of(v);
                o.tolerance_given = true;
            } else if (v == "dxf") {
                o.kind = EXPORT_DXF;
            } else if (v == "gcode") {
                o.kind = EXPORT_GCODE;
            } else {
                bad_input("unknown export \"" + v + "\" (expected dxf or gcode)");
            }
            continue;
        }
        if (a != "-" && a.starts_with("-"))
            bad_input("unknown option " + a + " (see --help)");
        if (have_path)
            bad_input("expected at most one input file (see --help)");
        have_path = true;
        o.path = a == "-" ? std::string() : a;
    }
    if (o.tolerance_given && o.kind != EXPORT_GCODE)
        bad_input("--tolerance goes with --export gcode");
    return o;
}

// The export of the computed trajectory of the document text.
std::string export_text(const options& o, const std::string& text, const calc_request& r)
{
    const request_result res = run_request(r);
    std::string out;
    export_report rep;
    if (o.kind == EXPORT_DXF) {
        rep = export_dxf(res.traj.get(), out);
    } else {
        const motion_feed mf = motion_feed_of(text);
        gcode_options g;
        g.tolerance_mm = o.tolerance_mm;
        g.mm_per_unit = mf.mm_per_unit;
        if (mf.given)
            g.feed = mf.feed_mm_min;
        g.document = o.path.empty() ? "entree standard" : std::filesystem::path(o.path).filename().string();
        g.scheme = scheme_description(r.settings);
        rep = export_gcode(res.traj.get(), g, out);
    }
    if (!rep.ok)
        bad_input(rep.message);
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
    const options opts = read_options(argc, argv);
    const std::string& path = opts.path;

    std::string text;
    if (path.empty())
        text.assign(std::istreambuf_iterator<char>(std::cin), std::istreambuf_iterator<char>());
    else
        text = read_file(path);

    calc_request request;
    try {
        request = parse_request(text);
    } catch (const request_error& e) {
        bad_input(e.what());
    } catch (const std::exception& e) {
        bad_input(std::string("cannot read the input: ") + e.what());
    }
    std::vector<std::string> out;
    try {
        if (opts.kind != EXPORT_NONE)
            out.push_back(export_text(opts, text, request));
        else
            out = compute(request);
    } catch (const request_error& e) {
        bad_input(e.what());
    } catch (const std::bad_alloc&) {
        bad_input(NO_MEMORY_MESSAGE);
    }
    for (const std::string& piece : out)
        std::cout.write(piece.data(), static_cast<std::streamsize>(piece.size()));
    std::cout.flush();
    return std::cout.good() ? 0 : 1;
}
