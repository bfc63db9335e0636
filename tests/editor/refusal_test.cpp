// Edits the computation cannot carry are refused: the state stays exactly as
// it was before the edit, and the snapshot facility that puts it back.

#include <cmath>
#include <cstring>
#include <functional>
#include <initializer_list>
#include <random>
#include <string>
#include <utility>

#include "editor/edit_guards.h"
#include "eval/eval.h"
#include "editor_fixture.h"

namespace {

struct Refusals : EditorFixture {
    editor_snapshot snap() const
    {
        editor_snapshot s;
        take_snapshot(ed, s);
        return s;
    }
    // Every coefficient finite and every drawn coordinate inside the bound.
    void expect_drawable()
    {
        std::vector<curve_sample> samples;
        EXPECT_EQ(check_drawable_trajlist(ed.traj, samples), EDIT_OK);
    }
};

// --- Snapshots ---------------------------------------------------------------

TEST_F(Refusals, SnapshotPutsBackEveryFieldWhateverTheCountBecame)
{
    build({{100, 100}, {200, 150}, {300, 100}, {400, 160}});
    apply_command(ed, CMD_C2_SMOOTH);
    node(2)->prec = 7.5;
    recalc_traj(ed);
    gens_trajlist(ed.traj);
    ed.cur = node(2);
    ed.pending = PEND_PREC;
    const editor_snapshot before = snap();
    ASSERT_FALSE(before.arcs.empty());

    // Changes of every kind: a point removed, another added, a type, rows,
    // arc-length panels, settings and the gesture state.
    node(2)->arc.back().s += 1.0;
    ASSERT_FALSE(same_snapshot(before, snap()));
    double x = 200, y = 150;
    ASSERT_EQ(delete_point(ed, x, y), EDIT_OK);
    ASSERT_EQ(add_tail(ed, 500, 120), EDIT_OK);
    ASSERT_EQ(add_tail(ed, 600, 180), EDIT_OK);
    node(1)->type = SEG_LINE;
    node(0)->row(3)[1] = -0.0;
    ed.cliss_c3 = 0.25;
    ed.settings.end_code = 1;
    ed.pending = PEND_IDLE;
    ASSERT_FALSE(same_snapshot(before, snap()));

    restore_snapshot(ed, before);
    EXPECT_TRUE(same_snapshot(before, snap()));
    EXPECT_EQ(ed.traj->count, 4);
    EXPECT_EQ(ed.cur, node(2));
    EXPECT_EQ(node(2)->prec, 7.5);
    EXPECT_EQ(points(), (std::vector<std::pair<double, double>>{{100, 100}, {200, 150}, {300, 100}, {400, 160}}));

    // Fewer nodes than now, and back to none.
    open_editor(ed);
    const editor_snapshot empty = snap();
    build({{10, 10}, {20, 30}});
    restore_snapshot(ed, empty);
    EXPECT_EQ(ed.traj->count, 0);
    EXPECT_EQ(ed.traj->head, nullptr);
    EXPECT_EQ(ed.cur, nullptr);
}

// Bit for bit: a zero's sign and a NaN's payload count.
TEST_F(Refusals, SnapshotsCompareNumbersBitForBit)
{
    build({{100, 100}, {200, 150}});
    const editor_snapshot a = snap();
    for (const double v : {-0.0, std::nan("1"), std::nextafter(0.0, 1.0)}) {
        editor_snapshot b = a;
        b.coefs[5] = v;
        EXPECT_FALSE(same_snapshot(a, b)) << v;
        editor_snapshot c = b;
        EXPECT_TRUE(same_snapshot(b, c)) << v;
    }
    editor_snapshot d = a;
    d.settings.cliss = -0.0;
    EXPECT_FALSE(same_snapshot(a, d));
}

// --- What the computation cannot carry -----------------------------------------

// Every refusal of an edit or a press says why in ed.refusal, in French,
// points counted from 1, and leaves the points as they were; the next
// accepted edit clears the reason.
TEST_F(Refusals, EveryRefusalSaysWhyAndAnAcceptedEditClearsIt)
{
    using pts = std::initializer_list<std::pair<double, double>>;
    const pts four = {{100, 100}, {200, 150}, {300, 100}, {400, 160}};
    struct row {
        const char* name;
        pts points;
        std::function<bool(editor_state&)> refused;  // true when the act was refused
        const char* reason;
    };
    const auto edit = [](edit_status s) { return s != EDIT_OK; };
    const auto gesture = [](gesture_outcome g) { return g.kind == GESTURE_FAIL; };
    const auto move = [](editor_state& e, int k, double x, double y) {
        e.cur = segtraj_at(e.traj, k);
        return move_point(e, x, y);
    };
    const row rows[] = {
        {"append on the last point", four, [&](editor_state& e) { return edit(add_tail(e, 400, 160)); },
         "le point ajouté serait confondu avec le point 4"},
        {"prepend on the first point", four, [&](editor_state& e) { return edit(add_head(e, 100, 100)); },
         "le point ajouté serait confondu avec le point 1"},
        {"append beyond the bound", four, [&](editor_state& e) { return edit(add_tail(e, 3e8, 0)); },
         "coordonnée au-delà de ±1e7"},
        {"prepend beyond the bound", four, [&](editor_state& e) { return edit(add_head(e, 0, -1.0000001e7)); },
         "coordonnée au-delà de ±1e7"},
        // zoomed out to the limit, Ctrl + right click at the window's edge
        {"append zoomed out", four,
         [&](editor_state& e) {
             e.view.scale = VIEW_MIN_SCALE;
             return gesture(press_right(e, 300, 20, false, true, false));
         },
         "coordonnée au-delà de ±1e7"},
        {"move onto a neighbour", four, [&](editor_state& e) { return edit(move(e, 1, 300, 100)); },
         "le point 2 serait confondu avec le point 3"},
        {"move beyond the bound", four, [&](editor_state& e) { return edit(move(e, 1, 1.5e7, 0)); },
         "coordonnée au-delà de ±1e7"},
        {"flatten an arc", four,
         [&](editor_state& e) {
             EXPECT_EQ(toggle_circle(e, 200, 150), EDIT_OK);
             return edit(move(e, 2, 300, 200));
         },
         "l'arc par les points 1, 2 et 3 serait plat"},
        {"delete between equal points", {{100, 100}, {200, 150}, {100, 100}},
         [&](editor_state& e) {
             double x = 200, y = 150;
             return edit(delete_point(e, x, y));
         },
         "sans le point 2, les points 1 et 3 seraient confondus"},
        {"arc at an end", four, [&](editor_state& e) { return edit(toggle_circle(e, 100, 100)); },
         "un arc se place sur un point intérieur"},
        {"arc on collinear points", {{0, 0}, {100, 0}, {200, 0}},
         [&](editor_state& e) { return edit(toggle_circle(e, 100, 0)); }, "les points 1, 2 et 3 sont alignés"},
        {"line on an arc", four,
         [&](editor_state& e) {
             EXPECT_EQ(toggle_circle(e, 200, 150), EDIT_OK);
             return edit(toggle_line(e, 150, 125));
         },
         "fait partie d'un arc"},
        {"right click alone", four, [&](editor_state& e) { return gesture(press_right(e, 50, 50, false, false, false)); },
         "un clic droit ajoute"},
        {"Ctrl + left click", four, [&](editor_state& e) { return gesture(press_left(e, 100, 100, false, true, false)); },
         "Ctrl + clic gauche"},
        {"radius outside smoothing", four,
         [&](editor_state& e) { return gesture(press_left(e, 100, 100, false, false, true)); },
         "ne se règle qu'en « C2 lissante », « C3 lissante » et en tolérance"},
        {"tangent beyond the drawing", {{-1e6, -1e6}, {1e6, -5e5}, {9e5, 1e6}},
         [&](editor_state& e) {
             e.settings.start_code = CONS_TANGENT;
             return edit(drag_start_tgt(e, 9e8, 4e8));
         },
         "sortirait de la zone dessinable"},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        open_editor(ed);
        build(r.points);
        const auto before = points();
        ASSERT_TRUE(r.refused(ed));
        EXPECT_NE(ed.refusal.find(r.reason), std::string::npos) << ed.refusal;
        EXPECT_EQ(points(), before);
        ed.view = view_xf{};
        ASSERT_EQ(add_tail(ed, 600, 120), EDIT_OK);
        EXPECT_EQ(ed.refusal, "");
    }
}

// Points at +-1e6 and the start tangent handle dragged far: the first segment
// swings beyond the drawable range. Each such move is refused, the state is
// left as the last good move made it, and the drag goes on.
TEST_F(Refusals, FarTangentDragIsRefusedAndTheDragGoesOn)
{
    for (const int cont : {CMD_C2, CMD_C3}) {
        SCOPED_TRACE(cont);
        open_editor(ed);
        build({{-1e6, -1e6}, {1e6, -5e5}, {9e5, 1e6}});
        apply_command(ed, cont);
        int hx = 0, hy = 0;
        ASSERT_TRUE(handle_pos(ed.traj->head, hx, hy));
        // The handle lies beyond the pointer's coordinates: no warp, a redraw.
        ASSERT_EQ(press_left(ed, hx, hy, false, false, false).kind, GESTURE_REDRAW);
        ASSERT_EQ(ed.pending, PEND_START_TGT);
        const editor_snapshot before = snap();
        for (const double far : {1e8, 3e8, 9e8}) {
            EXPECT_EQ(pointer_move(ed, -1e6 + far, -1e6 + far / 2).kind, GESTURE_FAIL) << far;
            EXPECT_TRUE(same_snapshot(before, snap())) << far;
        }
        EXPECT_EQ(pointer_move(ed, -1e6 + 300, -1e6 + 600).kind, GESTURE_REDRAW);
        EXPECT_EQ(ed.pending, PEND_START_TGT);
        EXPECT_FALSE(same_snapshot(before, snap()));
        expect_drawable();
    }
}

// An arc through nearly collinear far points that folds back (its third point
// lies between the first two): a circle of some 1e9 pixels. The armed toggle
// is refused and stays armed.
TEST_F(Refusals, FoldingArcOnNearlyCollinearPointsIsRefused)
{
    for (const double bend : {10.0, 100.0, 1000.0}) {
        SCOPED_TRACE(bend);
        open_editor(ed);
        build({{-1e6, 0}, {1e6, bend}, {0, 0}, {5e5, 5e5}});
        apply_command(ed, CMD_CIRCLE);
        const editor_snapshot before = snap();
        EXPECT_EQ(press_left(ed, 1e6, 0, false, false, false).kind, GESTURE_FAIL);
        EXPECT_TRUE(same_snapshot(before, snap()));
        EXPECT_EQ(ed.pending, PEND_CIRCLE);
        EXPECT_EQ(toggle_circle(ed, 1e6, 0), EDIT_OUT_OF_RANGE);
        EXPECT_TRUE(same_snapshot(before, snap()));
    }
}

// Four points some 1e-5 apart under "C2 lissante", one radius about half a
// pixel, then the smoothing weight at 1: the band of the smoothing spline is
// singular and gives non-finite coefficients. The weight change is refused
// with everything as it was, and so is a continuity selection that would
// load that weight.
TEST_F(Refusals, SmoothingOfNearCoincidentPointsWithFullWeightIsRefused)
{
    int refused = 0;
    for (const double r : {0.42, 0.45, 0.49}) {
        SCOPED_TRACE(r);
        open_editor(ed);
        build({{588, 344},
               {588.00001294553556, 344.00000095468852},
               {588.00000020212133, 343.99999848411869},
               {588.00001094408901, 343.99999119656417}});
        apply_command(ed, CMD_C2_SMOOTH);
        ed.cur = node(2);
        ed.pending = PEND_PREC;
        ASSERT_EQ(pointer_move(ed, node(2)->pt[0] + r, node(2)->pt[1]).kind, GESTURE_REDRAW);
        button_release(ed);
        const editor_snapshot before = snap();

        // The scheme dialog's way: set, recompute, put back when refused.
        family_cliss(ed) = 1.0;
        set_cliss(ed, 1.0);
        const edit_status status = recalc_traj(ed);
        if (status == EDIT_OK) {
            expect_drawable();
            continue;
        }
        ++refused;
        EXPECT_EQ(status, EDIT_NOT_FINITE);
        restore_snapshot(ed, before);

        // The same weight loaded by a continuity selection.
        ASSERT_EQ(apply_command(ed, CMD_C2), COMMAND_REDRAW);
        ed.cliss_c2 = 1.0;
        const editor_snapshot in_c2 = snap();
        EXPECT_EQ(apply_command(ed, CMD_C2_SMOOTH), COMMAND_REFUSED);
        EXPECT_TRUE(same_snapshot(in_c2, snap()));
        EXPECT_EQ(ed.cont_cmd, CMD_C2);
    }
    EXPECT_GT(refused, 0);
}

// Nine points about 1e-6 apart (just above the smallest gap the editor
// takes), "Continuité C3" and "degré 5 minL", then drags by sub-pixel and by
// whole-pixel steps: every move is either taken with a drawable trajectory or
// refused with the state as it was.
TEST_F(Refusals, DragsAmongNearCoincidentPointsUnderC3KeepTheStateSound)
{
    for (const int radio : {N_RADIO_FIRST + 6, N_RADIO_FIRST + 3, N_RADIO_FIRST + 9}) {
        SCOPED_TRACE(radio);
        open_editor(ed);
        const double gap = 1.1e-6;
        for (int k = 0; k < 9; ++k)
            ASSERT_EQ(add_tail(ed, 200 + k * gap, 200 + (k % 2) * gap / 2), EDIT_OK);
        ed.n_radio = radio;
        ASSERT_EQ(apply_command(ed, CMD_C3), COMMAND_REDRAW);
        for (int who = 0; who < 9; ++who) {
            double x = node(who)->pt[0], y = node(who)->pt[1];
            ASSERT_EQ(press_left(ed, x, y, false, false, false).kind, GESTURE_WARP);
            for (int m = 1; m <= 12; ++m) {
                const double step = m % 3 == 0 ? 1.0 : gap / 3;
                const editor_snapshot before = snap();
                const gesture_outcome g = pointer_move(ed, x + m * step, y + (m % 4) * step);
                if (g.kind == GESTURE_FAIL)
                    EXPECT_TRUE(same_snapshot(before, snap())) << who << " move " << m;
                else
                    EXPECT_EQ(g.kind, GESTURE_REDRAW);
                expect_drawable();
            }
            button_release(ed);
        }
    }
}

// A press whose edit is refused by its recomputation leaves pending as it
// was; one refused for its own reason ends the gesture state as before.
TEST_F(Refusals, PressRefusedByTheRecomputationKeepsPending)
{
    build({{-1e6, -1e6}, {1e6, -5e5}});
    apply_command(ed, CMD_START_TANGENT);
    // A start tangent whose handle is still drawable, but that swings the
    // curve far beyond the bound once it is computed.
    ed.traj->head->row(1)[0] = 3e7;
    ed.traj->head->row(1)[1] = 0.0;
    ed.pending = CMD_ORTHO;
    const editor_snapshot before = snap();
    EXPECT_EQ(press_right(ed, 9e5, 1e6, false, true, false).kind, GESTURE_FAIL);
    EXPECT_TRUE(same_snapshot(before, snap()));
    EXPECT_EQ(ed.pending, CMD_ORTHO);
    EXPECT_EQ(add_tail(ed, 9e5, 1e6), EDIT_OUT_OF_RANGE);
    // Refused for its own reason: on top of the tail.
    ed.pending = CMD_ORTHO;
    EXPECT_EQ(press_right(ed, ed.traj->tail->pt[0], ed.traj->tail->pt[1], false, true, false).kind, GESTURE_FAIL);
    EXPECT_EQ(ed.pending, PEND_IDLE);
}

}  // namespace

