// The editor's reference as a document: saved and reopened it is the same
// reference, and computed as the document's compared settings it is the
// reference the editor draws, to the last bit.
#include <gtest/gtest.h>

#include <string>

#include "request/calc_request.h"
#include "support/editor_compare.h"
#include "support/random_edits.h"
#include "work/work_document.h"

namespace {

calc_settings random_settings(edit_rng& rng)
{
    calc_settings s;
    s.cont_type = CONT_C2 + rng.below(4);
    s.start_code = CONS_ZEROCURV + rng.below(3);
    s.end_code = CONS_ZEROCURV + rng.below(3);
    s.bi_option = rng.below(3);
    s.tri_option = rng.below(4);
    s.n_option = rng.below(11);
    s.cliss = rng.below(1001) / 1000.0;
    return s;
}

TEST(Reference, FollowsEveryEditAsTheToolComputesTheSavedDocument)
{
    editor_state ed;
    open_editor(ed);
    edit_rng rng{20261225};
    int compared = 0;
    for (int step = 0; step < 1500; ++step) {
        std::string what;
        if (rng.below(15) == 0) {
            const calc_settings s = random_settings(rng);
            set_reference(ed, s);
            what = "reference";
        } else if (rng.below(40) == 0) {
            clear_reference(ed);
            what = "no reference";
        } else {
            what = random_edit(ed, rng);
        }
        if (ed.traj->count == 0)
            continue;
        SCOPED_TRACE("step " + std::to_string(step) + " (" + what + ")");
        const calc_document doc = document_of(ed);
        ASSERT_EQ(doc.request.compare.size(), ed.reference_on ? 1u : 0u);

        // Saved and reopened: the same reference and the same trajectory.
        editor_state back;
        load_document(back, read_document(write_document(doc)));
        ASSERT_EQ(back.reference_on, ed.reference_on);
        ASSERT_EQ(back.reference_ok, ed.reference_ok);
        if (ed.reference_ok) {
            ASSERT_EQ(editor_difference(copy_traj(ed.reference), copy_traj(back.reference)), "");
            ASSERT_TRUE(same_bits(back.reference_distance.distance, ed.reference_distance.distance));
        }
        if (!ed.reference_ok || ed.traj->count < 2)
            continue;
        // The document's compared settings, computed by the tool's
        // computation: the reference on the screen and its distance.
        request_result res = run_request(doc.request);
        ASSERT_EQ(res.compare.size(), 1u);
        ASSERT_EQ(editor_difference(copy_traj(ed.reference), copy_traj(res.compare[0].res.traj.get())), "");
        ASSERT_TRUE(same_bits(res.compare[0].distance.distance, ed.reference_distance.distance));
        ++compared;
    }
    EXPECT_GT(compared, 300);
}

}  // namespace
