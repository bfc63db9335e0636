#pragma once

// A plot without its window: the axes and their pixel mapping, ticks on
// round numbers and their labels, a value range that one outlier cannot
// flatten, the thinning of marks too close to be told apart, and the zoom
// and drag of the horizontal span.

#include <string>
#include <vector>

// One axis: the values lo..hi shown between pixels from and to (to < from
// for a vertical axis, whose pixels grow downwards).
struct plot_axis {
    double lo = 0.0;
    double hi = 1.0;
    int from = 0;
    int to = 1;
};

// The pixel of value v, rounded, kept between from and to (a value that is
// no number gives from).
int axis_pixel(const plot_axis& a, double v);
// The value at pixel p, not kept inside the axis.
double axis_value(const plot_axis& a, int p);
// v lies within lo..hi.
bool axis_holds(const plot_axis& a, double v);

// One plot in client pixels: the box, the line of its title above it, the
// horizontal axis x (left to right) and the vertical axis y (bottom to top)
// over the box, the extremes of the plotted values and whether some lie
// below or above the range shown.
struct plot_view {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
    int label_y = 0;
    plot_axis x;
    plot_axis y;
    double lo = 0.0;
    double hi = 0.0;
    bool clipped_lo = false;
    bool clipped_hi = false;
};

// The box and both axes' pixels, the values shown left unchanged.
void set_plot_box(plot_view& p, int left, int top, int right, int bottom);
// (x, y) lies in the box, edges included.
bool plot_contains(const plot_view& p, int x, int y);

// Ticks on round numbers: the step is 1, 2 or 5 times a power of ten, the
// values the multiples of it within lo..hi, in increasing order.
struct plot_ticks {
    double step = 0.0;
    std::vector<double> values;
};

// At most max_count ticks (2 when fewer are asked) over lo..hi, out cleared
// first; none for an empty, reversed or non-finite range.
void choose_ticks(double lo, double hi, int max_count, plot_ticks& out);
// The label of tick v of a given step: the decimals the step needs and a
// decimal point whatever the locale ("0.05", "-120", "0"); steps below 1e-4
// or from 1e6 up in scientific notation ("1.5e-05", "2e+06").
std::string tick_text(double v, double step);

// The value range of a plot: lo..hi shown, the extremes of the values, and
// whether some values lie below or above what is shown.
struct plot_range {
    double lo = -1.0;
    double hi = 1.0;
    double min = 0.0;
    double max = 0.0;
    bool any = false;  // some finite value
    bool clipped_lo = false;
    bool clipped_hi = false;
};

// The range of the finite values (reordered in place; the others are
// ignored): from the 1 % to the 99 % quantile, widened to the farthest
// values that lie within half such a width beyond it (a plot without outliers
// shows all its values), then to zero when with_zero, then
// padded by 5 % on both sides. A flat range gets a width of its own: 10 % of
// its value, or 2 around zero. Linear in the number of values on average.
plot_range robust_range(std::vector<double>& values, bool with_zero);
// Sets the vertical axis of a plot and its extremes from a range.
void set_plot_range(plot_view& p, const plot_range& r);

// The pixels of the marks at sorted positions on axis a, at least gap
// pixels apart: a mark closer than that to the last one kept is left out,
// as is one outside the axis. out is cleared first.
void thin_marks(const std::vector<double>& positions, const plot_axis& a, int gap, std::vector<int>& out);

// The horizontal span a plot shows out of its whole span: the whole one
// until it is zoomed. Zooming out to the whole span or beyond ends the zoom.
struct plot_span {
    double lo = 0.0;
    double hi = 0.0;
    bool zoomed = false;
};

// The narrowest span a zoom reaches, relative to the whole one.
inline constexpr double PLOT_SPAN_MIN = 1e-6;

// Keeps the span inside whole_lo..whole_hi: the whole span when not zoomed
// (or when the whole span is empty), otherwise its width (at most the
// whole) moved inside.
void fit_span(plot_span& s, double whole_lo, double whole_hi);
// Scales the width by factor (below 1 zooms in) keeping value at where it
// is, then fits the span; the width stays at least PLOT_SPAN_MIN of the
// whole.
void zoom_span(plot_span& s, double whole_lo, double whole_hi, double at, double factor);
// Moves a zoomed span by delta, then fits it.
void pan_span(plot_span& s, double whole_lo, double whole_hi, double delta);

// Plots stacked down a client area of width x height: each its title line
// above its box and the line of its horizontal labels below, a gap between
// plots, and text_lines lines of text below the last; the value labels at
// the left. The boxes share their height.
void stack_plots(int width, int height, int text_lines, plot_view* const* plots, int count);
// The top of text line i (from 0) below the last of stacked plots.
int plot_text_line(const plot_view& last, int i);

// The values a robust range is taken from over the horizontal span of a
// plot: those of the points within it, and of each series the nearest point
// on either side (so that a zoom between two points still has values).
// Series are added one after the other, each in increasing x.
struct span_values {
    double lo = 0.0;
    double hi = 0.0;
    std::vector<double>* out = nullptr;
    bool before = false;
    double before_value = 0.0;
    bool after = false;
};
// Starts the values of span lo..hi in out, cleared first.
span_values begin_span_values(double lo, double hi, std::vector<double>& out);
void add_span_value(span_values& s, double x, double v);
// Ends a series: the next value added starts another.
void end_span_series(span_values& s);
