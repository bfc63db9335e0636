// The timed samples of the work's motion as CSV.
#include "work/motion_export.h"

#include <charconv>
#include <cmath>

#include "motion/plan_motion.h"
#include "request/calc_request.h"

bool motion_csv(const calc_document& doc, std::string& out, std::string& reason)
{
    // Works on a copy, so whatever checking and running do to the request, the document stays as
    // it was.
    calc_request r = doc.request;
    motion_result m;
    try {
        check_request(r, "settings.");
        request_result res = run_request(r);
        // what motion_result_of does for the tool, with the plan's French message
        const motion_report rep = plan_motion(res.traj.get(), r.motion.limits, true, m);
        if (rep.status != MOTION_OK) {
            reason = rep.message;
            return false;
        }
    } catch (const request_error& e) {
        // Failures of the check and of the run both arrive here as exceptions; out has not been
        // written yet.
        reason = french_reason(e.what());
        return false;
    }
    out = "t,x,y,vx,vy,ax,ay,jx,jy\n";
    // Nine numbers a line, each at most 24 characters plus its separator: 1000 samples reserve
    // 225000 bytes.
    out.reserve(out.size() + m.samples.size() * 9 * 25);
    char buf[64];
    auto put = [&](double v, char end) {
        // Without a format or precision, to_chars writes the shortest text that reads back the
        // same and ignores the locale.
        const auto p = std::to_chars(buf, buf + sizeof buf, v);
        out.append(buf, p.ptr);
        out += end;
    };
    for (const motion_sample& q : m.samples) {
        put(q.t, ',');
        put(q.pos[0], ',');
        put(q.pos[1], ',');
        put(q.vel[0], ',');
        put(q.vel[1], ',');
        put(q.acc[0], ',');
        put(q.acc[1], ',');
        put(q.jerk[0], ',');
        put(q.jerk[1], '\n');
    }
    return true;
}
