// Timers: WM_TIMER posted to a window at its interval.
#include <QTimer>

#include <algorithm>

#include "win32/internal.h"

using namespace w32;

// Keeps one QTimer per pair of window and id in the layer's map, each timeout posting WM_TIMER to
// the window's queue. A timer ends through KillTimer, through kill_window_timers or when posting
// fails.
UINT_PTR SetTimer(HWND hwnd, UINT_PTR id, UINT elapse, TIMERPROC proc)
{
    if (proc != nullptr || !rec_of(hwnd))
        return 0;
    // Indexing adds an empty slot for a new pair; a known pair keeps its timer and connection and
    // is merely restarted.
    std::unique_ptr<QTimer>& t = layer().timers[{hwnd, id}];
    if (!t) {
        t = std::make_unique<QTimer>();
        QObject::connect(t.get(), &QTimer::timeout, [hwnd, id] {
            if (!PostMessageA(hwnd, WM_TIMER, WPARAM(id), 0))
                KillTimer(hwnd, id);
        });
    }
    // QTimer takes an int, so 0xFFFFFFFF is capped at 0x7FFFFFFF instead of turning negative.
    t->start(int(std::min<UINT>(elapse, 0x7FFFFFFF)));
    return id == 0 ? 1 : id;
}

BOOL KillTimer(HWND hwnd, UINT_PTR id)
{
    auto& timers = layer().timers;
    auto it = timers.find({hwnd, id});
    if (it == timers.end())
        return FALSE;
    // a timer may be killed from its own timeout: delete it later
    it->second.release()->deleteLater();
    timers.erase(it);
    return TRUE;
}

namespace w32 {

void kill_window_timers(HWND hwnd)
{
    auto& timers = layer().timers;
    for (auto it = timers.begin(); it != timers.end();) {
        // A null hwnd matches every timer.
        if (hwnd == nullptr || it->first.first == hwnd) {
            it->second.release()->deleteLater();
            it = timers.erase(it);
        } else {
            ++it;
        }
    }
}

}  // namespace w32
