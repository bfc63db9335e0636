// orvanel-calc: runs the trajectory computation on one JSON document and
// prints the computed trajectory as JSON (see tools/README.md).

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <new>
#include <string>
#include <system_error>
#include <vector>

#include <fcntl.h>
#ifdef _WIN32
#include <io.h>
#else
#include <sys/stat.h>
#include <unistd.h>
#endif

#include "compute/compute.h"
#include "document/parse_request.h"
#include "document/write_result.h"
#include "eval/eval.h"
#include "model/trajlist.h"
#include "request/calc_request.h"

namespace {

constexpr const char* VERSION = ORVANEL_VERSION;

// The ranges, defaults and the 512 MiB limit are plain text here. A change to the defaults in
// calc_request, to the limits used by check_request or to MAX_DOCUMENT_BYTES has to be repeated by
// hand.
constexpr const char* USAGE = R"(usage: orvanel-calc [FILE]
       orvanel-calc --help | --version

Reads one JSON document, of at most 512 MiB, from FILE (a regular file) or
from standard input when FILE is absent or "-", computes the trajectory as
the editor recomputes it, and writes one JSON document on standard output.
--version prints the version.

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
   "motion": {"feed": F, "vmax": [Vx, Vy], "amax": [Ax, Ay],
              "jmax": [Jx, Jy] | null, "scale": 1.0, "period": 0.001,
              "samples": true}
                        the fastest feed from rest to rest under these limits
                        (mm, s; scale mm per unit); feed, vmax, amax required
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
               "dkappa_ds": [left, right]}, ...],
   "motion": {"time": T, "stops": [s, ...],
              "stations": [[s, t, speed, path_acceleration], ...],
              "samples": [[t, x, y, vx, vy, ax, ay, jx, jy], ...]}}
  kappa = (x'y'' - y'x'') / |M'|^3 (positive turning from x towards y),
  dkappa_ds its arc-length derivative; null where the speed is zero. With a
  single point nothing is computed: ulen and slen are 0, both sample arrays
  hold that point N + 1 times and the curvature is null N + 1 times.
  tools/README.md gives the meaning of the coef rows for each segment type.

Exit status: 0 done; 2 bad input, a computation that fails or needs more
memory than it can have, or a non-finite result (one line on standard error);
1 only when the output cannot be written.
)";

// Ends the process with status 2 after one line on standard error. Because it exits instead of
// throwing, the catch blocks around a call never see it, and destructors of the caller's local
// objects do not run.
[[noreturn]] void bad_input(const std::string& message)
{
    std::cerr << "orvanel-calc: " << message << '\n';
    std::exit(2);
}

// Why a file cannot be opened or read, from the system's error number.
std::string file_problem(int error)
{
    // The named cases give the same wording on every platform; other numbers fall back to the
    // system's own text. read_file also passes EISDIR itself, as a POSIX open of a directory for
    // reading can succeed and leave no error number.
    switch (error) {
    case ENOENT: return "no such file";
    case EACCES:
    case EPERM: return "permission denied";
    case EISDIR: return "it is a directory";
    default: return std::generic_category().message(error);
    }
}

// The shift by 20 turns bytes into MiB, so a limit of 536870912 is reported as 512.
[[noreturn]] void too_large(const std::string& what)
{
    bad_input("cannot read " + what + ": the document is too large (more than " +
              std::to_string(MAX_DOCUMENT_BYTES >> 20) + " MiB)");
}

// Reads a stream to its end, refusing more than MAX_DOCUMENT_BYTES.
std::string read_all(std::FILE* f, const std::string& what)
{
    std::string text;
    char buf[65536];
    std::size_t n = 0;
    try {
        while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) {
            text.append(buf, n);
            // Tested after each append, so the text can exceed the limit by at most one 64 KiB
            // buffer before reading stops. A document of exactly MAX_DOCUMENT_BYTES is accepted.
            // Standard input has no size known beforehand, which makes this its only limit.
            if (text.size() > MAX_DOCUMENT_BYTES)
                too_large(what);
        }
    } catch (const std::bad_alloc&) {
        bad_input("cannot read " + what + ": not enough memory for the document");
    }
    // fread returns 0 both at the end of the stream and on an error; only ferror tells them apart.
    // Without this test a read that broke off would pass as a complete, shorter document.
    if (std::ferror(f))
        bad_input("cannot read " + what + ": " + file_problem(errno));
    return text;
}

