#pragma once

// What the plot windows' tests read: the texts of a copy with their
// places, the labels of a plot's axes, the wheel over a plot, the lines of
// the main window's copy.

#include "shell_fixture.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string>
#include <vector>

#include "win32/emf_reader.h"

struct placed_text {
    int x;
    int y;
    std::string text;
};

inline std::string utf8(const std::u16string& s)
{
    return QString::fromStdU16String(s).toStdString();
}

// The texts of a metafile with their reference points.
inline std::vector<placed_text> placed_texts(const emf::file& f)
{
    std::vector<placed_text> out;
    for (const emf::record& r : f.records)
        if (r.type == emf::EMR_EXTTEXTOUTW)
            out.push_back({r.words[7], r.words[8], utf8(emf::text_of(r))});
    return out;
}

inline emf::file copy_of(HWND hwnd)
{
    send_command(hwnd, CMD_COPY);
    return emf::read(clipboard_emf());
}

inline bool number_of(const std::string& t, double& v)
{
    const auto r = std::from_chars(t.data(), t.data() + t.size(), v);
    return r.ec == std::errc{} && r.ptr == t.data() + t.size();
}

// The labels of x below a plot, left to right, as numbers.
inline std::vector<double> x_labels(const std::vector<placed_text>& texts, const plot_view& p)
{
    std::vector<double> out;
    for (const placed_text& t : texts) {
        double v = 0.0;
        if (t.y > p.bottom && t.y < p.bottom + 12 && t.x >= p.left - 20 && number_of(t.text, v))
            out.push_back(v);
    }
    return out;
}

// The value labels at the left of a plot, top to bottom.
inline std::vector<double> y_labels(const std::vector<placed_text>& texts, const plot_view& p)
{
    std::vector<std::pair<int, double>> at;
    for (const placed_text& t : texts) {
        double v = 0.0;
        if (t.x < p.left && t.y >= p.top - 12 && t.y <= p.bottom && number_of(t.text, v))
            at.emplace_back(t.y, v);
    }
    std::sort(at.begin(), at.end());
    std::vector<double> out;
    for (const auto& [y, v] : at)
        out.push_back(v);
    return out;
}

// Labels evenly spaced by a round step, in order.
inline void expect_round_steps(const std::vector<double>& v, bool increasing)
{
    ASSERT_GE(v.size(), 3u);
    const double step = std::fabs(v[1] - v[0]);
    const double unit = std::pow(10.0, std::floor(std::log10(step) + 1e-9));
    const double f = std::round(step / unit);
    EXPECT_TRUE(f == 1.0 || f == 2.0 || f == 5.0) << step;
    for (std::size_t i = 1; i < v.size(); ++i)
        EXPECT_NEAR(increasing ? v[i] - v[i - 1] : v[i - 1] - v[i], step, step * 1e-6) << i;
}

inline bool has_text(const std::vector<placed_text>& texts, const std::string& s)
{
    for (const placed_text& t : texts)
        if (t.text == s)
            return true;
    return false;
}

inline LRESULT wheel(HWND hwnd, int x, int y, int notches)
{
    POINT p{x, y};
    ClientToScreen(hwnd, &p);
    return SendMessageA(hwnd, WM_MOUSEWHEEL, MAKEWPARAM(0, WORD(SHORT(notches * WHEEL_DELTA))),
                        MAKELPARAM(WORD(p.x), WORD(p.y)));
}

// The records of the main window's copy.
inline std::vector<emf::record> main_lines()
{
    std::vector<emf::record> out;
    for (const emf::record& r : copy_of(shell().main).records)
        if (r.type == emf::EMR_MOVETOEX || r.type == emf::EMR_LINETO)
            out.push_back(r);
    return out;
}
