#include "document/export_settings.h"

#include <cmath>
#include <nlohmann/json.hpp>
#include <sstream>

#include "request/calc_request.h"

using nlohmann::json;

namespace {

double positive(const json& v, const std::string& where)
{
    if (!v.is_number() || !std::isfinite(v.get<double>()) || v.get<double>() <= 0.0)
        throw request_error(where + " must be a positive finite number");
    return v.get<double>();
}

std::string short_number(double v)
{
    std::ostringstream s;
    s.imbue(std::locale::classic());
    s << v;
    return s.str();
}

std::string code_name(int code, code_names names)
{
    const char* n = name_of_code(code, names);
    return n != nullptr ? n : std::to_string(code);
}

}  // namespace

motion_feed motion_feed_of(const std::string& text)
{
    const json doc = json::parse(text, nullptr, false);
    motion_feed f;
    if (!doc.is_object())
        return f;
    const auto m = doc.find("motion");
    if (m == doc.end())
        return f;
    if (!m->is_object())
        throw request_error("\"motion\" must be an object");
    if (const auto s = m->find("scale"); s != m->end())
        f.mm_per_unit = positive(*s, "motion.scale");
    if (const auto v = m->find("feed"); v != m->end()) {
        f.feed_mm_min = positive(*v, "motion.feed") * 60.0;
        if (!std::isfinite(f.feed_mm_min))
            throw request_error("motion.feed must be a positive finite number");
        f.given = true;
    }
    return f;
}

std::string scheme_description(const calc_settings& s)
{
    return code_name(s.cont_type, continuity_names) + ", options bi " + std::to_string(s.bi_option) + " tri " +
           std::to_string(s.tri_option) + " n " + std::to_string(s.n_option) + ", c1n1 " + short_number(s.c1n1) +
           " cmuc " + short_number(s.cmuc) + " cliss " + short_number(s.cliss) + ", debut " +
           code_name(s.start_code, end_names) + ", fin " + code_name(s.end_code, end_names);
}
