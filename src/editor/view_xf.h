#pragma once

// The view transform: trajectory coordinates to client pixels and back.

#include <cmath>

// How the trajectory is shown: client pixel = scale * trajectory coordinate
// + offset, the same scale on both axes. The view is not part of the
// trajectory: the computation never sees it, and a document or a snapshot of
// the trajectory does not change with it.
struct view_xf {
    double scale = 1.0;
    double off_x = 0.0;
    double off_y = 0.0;
};

// Truncates v toward zero into out when v is finite and well inside the int
// range (so that marker and arrow offsets cannot overflow); else false.
constexpr double PIXEL_LIMIT = 1.0e9;
inline bool to_pixel(double v, int& out)
{
    if (!(std::fabs(v) < PIXEL_LIMIT))
        return false;
    out = static_cast<int>(v);
    return true;
}

// Inline, as the renderer converts every sample of the curve.
inline void to_screen(const view_xf& v, double x, double y, double& sx, double& sy)
{
    sx = v.scale * x + v.off_x;
    sy = v.scale * y + v.off_y;
}

void to_traj(const view_xf& v, double sx, double sy, double& x, double& y);

// trunc of to_screen, false when a coordinate is no pixel (to_pixel).
inline bool view_pixel(const view_xf& v, double x, double y, int& px, int& py)
{
    double sx = 0.0;
    double sy = 0.0;
    to_screen(v, x, y, sx, sy);
    int qx = 0;
    int qy = 0;
    if (!to_pixel(sx, qx) || !to_pixel(sy, qy))
        return false;
    px = qx;
    py = qy;
    return true;
}
