/*
 * Turns a request record into either silence or one thrown request_error, with the message text
 * built from the same helpers the front ends can call. Names and codes are looked up in three
 * small tables, scalar checks throw through one function, and check_request runs them over the
 * whole record, stopping at the first problem. Its order matters: list lengths are settled before
 * entries are indexed by point, and coordinates are known to be finite before the geometry is
 * tested.
 */
#include <cmath>
#include <cstdio>

#include "compute/compute.h"
#include "motion/motion_limits.h"
#include "request/calc_request.h"

// The header's extern declarations give these const lists external linkage. Their backing arrays
// live as long as the lists, so passing code_names by value hands over a view of the table and
// copies no entries.
const code_names end_names = {{"none", CONS_NONE}, {"zerocurv", CONS_ZEROCURV}, {"tangent", CONS_TANGENT}};
const code_names continuity_names = {
    {"C2", CONT_C2}, {"C2_smooth", CONT_C2_SMOOTH}, {"C3", CONT_C3}, {"C3_smooth", CONT_C3_SMOOTH}};
const code_names type_names = {{"poly", SEG_POLY}, {"line", SEG_LINE}, {"circle", SEG_CIRCLE}};

namespace {

// Being noreturn lets code_of_name end without a return value and lets a switch case end in a call
// to it without a break.
[[noreturn]] void fail(const std::string& message)
{
    throw request_error(message);
}

// Quoted names in table order, separated by commas: end_names gives "none", "zerocurv", "tangent".
std::string name_list(code_names names)
{
    std::string list;
    for (const auto& [name, code] : names) {
        list += list.empty() ? "" : ", ";
        list += json_quoted(name);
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

// 0 means the samples are not wanted and passes untested; -1 is refused with the range 1..1000000.
void check_sample_count(int n, const char* where)
{
    if (n != 0)
        checked_integer(n, where, 1, MAX_SAMPLES);
}

// The arc of a circle pair must be one the computation can form (the
// editor's rule) and every chord must have a length.
void check_geometry(const calc_request& r)
{
    // Written as i + 1 < n because n is unsigned: n - 1 would wrap around for an empty list. The
    // comparison is exact, so two points 1e-9 apart pass here and are refused below if check_arc
    // finds them coincident.
    const std::size_t n = r.points.size();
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
        // The bound is tested first, so types[i + 1] is not read past the end when the last node
        // is a circle.
        if (i + 1 >= n || r.types[i + 1] != SEG_CIRCLE)
            fail(node + ": a \"circle\" node must be followed by a node marked \"circle\"");
        if (i + 2 >= n)
            fail(node + ": the circle pair starting at point " + std::to_string(i) + " has no third point");
        const double* a = r.points[i].data();
        const double* b = r.points[i + 1].data();
        const double* c = r.points[i + 2].data();
        const std::string three = "points " + std::to_string(i) + ", " + std::to_string(i + 1) + ", " +
                                  std::to_string(i + 2);
        switch (check_arc(a, b, c)) {
        case ARC_COMPUTABLE: break;
        case ARC_POINTS_COINCIDE: {
            // The status does not say which chord is too short. If the first two points coincide,
            // the pair is i and i + 1; otherwise it is reported as i + 1 and i + 2.
            const std::size_t k = points_coincide(a, b) ? i : i + 1;
            fail("points " + std::to_string(k) + " and " + std::to_string(k + 1) +
                 " are marked as an arc but nearly coincide (closer than 1e-6)");
        }
        case ARC_COLLINEAR: fail(three + " are marked as an arc but are collinear");
        case ARC_TOO_FLAT:
            fail(three + " are marked as an arc but are nearly collinear: the arc's angles cannot be computed");
        }
        // Steps over both marked nodes but not the third point, which may start the next pair.
        // Four circle nodes at 0..3 make the arcs 0-1-2 and 2-3-4, so they need a fifth point;
        // with four points the pair at 2 is refused.
        i += 2;
    }
}

// The length of the UTF-8 sequence starting at s[i], or 0 when it is not
// well formed (RFC 3629: no overlong forms, surrogates or code points beyond
// U+10FFFF); bad is then the number of bytes the replacement character stands
// for, the maximal part of a sequence that could have been valid.
std::size_t utf8_length(const std::string& s, std::size_t i, std::size_t& bad)
{
    // Read as unsigned, since plain char may be signed and bytes from 0x80 up would then compare
    // as negative.
    const auto b = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
    const unsigned char c = b(i);
    std::size_t len = 0;
    unsigned char lo = 0x80, hi = 0xBF;  // range of the second byte
    // Lead bytes outside the three ranges leave len at 0: stray continuation bytes, C0 and C1
    // (always overlong), and F5 and above.
    if (c >= 0xC2 && c <= 0xDF)
        len = 2;
    else if (c >= 0xE0 && c <= 0xEF) {
        len = 3;
        // The second byte's range does the finer exclusions: after E0 it starts at A0 to bar
        // overlong forms, after ED it stops at 9F to bar surrogates. F0 and F4 are narrowed
        // likewise for overlong forms and the upper limit.
        lo = c == 0xE0 ? 0xA0 : 0x80;
        hi = c == 0xED ? 0x9F : 0xBF;
    } else if (c >= 0xF0 && c <= 0xF4) {
        len = 4;
        lo = c == 0xF0 ? 0x90 : 0x80;
        hi = c == 0xF4 ? 0x8F : 0xBF;
    }
    // Counts the lead byte plus each continuation byte accepted so far. For E2 82 followed by 'A'
    // it ends at 2, so both bytes share one replacement and 'A' is read afresh.
    bad = 1;
    if (len == 0)
        return 0;
    for (std::size_t k = 1; k < len; ++k, ++bad) {
        if (i + k >= s.size())
            return 0;
        const unsigned char ck = b(i + k);
        if (k == 1 ? (ck < lo || ck > hi) : (ck < 0x80 || ck > 0xBF))
            return 0;
    }
    return len;
}

}  // namespace

// The result is well-formed UTF-8 whatever bytes s holds, because broken sequences are replaced
// and whole valid ones are copied through unescaped.
std::string json_quoted(const std::string& s)
{
    std::string q = "\"";
    for (std::size_t i = 0; i < s.size();) {
        const auto c = static_cast<unsigned char>(s[i]);
        if (c >= 0x80) {
            std::size_t bad = 0;
            const std::size_t len = utf8_length(s, i, bad);
            if (len == 0) {
                q += "\xEF\xBF\xBD";  // U+FFFD
                i += bad;
            } else {
                q.append(s, i, len);
                i += len;
            }
            continue;
        }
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
                q += static_cast<char>(c);
            }
        }
        ++i;
    }
    return q + "\"";
}

