// Timing of the drag frames, for measuring the program as a user sees it:
// when ORVANEL_FRAME_LOG names a file, every repaint of the main window that
// answers pointer moves of a drag appends one line to it, in milliseconds:
// from the first of those moves to the end of the repaint, the editing of
// the moves (recomputation and checks), the renderer's records and their
// replay on the window. Nothing is measured without the variable.
#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "shell/shell.h"

namespace {

using frame_clock = std::chrono::steady_clock;

struct frame_log {
    std::FILE* file = nullptr;
    bool open_tried = false;
    bool pending = false;  // a move waits for its repaint
    frame_clock::time_point event;
    frame_clock::time_point stage;
    int moves = 0;
    double edit_ms = 0.0;
    double records_ms = 0.0;
    double replay_ms = 0.0;
};

frame_log& log_state()
{
    static frame_log log;
    if (!log.open_tried) {
        log.open_tried = true;
        if (const char* path = std::getenv("ORVANEL_FRAME_LOG"); path != nullptr && *path != '\0')
            log.file = std::fopen(path, "a");
        if (log.file != nullptr)
            std::fputs("frame_ms moves edit_ms records_ms replay_ms\n", log.file);
    }
    return log;
}

double ms_since(frame_clock::time_point t, frame_clock::time_point now)
{
    return std::chrono::duration<double, std::milli>(now - t).count();
}

}  // namespace

void frame_mark(frame_stage s)
{
    frame_log& log = log_state();
    if (log.file == nullptr)
        return;
    const frame_clock::time_point now = frame_clock::now();
    switch (s) {
    case FRAME_MOVE:
        if (!log.pending) {
            log.pending = true;
            log.event = now;
            log.moves = 0;
            log.edit_ms = log.records_ms = log.replay_ms = 0.0;
        }
        ++log.moves;
        break;
    case FRAME_MOVED:
    case FRAME_RECORDED:
    case FRAME_REPLAYED: {
        // the stage that ends here, since the last mark
        double& ms = s == FRAME_MOVED ? log.edit_ms : s == FRAME_RECORDED ? log.records_ms : log.replay_ms;
        if (log.pending)
            ms += ms_since(log.stage, now);
        break;
    }
    case FRAME_PAINTED:
        if (log.pending) {
            std::fprintf(log.file, "%.3f %d %.3f %.3f %.3f\n", ms_since(log.event, now), log.moves, log.edit_ms,
                         log.records_ms, log.replay_ms);
            std::fflush(log.file);
            log.pending = false;
        }
        break;
    case FRAME_START: break;
    }
    log.stage = now;
}
