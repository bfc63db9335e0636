// The G-code export parsed back: every chord within the tolerance of the
// curve, arcs on their circles, blocks following the curvature, feeds from
// the table.
#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "eval/eval.h"
#include "exchange/gcode_export.h"
#include "traj_fixture.h"

namespace {

struct block {
    int g = -1;  // 0, 1, 2, 3
    double x = 0, y = 0, i = 0, j = 0, f = 0;
    bool has_f = false;
};

struct parsed_program {
    std::vector<std::string> comments;
    std::vector<std::string> modes;  // G21, G90, ... before the first move
    std::vector<block> blocks;
    bool ends = false;
};

double number_after(const std::string& word)
{
    double v = 0.0;
    const auto [end, ec] = std::from_chars(word.data() + 1, word.data() + word.size(), v);
    EXPECT_TRUE(ec == std::errc() && end == word.data() + word.size()) << word;
    return v;
}

parsed_program parse(const std::string& text)
{
    parsed_program p;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        if (line.front() == '(') {
            EXPECT_EQ(line.back(), ')');
            p.comments.push_back(line);
            continue;
        }
        std::istringstream words(line);
        std::string w;
        words >> w;
        if (w == "M2") {
            p.ends = true;
            continue;
        }
        if (w != "G0" && w != "G1" && w != "G2" && w != "G3") {
            EXPECT_TRUE(p.blocks.empty()) << line;
            p.modes.push_back(line);
            continue;
        }
        block b;
        b.g = w[1] - '0';
        while (words >> w) {
            const double v = number_after(w);
            switch (w[0]) {
            case 'X': b.x = v; break;
            case 'Y': b.y = v; break;
            case 'I': b.i = v; break;
            case 'J': b.j = v; break;
            case 'F': b.f = v, b.has_f = true; break;
            default: ADD_FAILURE() << line;
            }
        }
        p.blocks.push_back(b);
    }
    return p;
}

// The curve in machine coordinates, densely sampled segment by segment,
// with the arc length (document units) at every sample.
struct dense_curve {
    std::vector<std::array<double, 2>> pts;
    std::vector<double> s;
    std::vector<const segtraj*> seg;
};

dense_curve sample(const trajlist* traj, double scale, int per_segment)
{
    dense_curve c;
    double s = 0.0;
    for (const segtraj* g = traj->head; g != traj->tail; g = g->next) {
        double prev[2];
        ptu_segtraj(prev, 0.0, g);
        for (int i = 0; i <= per_segment; ++i) {
            double p[2];
            ptu_segtraj(p, g->len * i / per_segment, g);
            s += std::hypot(p[0] - prev[0], p[1] - prev[1]);
            prev[0] = p[0], prev[1] = p[1];
            c.pts.push_back({p[0] * scale, -p[1] * scale});
            c.s.push_back(s);
            c.seg.push_back(g);
        }
    }
    return c;
}

double dist_to_chord(const std::array<double, 2>& p, double ax, double ay, double bx, double by)
{
    const double dx = bx - ax, dy = by - ay;
    const double l2 = dx * dx + dy * dy;
    const double t = l2 > 0 ? std::clamp(((p[0] - ax) * dx + (p[1] - ay) * dy) / l2, 0.0, 1.0) : 0.0;
    return std::hypot(p[0] - ax - t * dx, p[1] - ay - t * dy);
}

// The sample where the curve passes through the block end (x, y): on the
// first stretch of the sampled curve from sample `from` on that comes within
// `near` of it, the sample closest to it.
std::size_t locate(const dense_curve& c, std::size_t from, double x, double y, double near)
{
    const std::array<double, 2> p{x, y};
    const auto d = [&](std::size_t k) { return std::hypot(c.pts[k][0] - x, c.pts[k][1] - y); };
    for (std::size_t k = from; k < c.pts.size(); ++k) {
        const std::array<double, 2>& a = c.pts[k - 1];
        if (dist_to_chord(p, a[0], a[1], c.pts[k][0], c.pts[k][1]) > near)
            continue;
        std::size_t best = d(k - 1) < d(k) ? k - 1 : k;
        while (best + 1 < c.pts.size() && c.seg[best + 1] == c.seg[best] && d(best + 1) < d(best))
            ++best;
        return std::max(best, from);
    }
    ADD_FAILURE() << "block end (" << x << ", " << y << ") not on the curve after sample " << from;
    return c.pts.size() - 1;
}

// The least number of chords of error tol on the polynomial segments: the
// integral of sqrt(|kappa| / (8 tol)) ds (a chord of length l on a curve of
// curvature kappa has the error kappa l^2 / 8), in machine units.
double least_chords(const trajlist* traj, double scale, double tol)
{
    double n = 0.0;
    for (const segtraj* g = traj->head; g != traj->tail; g = g->next) {
        if (g->type < 1)
            continue;
        constexpr int steps = 20000;
        for (int i = 0; i < steps; ++i) {
            const double u = g->len * (i + 0.5) / steps;
            const curv_value k = curv_segtraj(u, g);
            double d[2];
            d1Mdu_segtraj(d, u, g);
            const double ds = std::hypot(d[0], d[1]) * g->len / steps * scale;
            n += std::sqrt(std::fabs(k.kappa) / scale / (8.0 * tol)) * ds;
        }
    }
    return n;
}

