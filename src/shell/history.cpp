// Steps of the work in the program: undo and redo through the menu, the
// last-session file.
#include <cstdio>
#include <filesystem>
#include <utility>

#include "shell/shell.h"

namespace {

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

void open_step()
{
    shell_state& sh = shell();
    if (sh.history.step_open || sh.ed.traj == nullptr)
        return;
    work_step before;
    take_work_step(before);
    open_history_step(sh.history, sh.ed, std::move(before));
}

void close_step()
{
    shell_state& sh = shell();
    if (close_history_step(sh.history, sh.ed))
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
    work_step step;
    swap_history_step(from, to, std::move(now), step);
    restore_work_step(step);
    sh.ed.pending = PEND_IDLE;
    recalc_recorded(sh.ed);
    show_work();
    work_changed();
}

}  // namespace

void undo_step()
{
    swap_work(shell().history.undo_steps, shell().history.redo_steps);
}

void redo_step()
{
    swap_work(shell().history.redo_steps, shell().history.undo_steps);
}

void clear_steps()
{
    shell_state& sh = shell();
    clear_history(sh.history);
    show_step_commands();
}

void show_step_commands()
{
    const shell_state& sh = shell();
    grey(CMD_UNDO, !sh.history.undo_steps.empty());
    grey(CMD_REDO, !sh.history.redo_steps.empty());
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
    const std::string text = session_text(sh.ed, sh.doc_path, work_modified());
    std::error_code ec;
    std::filesystem::create_directories(std::filesystem::path(state_folder()), ec);
    if (write_file_atomically(path, text, reason, sh.save_hook) || sh.session_warned)
        return;
    // said once: the work goes on, only its copy for a crash is missing
    sh.session_warned = true;
    const std::string message = "La session ne peut pas être gardée dans « " + state_folder() + " » :\n" + reason +
                                ".\nEnregistrez votre travail avec « Enregistrer ».";
    MessageBoxA(sh.main, message.c_str(), "Orvanel", MB_OK | MB_ICONWARNING);
}
