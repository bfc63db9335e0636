// The work as a document: written, read back and computed by orvanel-calc,
// it is the same trajectory to the last bit.
#include <gtest/gtest.h>

#include "editor_compare.h"
#include "random_edits.h"
#include "shell/shell.h"

namespace {

// Saves the work as text, reads it back into a fresh editor.
void reopen(const editor_state& ed, editor_state& back)
{
    load_document(back, read_document(write_document(document_of(ed))));
}

TEST(document, random_work_saved_and_reopened_is_the_same_bit_for_bit)
{
    editor_state ed;
    open_editor(ed);
    edit_rng rng{20261222};
    for (int step = 0; step < 1500; ++step) {
        const std::string what = random_edit(ed, rng);
        if (ed.traj->count == 0)
            continue;  // an empty work is no document
        editor_state back;
        reopen(ed, back);
        const std::string diff = editor_difference(ed, back);
        ASSERT_EQ(diff, "") << "step " << step << " (" << what << ")";
    }
}

}  // namespace