struct measured {
    double worst_chord = 0.0;  // largest chord error over the G1 blocks of polynomial segments
    int poly_blocks = 0;
    int poly_segments = 0;
};

// Checks a program against its trajectory; returns what it measured.
measured check_program(const trajlist* traj, const gcode_options& o, const std::string& text)
{
    measured m;
    const parsed_program p = parse(text);
    EXPECT_TRUE(p.ends);
    EXPECT_EQ(p.modes, (std::vector<std::string>{"G21", "G90", "G17"}));
    const dense_curve c = sample(traj, o.mm_per_unit, 6000);
    EXPECT_FALSE(p.blocks.empty());
    if (p.blocks.empty())
        return m;
    // Block ends are rounded to within a twentieth of the tolerance.
    const double near = 0.1 * o.tolerance_mm;
    const block& start = p.blocks.front();
    EXPECT_EQ(start.g, 0);
    EXPECT_LE(std::hypot(start.x - c.pts[0][0], start.y - c.pts[0][1]), near);
    std::size_t at = 0;
    for (const segtraj* g = traj->head; g != traj->tail; g = g->next)
        m.poly_segments += g->type >= 1;
    for (std::size_t b = 1; b < p.blocks.size(); ++b) {
        const block& prev = p.blocks[b - 1];
        const block& k = p.blocks[b];
        EXPECT_TRUE(k.has_f);
        const std::size_t to = locate(c, at + 1, k.x, k.y, near);
        const segtraj* g = c.seg[to];
        // The feed: the table's lowest over the block (within its rounding).
        if (!o.feed_table.empty()) {
            double lowest = HUGE_VAL;
            for (std::size_t q = at; q <= to; ++q) {
                double f = o.feed_table.back().feed;
                for (std::size_t e = 0; e < o.feed_table.size(); ++e) {
                    const feed_point& hi = o.feed_table[e];
                    if (c.s[q] <= hi.s) {
                        f = e == 0 ? hi.feed
                                   : o.feed_table[e - 1].feed + (hi.feed - o.feed_table[e - 1].feed) *
                                                                    (c.s[q] - o.feed_table[e - 1].s) /
                                                                    (hi.s - o.feed_table[e - 1].s);
                        break;
                    }
                }
                lowest = std::min(lowest, f);
            }
            EXPECT_NEAR(k.f, lowest, 0.05 + 1e-3 * lowest) << "block " << b;
        } else {
            EXPECT_EQ(k.f, o.feed);
        }
        if (k.g == 2 || k.g == 3) {
            EXPECT_EQ(g->type, SEG_CIRCLE);
            const double cx = prev.x + k.i, cy = prev.y + k.j;
            const double r = g->row(4)[0] * o.mm_per_unit;
            double turn = 0.0;
            for (std::size_t q = at; q <= to; ++q) {
                EXPECT_NEAR(std::hypot(c.pts[q][0] - cx, c.pts[q][1] - cy), r, near);
                if (q > at)
                    turn += (c.pts[q - 1][0] - cx) * (c.pts[q][1] - cy) - (c.pts[q - 1][1] - cy) * (c.pts[q][0] - cx);
            }
            EXPECT_EQ(k.g == 3, turn > 0.0) << "block " << b;
        } else {
            EXPECT_EQ(k.g, 1);
            // The samples strictly between the ends: the closest samples to the
            // ends may lie just beyond them.
            double worst = 0.0;
            for (std::size_t q = at + 1; q < to; ++q)
                worst = std::max(worst, dist_to_chord(c.pts[q], prev.x, prev.y, k.x, k.y));
            EXPECT_LE(worst, o.tolerance_mm) << "block " << b;
            if (g->type >= 1) {
                m.worst_chord = std::max(m.worst_chord, worst);
                ++m.poly_blocks;
            } else {
                EXPECT_EQ(g->type, SEG_LINE) << "block " << b;
            }
        }
        at = to;
    }
    EXPECT_EQ(at, c.pts.size() - 1);
    return m;
}

