// The message loop: input and painting reach the window procedures directly
// while Qt processes its events; GetMessageA returns posted messages and,
// once they are all taken, the quit message.
#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QCursor>

#include <memory>
#include <utility>

#include "win32/internal.h"
#include "win32/win32_qt.h"

using namespace w32;

// Each round looks for the first posted message that passes the window and range filters, then for
// a pending quit, and only then lets Qt wait for events. Handlers run during that wait may post
// messages, which the next round finds. A message that carries a held key makes it the current
// key, which TranslateMessage() and the window procedures then use.
BOOL GetMessageA(MSG* msg, HWND hwnd, UINT filter_min, UINT filter_max)
{
    if (!msg)
        return -1;
    for (;;) {
        flush_graveyard();
        auto& q = layer().posted;
        for (auto it = q.begin(); it != q.end(); ++it) {
            const bool window_ok = !hwnd || it->msg.hwnd == hwnd;
            const bool range_ok = (filter_min == 0 && filter_max == 0) ||
                                  (it->msg.message >= filter_min && it->msg.message <= filter_max);
            if (window_ok && range_ok) {
                *msg = it->msg;
                // Taken out before the erase, which destroys the queue entry and its key with it.
                std::shared_ptr<held_key> key = std::move(it->key);
                q.erase(it);
                const QPoint c = QCursor::pos();
                msg->pt = POINT{c.x(), c.y()};
                if (key)
                    set_current_key(*msg, std::move(key));
                return TRUE;
            }
        }
        if (layer().quit_posted) {
            // Cleared so that one PostQuitMessage() ends one loop; an outer loop needs its own.
            layer().quit_posted = false;
            *msg = MSG{nullptr, WM_QUIT, WPARAM(layer().quit_code), 0, 0, {0, 0}};
            return FALSE;
        }
        if (!QCoreApplication::instance())
            return -1;
        // Keys are captured just for the length of this wait, as the scope ends with each round.
        message_wait wait(true);
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    }
}

BOOL TranslateMessage(const MSG* msg)
{
    return translate_current_key(msg) ? TRUE : FALSE;
}

LRESULT DispatchMessageA(const MSG* msg)
{
    if (!msg || !msg->hwnd)
        return 0;
    return SendMessageA(msg->hwnd, msg->message, msg->wParam, msg->lParam);
}

BOOL IsDialogMessageA(HWND dialog, MSG* msg)
{
    if (!msg || !rec_of(dialog))
        return FALSE;
    // Walks up the parents, so a message for a control nested at any depth counts as the dialog's.
    // TRUE means it has been handled, and the caller must not dispatch it again.
    for (HWND h = msg->hwnd; h; h = GetParent(h)) {
        if (h == dialog) {
            // Escape in any of its controls is the dialog's cancel
            if (msg->message == WM_KEYDOWN && msg->wParam == WPARAM(VK_ESCAPE))
                SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(WORD(IDCANCEL), BN_CLICKED), 0);
            else
                DispatchMessageA(msg);
            return TRUE;
        }
    }
    return FALSE;
}

void PostQuitMessage(int exit_code)
{
    layer().quit_posted = true;
    layer().quit_code = exit_code;
    // Qt may be asleep in the wait above; waking it lets the loop see the flag.
    if (auto* d = QAbstractEventDispatcher::instance())
        d->wakeUp();
}
