// Checks of the machine limits.
#include <cmath>

#include "motion/motion_limits.h"

namespace {

// The comparison alone turns away NaN, zero and negatives; isfinite is there for +infinity, which
// would pass it.
bool usable(double v)
{
    return std::isfinite(v) && v > 0.0;
}

}  // namespace

const char* bad_motion_limit(const motion_limits& lim)
{
    if (!usable(lim.feed))
        return "feed";
    // Literals, so the returned name outlives the call and nobody frees it.
    static const char* const vnames[2] = {"vmax[0]", "vmax[1]"};
    static const char* const anames[2] = {"amax[0]", "amax[1]"};
    static const char* const jnames[2] = {"jmax[0]", "jmax[1]"};
    for (int i = 0; i < 2; ++i)
        if (!usable(lim.vmax[i]))
            return vnames[i];
    for (int i = 0; i < 2; ++i)
        if (!usable(lim.amax[i]))
            return anames[i];
    // jmax defaults to zero, so without this test limits that leave it unset would be refused.
    if (lim.jerk_limited)
        for (int i = 0; i < 2; ++i)
            if (!usable(lim.jmax[i]))
                return jnames[i];
    if (!usable(lim.scale))
        return "scale";
    if (!usable(lim.period))
        return "period";
    return nullptr;
}
