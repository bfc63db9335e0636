#include "calc_request.h"

#include <cmath>
#include <nlohmann/json.hpp>

#include "compute/compute.h"
#include "model/trajlist.h"

using nlohmann::json;

namespace {

[[noreturn]] void fail(const std::string& message)
{
    throw request_error(message);
}

double finite_number(const json& v, const std::string& where)
{
    if (!v.is_number())
        fail(where + " must be a number");
    return checked_finite(v.get<double>(), where);
}

int integer_in(const json& v, const std::string& where, int lo, int hi)
{
    if (!v.is_number_integer())
        fail(integer_range_message(where, lo, hi));
    if (v.is_number_unsigned()) {
        const auto u = v.get<std::uint64_t>();
        if (u > static_cast<std::uint64_t>(hi))
            fail(integer_range_message(where, lo, hi));
        return checked_integer(static_cast<std::int64_t>(u), where, lo, hi);
    }
    return checked_integer(v.get<std::int64_t>(), where, lo, hi);
}

std::array<double, 2> vector2(const json& v, const std::string& where)
{
    if (!v.is_array() || v.size() != 2)
        fail(where + " must be an array of 2 numbers");
    return {finite_number(v[0], where + "[0]"), finite_number(v[1], where + "[1]")};
}

int named(const json& v, const std::string& where, code_names names)
{
    if (!v.is_string())
        fail(not_a_name_message(where, names));
    return code_of_name(v.get<std::string>(), where, names);
}

void parse_settings(const json& s, calc_request& r)
{
    if (!s.is_object())
        fail("\"settings\" must be an object");
    for (const auto& [key, v] : s.items()) {
        const std::string where = "settings." + key;
        if (key == "start")
            r.start_code = named(v, where, end_names);
        else if (key == "end")
            r.end_code = named(v, where, end_names);
        else if (key == "continuity")
            r.cont_type = named(v, where, continuity_names);
        else if (key == "bi_option")
            r.bi_option = integer_in(v, where, 0, max_bi_option);
        else if (key == "tri_option")
            r.tri_option = integer_in(v, where, 0, max_tri_option);
        else if (key == "n_option")
            r.n_option = integer_in(v, where, 0, max_n_option);
        else if (key == "c1n1")
            r.c1n1 = finite_number(v, where);
        else if (key == "cmuc")
            r.cmuc = finite_number(v, where);
        else if (key == "cliss")
            r.cliss = finite_number(v, where);
        else
            fail("unknown key " + quoted(where));
    }
}

}  // namespace

calc_request parse_request(const std::string& text)
{
    json doc;
    try {
        doc = json::parse(text);
    } catch (const json::parse_error& e) {
        fail(std::string("malformed JSON: ") + e.what());
    } catch (const json::out_of_range& e) {
        // A literal beyond the range of a double, such as 1e999.
        fail(std::string("a number is not a finite double: ") + e.what());
    } catch (const json::exception& e) {
        fail(std::string("malformed JSON: ") + e.what());
    }
    if (!doc.is_object())
        fail("the document must be a JSON object");

    calc_request r;
    if (!doc.contains("points"))
        fail("no points: the key \"points\" is missing");
    const json& pts = doc["points"];
    if (!pts.is_array())
        fail("\"points\" must be an array of [x, y] pairs");
    if (pts.empty())
        fail("no points: \"points\" is empty");
    for (std::size_t i = 0; i < pts.size(); ++i) {
        const std::string where = "points[" + std::to_string(i) + "]";
        r.points.push_back(vector2(pts[i], where));
    }
    const std::size_t n = r.points.size();
    r.types.assign(n, SEG_POLY);
    r.prec.assign(n, 0.0);

    auto per_point = [&](const json& v, const char* key) {
        if (!v.is_array())
            fail(quoted(key) + " must be an array");
        if (v.size() != n)
            fail(entry_count_message(key, v.size(), n));
    };

    for (const auto& [key, v] : doc.items()) {
        if (key == "points")
            continue;
        if (key == "types") {
            per_point(v, "types");
            for (std::size_t i = 0; i < n; ++i) {
                const std::string where = "types[" + std::to_string(i) + "]";
                if (v[i].is_number())
                    r.types[i] = integer_in(v[i], where + " (a degree)", 1, max_degree);
                else
                    r.types[i] = named(v[i], where, type_names);
            }
        } else if (key == "prec") {
            per_point(v, "prec");
            for (std::size_t i = 0; i < n; ++i) {
                const std::string where = "prec[" + std::to_string(i) + "]";
                r.prec[i] = finite_number(v[i], where);
            }
        } else if (key == "start_tangent") {
            r.start_tangent = vector2(v, "start_tangent");
        } else if (key == "end_tangent") {
            r.end_tangent = vector2(v, "end_tangent");
        } else if (key == "settings") {
            parse_settings(v, r);
        } else if (key == "samples") {
            r.samples = integer_in(v, "samples", 1, max_samples);
        } else if (key == "arc_samples") {
            r.arc_samples = integer_in(v, "arc_samples", 1, max_samples);
        } else if (key == "curvature") {
            r.curvature = integer_in(v, "curvature", 1, max_samples);
        } else {
            fail("unknown key " + quoted(key));
        }
    }
    check_request(r, "settings.");
    return r;
}
