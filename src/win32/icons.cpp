// Icons and cursors: the system ones only.

#include "win32/internal.h"
#include "win32/win32_qt.h"

using namespace w32;

// Each loader hands out the address of one static object, so repeated calls return the same
// handle; unsupported names give null.
HICON LoadIconA(HINSTANCE, LPCSTR name)
{
    static win32_icon application;
    if (!name || !IS_INTRESOURCE(name))
        return nullptr;
    return &application;
}

HCURSOR LoadCursorA(HINSTANCE, LPCSTR name)
{
    static win32_icon arrow{true, Qt::ArrowCursor};
    if (name != IDC_ARROW)
        return nullptr;
    return &arrow;
}
