// Drawing a plot on a device context: frame, ticks and labels, polylines
// of values, the cursor.
#include <algorithm>
#include <climits>
#include <cmath>
#include <vector>

#include "shell/plot_paint.h"

#include "editor/surface.h"
#include "work/pen_colour.h"
#include "work/speed_colour.h"

namespace {

constexpr int X_TICKS_APART = 80;  // pixels between labels of x, at least
constexpr int Y_TICKS_APART = 22;  // a label is 16 high
constexpr int TICK = 4;         // length of a tick outside the box
constexpr int TEXT_MARGIN = 4;  // left of the value labels
constexpr int TEXT_HALF = 8;    // half the height of a line of text
constexpr int LABEL_CHAR_WIDTH = 7;   // about, for centring the labels of x
constexpr int ARROW = 5;        // size of the arrow head of a clipped value
constexpr int ARROW_GAP = 8;
constexpr int DASH = 5;  // pixels drawn, then as many skipped

void line(HDC hdc, int x0, int y0, int x1, int y1)
{
    MoveToEx(hdc, x0, y0, nullptr);
    LineTo(hdc, x1, y1);
}

// The arrow head at the edge a value beyond the range leaves by, then the
// current position back at (x, y).
void clip_arrow(plot_line& l, double v, int x, int y)
{
    const plot_view& p = *l.view;
    if (!(v > p.y.hi) && !(v < p.y.lo))
        return;
    if (std::abs(x - l.last_arrow) < ARROW_GAP)
        return;
    l.last_arrow = x;
    const int edge = v > p.y.hi ? p.top : p.bottom;
    const int back = v > p.y.hi ? ARROW : -ARROW;
    MoveToEx(l.hdc, x - ARROW / 2 - 1, edge + back, nullptr);
    LineTo(l.hdc, x, edge);
    LineTo(l.hdc, x + ARROW / 2 + 2, edge + back + (back > 0 ? 1 : -1));
    MoveToEx(l.hdc, x, y, nullptr);
}

}  // namespace

void plot_text(HDC hdc, int x, int y, const std::string& text)
{
#ifdef _WIN32
    // The ANSI code page has no κ: on Windows these texts stay UTF-8 and are
    // drawn wide.
    std::wstring wide(text.size(), L'\0');
    const int n = MultiByteToWideChar(CP_UTF8, 0, text.data(), int(text.size()), wide.data(), int(wide.size()));
    // With the advance of every character given, a metafile records them (a
    // recording left to itself may write zero widths and bounds that miss
    // the text, which its readers then draw as boxes or drop): measured on
    // the screen in the font the device context holds.
    std::vector<INT> dx(std::size_t(std::max(n, 1)));
    HDC screen = GetDC(nullptr);
    HGDIOBJ old = SelectObject(screen, GetCurrentObject(hdc, OBJ_FONT));
    SIZE extent{};
    int fit = 0;
    std::vector<INT> ends(dx.size());
    const bool measured = n > 0 && GetTextExtentExPointW(screen, wide.data(), n, INT_MAX, &fit, ends.data(), &extent);
    SelectObject(screen, old);
    ReleaseDC(nullptr, screen);
    if (!measured) {
        TextOutW(hdc, x, y, wide.data(), n);
        return;
    }
    for (int i = 0; i < n; ++i)
        dx[std::size_t(i)] = ends[std::size_t(i)] - (i > 0 ? ends[std::size_t(i - 1)] : 0);
    const RECT box{x, y, x + extent.cx, y + extent.cy};
    ExtTextOutW(hdc, x, y, 0, &box, wide.data(), UINT(n), dx.data());
#else
    TextOutA(hdc, x, y, text.c_str(), int(text.size()));
#endif
}

plot_pens create_plot_pens()
{
    return {CreatePen(PS_SOLID, 1, PLOT_BOX_COLOR), CreatePen(PS_SOLID, 1, PLOT_GRID_COLOR),
            CreatePen(PS_SOLID, 1, PLOT_CURSOR_COLOR), CreatePen(PS_SOLID, 1, plot_colour(pen_rgb(PEN_REFERENCE)))};
}

void delete_plot_pens(HDC hdc, plot_pens& pens)
{
    SelectObject(hdc, GetStockObject(BLACK_PEN));
    for (HPEN* pen : {&pens.box, &pens.grid, &pens.cursor, &pens.reference}) {
        DeleteObject(*pen);
        *pen = nullptr;
    }
}

void draw_plot_box(HDC hdc, const plot_pens& pens, const plot_view& p)
{
    SelectObject(hdc, pens.box);
    MoveToEx(hdc, p.left, p.top, nullptr);
    LineTo(hdc, p.right, p.top);
    LineTo(hdc, p.right, p.bottom);
    LineTo(hdc, p.left, p.bottom);
    LineTo(hdc, p.left, p.top);
    if (axis_holds(p.y, 0.0)) {
        const int y0 = axis_pixel(p.y, 0.0);
        line(hdc, p.left, y0, p.right, y0);
    }
    SelectObject(hdc, GetStockObject(BLACK_PEN));
}