// A regular file only: a FIFO or a device is refused without waiting for
// a writer, and a file beyond MAX_DOCUMENT_BYTES by its size.
std::string read_file(const std::string& path)
{
    constexpr const char* not_regular = "not a regular file (a FIFO, a device or a socket)";
#ifdef _WIN32
    std::error_code ec;
    const std::filesystem::file_status status = std::filesystem::status(path, ec);
    if (std::filesystem::is_directory(status))
        bad_input("cannot open " + path + ": " + file_problem(EISDIR));
    if (std::filesystem::exists(status) && !std::filesystem::is_regular_file(status))
        bad_input("cannot open " + path + ": " + not_regular);
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (f == nullptr)
        bad_input("cannot open " + path + ": " + file_problem(errno));
    const std::uint64_t size = std::filesystem::file_size(path, ec);
#else
    // O_NONBLOCK makes the open of a FIFO return at once even when nobody writes to it. The type
    // is then checked on the open descriptor, not on the path, so the file examined is the file
    // that gets read.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        bad_input("cannot open " + path + ": " + file_problem(errno));
    struct stat st {};
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode))
        bad_input("cannot open " + path + ": " + (S_ISDIR(st.st_mode) ? file_problem(EISDIR) : not_regular));
    // Non-blocking mode was needed only for the open; the other status flags are kept while this
    // one is cleared for the ordinary reads that follow.
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    // From here the stream owns the descriptor: the fclose below closes both, and fd must not be
    // closed separately.
    std::FILE* f = fdopen(fd, "rb");
    if (f == nullptr)
        bad_input("cannot open " + path + ": " + file_problem(errno));
    const std::uint64_t size = std::uint64_t(st.st_size);
#endif
    // Refuses a large file before any of it is read. read_all still counts the bytes, which covers
    // a file that grows after its size was taken.
    if (size > MAX_DOCUMENT_BYTES)
        too_large(path);
    std::string text = read_all(f, path);
    std::fclose(f);
    return text;
}

// The result document of r, as pieces of text.
std::vector<std::string> compute(const calc_request& r)
{
    request_result res = run_request(r);
    std::vector<std::string> out;
    // A false result means a value that is not finite, which this program does not print. Throwing
    // drops whatever pieces out already holds, so no partial document reaches the caller.
    if (!write_result(out, res, r))
        throw calc_failure(NON_FINITE_MESSAGE);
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
    // An empty path stands for standard input. It stays empty without an argument, and "-" is
    // turned into it below.
    std::string path;
    if (argc > 2)
        bad_input("expected at most one argument, the input file (see --help)");
    if (argc == 2) {
        path = argv[1];
        if (path == "--help" || path == "-h") {
            std::cout << USAGE;
            return 0;
        }
        if (path == "--version") {
            std::cout << "orvanel-calc " << VERSION << '\n';
            return 0;
        }
        // The lone dash has to be tested before the prefix test, which would otherwise reject it
        // as an unknown option.
        if (path == "-")
            path.clear();
        else if (path.starts_with("-"))
            bad_input("unknown option " + path + " (see --help)");
    }

    std::string text;
    if (path.empty())
        text = read_all(stdin, "the standard input");
    else
        text = read_file(path);

    calc_request request;
    // request_error derives from std::exception, so its handler must come first: its message is
    // already complete, while other exceptions, running out of memory among them, get the "cannot
    // read the input" prefix.
    try {
        request = parse_request(text);
    } catch (const request_error& e) {
        bad_input(e.what());
    } catch (const std::exception& e) {
        bad_input(std::string("cannot read the input: ") + e.what());
    }
    std::vector<std::string> out;
    try {
        out = compute(request);
    } catch (const request_error& e) {
        bad_input(e.what());
    } catch (const std::bad_alloc&) {
        bad_input(NO_MEMORY_MESSAGE);
    }
    // Writing starts only once out holds the whole document, so a failure reported by bad_input
    // above leaves standard output empty.
    for (const std::string& piece : out)
        std::cout.write(piece.data(), static_cast<std::streamsize>(piece.size()));
    // The flush must precede the state test: buffered output may fail only when it is pushed out,
    // for instance on a full disk, and status 1 would then be missed.
    std::cout.flush();
    return std::cout.good() ? 0 : 1;
}
