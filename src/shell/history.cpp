// Steps of the work: undo and redo, unsaved changes, the last-session file.
#include <cstdio>
#include <filesystem>

#include "shell/shell.h"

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

void grey(int id, bool enabled)
{
    EnableMenuItem(shell().menu, UINT(id), MF_BYCOMMAND | (enabled ? MF_ENABLED : MF_GRAYED));
}

// After the work changed by a step, an undo or a redo.
void work_changed()
{
    show_step_commands();
    show_caption();
    write_session();
}

}  // namespace

void take_work_step(work_step& step)
{
    shell_state& sh = shell();
    take_snapshot(sh.ed, step.state);
    step.pos[0] = sh.pos_c1n1;
    step.pos[1] = sh.pos_cmuc;
    step.pos[2] = sh.pos_cliss;
}

void restore_work_step(const work_step& step)
{
    shell_state& sh = shell();
    restore_snapshot(sh.ed, step.state);
    sh.pos_c1n1 = step.pos[0];
    sh.pos_cmuc = step.pos[1];
    sh.pos_cliss = step.pos[2];
}

std::string work_text(const editor_state& ed)
{
    return text_of(document_of(ed), &ed);
}

void open_step()
{
    shell_state& sh = shell();
    if (sh.step_open || sh.ed.traj == nullptr)
        return;
    take_work_step(sh.step_before);
    sh.step_before_text = work_text(sh.ed);
    sh.step_open = true;
}

void close_step()
{
    shell_state& sh = shell();
    if (!sh.step_open)
        return;
    sh.step_open = false;
    if (sh.ed.traj == nullptr || sh.step_before_text == work_text(sh.ed))
        return;  // a refused edit or a mere selection
    sh.undo_steps.push_back(std::move(sh.step_before));
    sh.redo_steps.clear();
    work_changed();
}

namespace {

int command_depth = 0;

}  // namespace

command_step::command_step()
{
    if (command_depth++ == 0) {
        close_step();
        open_step();
    }
}

command_step::~command_step()
{
    if (--command_depth == 0)
        close_step();
}

namespace {

// Moves the work to the top of `from`, keeping the present work on `to`.
// The state comes back whole, then is recomputed once from what its
// computation started from, which gives it again bit for bit.
void swap_work(std::vector<work_step>& from, std::vector<work_step>& to)
{
    shell_state& sh = shell();
    close_step();
    if (from.empty() || sh.ed.traj == nullptr)
        return;
    work_step now;
    take_work_step(now);
    to.push_back(std::move(now));
    const work_step step = std::move(from.back());
    from.pop_back();
    restore_work_step(step);
    sh.ed.pending = PEND_IDLE;
    recalc_recorded(sh.ed);
    show_work();
    work_changed();
}

}  // namespace

void undo_step()
{
    swap_work(shell().undo_steps, shell().redo_steps);
}

void redo_step()
{
    swap_work(shell().redo_steps, shell().undo_steps);
}

void clear_steps()
{
    shell_state& sh = shell();
    sh.undo_steps.clear();
    sh.redo_steps.clear();
    sh.step_open = false;
    show_step_commands();
}

void show_step_commands()
{
    const shell_state& sh = shell();
    grey(CMD_UNDO, !sh.undo_steps.empty());
    grey(CMD_REDO, !sh.redo_steps.empty());
}

void write_session()
{
    shell_state& sh = shell();
    if (sh.ed.traj == nullptr)
        return;
    const std::string path = session_path();
    std::string reason;
    if (sh.ed.traj->count == 0) {
        // an empty work is no document: nothing to resume
        std::error_code ec;
        std::filesystem::remove(std::filesystem::path(path), ec);
        return;
    }
    calc_document d = document_of(sh.ed);
    d.editor.path = sh.doc_path;
    d.editor.modified = work_modified();
    std::error_code ec;
    std::filesystem::create_directories(std::filesystem::path(state_folder()), ec);
    if (write_file_atomically(path, write_document(d), reason) || sh.session_warned)
        return;
    // said once: the work goes on, only its copy for a crash is missing
    sh.session_warned = true;
    const std::string text = "La session ne peut pas être gardée dans « " + state_folder() + " » :\n" + reason +
                             ".\nEnregistrez votre travail avec « Enregistrer ».";
    MessageBoxA(sh.main, text.c_str(), "Orvanel", MB_OK | MB_ICONWARNING);
}