// --- The check's walk ----------------------------------------------------------

namespace {

// The verdict and samples of a check made from the public walk
// (next_curve_sample), the walk the renderer and picking define.
edit_status walk_verdict(trajlist* t, std::vector<curve_sample>& samples)
{
    samples.clear();
    if (!std::isfinite(t->ulen))
        return EDIT_NOT_FINITE;
    for (const segtraj* n = t->head; n != nullptr; n = n->next) {
        if (!finite_segtraj(n))
            return EDIT_NOT_FINITE;
        for (const double* p : {static_cast<const double*>(n->pt), n->row(0)})
            if (!(std::fabs(p[0]) < PIXEL_LIMIT && std::fabs(p[1]) < PIXEL_LIMIT))
                return EDIT_OUT_OF_RANGE;
    }
    if (t->count < 2)
        return EDIT_OK;
    int hx = 0, hy = 0;
    if (!handle_pos(t->head, hx, hy) || !handle_pos(t->tail, hx, hy))
        return EDIT_OUT_OF_RANGE;
    curve_walk walk = start_curve_walk(t, 0);
    curve_sample s;
    while (next_curve_sample(walk, s)) {
        if (!(std::fabs(s.p[0]) < PIXEL_LIMIT && std::fabs(s.p[1]) < PIXEL_LIMIT))
            return EDIT_OUT_OF_RANGE;
        samples.push_back(s);
    }
    return EDIT_OK;
}

void expect_same_samples(const std::vector<curve_sample>& got, const std::vector<curve_sample>& want,
                         const std::string& where)
{
    ASSERT_EQ(got.size(), want.size()) << where;
    for (std::size_t i = 0; i < got.size(); ++i) {
        ASSERT_EQ(got[i].i, want[i].i) << where << " sample " << i;
        ASSERT_EQ(std::memcmp(&got[i].u, &want[i].u, sizeof(double)), 0) << where << " sample " << i;
        ASSERT_EQ(std::memcmp(got[i].p, want[i].p, sizeof got[i].p), 0) << where << " sample " << i;
        ASSERT_EQ(got[i].seg, want[i].seg) << where << " sample " << i;
    }
}

}  // namespace

