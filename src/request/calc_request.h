#pragma once

// A computation asked for from a script: orvanel-calc's input document or the
// Python module's arguments, held in one record, checked by one function and
// computed by one function, so that every front end gives the same numbers
// and the same refusals.

#include <array>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "compute/compute.h"
#include "eval/eval.h"
#include "model/trajlist.h"
#include "motion/motion_limits.h"
#include "motion/motion_result.h"

// A problem with the input; what() is the one line reported to the user.
struct request_error : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// A checked request whose computation failed or gave a non-finite value.
struct calc_failure : request_error {
    using request_error::request_error;
};

// A motion along the trajectory asked with the computation: the machine's
// limits, and whether the timed samples are wanted.
struct motion_request {
    bool asked = false;
    motion_limits limits;
    bool samples = true;
};

struct calc_request {
    std::vector<std::array<double, 2>> points;
    std::vector<int> types;    // segment type codes, one per point
    std::vector<double> prec;  // precision radii, one per point
    std::array<double, 2> start_tangent{};
    std::array<double, 2> end_tangent{};
    calc_settings settings;  // at the program's start-up values
    int samples = 0;         // 0: no samples
    int arc_samples = 0;     // 0: no arc-length samples
    int curvature = 0;       // 0: no curvature samples and no joints
    motion_request motion;   // not asked: no motion
};

constexpr int MAX_SAMPLES = 1000000;
constexpr double MAX_COORDINATE = 1e7;
// The largest document read, in bytes: ten times a work of a million points.
constexpr std::uint64_t MAX_DOCUMENT_BYTES = std::uint64_t(512) << 20;
// Ranges of the scheme options.
constexpr int MAX_BI_OPTION = 2;
constexpr int MAX_TRI_OPTION = 3;
constexpr int MAX_N_OPTION = 10;
constexpr int MAX_DEGREE = 7;

// The names a request gives to codes.
using code_names = std::initializer_list<std::pair<const char*, int>>;
extern const code_names end_names;         // "none", "zerocurv", "tangent"
extern const code_names continuity_names;  // "C2", "C2_smooth", "C3", "C3_smooth"
extern const code_names type_names;        // "poly", "line", "circle"

// --- Checks of single values; each throws request_error with the message
// naming where, or returns the value.
// The code of a name; refuses an unknown one, listing the names.
int code_of_name(const std::string& name, const std::string& where, code_names names);
// The name of a code, or null for a code without a name.
const char* name_of_code(int code, code_names names);
// The message for a value that is not a name at all.
std::string not_a_name_message(const std::string& where, code_names names);
double checked_finite(double v, const std::string& where);
int checked_integer(std::int64_t v, const std::string& where, int lo, int hi);
std::string integer_range_message(const std::string& where, int lo, int hi);
// The message for an entry list whose length is not the number of points.
std::string entry_count_message(const char* key, std::size_t count, std::size_t n);
// s as a JSON string literal, as messages quote names and keys.
std::string json_quoted(const std::string& s);

// Refuses limits that are not finite positive numbers, naming the field as
// prefix + its name ("motion.vmax[1]"). Throws request_error.
void check_motion_limits(const motion_limits& lim, const std::string& prefix);

// Checks the whole record: the point count and coordinates, one type and one
// radius per point, the tangents, the settings (named in messages as
// settings_prefix + field), the sample counts, coincident points, the circle
// pairs and the motion's limits (named "motion." + field). Throws
// request_error.
void check_request(const calc_request& r, const std::string& settings_prefix);

// --- The computation of a checked request.
// Why a result with a non-finite number is refused.
constexpr const char* NON_FINITE_MESSAGE =
    "the computation gave a non-finite value (points nearly coincident, or arc points nearly collinear)";

// Why a request whose storage cannot be allocated is refused.
constexpr const char* NO_MEMORY_MESSAGE = "too large to compute: not enough memory for the result";

// A computed trajectory with its arc-length table. With a single point
// nothing is computed: ulen and slen are 0 and every sample is that point.
struct request_result {
    trajlist_ptr traj;
    bool computed = false;  // at least two points
    double slen = 0.0;
};

// Builds the trajectory of a checked request, computes it as the editor
// recomputes it and builds its arc-length table. Throws calc_failure when the
// computation fails, its storage cannot be allocated or a node holds a
// non-finite number.
request_result run_request(const calc_request& r);

// n + 1 points at equal steps ulen / n of the global parameter (n >= 1).
void samples_result(request_result& res, int n, std::vector<std::array<double, 2>>& out);
// n + 1 points at equal arc-length steps slen / n (n >= 1).
void arc_samples_result(request_result& res, int n, std::vector<std::array<double, 2>>& out);
// Curvature at the n + 1 positions of arc_samples_result (n >= 1); undefined
// everywhere, at s = 0, with a single point.
void curvature_result(const request_result& res, int n, std::vector<curv_sample>& out);
// Both one-sided curvature values at every interior node.
void joints_result(const request_result& res, std::vector<curv_joint>& out);
// The motion along the trajectory under checked limits (plan_motion), with
// the timed samples when samples is set. Throws calc_failure when the plan
// cannot be made (a single point, a point of zero speed, too many samples).
void motion_result_of(request_result& res, const motion_limits& lim, bool samples, motion_result& out);