void draw_plot_frame(HDC hdc, const plot_pens& pens, const plot_view& p, const char* x_unit, const char* y_unit,
                     plot_ticks& ticks)
{
    // grid first, the box over it
    SelectObject(hdc, pens.grid);
    choose_ticks(p.x.lo, p.x.hi, (p.right - p.left) / X_TICKS_APART + 1, ticks);
    const double x_step = ticks.step;
    for (double v : ticks.values) {
        const int x = axis_pixel(p.x, v);
        if (x > p.left && x < p.right)
            line(hdc, x, p.top + 1, x, p.bottom);
    }
    // ticks and labels of x below the box
    SelectObject(hdc, pens.box);
    for (double v : ticks.values) {
        const int x = axis_pixel(p.x, v);
        line(hdc, x, p.bottom, x, p.bottom + TICK);
    }
    for (double v : ticks.values) {
        const std::string t = tick_text(v, x_step);
        const int x = axis_pixel(p.x, v) - int(t.size()) * LABEL_CHAR_WIDTH / 2;
        plot_text(hdc, std::max(x, p.left - LABEL_CHAR_WIDTH), p.bottom + TICK, t);
    }
    plot_text(hdc, TEXT_MARGIN, p.bottom + TICK, x_unit);

    choose_ticks(p.y.lo, p.y.hi, (p.bottom - p.top) / Y_TICKS_APART + 1, ticks);
    SelectObject(hdc, pens.grid);
    for (double v : ticks.values) {
        const int y = axis_pixel(p.y, v);
        if (y > p.top && y < p.bottom && v != 0.0)
            line(hdc, p.left + 1, y, p.right, y);
    }
    SelectObject(hdc, pens.box);
    for (double v : ticks.values) {
        const int y = axis_pixel(p.y, v);
        line(hdc, p.left - TICK, y, p.left, y);
        // kept clear of the unit above and of the line of x below
        const int text_y = std::clamp(y - TEXT_HALF, p.top - TEXT_HALF / 2, p.bottom + TICK - 2 * TEXT_HALF - 1);
        plot_text(hdc, TEXT_MARGIN, text_y, tick_text(v, ticks.step));
    }
    plot_text(hdc, TEXT_MARGIN, p.label_y, y_unit);
    draw_plot_box(hdc, pens, p);
}

plot_line begin_plot_line(HDC hdc, const plot_view& p)
{
    plot_line l;
    l.hdc = hdc;
    l.view = &p;
    return l;
}

void plot_line_gap(plot_line& l)
{
    l.has_prev = false;
    l.down = false;
}

void plot_line_to(plot_line& l, double x, double y)
{
    if (!std::isfinite(x) || !std::isfinite(y)) {
        plot_line_gap(l);
        return;
    }
    const plot_view& p = *l.view;
    auto pixel_x = [&p](double v) { return axis_pixel(p.x, v); };
    auto pixel_y = [&p](double v) { return axis_pixel(p.y, v); };
    if (!l.has_prev) {
        l.has_prev = true;
        l.px = x;
        l.py = y;
        l.down = axis_holds(p.x, x);
        if (l.down) {
            MoveToEx(l.hdc, pixel_x(x), pixel_y(y), nullptr);
            clip_arrow(l, y, pixel_x(x), pixel_y(y));
        }
        return;
    }
    const double x0 = l.px;
    const double y0 = l.py;
    l.px = x;
    l.py = y;
    // the part of the segment within the span of x, as t0..t1 of it
    double t0 = 0.0;
    double t1 = 1.0;
    const double dx = x - x0;
    if (dx == 0.0) {
        if (!axis_holds(p.x, x)) {
            l.down = false;
            return;
        }
    } else {
        double ta = (p.x.lo - x0) / dx;
        double tb = (p.x.hi - x0) / dx;
        if (ta > tb)
            std::swap(ta, tb);
        t0 = std::max(t0, ta);
        t1 = std::min(t1, tb);
        if (t0 > t1) {
            l.down = false;
            return;
        }
    }
    if (!l.down || t0 > 0.0) {
        const double xs = t0 > 0.0 ? x0 + t0 * dx : x0;
        const double ys = t0 > 0.0 ? y0 + t0 * (y - y0) : y0;
        MoveToEx(l.hdc, pixel_x(xs), pixel_y(ys), nullptr);
    }
    const double xe = t1 < 1.0 ? x0 + t1 * dx : x;
    const double ye = t1 < 1.0 ? y0 + t1 * (y - y0) : y;
    LineTo(l.hdc, pixel_x(xe), pixel_y(ye));
    l.down = !(t1 < 1.0);
    if (l.down)
        clip_arrow(l, y, pixel_x(x), pixel_y(y));
}

void draw_plot_level(HDC hdc, const plot_view& p, double v)
{
    if (!axis_holds(p.y, v))
        return;
    const int y = axis_pixel(p.y, v);
    for (int x = p.left; x < p.right; x += 2 * DASH)
        line(hdc, x, y, std::min(x + DASH, p.right), y);
}

void draw_plot_time(HDC hdc, const plot_view& p, double x)
{
    if (!axis_holds(p.x, x))
        return;
    const int px = axis_pixel(p.x, x);
    line(hdc, px, p.top + 1, px, p.bottom);
}

void draw_plot_cursor(HDC hdc, const plot_pens& pens, const plot_view& p, double x)
{
    if (!axis_holds(p.x, x))
        return;
    SelectObject(hdc, pens.cursor);
    draw_plot_time(hdc, p, x);
    SelectObject(hdc, GetStockObject(BLACK_PEN));
}
