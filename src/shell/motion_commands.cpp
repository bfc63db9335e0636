// The motion of the work in the program: the plan made off the interface
// thread after every recomputation, its time in the caption, the curve
// coloured by speed, the commands of the menu "Mouvement" and the export of
// the timed samples.
#include <cstdio>
#include <filesystem>

#include "shell/shell.h"
#include "work/motion_export.h"
#include "work/speed_colour.h"

namespace {

constexpr char motion_filter[] = "Mouvement CSV (*.csv)\0*.csv\0";

void command_export_motion()
{
    shell_state& sh = shell();
    close_step();
    if (sh.ed.traj->count < 2) {
        error_box("Il faut au moins deux points pour exporter un mouvement.", "Exporter le mouvement");
        return;
    }
    std::string text, reason;
    if (!motion_csv(document_of(sh.ed), text, reason)) {
        error_box("Le mouvement ne peut pas être exporté :\n" + shown_text(reason) + ".", "Exporter le mouvement");
        return;
    }
    DWORD index = 1;
    std::string initial = "mouvement.csv";
    if (!sh.doc_path.empty())
        initial = std::filesystem::path(sh.doc_path).replace_extension(".mouvement.csv").string();
    const std::string path = choose_file(true, "Exporter le mouvement", motion_filter, "csv", index, initial);
    if (path.empty())
        return;
    if (!write_file_atomically(path, text, reason, write_options{false, sh.save_hook}))
        error_box("Impossible d'exporter " + quoted_name(path) + " :\n" + shown_text(reason) + ".",
                  "Exporter le mouvement");
}

}  // namespace

void post_motion_planned()
{
    PostMessageA(shell().plan_window.load(), WM_MOTION_PLANNED, 0, 0);
}

bool planner_shown()
{
    const shell_state& sh = shell();
    return sh.speed_colour || (IsWindow(sh.profile) && IsWindowVisible(sh.profile));
}

void plan_in_background()
{
    shell_state& sh = shell();
    if (sh.ed.traj == nullptr || !IsWindow(sh.main))
        return;
    // a drag step is planned only when a plan is on view; the others wait for
    // the drag's end
    const int p = sh.ed.pending;
    const bool drag = p == PEND_POINT || p == PEND_START_TGT || p == PEND_END_TGT || p == PEND_PREC;
    sh.plan_deferred = drag && !planner_shown();
    if (!sh.plan_deferred)
        sh.planner.submit(sh.ed);
}

void show_motion_plan()
{
    shell_state& sh = shell();
    if (!sh.planner.take_plan(sh.plan))
        return;
    clear_profile_cursor();  // its values were the last plan's
    show_caption();
    if (sh.speed_colour)
        InvalidateRect(sh.main, nullptr, TRUE);
    if (IsWindow(sh.profile) && IsWindowVisible(sh.profile))
        InvalidateRect(sh.profile, nullptr, TRUE);
}

std::string motion_caption()
{
    const motion_plan& p = shell().plan;
    if (!p.made || p.report.status != MOTION_OK)
        return {};
    char buf[48];
    std::snprintf(buf, sizeof buf, " · durée %.3f s", p.result.time);
    return buf;
}

void draw_motion_overlay(surface& s)
{
    shell_state& sh = shell();
    if (sh.speed_colour)
        draw_speed_colours(sh.plan, sh.ed.view, s);
}

bool set_motion_limits(const motion_limits& lim)
{
    if (bad_motion_limit(lim) != nullptr)
        return false;
    const command_step step;
    shell().ed.motion = lim;
    invalidate_views();
    return true;
}

bool motion_command(int id)
{
    shell_state& sh = shell();
    switch (id) {
    case CMD_SPEED_COLOUR:
        sh.speed_colour = !sh.speed_colour;
        CheckMenuItem(sh.menu, UINT(id), MF_BYCOMMAND | (sh.speed_colour ? MF_CHECKED : MF_UNCHECKED));
        InvalidateRect(sh.main, nullptr, TRUE);
        return true;
    case CMD_LIMITS: command_limits(); return true;
    case CMD_PROFILE: show_profile(); return true;
    case CMD_EXPORT_MOTION: command_export_motion(); return true;
    default: return false;
    }
}
