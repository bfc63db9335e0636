// The work's arc-length table, built again after each change from what the
// last build integrated, against a fresh build of the same trajectory: bit
// for bit, through drags (cold and warm), type toggles, deletions and
// additions at both ends, in every continuity type that moves points or not.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "editor/editor.h"
#include "eval/eval.h"
#include "shell/arc_memo.h"

namespace {

struct table {
    std::vector<double> s0, slen, arc;  // arc: every panel's u and s in order
    double total = 0.0;
};

table table_of(const trajlist* t, double total)
{
    table r;
    r.total = total;
    for (const segtraj* n = t->head; n != t->tail; n = n->next) {
        r.s0.push_back(n->s0);
        r.slen.push_back(n->slen);
        for (const arc_panel& p : n->arc) {
            r.arc.push_back(p.u);
            r.arc.push_back(p.s);
        }
        r.arc.push_back(-1.0);  // the end of a segment's panels
    }
    return r;
}

bool same_bits(const std::vector<double>& a, const std::vector<double>& b)
{
    return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(double)) == 0;
}

// The memo's build, then a fresh one over it.
void expect_fresh(editor_state& ed, arc_memo& memo, const std::string& what)
{
    const table reused = table_of(ed.traj, gens_trajlist_memo(ed.traj, memo));
    const table fresh = table_of(ed.traj, gens_trajlist(ed.traj));
    EXPECT_EQ(std::memcmp(&reused.total, &fresh.total, sizeof(double)), 0) << what << ": " << reused.total;
    EXPECT_TRUE(same_bits(reused.s0, fresh.s0)) << what;
    EXPECT_TRUE(same_bits(reused.slen, fresh.slen)) << what;
    EXPECT_TRUE(same_bits(reused.arc, fresh.arc)) << what;
    EXPECT_GT(fresh.total, 0.0) << what;
}

// Drags the point at (x, y) by (dx, dy) in steps pixels, checking the table
// after every step and after the release.
void drag(editor_state& ed, arc_memo& memo, double x, double y, double dx, double dy, int steps,
          const std::string& what)
{
    ASSERT_NE(press_left(ed, x, y, false, false, false).kind, GESTURE_FAIL) << what;
    for (int k = 1; k <= steps; ++k) {
        pointer_move(ed, x + dx * k / steps, y + dy * k / steps);
        expect_fresh(ed, memo, what + " step " + std::to_string(k));
    }
    button_release(ed);
    expect_fresh(ed, memo, what + " released");
}

}  // namespace

TEST(ArcMemo, RebuiltTableEqualsAFreshBuildAfterEveryKindOfChange)
{
    for (int cont : {CMD_C2, CMD_C2_SMOOTH, CMD_C3, CMD_C3_SMOOTH}) {
        const std::string what = "continuity " + std::to_string(cont);
        editor_state ed;
        open_editor(ed);
        select_continuity(ed, cont);
        // a zigzag of 40 points; precision radii for the smoothing types
        for (int i = 0; i < 40; ++i) {
            ASSERT_EQ(add_tail(ed, 40.0 + 25.0 * i, i % 2 == 0 ? 100.0 : 160.0 + 3.0 * i), EDIT_OK) << what;
            ed.traj->tail->prec = 4.0;
        }
        arc_memo memo;
        expect_fresh(ed, memo, what + " first build");
        // a line and an arc among the polynomial segments
        ASSERT_EQ(toggle_line(ed, 40.0 + 25.0 * 10, 100.0), EDIT_OK) << what;
        expect_fresh(ed, memo, what + " line");
        ASSERT_EQ(toggle_circle(ed, 40.0 + 25.0 * 21, 160.0 + 63.0), EDIT_OK) << what;
        expect_fresh(ed, memo, what + " arc");
        drag(ed, memo, 40.0 + 25.0 * 30, 100.0, 7.0, 30.0, 4, what + " inner drag");
        drag(ed, memo, 40.0, 100.0, -20.0, 15.0, 3, what + " first point");
        drag(ed, memo, 40.0 + 25.0 * 39, 160.0 + 117.0, 12.0, -40.0, 3, what + " last point");
        double x = 40.0 + 25.0 * 20, y = 100.0;
        ASSERT_EQ(delete_point(ed, x, y), EDIT_OK) << what;
        expect_fresh(ed, memo, what + " deleted");
        ASSERT_EQ(add_head(ed, 10.0, 60.0), EDIT_OK) << what;
        expect_fresh(ed, memo, what + " head added");
        ASSERT_EQ(add_tail(ed, 1100.0, 300.0), EDIT_OK) << what;
        expect_fresh(ed, memo, what + " tail added");
        close_editor(ed);
    }
}
