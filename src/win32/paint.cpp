// Painting: invalidated areas and the paint device context of a window.
#include <QRect>
#include <QWidget>

#include <cstring>
#include <memory>

#include "win32/internal.h"
#include "win32/win32_qt.h"

using namespace w32;

// Forwards invalidated areas to the client widget and lends the window's current painter to the
// program as a device context, which the window's record owns from BeginPaint until EndPaint
// destroys it.
BOOL InvalidateRect(HWND hwnd, const RECT* r, BOOL)
{
    window_record* rec = rec_of(hwnd);
    if (!rec || !rec->client)
        return FALSE;
    // RECT excludes its right and bottom edges while QRect's corner form includes them: 0 to 10
    // becomes pixels 0 to 9.
    if (r)
        rec->client->update(QRect(QPoint(r->left, r->top), QPoint(r->right - 1, r->bottom - 1)));
    else
        rec->client->update();
    return TRUE;
}

HDC BeginPaint(HWND hwnd, PAINTSTRUCT* ps)
{
    window_record* rec = rec_of(hwnd);
    if (!rec)
        return nullptr;
    // A repeated BeginPaint before EndPaint gets the same context back.
    if (!rec->paint_dc) {
        rec->paint_dc = std::make_unique<win32_dc>();
        rec->paint_dc->painter = rec->painter;
    }
    if (ps) {
        std::memset(ps, 0, sizeof *ps);
        ps->hdc = rec->paint_dc.get();
        ps->fErase = TRUE;
        const QRect& pr = rec->paint_rect;
        ps->rcPaint = RECT{pr.left(), pr.top(), pr.left() + pr.width(), pr.top() + pr.height()};
    }
    return rec->paint_dc.get();
}

BOOL EndPaint(HWND hwnd, const PAINTSTRUCT*)
{
    window_record* rec = rec_of(hwnd);
    if (!rec)
        return FALSE;
    rec->paint_dc.reset();
    return TRUE;
}
