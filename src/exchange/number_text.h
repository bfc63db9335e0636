#pragma once

#include <string>

// Numbers written for other programs, whatever the locale.
// v with the fewest digits that read back to the same double, in fixed
// notation (no exponent, which some DXF readers do not take).
void append_exact(std::string& out, double v);
// v rounded to decimals digits after the point, trailing zeros removed
// ("12.5", "-3", never "-0").
void append_fixed(std::string& out, double v, int decimals);
