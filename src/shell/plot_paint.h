#pragma once

// Drawing a plot (work/plot_view.h) on a device context: its frame with
// the labelled ticks and the units, polylines of values through it and the
// cursor. The windows that plot draw with these; what they plot and where
// is theirs.

#include <string>

#include "work/plot_view.h"
#ifdef _WIN32
#include <windows.h>
#else
#include "win32/win32.h"
#endif

// UTF-8 text, its cell's top left corner at (x, y). On Windows it is drawn
// wide: the ANSI code page has no κ.
void plot_text(HDC hdc, int x, int y, const std::string& text);

// The colour of a 0xRRGGBB value (work/pen_colour.h's pen_rgb).
constexpr COLORREF plot_colour(unsigned rgb)
{
    return RGB((rgb >> 16) & 0xFFu, (rgb >> 8) & 0xFFu, rgb & 0xFFu);
}

// The pens of one drawing of plots: the box and zero line, the grid lines
// at the ticks, the cursor line, the reference's values (the colour of the
// reference curve in the main window).
struct plot_pens {
    HPEN box = nullptr;
    HPEN grid = nullptr;
    HPEN cursor = nullptr;
    HPEN reference = nullptr;
};
inline constexpr COLORREF PLOT_BOX_COLOR = RGB(192, 192, 192);
inline constexpr COLORREF PLOT_GRID_COLOR = RGB(232, 232, 232);
inline constexpr COLORREF PLOT_CURSOR_COLOR = RGB(80, 80, 80);  // apart from the reference's blue

plot_pens create_plot_pens();
// Selects the black pen, then deletes the drawing's pens.
void delete_plot_pens(HDC hdc, plot_pens& pens);

// The frame of a plot: grid lines at the ticks, the box, the zero line when
// zero is shown, the value labels at the left of the box with y_unit in the
// title line above them, the labels of x below the box with x_unit at the
// left of their line. Ends with the black pen selected. ticks is storage
// the caller keeps from one drawing to the next.
void draw_plot_frame(HDC hdc, const plot_pens& pens, const plot_view& p, const char* x_unit, const char* y_unit,
                     plot_ticks& ticks);
// The frame without ticks and labels: the box and the zero line.
void draw_plot_box(HDC hdc, const plot_pens& pens, const plot_view& p);

// A polyline of values drawn point by point in the pen in force: cut at
// the edges of the span of x (the line reaches the edge), kept inside the
// box vertically, a value beyond the range shown marked by an arrow head at
// the edge it leaves by (one every few pixels at most). A point that is no
// number, or plot_line_gap, lifts the pen.
struct plot_line {
    HDC hdc = nullptr;
    const plot_view* view = nullptr;
    bool has_prev = false;
    bool down = false;
    double px = 0.0;
    double py = 0.0;
    int last_arrow = -1000000;
};
plot_line begin_plot_line(HDC hdc, const plot_view& p);
void plot_line_to(plot_line& l, double x, double y);
void plot_line_gap(plot_line& l);

// A dashed horizontal line across the box at value v in the pen in force,
// when v is within the range shown.
void draw_plot_level(HDC hdc, const plot_view& p, double v);
// A vertical line across the box at x in the pen in force, when x is
// within the span.
void draw_plot_time(HDC hdc, const plot_view& p, double x);

// The cursor: a vertical line across the box at x in the cursor pen, when x
// is within the span. Ends with the black pen selected.
void draw_plot_cursor(HDC hdc, const plot_pens& pens, const plot_view& p, double x);
