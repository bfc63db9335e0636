// Steps of the work: undo and redo, and the texts of a work.
#include "work/history.h"

#include <utility>

#include "document/calc_document.h"
#include "work/work_document.h"

namespace {

// What tells two works apart: the document of what is on the screen (the
// types and tangents the last computation left rather than those it started
// from, so that recomputing the same input changes nothing), without the
// current point or constraints picked for the next computation.
std::string text_of(calc_document d, const editor_state* ed)
{
    if (ed != nullptr) {
        int i = 0;
        for (const segtraj* n = ed->traj->head; n != nullptr; n = n->next, ++i)
            d.request.types[std::size_t(i)] = n->type;
        if (ed->traj->head != nullptr)
            for (std::size_t j = 0; j < 2; ++j) {
                d.request.start_tangent[j] = ed->traj->head->row(1)[j];
                d.request.end_tangent[j] = ed->traj->tail->row(1)[j];
            }
    }
    d.editor.current = -1;
    d.editor.codes_given = false;
    d.editor.path.clear();
    d.editor.modified = false;
    return write_document(d);
}

}  // namespace

std::string work_text(const editor_state& ed)
{
    return text_of(document_of(ed), &ed);
}

void open_history_step(work_history& h, const editor_state& ed, work_step before)
{
    if (h.step_open || ed.traj == nullptr)
        return;
    h.step_before = std::move(before);
    h.step_before_text = work_text(ed);
    h.step_open = true;
}

bool close_history_step(work_history& h, const editor_state& ed)
{
    if (!h.step_open)
        return false;
    h.step_open = false;
    if (ed.traj == nullptr || h.step_before_text == work_text(ed))
        return false;  // a refused edit or a mere selection
    h.undo_steps.push_back(std::move(h.step_before));
    h.redo_steps.clear();
    return true;
}

bool swap_history_step(std::vector<work_step>& from, std::vector<work_step>& to, work_step now, work_step& back)
{
    if (from.empty())
        return false;
    to.push_back(std::move(now));
    back = std::move(from.back());
    from.pop_back();
    return true;
}

void clear_history(work_history& h)
{
    h.undo_steps.clear();
    h.redo_steps.clear();
    h.step_open = false;
}

std::string session_text(const editor_state& ed, const std::string& doc_path, bool modified)
{
    calc_document d = document_of(ed);
    d.editor.path = doc_path;
    d.editor.modified = modified;
    return write_document(d);
}
