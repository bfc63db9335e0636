// A plot without its window: axes, ticks, the robust value range, the
// thinning of marks and the horizontal span.
#include <algorithm>
#include <charconv>
#include <cmath>

#include "work/plot_view.h"

namespace {

// Maps values to pixels and back, places and labels ticks, and keeps the horizontal span inside
// its whole. stack_plots sets the boxes and with them the pixel ends of both axes; set_plot_range
// then fills the vertical values from a range robust_range made, whose input can be gathered with
// begin_span_values, add_span_value and end_span_series. No state is kept between calls: it all
// lives in the structs and vectors passed in.
constexpr double QUANTILE = 0.01;  // share of the values left out at each end of the core
constexpr double REACH = 0.5;      // how far beyond the core, in core widths, values are still shown
constexpr double RANGE_PAD = 0.05;
constexpr double FLAT_SHARE = 0.1;  // width of a flat range, relative to its value
constexpr double STEP_SLACK = 1e-9;
constexpr double ROUND_STEPS[] = {1.0, 2.0, 5.0};
constexpr double SCIENTIFIC_BELOW = 1e-4;
constexpr double SCIENTIFIC_FROM = 1e6;

std::string number_text(double v, std::chars_format format, int precision)
{
    char buf[64];
    const auto r = std::to_chars(buf, buf + sizeof buf, v, format, precision);
    return std::string(buf, r.ptr);
}

int decade(double v)
{
    // The slack lifts a logarithm that rounding left just under a whole number, so 1000 gives 3
    // and not 2. v must not be zero, whose logarithm has no int.
    return int(std::floor(std::log10(std::fabs(v)) + STEP_SLACK));
}

}  // namespace

int axis_pixel(const plot_axis& a, double v)
{
    // An axis of no width divides by zero here; the infinity or NaN that follows is turned into
    // one end of the axis below.
    double t = (v - a.lo) / (a.hi - a.lo);
    if (!std::isfinite(t))
        t = std::isinf(t) && t > 0.0 ? 1.0 : 0.0;
    t = std::clamp(t, 0.0, 1.0);
    // On a vertical axis from 300 to 100, t = 0.25 adds -50 and gives pixel 250.
    return a.from + int(std::lround(t * double(a.to - a.from)));
}

double axis_value(const plot_axis& a, int p)
{
    if (a.to == a.from)
        return a.lo;
    return a.lo + (a.hi - a.lo) * double(p - a.from) / double(a.to - a.from);
}

bool axis_holds(const plot_axis& a, double v)
{
    return v >= a.lo && v <= a.hi;
}

void set_plot_box(plot_view& p, int left, int top, int right, int bottom)
{
    p.left = left;
    p.top = top;
    p.right = right;
    p.bottom = bottom;
    p.x.from = left;
    p.x.to = right;
    p.y.from = bottom;
    p.y.to = top;
}

bool plot_contains(const plot_view& p, int x, int y)
{
    return x >= p.left && x <= p.right && y >= p.top && y <= p.bottom;
}

void choose_ticks(double lo, double hi, int max_count, plot_ticks& out)
{
    out.step = 0.0;
    out.values.clear();
    if (!std::isfinite(lo) || !std::isfinite(hi) || !(hi > lo))
        return;
    // the smallest round step whose multiples within lo..hi are few enough
    const int most = std::max(max_count, 2);
    const double raw = (hi - lo) / double(most);
    // The difference of two finite ends can still overflow, and a tiny one can round to zero.
    if (!(raw > 0.0) || !std::isfinite(raw))
        return;
    // For 0..10 and at most 4 ticks, raw is 2.5 and unit 1; steps 1 and 2 are too small, 5 passes
    // with ticks 0, 5 and 10.
    double unit = std::pow(10.0, std::floor(std::log10(raw)));
    double step = unit;
    for (int i = 0;; ++i) {
        step = ROUND_STEPS[i % 3] * unit;
        // The width alone is not enough: 0..10 with at most 5 ticks has raw 2, but step 2 has six
        // multiples there, so the search goes on to 5.
        if (step >= raw * (1.0 - STEP_SLACK) &&
            std::floor(hi / step + STEP_SLACK) - std::ceil(lo / step - STEP_SLACK) + 1.0 <= double(most))
            break;
        if (i % 3 == 2)
            unit *= 10.0;
    }
    out.step = step;
    const double first = std::ceil(lo / step - STEP_SLACK);
    const double last = std::floor(hi / step + STEP_SLACK);
    // Each tick is multiplied out from its whole number k, so rounding does not add up along the
    // axis. The zero case also turns the -0.0 that ceil can return into a plain 0.
    for (double k = first; k <= last; k += 1.0)
        out.values.push_back(k == 0.0 ? 0.0 : k * step);
}