// Random drags of documents with lines and an arc, in each family: after
// every step the samples the check left and its verdict are bit for bit
// those of the public walk, with the evaluation cursor where the walk leaves
// it; and so for the refused steps, whose check is made again on the
// trajectory the refused computation left.
TEST_F(Refusals, CheckWalksTheCurveAsThePublicWalkDoes)
{
    struct family {
        int cont_cmd;
        int n_option;  // -1: the default scheme
    };
    for (const family f : {family{CMD_C2, -1}, family{CMD_C3, 0}, family{CMD_C3, -1}, family{CMD_C3_SMOOTH, 9}}) {
        open_editor(ed);
        std::mt19937 gen(77 + f.cont_cmd);
        std::uniform_real_distribution<double> jitter(-25.0, 25.0);
        const int points = 40;
        for (int k = 0; k < points; ++k)
            ASSERT_EQ(add_tail(ed, 50.0 + 45.0 * k, 300.0 + 80.0 * std::sin(0.7 * k)), EDIT_OK);
        ASSERT_EQ(select_continuity(ed, f.cont_cmd), COMMAND_REDRAW);
        if (f.n_option >= 0)
            set_n_option(ed, f.n_option);
        ASSERT_EQ(toggle_line(ed, node(5)->pt[0], node(5)->pt[1]), EDIT_OK);
        ASSERT_EQ(toggle_circle(ed, node(20)->pt[0], node(20)->pt[1]), EDIT_OK);
        std::vector<curve_sample> want;
        std::vector<curve_sample> got;
        int samples_out = 0;
        for (int step = 0; step < 60; ++step) {
            const std::string where = "family " + std::to_string(f.cont_cmd) + " step " + std::to_string(step);
            segtraj* grabbed = node(1 + static_cast<int>(gen() % (points - 2)));
            ed.cur = grabbed;
            ASSERT_EQ(move_point(ed, grabbed->pt[0] + jitter(gen), grabbed->pt[1] + jitter(gen)), EDIT_OK) << where;
            const segtraj* cursor = ed.traj->cursor;
            ASSERT_EQ(walk_verdict(ed.traj, want), EDIT_OK) << where;
            EXPECT_EQ(cursor, ed.traj->cursor) << where;
            expect_same_samples(ed.samples, want, where);
            if (step % 10 != 9)
                continue;
            // A point far out, computed as a refused move computes it, and
            // checked before a snapshot puts the trajectory back: just inside
            // the drawable range, where the curve around it swings beyond.
            const editor_snapshot before = snap();
            grabbed->pt[0] = step % 20 == 9 ? 0.999 * PIXEL_LIMIT : 1e6;
            ASSERT_EQ(recalc_trajlist(ed.traj, ed.settings).status, CALC_OK) << where;
            const edit_status c = check_drawable_trajlist(ed.traj, got);
            cursor = ed.traj->cursor;
            EXPECT_EQ(c, walk_verdict(ed.traj, want)) << where;
            // a verdict reached in the walk: it had samples before the one out of range
            samples_out += c == EDIT_OUT_OF_RANGE && !want.empty();
            if (c == EDIT_OK) {
                EXPECT_EQ(cursor, ed.traj->cursor) << where;
                expect_same_samples(got, want, where);
            }
            restore_snapshot(ed, before);
        }
        EXPECT_GT(samples_out, 0) << f.cont_cmd;
    }
}
