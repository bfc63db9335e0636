// The curve coloured by the speed of the feed.
#include "work/speed_colour.h"

#include <algorithm>
#include <cmath>

#include "editor/render.h"

namespace {

constexpr int STOP_MARK = 4;  // radius of a stop's hexagon, pixels

}  // namespace

int speed_pen(double ratio)
{
    if (!(ratio > 0.0))
        return PEN_SPEED_FIRST;
    const int k = int(std::min(ratio, 1.0) * SPEED_PENS);
    return PEN_SPEED_FIRST + std::min(k, SPEED_PENS - 1);
}

void draw_speed_colours(const motion_plan& plan, const view_xf& v, surface& s)
{
    if (!plan.made || plan.report.status != MOTION_OK || plan.result.samples.empty())
        return;
    const motion_limits& lim = plan.limits;
    const std::vector<motion_sample>& q = plan.result.samples;
    int pen = -1;
    bool down = false;
    int px = 0, py = 0;
    for (std::size_t i = 0; i < q.size(); ++i) {
        int x = 0, y = 0;
        if (!view_pixel(v, q[i].pos[0] / lim.scale, q[i].pos[1] / lim.scale, x, y)) {
            down = false;
            continue;
        }
        // the piece to the sample in the colour of the faster of its ends
        const double speed = std::hypot(q[i].vel[0], q[i].vel[1]);
        const double before = i > 0 ? std::hypot(q[i - 1].vel[0], q[i - 1].vel[1]) : speed;
        const int p = speed_pen(std::max(speed, before) / lim.feed);
        if (down && x == px && y == py)
            continue;
        if (p != pen) {
            select_pen(s, p);
            pen = p;
        }
        if (down)
            line_to(s, x, y);
        else
            move_to(s, x, y);
        down = true;
        px = x;
        py = y;
    }
    // a stop: where the feed stands, at the time its station is passed
    const double period = q.size() > 1 ? q[1].t - q[0].t : 0.0;
    std::size_t k = 0;
    for (double stop : plan.result.stops) {
        while (k < plan.result.stations.size() && plan.result.stations[k].s < stop)
            ++k;
        if (k == plan.result.stations.size() || period <= 0.0)
            break;
        const std::size_t i = std::min(q.size() - 1, std::size_t(std::lround(plan.result.stations[k].t / period)));
        int x = 0, y = 0;
        if (!view_pixel(v, q[i].pos[0] / lim.scale, q[i].pos[1] / lim.scale, x, y))
            continue;
        select_pen(s, PEN_STOP);
        pen = PEN_STOP;
        draw_hexagon(s, x, y, STOP_MARK);
    }
    if (pen != -1)
        select_pen(s, PEN_CURVE);
}