std::string tick_text(double v, double step)
{
    step = std::fabs(step);
    if (!(step > 0.0) || !std::isfinite(step) || std::fabs(v) < step * STEP_SLACK)
        return "0";
    // The precision is the distance in decades between value and step: 1.5e-05 with step 5e-06
    // needs one decimal.
    if (step < SCIENTIFIC_BELOW || step >= SCIENTIFIC_FROM)
        return number_text(v, std::chars_format::scientific, std::max(0, decade(v) - decade(step)));
    return number_text(v, std::chars_format::fixed, std::max(0, -decade(step)));
}

plot_range robust_range(std::vector<double>& values, bool with_zero)
{
    plot_range r;
    // NaN has no place in an ordering, so it must be moved out before minmax_element and
    // nth_element run.
    const auto finite_end = std::partition(values.begin(), values.end(), [](double v) { return std::isfinite(v); });
    const std::size_t n = std::size_t(finite_end - values.begin());
    double lo = 0.0;
    double hi = 0.0;
    if (n > 0) {
        r.any = true;
        const auto [mn, mx] = std::minmax_element(values.begin(), finite_end);
        r.min = *mn;
        r.max = *mx;
        // Ranks round outwards: 151 values give 1 and 149, one value left out at each end. Up to
        // 100 values give the first and the last rank, so the core is then the whole set.
        const auto k_lo = std::ptrdiff_t(std::floor(QUANTILE * double(n - 1)));
        const auto k_hi = std::ptrdiff_t(std::ceil((1.0 - QUANTILE) * double(n - 1)));
        std::nth_element(values.begin(), values.begin() + k_lo, finite_end);
        const double q_lo = values[std::size_t(k_lo)];
        // This may move the element at k_lo, which is why q_lo was copied out first.
        std::nth_element(values.begin(), values.begin() + k_hi, finite_end);
        const double q_hi = values[std::size_t(k_hi)];
        // out to the farthest values within reach of the core
        const double reach = REACH * (q_hi - q_lo);
        lo = q_lo;
        hi = q_hi;
        // With a core of 0..10 the reach is 5: a value of 14 widens the range to 14, one of 40
        // does not and ends up clipped.
        for (auto it = values.begin(); it != finite_end; ++it) {
            if (*it >= q_lo - reach)
                lo = std::min(lo, *it);
            if (*it <= q_hi + reach)
                hi = std::max(hi, *it);
        }
    }
    if (with_zero) {
        lo = std::min(lo, 0.0);
        hi = std::max(hi, 0.0);
    }
    if (!(hi > lo)) {
        // All values at 5 give 4.75..5.25 before padding; all at zero, or no values, give -1..1.
        const double half = lo != 0.0 ? FLAT_SHARE * std::fabs(lo) / 2.0 : 1.0;
        lo -= half;
        hi += half;
    }
    const double pad = (hi - lo) * RANGE_PAD;
    r.lo = lo - pad;
    r.hi = hi + pad;
    r.clipped_lo = r.any && r.min < r.lo;
    r.clipped_hi = r.any && r.max > r.hi;
    return r;
}

void set_plot_range(plot_view& p, const plot_range& r)
{
    p.y.lo = r.lo;
    p.y.hi = r.hi;
    p.lo = r.min;
    p.hi = r.max;
    p.clipped_lo = r.clipped_lo;
    p.clipped_hi = r.clipped_hi;
}

void thin_marks(const std::vector<double>& positions, const plot_axis& a, int gap, std::vector<int>& out)
{
    out.clear();
    const int dir = a.to >= a.from ? 1 : -1;
    for (double s : positions) {
        if (!axis_holds(a, s))
            continue;
        const int p = axis_pixel(a, s);
        // Comparing with the last kept pixel suffices because the positions are sorted; dir makes
        // the distance positive on a falling axis too. With gap 5, pixels 10, 13, 16 keep 10 and
        // 16.
        if (out.empty() || (p - out.back()) * dir >= gap)
            out.push_back(p);
    }
}

