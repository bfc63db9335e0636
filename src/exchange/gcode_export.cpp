#include "exchange/gcode_export.h"

#include <algorithm>
#include <cmath>

#include "eval/eval.h"
#include "exchange/chord_split.h"
#include "exchange/export_check.h"
#include "exchange/number_text.h"

namespace {

constexpr double TARGET_SHARE = 0.9;  // of the tolerance, left to the chord itself

bool positive(double v)
{
    return std::isfinite(v) && v > 0.0;
}

// A point of a segment in machine coordinates.
struct machine_frame {
    double scale;
    void at(double* p, double u, const segtraj* seg) const
    {
        ptu_segtraj(p, u, seg);
        p[0] *= scale;
        p[1] *= -scale;
    }
};

// Arc length of a segment between two parameters (Gauss-Legendre, 5 nodes).
double arc_length(const segtraj* seg, double ua, double ub)
{
    static constexpr double x[5] = {0.0, 0.5384693101056831, -0.5384693101056831, 0.9061798459386640,
                                    -0.9061798459386640};
    static constexpr double wt[5] = {0.5688888888888889, 0.4786286704993665, 0.4786286704993665,
                                     0.2369268850561891, 0.2369268850561891};
    const double m = 0.5 * (ua + ub), r = 0.5 * (ub - ua);
    double s = 0.0;
    for (int i = 0; i < 5; ++i) {
        double v[2];
        d1Mdu_segtraj(v, m + r * x[i], seg);
        s += wt[i] * std::hypot(v[0], v[1]);
    }
    return s * r;
}

double table_feed(const std::vector<feed_point>& t, double s)
{
    if (s <= t.front().s)
        return t.front().feed;
    if (s >= t.back().s)
        return t.back().feed;
    const auto it = std::upper_bound(t.begin(), t.end(), s, [](double v, const feed_point& p) { return v < p.s; });
    const feed_point& b = *it;
    const feed_point& a = *(it - 1);
    if (b.s == a.s)
        return std::min(a.feed, b.feed);
    return a.feed + (b.feed - a.feed) * (s - a.s) / (b.s - a.s);
}

// Lowest feed of the table over [sa, sb]: at both ends and at the entries
// between (the table is linear in between).
double block_feed(const gcode_options& o, double sa, double sb)
{
    const std::vector<feed_point>& t = o.feed_table;
    if (t.empty())
        return o.feed;
    double f = std::min(table_feed(t, sa), table_feed(t, sb));
    for (const feed_point& p : t)
        if (p.s > sa && p.s < sb)
            f = std::min(f, p.feed);
    return f;
}

// G-code comments end at ')': the caller's text keeps only what a comment can hold.
std::string comment_text(const std::string& s)
{
    std::string c;
    for (const char ch : s) {
        if (ch == '(' || ch == ')')
            c += ch == '(' ? '[' : ']';
        else if (static_cast<unsigned char>(ch) >= 0x20 && ch != 0x7f && ch != ';')
            c += ch;
        else
            c += ' ';
    }
    return c;
}

struct program {
    std::string& out;
    int decimals;

    void word(char letter, double v)
    {
        out += ' ';
        out += letter;
        append_fixed(out, v, decimals);
    }
    void feed(double f)
    {
        out += " F";
        append_fixed(out, f, 3);
    }
};


}  // namespace

export_report export_gcode(const trajlist* traj, const gcode_options& o, std::string& out)
{
    out.clear();
    export_report rep;
    rep.message = export_refusal(traj, "Export G-code");
    if (!rep.message.empty())
        return rep;
    if (!positive(o.tolerance_mm) || !positive(o.mm_per_unit) || (o.feed_table.empty() && !positive(o.feed))) {
        rep.message = "Export G-code impossible : la tolérance, l'échelle et l'avance doivent être des nombres "
                      "positifs.";
        return rep;
    }
    for (std::size_t i = 0; i < o.feed_table.size(); ++i) {
        const feed_point& p = o.feed_table[i];
        if (!std::isfinite(p.s) || !positive(p.feed) || (i > 0 && p.s < o.feed_table[i - 1].s)) {
            rep.message = "Export G-code impossible : la table des avances est invalide à l'entrée " +
                          std::to_string(i + 1) + " (abscisses croissantes, avances positives).";
            return rep;
        }
    }

    // Decimals such that rounding both ends of a chord moves it by at most a
    // twentieth of the tolerance: 10^-d sqrt(2) / 2 <= tolerance / 20.
    const int decimals =
        std::clamp(static_cast<int>(std::ceil(-std::log10(o.tolerance_mm / (10.0 * std::sqrt(2.0))))), 3, 9);
    const double target = TARGET_SHARE * o.tolerance_mm;
    const machine_frame f{o.mm_per_unit};
    program g{out, decimals};

    out += "(Orvanel : trajectoire en G-code)\n";
    out += "(Document : " + comment_text(o.document) + ")\n";
    out += "(Schema : " + comment_text(o.scheme) + ")\n";
    out += "(Tolerance de corde : ";
    append_fixed(out, o.tolerance_mm, 9);
    out += " mm)\n";
    out += "G21\nG90\nG17\n";
    double p[2];
    f.at(p, 0.0, traj->head);
    out += "G0";
    g.word('X', p[0]);
    g.word('Y', p[1]);
    out += '\n';

    std::vector<double> ends;  // chord ends on a polynomial segment
    double s0 = 0.0;           // arc length at the start of the segment
    for (const segtraj* seg = traj->head; seg != traj->tail; seg = seg->next) {
        if (seg->type == SEG_LINE || seg->type == SEG_CIRCLE) {
            const double sl = seg->len;  // u is arc length on both
            f.at(p, seg->len, seg);
            if (seg->type == SEG_LINE) {
                out += "G1";
            } else {
                // Centre row 0 + (2 / w^2) row 2; clockwise in the machine's
                // frame when the centre is to the right of the start tangent.
                const double w = seg->row(4)[1] / seg->len;
                const double* a = seg->row(2);
                const double* v = seg->row(1);
                const double ci = 2.0 * a[0] / (w * w) * o.mm_per_unit;
                const double cj = -2.0 * a[1] / (w * w) * o.mm_per_unit;
                const double tx = v[0], ty = -v[1];
                const bool ccw = tx * cj - ty * ci > 0.0;
                out += ccw ? "G3" : "G2";
                g.word('X', p[0]);
                g.word('Y', p[1]);
                g.word('I', ci);
                g.word('J', cj);
                g.feed(block_feed(o, s0, s0 + sl));
                out += '\n';
                s0 += sl;
                continue;
            }
            g.word('X', p[0]);
            g.word('Y', p[1]);
            g.feed(block_feed(o, s0, s0 + sl));
            out += '\n';
            s0 += sl;
            continue;
        }
        split_into_chords(seg, target / o.mm_per_unit, ends);
        double ua = 0.0;
        for (const double good : ends) {
            const double sl = arc_length(seg, ua, good);
            f.at(p, good, seg);
            out += "G1";
            g.word('X', p[0]);
            g.word('Y', p[1]);
            g.feed(block_feed(o, s0, s0 + sl));
            out += '\n';
            s0 += sl;
            ua = good;
        }
    }
    out += "M2\n";
    rep.ok = true;
    return rep;
}
