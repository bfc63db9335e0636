// Where windows lie: moving and measuring them, the screen's work area.
#include <QWidget>

#include <algorithm>

#include "win32/internal.h"

using namespace w32;

// Moves and measures windows on top of Qt widgets, and reports the work area. Rectangles go out
// with exclusive right and bottom edges, hence the + 1 on QRect's inclusive ones.
BOOL MoveWindow(HWND hwnd, int x, int y, int width, int height, BOOL repaint)
{
    window_record* rec = rec_of(hwnd);
    if (!rec || !rec->top)
        return FALSE;
    QWidget* w = rec->top;
    width = std::max(width, 0);
    height = std::max(height, 0);
    if (!w->isWindow()) {
        w->setGeometry(x, y, width, height);
    } else {
        // the frame's own size is what surrounds the widget
        const QRect frame = w->frameGeometry();
        const QRect inner = w->geometry();
        // resize() sets the size inside the frame, so the frame's share comes off first: a width
        // of 400 with a 216 wide frame around a 200 wide inside gives 400 - 16 = 384.
        w->resize(std::max(width - (frame.width() - inner.width()), 1),
                  std::max(height - (frame.height() - inner.height()), 1));
        w->move(x, y);
    }
    if (repaint)
        w->update();
    return TRUE;
}

BOOL GetWindowRect(HWND hwnd, RECT* rect)
{
    window_record* rec = rec_of(hwnd);
    if (!rec || !rec->top || !rect)
        return FALSE;
    QWidget* w = rec->top;
    // A child's own geometry is relative to its parent, so its corner is mapped to the screen.
    QRect r = w->isWindow() ? w->frameGeometry() : QRect(w->mapToGlobal(QPoint(0, 0)), w->size());
    *rect = RECT{r.left(), r.top(), r.right() + 1, r.bottom() + 1};
    return TRUE;
}

BOOL SystemParametersInfoA(UINT action, UINT, LPVOID pvparam, UINT)
{
    if (action != SPI_GETWORKAREA || !pvparam)
        return FALSE;
    const QRect a = available_area();
    *static_cast<RECT*>(pvparam) = RECT{a.left(), a.top(), a.right() + 1, a.bottom() + 1};
    return TRUE;
}
