// The scheme dialog: C3 degree schemes for two, three and more segments,
// and the weights C1N1, Cmuc and Cliss on two scroll bars.
#include <cmath>
#include <cstdio>

#include "shell/shell.h"

namespace {

int clamp_pos(double p)
{
    if (!(p > 0.0))  // also a value that is not a number
        return 0;
    if (p > SCROLL_MAX)
        return SCROLL_MAX;
    return int(p);
}

bool bar_shows_c1n1(int n_radio)
{
    return n_radio == IDC_N_656MINC || n_radio == IDC_N_656MINL;
}

bool bar_shows_cmuc(int n_radio)
{
    return n_radio >= IDC_N_6MINLC && n_radio <= IDC_N_LAST;
}

void set_text(int id, double v)
{
    SetDlgItemTextA(shell().dialog, id, format_weight(v).c_str());
}

void show(HWND control, bool visible)
{
    ShowWindow(control, visible ? SW_SHOW : SW_HIDE);
}

void show_cliss_bar()
{
    shell_state& sh = shell();
    SetScrollPos(sh.cliss_bar, SB_CTL, sh.pos_cliss, TRUE);
    set_text(IDC_CLISS_VALUE, family_cliss(sh.ed));
    show(sh.cliss_bar, true);
    show(sh.cliss_label, true);
    show(sh.cliss_value, true);
}

void redraw_main()
{
    shell_recalc();
    invalidate_views();
}

INT_PTR init_dialog(HWND dlg)
{
    shell_state& sh = shell();
    editor_state& ed = sh.ed;
    set_bi_option(ed, 1);
    CheckRadioButton(dlg, IDC_BI_N, IDC_BI_65, IDC_BI_56);
    set_tri_option(ed, 2);
    CheckRadioButton(dlg, IDC_TRI_N, IDC_TRI_645, IDC_TRI_555);
    set_n_option(ed, ed.n_radio - IDC_N_FIRST);
    CheckRadioButton(dlg, IDC_N_FIRST, IDC_N_LAST, ed.n_radio);
    sh.weight_value = GetDlgItem(dlg, IDC_WEIGHT_VALUE);
    sh.weight_bar = GetDlgItem(dlg, IDC_WEIGHT_BAR);
    sh.weight_label = GetDlgItem(dlg, IDC_WEIGHT_LABEL);
    sh.cliss_label = GetDlgItem(dlg, IDC_CLISS_LABEL);
    sh.cliss_bar = GetDlgItem(dlg, IDC_CLISS_BAR);
    sh.cliss_value = GetDlgItem(dlg, IDC_CLISS_VALUE);
    SetScrollRange(sh.weight_bar, SB_CTL, 0, SCROLL_MAX, FALSE);
    SetScrollRange(sh.cliss_bar, SB_CTL, 0, SCROLL_MAX, FALSE);
    sh.pos_c1n1 = pos_from_c1n1(ed.c1n1);
    sh.pos_cmuc = pos_from_unit(ed.cmuc);
    sh.pos_cliss = pos_from_unit(family_cliss(ed));
    show_weight_bars(dlg);
    return 0;
}

// A scheme chosen under a C2 type first switches to the C3 type of the same
// family; the main window then sends the N-scheme back here, which
// recomputes once.
INT_PTR command(int id)
{
    shell_state& sh = shell();
    editor_state& ed = sh.ed;
    if (id >= IDC_BI_N && id <= IDC_TRI_645) {
        if (id <= IDC_BI_65)
            set_bi_option(ed, id - IDC_BI_N);
        else
            set_tri_option(ed, id - IDC_TRI_N);
        if (command_is_c2(ed.cont_cmd)) {
            SendMessageA(sh.main, WM_COMMAND, WPARAM(c3_command_of(ed.cont_cmd)), 0);
            return 0;
        }
        redraw_main();
        return 1;
    }
    if (id >= IDC_N_FIRST && id <= IDC_N_LAST) {
        ed.n_radio = id;
        if (id < IDC_N_6MINLC && command_takes_mixed_only(ed.cont_cmd)) {
            // only the mixed schemes work in C3 smoothing and C3 tolerance
            SendMessageA(sh.main, WM_COMMAND, CMD_C3, 0);
            return 0;
        }
        if (command_is_c2(ed.cont_cmd)) {
            SendMessageA(sh.main, WM_COMMAND, WPARAM(c3_command_of(ed.cont_cmd)), 0);
            return 0;
        }
        show_weight_bars(sh.dialog);
        set_n_option(ed, ed.n_radio - IDC_N_FIRST);
        redraw_main();
        return 1;
    }
    if (id == CMD_SHOW_CLISS) {
        show_cliss_bar();
        return 1;
    }
    return 0;
}

INT_PTR vscroll(WPARAM wparam, LPARAM lparam)
{
    shell_state& sh = shell();
    editor_state& ed = sh.ed;
    const HWND bar = reinterpret_cast<HWND>(lparam);
    int* pos = nullptr;
    if (bar != nullptr && bar == sh.weight_bar) {
        if (bar_shows_c1n1(ed.n_radio))
            pos = &sh.pos_c1n1;
        else if (bar_shows_cmuc(ed.n_radio))
            pos = &sh.pos_cmuc;
        else
            return 0;
    } else if (bar != nullptr && bar == sh.cliss_bar) {
        pos = &sh.pos_cliss;
    } else {
        return 0;
    }
    double p = *pos;
    switch (LOWORD(wparam)) {
    case SB_LINEUP: p -= 1; break;
    case SB_LINEDOWN: p += 1; break;
    case SB_PAGEUP: p -= SCROLL_PAGE; break;
    case SB_PAGEDOWN: p += SCROLL_PAGE; break;
    case SB_THUMBPOSITION:
    case SB_THUMBTRACK: p = HIWORD(wparam); break;
    case SB_TOP: p = 0; break;
    case SB_BOTTOM: p = SCROLL_MAX; break;
    default: return 0;
    }
    const int np = clamp_pos(p);
    if (np == *pos)
        return 1;
    *pos = np;
    SetScrollPos(bar, SB_CTL, np, TRUE);
    if (pos == &sh.pos_c1n1) {
        ed.c1n1 = c1n1_from_pos(np);
        set_text(IDC_WEIGHT_VALUE, ed.c1n1);
        set_c1n1(ed, ed.c1n1);
    } else if (pos == &sh.pos_cmuc) {
        ed.cmuc = unit_from_pos(np);
        set_text(IDC_WEIGHT_VALUE, ed.cmuc);
        set_cmuc(ed, ed.cmuc);
    } else {
        const double v = unit_from_pos(np);
        family_cliss(ed) = v;
        set_text(IDC_CLISS_VALUE, v);
        set_cliss(ed, v);
    }
    redraw_main();
    return 1;
}

}  // namespace

