// Steps of the work in the program: undo and redo through the menu, the
// last-session file.
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <utility>

#include "shell/shell.h"

namespace {

void grey(int id, bool enabled)
{
    EnableMenuItem(shell().menu, UINT(id), MF_BYCOMMAND | (enabled ? MF_ENABLED : MF_GRAYED));
}

// After the work changed by a step, an undo or a redo. Whether it has
// unsaved changes is found once: for a large work that compares long texts.
void work_changed()
{
    show_step_commands();
    const bool modified = work_modified();
    show_caption(modified);
    write_session(modified);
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

namespace {

// The session as this run writes it; ended at the end of the run.
void hand_session_over(bool ended, bool modified)
{
    shell_state& sh = shell();
    if (sh.ed.traj == nullptr || sh.session_file.empty())
        return;
    if (sh.ed.traj->count == 0) {
        // an empty work is no document: nothing to resume
        sh.session_out.remove(sh.session_file);
        return;
    }
    std::string problem;
    std::error_code ec;
    std::filesystem::create_directories(std::filesystem::path(sessions_folder()), ec);
    if (ec) {
        problem = errno_reason(ec.value());
    } else {
        session_info h;
        h.time_ms = session_clock_ms();
        h.points = sh.ed.traj->count;
        h.doc_path = sh.doc_path;
        h.modified = modified;
        h.ended = ended;
        h.pid = process_id();
        // the writer takes a copy and makes its text: the interface goes on at once
        sh.session_out.submit(sh.session_file, h, session_document(sh.ed, sh.doc_path, h.modified));
        problem = sh.session_out.take_failure();
    }
    if (problem.empty() || sh.session_warned)
        return;
    // said once: the work goes on, only its copy for a crash is missing
    sh.session_warned = true;
    const std::string message = "La session ne peut pas être gardée dans " + quoted(state_folder()) + " :\n" +
                                shown_text(problem) + ".\nEnregistrez votre travail avec " + quoted("Enregistrer") +
                                ".";
    MessageBoxA(sh.main, message.c_str(), "Orvanel", MB_OK | MB_ICONWARNING);
}

}  // namespace

void write_session()
{
    write_session(work_modified());
}

void write_session(bool modified)
{
    hand_session_over(false, modified);
}

void flush_session()
{
    shell().session_out.flush();
}

void end_session()
{
    hand_session_over(true, work_modified());
    flush_session();
}
