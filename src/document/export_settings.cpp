/*
 * Joins a computation's settings into one short line, giving the name of a code where it has one
 * and its number otherwise.
 */
#include "document/export_settings.h"

#include <sstream>

#include "request/calc_request.h"

namespace {

std::string short_number(double v)
{
    std::ostringstream s;
    // Keeps the decimal point whatever the global locale is. The stream's default precision rounds
    // to six significant digits: 0.12345678 gives 0.123457.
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

std::string scheme_description(const calc_settings& s)
{
    return code_name(s.cont_type, continuity_names) + ", options bi " + std::to_string(s.bi_option) + " tri " +
           std::to_string(s.tri_option) + " n " + std::to_string(s.n_option) + ", c1n1 " + short_number(s.c1n1) +
           " cmuc " + short_number(s.cmuc) + " cliss " + short_number(s.cliss) + ", debut " +
           code_name(s.start_code, end_names) + ", fin " + code_name(s.end_code, end_names);
}
