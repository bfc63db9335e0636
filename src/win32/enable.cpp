// Enabled and disabled windows: a disabled control is greyed and takes no
// input (its widget disabled), as WS_DISABLED in a template makes it.
#include <QWidget>

#include "win32/internal.h"

using namespace w32;

BOOL EnableWindow(HWND hwnd, BOOL enable)
{
    window_record* rec = rec_of(hwnd);
    if (!rec)
        return FALSE;
    const bool was_disabled = (rec->style & WS_DISABLED) != 0;
    if (enable)
        rec->style &= ~WS_DISABLED;
    else
        rec->style |= WS_DISABLED;
    if (rec->top)
        rec->top->setEnabled(enable != FALSE);
    return was_disabled ? TRUE : FALSE;
}

BOOL IsWindowEnabled(HWND hwnd)
{
    const window_record* rec = rec_of(hwnd);
    return rec && !(rec->style & WS_DISABLED) ? TRUE : FALSE;
}
