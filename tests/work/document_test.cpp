// The work as a document: written, read back and computed by orvanel-calc,
// it is the same trajectory to the last bit.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <unistd.h>

#include "support/editor_compare.h"
#include "support/random_edits.h"
#include "work/work_document.h"

namespace {

// Saves the work as text, reads it back into a fresh editor.
void reopen(const editor_state& ed, editor_state& back)
{
    // Goes through the full text form, so a number that loses a bit in writing or reading shows up
    // in the comparison.
    load_document(back, read_document(write_document(document_of(ed))));
}

TEST(Document, RandomWorkSavedAndReopenedIsTheSameBitForBit)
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

namespace {

// Runs orvanel-calc on the file and returns all it printed, standard error included, so the tool's
// own message appears in the failure. A non-zero exit is recorded as a failure but the text is
// still returned. When the process cannot be started the result is empty, and parsing it in the
// caller throws.
std::string run_calc(const std::string& file)
{
    std::string out;
    FILE* p = popen((std::string(ORVANEL_CALC_PATH) + " " + file + " 2>&1").c_str(), "r");
    if (p == nullptr)
        return out;
    char buf[4096];
    for (std::size_t n; (n = fread(buf, 1, sizeof buf, p)) > 0;)
        out.append(buf, n);
    EXPECT_EQ(pclose(p), 0) << out;
    return out;
}

// The nodes orvanel-calc prints against the editor's trajectory.
std::string calc_difference(const editor_state& ed, const nlohmann::json& out)
{
    const trajlist* t = ed.traj;
    // With fewer than two points there is no curve to compare: ulen, u0 and len are skipped, and
    // row_holds_value is told so for the coefficients.
    const bool computed = t->count >= 2;
    if (out["nodes"].size() != std::size_t(t->count))
        return "node count";
    if (computed && !same_bits(out["ulen"].get<double>(), t->ulen))
        return "ulen";
    int i = 0;
    for (const segtraj* n = t->head; n != nullptr; n = n->next, ++i) {
        const nlohmann::json& o = out["nodes"][std::size_t(i)];
        const std::string node = "node " + std::to_string(i) + ": ";
        if (o["type"].get<int>() != n->type)
            return node + "type";
        // The last node starts no segment, so its u0 and len are left out.
        if (n->next != nullptr && computed &&
            (!same_bits(o["u0"].get<double>(), n->u0) || !same_bits(o["len"].get<double>(), n->len)))
            return node + "u0 or len";
        for (int r = 0; r < COEF_ROWS; ++r)
            for (int j = 0; j < 2; ++j)
                if (row_holds_value(n, r, computed) &&
                    !same_bits(o["coef"][std::size_t(r)][std::size_t(j)].get<double>(), n->row(r)[j]))
                    return node + "row " + std::to_string(r);
    }
    return {};
}

TEST(Document, SavedWorkComputedByOrvanelCalcIsTheTrajectoryOnTheScreen)
{
    editor_state ed;
    open_editor(ed);
    edit_rng rng{7};
    // The process id keeps concurrent runs of the suite from sharing the file.
    const std::string file = testing::TempDir() + "orvanel-document-test-" + std::to_string(getpid()) + ".json";
    int checked = 0;
    for (int step = 0; step < 600; ++step) {
        const std::string what = random_edit(ed, rng);
        // Keeps steps 19, 39, up to 599, each of which starts the tool once.
        if (step % 20 != 19 || ed.traj->count == 0)
            continue;
        {
            // The inner block closes the stream before the tool starts; otherwise it could read a
            // file whose last part is still buffered.
            std::ofstream f(file, std::ios::binary);
            f << write_document(document_of(ed));
        }
        const nlohmann::json out = nlohmann::json::parse(run_calc(file));
        ASSERT_EQ(calc_difference(ed, out), "") << "step " << step << " (" << what << ")";
        ++checked;
    }
    // 600 steps / 20 = 30, so this also fails if the work was empty at one of the sampled steps.
    EXPECT_EQ(checked, 30);
    std::remove(file.c_str());
}

}  // namespace