void fit_span(plot_span& s, double whole_lo, double whole_hi)
{
    const double whole = whole_hi - whole_lo;
    const double width = s.hi - s.lo;
    // The negated comparisons are also true for NaN, so a broken span falls back to the whole one.
    if (!s.zoomed || !(whole > 0.0) || !(width > 0.0) || !(width < whole) || !std::isfinite(s.lo)) {
        s.lo = whole_lo;
        s.hi = whole_hi;
        s.zoomed = false;
        return;
    }
    // The width is below the whole here, so the clamp's bounds are in order. A span 8..12 in 0..10
    // becomes 6..10.
    s.lo = std::clamp(s.lo, whole_lo, whole_hi - width);
    s.hi = s.lo + width;
}

void zoom_span(plot_span& s, double whole_lo, double whole_hi, double at, double factor)
{
    // Fitting first gives an unzoomed span the current whole width before it is scaled.
    fit_span(s, whole_lo, whole_hi);
    const double width = s.hi - s.lo;
    if (!(width > 0.0) || !(factor > 0.0) || !std::isfinite(factor))
        return;
    const double new_width = std::max(width * factor, (whole_hi - whole_lo) * PLOT_SPAN_MIN);
    at = std::clamp(at, s.lo, s.hi);
    // The share of the width left of at is kept: 0..10 scaled by 0.5 at 2 has t = 0.2 and becomes
    // 1..6.
    const double t = (at - s.lo) / width;
    s.lo = at - t * new_width;
    s.hi = s.lo + new_width;
    // Must be set before the fit, which would otherwise restore the whole span; the fit clears it
    // again when the new width reaches the whole.
    s.zoomed = true;
    fit_span(s, whole_lo, whole_hi);
}

void pan_span(plot_span& s, double whole_lo, double whole_hi, double delta)
{
    if (s.zoomed && std::isfinite(delta)) {
        s.lo += delta;
        s.hi += delta;
    }
    fit_span(s, whole_lo, whole_hi);
}

namespace {

constexpr int STACK_MARGIN = 10;
constexpr int STACK_LABELS = 70;  // room of the value labels at the left of the plots
constexpr int STACK_RIGHT = 24;   // half a label past the last horizontal tick
constexpr int STACK_LINE = 18;    // room of one line of text
constexpr int STACK_GAP = 4;

}  // namespace

void stack_plots(int width, int height, int text_lines, plot_view* const* plots, int count)
{
    if (count < 1)
        return;
    const int left = STACK_LABELS;
    const int right = std::max(left + 1, width - STACK_RIGHT);
    // per plot: title, box, labels and a gap; then the lines of text
    const int fixed = 2 * STACK_MARGIN + count * (2 * STACK_LINE + STACK_GAP) + text_lines * STACK_LINE;
    // Height 600 with 4 plots and 3 text lines has 234 fixed pixels, leaving 91 for each box. A
    // client area too low still gets boxes one pixel high.
    const int plot_h = std::max(1, (height - fixed) / count);
    int y = STACK_MARGIN;
    for (int k = 0; k < count; ++k) {
        plot_view& p = *plots[k];
        p.label_y = y;
        set_plot_box(p, left, y + STACK_LINE, right, y + STACK_LINE + plot_h);
        y = p.bottom + STACK_LINE + STACK_GAP;
    }
}

int plot_text_line(const plot_view& last, int i)
{
    return last.bottom + STACK_LINE + STACK_GAP + i * STACK_LINE;
}

span_values begin_span_values(double lo, double hi, std::vector<double>& out)
{
    out.clear();
    span_values s;
    s.lo = lo;
    s.hi = hi;
    // Only the address is kept, so the vector must outlive the span_values.
    s.out = &out;
    return s;
}

void add_span_value(span_values& s, double x, double v)
{
    // Overwritten by each later point before the span, so the nearest one remains. For span 2..3
    // and points at 0, 1, 4 and 5, the values at 1 and 4 are kept.
    if (x < s.lo) {
        s.before = true;
        s.before_value = v;
    } else if (x <= s.hi) {
        s.out->push_back(v);
    } else if (!s.after) {
        s.after = true;
        s.out->push_back(v);
    }
}

void end_span_series(span_values& s)
{
    // Only now is it known which point was the last before the span. It lands behind the others,
    // which does not matter to robust_range, as it reorders them anyway.
    if (s.before)
        s.out->push_back(s.before_value);
    s.before = false;
    s.after = false;
}