TEST(GcodeExport, ChordsStayWithinTheToleranceAndFollowTheCurvature)
{
    struct option_case {
        const char* name;
        double tolerance, scale;
    };
    const option_case options[] = {{"default", 0.01, 1.0}, {"fine, half scale", 0.002, 0.5}, {"coarse", 0.1, 2.0}};
    for (const traj_case& c : traj_cases()) {
        if (std::string(c.name) == "large coordinates")
            continue;  // millions of blocks at these tolerances; the scaled case below covers it
        trajlist_ptr traj = computed_traj(c.points, c.types, c.settings);
        for (const option_case& oc : options) {
            SCOPED_TRACE(std::string(c.name) + ", " + oc.name);
            gcode_options o;
            o.tolerance_mm = oc.tolerance;
            o.mm_per_unit = oc.scale;
            o.feed = 750;
            std::string text;
            const export_report rep = export_gcode(traj.get(), o, text);
            ASSERT_TRUE(rep.ok) << rep.message;
            const measured m = check_program(traj.get(), o, text);
            // Near the least number of blocks the tolerance allows: each chord
            // uses most of it, and the count stays within the documented factor.
            const double least = least_chords(traj.get(), oc.scale, oc.tolerance);
            EXPECT_LE(m.poly_blocks, 1.25 * least + m.poly_segments) << "least " << least;
            EXPECT_GE(m.worst_chord, 0.8 * oc.tolerance);
        }
    }
}

TEST(GcodeExport, LargeDrawingsScaledDown)
{
    const traj_case c = traj_cases().back();
    trajlist_ptr traj = computed_traj(c.points, c.types, c.settings);
    gcode_options o;
    o.mm_per_unit = 1e-5;  // a drawing of 20 km as 200 mm
    std::string text;
    ASSERT_TRUE(export_gcode(traj.get(), o, text).ok);
    check_program(traj.get(), o, text);
}

TEST(GcodeExport, FlatPartsTakeFewBlocks)
{
    // A parabola 200 mm long rising 0.2 mm: curvature 4e-5 / mm, chords of
    // about 42 mm for 0.009 mm; the same parabola 100 times as curved takes
    // about 10 times as many.
    const auto blocks = [](double rise) {
        trajlist_ptr traj = computed_traj({{0, 0}, {100, rise}, {200, 0}}, {}, calc_settings{});
        gcode_options o;
        std::string text;
        EXPECT_TRUE(export_gcode(traj.get(), o, text).ok);
        check_program(traj.get(), o, text);
        return parse(text).blocks.size() - 1;
    };
    const std::size_t flat = blocks(0.2);
    const std::size_t curved = blocks(20.0);
    EXPECT_LE(flat, 6u);
    EXPECT_GE(curved, 8 * flat);
    EXPECT_LE(curved, 12 * flat);
}

TEST(GcodeExport, FeedsComeFromTheTable)
{
    const traj_case c = traj_cases()[5];  // lines, arcs and polynomials
    trajlist_ptr traj = computed_traj(c.points, c.types, c.settings);
    gcode_options o;
    o.feed_table = {{0.0, 1200.0}, {100.0, 300.0}, {150.0, 300.0}, {250.0, 900.0}, {400.0, 50.0}};
    std::string text;
    ASSERT_TRUE(export_gcode(traj.get(), o, text).ok);
    check_program(traj.get(), o, text);
}

TEST(GcodeExport, CommentsNameTheDocumentTheSchemeAndTheTolerance)
{
    trajlist_ptr traj = computed_traj({{0, 0}, {30, 40}, {90, 40}}, {}, calc_settings{});
    gcode_options o;
    o.document = "pièce (essai)\nv2";
    o.scheme = "C3, degré 5";
    o.tolerance_mm = 0.005;
    std::string text;
    ASSERT_TRUE(export_gcode(traj.get(), o, text).ok);
    const parsed_program p = parse(text);
    EXPECT_EQ(p.comments, (std::vector<std::string>{"(Orvanel : trajectoire en G-code)",
                                                    "(Document : pièce [essai] v2)", "(Schema : C3, degré 5)",
                                                    "(Tolerance de corde : 0.005 mm)"}));
}

TEST(GcodeExport, RefusesBadOptionsAndUncomputedTrajectories)
{
    trajlist_ptr traj = computed_traj({{0, 0}, {30, 40}, {90, 40}}, {}, calc_settings{});
    std::vector<gcode_options> bad(6);
    bad[0].tolerance_mm = 0.0;
    bad[1].mm_per_unit = -1.0;
    bad[2].feed = NAN;
    bad[3].feed_table = {{0.0, 100.0}, {-1.0, 100.0}};
    bad[4].feed_table = {{0.0, 100.0}, {10.0, 0.0}};
    bad[5].tolerance_mm = INFINITY;
    for (std::size_t i = 0; i < bad.size(); ++i) {
        SCOPED_TRACE(i);
        std::string out = "old";
        const export_report r = export_gcode(traj.get(), bad[i], out);
        EXPECT_FALSE(r.ok);
        EXPECT_FALSE(r.message.empty());
        EXPECT_TRUE(out.empty());
    }
    traj->head->coef[2] = NAN;
    std::string out;
    EXPECT_FALSE(export_gcode(traj.get(), gcode_options{}, out).ok);
    EXPECT_TRUE(out.empty());
}

}  // namespace
