// The status line at the bottom of the main window, and the refusals it
// shows.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "shell/shell.h"

namespace {

constexpr int TEXT_X = 6;
constexpr int TEXT_Y = 3;
constexpr COLORREF RULE_COLOR = RGB(160, 160, 160);
// Both users of format_status give it a buffer of this size; a longer text is cut, not overrun.
constexpr std::size_t STATUS_CHARS = 512;

}  // namespace

// Below two points it returns before touching the cache, so arc_known and arc_length keep their
// earlier values. Otherwise the first call measures through arc_tables, and later ones return the
// stored length until arc_known is cleared.
double work_arc_length()
{
    shell_state& sh = shell();
    trajlist* t = sh.ed.traj;
    if (t == nullptr || t->count < 2)
        return 0.0;
    if (!sh.arc_known) {
        sh.arc_length = gens_trajlist_memo(t, sh.arc_tables);
        sh.arc_known = true;
    }
    return sh.arc_length;
}

namespace {

// Decimals that show a trajectory coordinate to about a tenth of a pixel.
int position_decimals(double scale)
{
    // Scale 1 gives 0 + 1 = 1 decimal, scale 30 gives 2 + 1 = 3, and scale 0.01 gives -1, clamped
    // to 0. The 1e-300 floor keeps the logarithm finite for a zero scale.
    const double d = std::ceil(std::log10(std::max(scale, 1e-300))) + 1.0;
    return int(std::clamp(d, 0.0, 9.0));
}

// The status text into a fixed buffer: no allocation per pointer move.
void format_status(char* buf, std::size_t size)
{
    const shell_state& sh = shell();
    const editor_state& ed = sh.ed;
    const int count = ed.traj != nullptr ? ed.traj->count : 0;
    int n = 0;
    // snprintf returns the length it wanted to write, which can exceed the room left. Capping n at
    // size - 1 keeps size - n at 1 or more, so later pieces write only the terminator instead of
    // wrapping the unsigned size.
    auto put = [&](int written) {
        if (written > 0)
            n = std::min(int(size) - 1, n + written);
    };
    if (sh.pointer_known) {
        const int d = position_decimals(ed.view.scale);
        put(std::snprintf(buf + n, size - std::size_t(n), "x = %.*f   y = %.*f", d, sh.pointer_x, d, sh.pointer_y));
        // and in millimetres, at the machine's scale
        const double mm = ed.motion.scale;
        put(std::snprintf(buf + n, size - std::size_t(n), " (%.*f ; %.*f mm)   ·   ", d, sh.pointer_x * mm, d,
                          sh.pointer_y * mm));
    }
    put(std::snprintf(buf + n, size - std::size_t(n), "%d %s", count, count > 1 ? "points" : "point"));
    if (count >= 2)
        put(std::snprintf(buf + n, size - std::size_t(n), "   ·   longueur %.1f", work_arc_length()));
    const double zoom = 100.0 * ed.view.scale;
    // Below 1 % two significant digits are kept: a scale of 0.004 reads 0.4 %, where %.0f would
    // show 0.
    put(std::snprintf(buf + n, size - std::size_t(n), zoom >= 1.0 ? "   ·   zoom %.0f %%" : "   ·   zoom %.2g %%",
                      zoom));
    if (!sh.reference_shown.empty())
        put(std::snprintf(buf + n, size - std::size_t(n), "   ·   %s", sh.reference_shown.c_str()));
    if (!sh.refusal_shown.empty())
        put(std::snprintf(buf + n, size - std::size_t(n), "   ·   %s", sh.refusal_shown.c_str()));
}

// The background is erased too, so that a shorter text leaves nothing of the longer one behind it.
void invalidate_status()
{
    if (IsWindow(shell().status))
        InvalidateRect(shell().status, nullptr, TRUE);
}

}  // namespace

std::string status_text()
{
    char buf[STATUS_CHARS];
    format_status(buf, sizeof buf);
    return buf;
}

void note_pointer(double x, double y)
{
    shell_state& sh = shell();
    to_traj(sh.ed.view, x, y, sh.pointer_x, sh.pointer_y);
    sh.pointer_known = true;
    invalidate_status();
}

// The reason is copied, so the line keeps it even if the editor's own changes. Setting a timer
// already running under the same id restarts it, which gives a second refusal its full time.
void signal_refusal()
{
    shell_state& sh = shell();
    PlaySoundA(ERROR_SOUND, nullptr, SND_FILENAME | SND_ASYNC);
    sh.refusal_shown = sh.ed.refusal.empty() ? "refusé" : "refusé : " + sh.ed.refusal;
    if (IsWindow(sh.status))
        SetTimer(sh.status, REFUSAL_TIMER, REFUSAL_SHOWN_MS, nullptr);
    invalidate_status();
}

RECT drawing_rect()
{
    RECT r{};
    GetClientRect(shell().main, &r);
    // A client height of 600 leaves 580 for the drawing; one of 12 gives an empty rectangle, not a
    // negative height.
    if (IsWindow(shell().status))
        r.bottom = std::max(r.top, r.bottom - STATUS_HEIGHT);
    return r;
}

void register_status_class(HINSTANCE instance)
{
    WNDCLASSEXA wc{};
    wc.cbSize = sizeof wc;
    wc.style = CS_HREDRAW | CS_VREDRAW;
    wc.lpfnWndProc = status_wnd_proc;
    wc.hInstance = instance;
    wc.hCursor = LoadCursorA(nullptr, IDC_ARROW);
    wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
    wc.lpszClassName = STATUS_CLASS;
    RegisterClassExA(&wc);
}

LRESULT CALLBACK status_wnd_proc(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam)
{
    switch (msg) {
    case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC hdc = BeginPaint(hwnd, &ps);
        RECT r{};
        GetClientRect(hwnd, &r);
        HPEN rule = CreatePen(PS_SOLID, 1, RULE_COLOR);
        HGDIOBJ old = SelectObject(hdc, rule);
        MoveToEx(hdc, 0, 0, nullptr);
        LineTo(hdc, r.right, 0);
        // The pen must be out of the device context before it is deleted.
        SelectObject(hdc, old);
        DeleteObject(rule);
        char buf[STATUS_CHARS];
        format_status(buf, sizeof buf);
        TextOutA(hdc, TEXT_X, TEXT_Y, buf, int(std::strlen(buf)));
        EndPaint(hwnd, &ps);
        return 0;
    }
    case WM_TIMER:
        if (wparam == REFUSAL_TIMER) {
            // A window timer repeats until killed; one shot is enough here.
            KillTimer(hwnd, REFUSAL_TIMER);
            shell().refusal_shown.clear();
            InvalidateRect(hwnd, nullptr, TRUE);
        }
        return 0;
    default: return DefWindowProcA(hwnd, msg, wparam, lparam);
    }
}
