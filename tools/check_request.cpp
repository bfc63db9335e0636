/*
 * Validates a filled calc_request and supplies the name tables and message builders that word its
 * errors. check_request is the entry point for a whole request: it takes the points first, then
 * the per-point arrays, tangents, settings and sample counts, and leaves the geometry for last,
 * because that step indexes types by point and compares finite coordinates. The first problem ends
 * the run, since failed checks go through fail, which throws request_error. Nothing is corrected
 * or defaulted here; the request is only read.
 */
#include <cmath>
#include <cstdio>

#include "calc_request.h"
#include "compute/compute.h"

// The tables work in both directions: code_of_name turns a name into its code, and has_code tests
// a code already stored. Their order is also the order in which name_list prints the choices.
const code_names end_names = {{"none", CONS_NONE}, {"zerocurv", CONS_ZEROCURV}, {"tangent", CONS_TANGENT}};
const code_names continuity_names = {
    {"C2", CONT_C2}, {"C2_smooth", CONT_C2_SMOOTH}, {"C3", CONT_C3}, {"C3_smooth", CONT_C3_SMOOTH}};
const code_names type_names = {{"poly", SEG_POLY}, {"line", SEG_LINE}, {"circle", SEG_CIRCLE}};

namespace {

// The noreturn attribute lets code_of_name end in a call to fail without a return statement after
// it.
[[noreturn]] void fail(const std::string& message)
{
    throw request_error(message);
}

std::string name_list(code_names names)
{
    std::string list;
    for (const auto& [name, code] : names) {
        list += list.empty() ? "" : ", ";
        list += quoted(name);
    }
    return list;
}

bool has_code(code_names names, int code)
{
    for (const auto& [name, c] : names)
        if (c == code)
            return true;
    return false;
}

void check_code(int code, const std::string& where, code_names names)
{
    if (!has_code(names, code))
        fail(not_a_name_message(where, names));
}

void check_vector2(const std::array<double, 2>& v, const std::string& where)
{
    checked_finite(v[0], where + "[0]");
    checked_finite(v[1], where + "[1]");
}

// Zero means the output is switched off, so it passes before the range test; -1 fails with the
// range 1..1000000 in its message.
void check_sample_count(int n, const char* where)
{
    if (n != 0)
        checked_integer(n, where, 1, max_samples);
}

// The arc of a circle pair must have a centre and every chord a length.
void check_geometry(const calc_request& r)
{
    const std::size_t n = r.points.size();
    // Writing i + 1 < n avoids the unsigned wrap that n - 1 would give for n = 0. Only neighbours
    // are compared, so a path of three or more points may end where it began.
    for (std::size_t i = 0; i + 1 < n; ++i)
        if (r.points[i] == r.points[i + 1])
            fail("points " + std::to_string(i) + " and " + std::to_string(i + 1) + " coincide");
    // Circle pairs as the computation finds them: scanning from the first
    // node, a circle node starts a pair with its next node.
    for (std::size_t i = 0; i < n;) {
        if (r.types[i] != SEG_CIRCLE) {
            ++i;
            continue;
        }
        const std::string node = "types[" + std::to_string(i) + "]";
        // The bounds test must stay first, as it guards the read of types[i + 1].
        if (i + 1 >= n || r.types[i + 1] != SEG_CIRCLE)
            fail(node + ": a \"circle\" node must be followed by a node marked \"circle\"");
        if (i + 2 >= n)
            fail(node + ": the circle pair starting at point " + std::to_string(i) + " has no third point");
        const auto& a = r.points[i];
        const auto& b = r.points[i + 1];
        const auto& c = r.points[i + 2];
        // Cross product of the two chords, zero when they are parallel. For (0,0), (1,0), (2,0) it
        // is 1*0 - 0*1 = 0 and the arc is refused; with (1,1) as third point it is 1. The
        // comparison is exact, so nearly collinear points pass.
        const double cross = (b[0] - a[0]) * (c[1] - b[1]) - (b[1] - a[1]) * (c[0] - b[0]);
        if (cross == 0.0)
            fail("points " + std::to_string(i) + ", " + std::to_string(i + 1) + ", " + std::to_string(i + 2) +
                 " are marked as an arc but are collinear");
        // Both nodes of the pair are consumed. Four circle nodes at 0..3 form the pairs 0-1 and
        // 2-3, the second of which needs point 4.
        i += 2;
    }
}

}  // namespace