std::string not_a_name_message(const std::string& where, code_names names)
{
    return where + " must be one of " + name_list(names);
}

// The returned pointer is the table's own string, not a copy, so the caller must not free it.
const char* name_of_code(int code, code_names names)
{
    for (const auto& [name, c] : names)
        if (c == code)
            return name;
    return nullptr;
}

// Compares contents exactly, so case matters: "c2" does not match "C2".
int code_of_name(const std::string& name, const std::string& where, code_names names)
{
    for (const auto& [n, code] : names)
        if (name == n)
            return code;
    fail(where + ": unknown name " + json_quoted(name) + " (expected one of " + name_list(names) + ")");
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

// Takes 64 bits so that the range is tested before narrowing; 4294967297 would otherwise turn into
// 1 where int has 32 bits.
int checked_integer(std::int64_t v, const std::string& where, int lo, int hi)
{
    if (v < lo || v > hi)
        fail(integer_range_message(where, lo, hi));
    return static_cast<int>(v);
}

std::string entry_count_message(const char* key, std::size_t count, std::size_t n)
{
    return json_quoted(key) + " has " + std::to_string(count) + " entries, expected " + std::to_string(n) +
           " (one per point)";
}

// bad_motion_limit gives the name of the offending field, or null when the limits are accepted.
void check_motion_limits(const motion_limits& lim, const std::string& prefix)
{
    if (const char* field = bad_motion_limit(lim))
        fail(prefix + field + " must be a finite positive number");
}

void check_request(const calc_request& r, const std::string& settings_prefix)
{
    const std::size_t n = r.points.size();
    if (n == 0)
        fail("no points: \"points\" is empty");
    // Each entry is tested first; its message is built only when it is refused.
    for (std::size_t i = 0; i < n; ++i) {
        const auto in_range = [](double c) { return std::isfinite(c) && std::fabs(c) <= MAX_COORDINATE; };
        if (in_range(r.points[i][0]) && in_range(r.points[i][1]))
            continue;
        const std::string where = "points[" + std::to_string(i) + "]";
        // Throws for a NaN or an infinity, naming the coordinate. The range message below is
        // therefore reached only by finite values, such as 2e7.
        check_vector2(r.points[i], where);
        fail(where + " has a coordinate beyond +-1e7");
    }
    if (r.types.size() != n)
        fail(entry_count_message("types", r.types.size(), n));
    for (std::size_t i = 0; i < n; ++i) {
        const int t = r.types[i];
        // Codes up to SEG_POLY must have a name in the table; larger ones are read as degrees, so
        // just the upper bound needs testing. A type of 9 is refused with the range 1..7.
        if (t <= SEG_POLY ? has_code(type_names, t) : t <= MAX_DEGREE)
            continue;
        if (t <= SEG_POLY)
            check_code(t, "types[" + std::to_string(i) + "]", type_names);
        else
            checked_integer(t, "types[" + std::to_string(i) + "] (a degree)", 1, MAX_DEGREE);
    }
    if (r.prec.size() != n)
        fail(entry_count_message("prec", r.prec.size(), n));
    for (std::size_t i = 0; i < n; ++i) {
        // A NaN fails isfinite here and gets its own message from checked_finite, so "negative" is
        // reported for finite radii alone.
        if (std::isfinite(r.prec[i]) && r.prec[i] >= 0.0)
            continue;
        const std::string where = "prec[" + std::to_string(i) + "]";
        checked_finite(r.prec[i], where);
        fail(where + " is negative; a precision radius is at least 0");
    }
    check_vector2(r.start_tangent, "start_tangent");
    check_vector2(r.end_tangent, "end_tangent");

    const std::string& p = settings_prefix;
    const calc_settings& s = r.settings;
    check_code(s.start_code, p + "start", end_names);
    check_code(s.end_code, p + "end", end_names);
    check_code(s.cont_type, p + "continuity", continuity_names);
    checked_integer(s.bi_option, p + "bi_option", 0, MAX_BI_OPTION);
    checked_integer(s.tri_option, p + "tri_option", 0, MAX_TRI_OPTION);
    checked_integer(s.n_option, p + "n_option", 0, MAX_N_OPTION);
    checked_finite(s.c1n1, p + "c1n1");
    checked_finite(s.cmuc, p + "cmuc");
    checked_finite(s.cliss, p + "cliss");

    check_sample_count(r.samples, "samples");
    check_sample_count(r.arc_samples, "arc_samples");
    check_sample_count(r.curvature, "curvature");
    // Limits of a motion that was not asked for are not looked at, so they may hold anything.
    if (r.motion.asked)
        check_motion_limits(r.motion.limits, "motion.");
    // Must stay after the length check on types, which it indexes by point, and after the
    // coordinate checks, as it passes the points to check_arc.
    check_geometry(r);
}