double c1n1_from_pos(int p)
{
    return 0.0001 * std::pow(10.0, p / 4000.0);
}

int pos_from_c1n1(double c1n1)
{
    return clamp_pos(std::floor(std::log10(c1n1 / 0.0001) * 4000));
}

double unit_from_pos(int p)
{
    return p / 32000.0;
}

int pos_from_unit(double v)
{
    return clamp_pos(std::floor(32000 * v + 0.5));
}

std::string format_weight(double v)
{
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.4lf", v);
    return buf;
}

void show_weight_bars(HWND dlg)
{
    shell_state& sh = shell();
    const editor_state& ed = sh.ed;
    const bool c1n1 = bar_shows_c1n1(ed.n_radio);
    const bool cmuc = bar_shows_cmuc(ed.n_radio);
    if (c1n1 || cmuc) {
        SetScrollPos(sh.weight_bar, SB_CTL, c1n1 ? sh.pos_c1n1 : sh.pos_cmuc, TRUE);
        set_text(IDC_WEIGHT_VALUE, c1n1 ? ed.c1n1 : ed.cmuc);
        SetDlgItemTextA(dlg, IDC_WEIGHT_LABEL, c1n1 ? "C1N1" : "Cmuc");
    }
    show(sh.weight_bar, c1n1 || cmuc);
    show(sh.weight_label, c1n1 || cmuc);
    show(sh.weight_value, c1n1 || cmuc);
    // Cliss weighs the radii of the smoothing types only; the tolerance
    // types take them as bounds.
    if (ed.cont_cmd == CMD_C2_SMOOTH || ed.cont_cmd == CMD_C3_SMOOTH) {
        show_cliss_bar();
    } else {
        show(sh.cliss_bar, false);
        show(sh.cliss_label, false);
        show(sh.cliss_value, false);
    }
}

INT_PTR CALLBACK scheme_dlg_proc(HWND dlg, UINT msg, WPARAM wparam, LPARAM lparam)
{
    switch (msg) {
    case WM_INITDIALOG: shell().dialog = dlg; return init_dialog(dlg);
    case WM_COMMAND: {
        const command_step step;
        begin_change();
        const INT_PTR r = command(LOWORD(wparam));
        end_change();
        return r;
    }
    case WM_VSCROLL: {
        // one movement of a bar, however many positions, is one step
        if (LOWORD(wparam) == SB_ENDSCROLL) {
            close_step();
            return 0;
        }
        open_step();
        begin_change();
        const INT_PTR r = vscroll(wparam, lparam);
        end_change();
        return r;
    }
    default: return 0;
    }
}
