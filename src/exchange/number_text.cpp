/*
 * Formats doubles through std::to_chars, which ignores the locale, and appends them to the
 * caller's string.
 */
#include "exchange/number_text.h"

#include <charconv>
#include <cmath>

void append_exact(std::string& out, double v)
{
    if (v == 0.0)
        v = 0.0;  // no "-0"
    char buf[400];
    const auto res = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed);
    out.append(buf, res.ptr);
}

void append_fixed(std::string& out, double v, int decimals)
{
    char buf[400];
    const auto res = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, decimals);
    std::string_view s(buf, static_cast<std::size_t>(res.ptr - buf));
    // Zeros are stripped only after a point, so "100" stays whole; -0.004 at two decimals goes
    // "-0.00", "-0", then "0".
    if (s.find('.') != std::string_view::npos) {
        while (s.back() == '0')
            s.remove_suffix(1);
        if (s.back() == '.')
            s.remove_suffix(1);
    }
    if (s == "-0")
        s = "0";
    out += s;
}