std::string quoted(const std::string& s)
{
    std::string q = "\"";
    for (const char ch : s) {
        // Without the unsigned cast, UTF-8 bytes above 0x7F would be negative where char is signed
        // and would fall into the control-character branch.
        const auto c = static_cast<unsigned char>(ch);
        switch (c) {
        case '"': q += "\\\""; break;
        case '\\': q += "\\\\"; break;
        case '\b': q += "\\b"; break;
        case '\f': q += "\\f"; break;
        case '\n': q += "\\n"; break;
        case '\r': q += "\\r"; break;
        case '\t': q += "\\t"; break;
        default:
            if (c < 0x20) {
                char esc[8];
                std::snprintf(esc, sizeof esc, "\\u%04x", static_cast<unsigned>(c));
                q += esc;
            } else {
                q += ch;
            }
        }
    }
    return q + "\"";
}

std::string not_a_name_message(const std::string& where, code_names names)
{
    return where + " must be one of " + name_list(names);
}

int code_of_name(const std::string& name, const std::string& where, code_names names)
{
    for (const auto& [n, code] : names)
        if (name == n)
            return code;
    fail(where + ": unknown name " + quoted(name) + " (expected one of " + name_list(names) + ")");
}

double checked_finite(double v, const std::string& where)
{
    if (!std::isfinite(v))
        fail(where + " is not a finite number");
    return v;
}

std::string integer_range_message(const std::string& where, int lo, int hi)
{
    return where + " must be an integer " + std::to_string(lo) + ".." + std::to_string(hi);
}

// The value arrives as 64 bits so that the range is tested before narrowing: 4294967297 is refused
// here, whereas a cast made first could turn it into 1.
int checked_integer(std::int64_t v, const std::string& where, int lo, int hi)
{
    if (v < lo || v > hi)
        fail(integer_range_message(where, lo, hi));
    return static_cast<int>(v);
}

std::string entry_count_message(const char* key, std::size_t count, std::size_t n)
{
    return quoted(key) + " has " + std::to_string(count) + " entries, expected " + std::to_string(n) +
           " (one per point)";
}

void check_request(const calc_request& r, const std::string& settings_prefix)
{
    const std::size_t n = r.points.size();
    if (n == 0)
        fail("no points: \"points\" is empty");
    for (std::size_t i = 0; i < n; ++i) {
        const std::string where = "points[" + std::to_string(i) + "]";
        // Finiteness comes before the magnitude test, because a NaN compares false with
        // max_coordinate and would slip through it.
        check_vector2(r.points[i], where);
        // The arc-length table integrates with a fixed step: keep its number
        // of steps bounded.
        for (double c : r.points[i])
            if (std::fabs(c) > max_coordinate)
                fail(where + " has a coordinate beyond +-1e7");
    }
    if (r.types.size() != n)
        fail(entry_count_message("types", r.types.size(), n));
    // Codes up to SEG_POLY must appear in type_names; larger ones are read as a polynomial degree
    // from 1 to max_degree.
    for (std::size_t i = 0; i < n; ++i)
        if (r.types[i] <= SEG_POLY)
            check_code(r.types[i], "types[" + std::to_string(i) + "]", type_names);
        else
            checked_integer(r.types[i], "types[" + std::to_string(i) + "] (a degree)", 1, max_degree);
    if (r.prec.size() != n)
        fail(entry_count_message("prec", r.prec.size(), n));
    for (std::size_t i = 0; i < n; ++i) {
        const std::string where = "prec[" + std::to_string(i) + "]";
        if (checked_finite(r.prec[i], where) < 0.0)
            fail(where + " is negative; a precision radius is at least 0");
    }
    check_vector2(r.start_tangent, "start_tangent");
    check_vector2(r.end_tangent, "end_tangent");

    const std::string& p = settings_prefix;
    check_code(r.start_code, p + "start", end_names);
    check_code(r.end_code, p + "end", end_names);
    check_code(r.cont_type, p + "continuity", continuity_names);
    checked_integer(r.bi_option, p + "bi_option", 0, max_bi_option);
    checked_integer(r.tri_option, p + "tri_option", 0, max_tri_option);
    checked_integer(r.n_option, p + "n_option", 0, max_n_option);
    checked_finite(r.c1n1, p + "c1n1");
    checked_finite(r.cmuc, p + "cmuc");
    checked_finite(r.cliss, p + "cliss");

    check_sample_count(r.samples, "samples");
    check_sample_count(r.arc_samples, "arc_samples");
    check_sample_count(r.curvature, "curvature");
    check_geometry(r);
}
