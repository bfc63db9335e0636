#pragma once

// The view transform: trajectory coordinates to client pixels and back.

// How the trajectory is shown: client pixel = scale * trajectory coordinate
// + offset, the same scale on both axes. The view is not part of the
// trajectory: the computation never sees it, and a document or a snapshot of
// the trajectory does not change with it.
struct view_xf {
    double scale = 1.0;
    double off_x = 0.0;
    double off_y = 0.0;
};

void to_screen(const view_xf& v, double x, double y, double& sx, double& sy);
void to_traj(const view_xf& v, double sx, double sy, double& x, double& y);
// trunc of to_screen, false when a coordinate is no pixel (to_pixel).
bool view_pixel(const view_xf& v, double x, double y, int& px, int& py);
