// The scheme dialog: C3 degree schemes for two, three and more segments,
// and the weights C1N1, Cmuc and Cliss on two scroll bars.
#include <cmath>
#include <cstdio>

#include "shell/shell.h"

namespace {

// Runs the scheme dialog and keeps its radio buttons, its scroll bars and the editor state in
// step. scheme_dlg_proc brackets a command or bar movement with begin_change and end_change; in
// between, command or vscroll stores the choice and recalculates through redraw_main. A weight is
// held twice, as a bar position in the shell state and as a value in the editor state, and the
// conversion functions link the two. show_scheme_weights and scroll_scheme_weights work on the
// dialog handle and scheme_weights passed in, not on the shell state.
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
    // A range test, so it relies on the ids from IDC_N_6MINLC to IDC_N_LAST being consecutive.
    return n_radio >= IDC_N_6MINLC && n_radio <= IDC_N_LAST;
}

void set_text(HWND dlg, int id, double v)
{
    SetDlgItemTextA(dlg, id, format_weight(v).c_str());
}

void show(HWND dlg, int id, bool visible)
{
    ShowWindow(GetDlgItem(dlg, id), visible ? SW_SHOW : SW_HIDE);
}

void show_cliss(HWND dlg, int pos, double cliss)
{
    SetScrollPos(GetDlgItem(dlg, IDC_CLISS_BAR), SB_CTL, pos, TRUE);
    set_text(dlg, IDC_CLISS_VALUE, cliss);
    show(dlg, IDC_CLISS_BAR, true);
    show(dlg, IDC_CLISS_LABEL, true);
    show(dlg, IDC_CLISS_VALUE, true);
}

// Shows the Cliss bar whatever the continuity type, unlike show_scheme_weights.
void show_cliss_bar()
{
    shell_state& sh = shell();
    show_cliss(sh.dialog, sh.pos_cliss, family_cliss(sh.ed));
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
    // The two- and three-segment choices start from fixed options each time the dialog opens,
    // whereas the N-segment choice comes from ed.n_radio.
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
    // The ranges come before show_weight_bars, because Windows limits a scroll position to the
    // range set at that time.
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
    const int cont_cmd = continuity_for_scheme(ed.cont_cmd, id);
    if (id >= IDC_BI_N && id <= IDC_TRI_645) {
        if (id <= IDC_BI_65)
            set_bi_option(ed, id - IDC_BI_N);
        else
            set_tri_option(ed, id - IDC_TRI_N);
        if (cont_cmd != ed.cont_cmd) {
            SendMessageA(sh.main, WM_COMMAND, WPARAM(cont_cmd), 0);
            return 0;
        }
        redraw_main();
        return 1;
    }
    if (id >= IDC_N_FIRST && id <= IDC_N_LAST) {
        // Stored before the message goes out, so the command that comes back finds the new choice.
        ed.n_radio = id;
        if (cont_cmd != ed.cont_cmd) {
            SendMessageA(sh.main, WM_COMMAND, WPARAM(cont_cmd), 0);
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
    // A working copy: scroll_scheme_weights changes one position and its value in it, and the
    // comparisons below tell which weight has to be written back.
    scheme_weights w{ed.cont_cmd, ed.n_radio, ed.c1n1, ed.cmuc, family_cliss(ed), sh.pos_c1n1, sh.pos_cmuc,
                     sh.pos_cliss};
    const scroll_result r = scroll_scheme_weights(sh.dialog, w, wparam, lparam);
    if (r != SCROLL_MOVED)
        return r == SCROLL_SAME ? 1 : 0;
    if (w.pos_c1n1 != sh.pos_c1n1) {
        sh.pos_c1n1 = w.pos_c1n1;
        ed.c1n1 = w.c1n1;
        set_c1n1(ed, ed.c1n1);
    } else if (w.pos_cmuc != sh.pos_cmuc) {
        sh.pos_cmuc = w.pos_cmuc;
        ed.cmuc = w.cmuc;
        set_cmuc(ed, ed.cmuc);
    } else {
        sh.pos_cliss = w.pos_cliss;
        family_cliss(ed) = w.cliss;
        set_cliss(ed, w.cliss);
    }
    redraw_main();
    return 1;
}

bool scrolled_position(WPARAM wparam, int& pos)
{
    double p = pos;
    switch (LOWORD(wparam)) {
    case SB_LINEUP: p -= 1; break;
    case SB_LINEDOWN: p += 1; break;
    case SB_PAGEUP: p -= SCROLL_PAGE; break;
    case SB_PAGEDOWN: p += SCROLL_PAGE; break;
    case SB_THUMBPOSITION:
    // HIWORD holds 16 bits, so a dragged position arrives as 0 to 65535 before clamp_pos limits
    // it.
    case SB_THUMBTRACK: p = HIWORD(wparam); break;
    case SB_TOP: p = 0; break;
    case SB_BOTTOM: p = SCROLL_MAX; break;
    default: return false;
    }
    pos = clamp_pos(p);
    return true;
}

}  // namespace

// Logarithmic scale of 4000 positions to a factor of ten: 0 gives 0.0001, 16000 gives 1 and 32000
// gives 10000.
double c1n1_from_pos(int p)
{
    return 0.0001 * std::pow(10.0, p / 4000.0);
}

// Inverse of c1n1_from_pos: 1 gives log10(10000) * 4000 = 16000. For zero the logarithm is minus
// infinity and for a negative value not a number; clamp_pos turns both into 0.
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
    // Adding 0.5 rounds to the nearest position, so a value made by unit_from_pos returns to its
    // own position; 0.25 gives 8000.
    return clamp_pos(std::floor(32000 * v + 0.5));
}

std::string format_weight(double v)
{
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.4lf", v);
    return buf;
}

// Gives the continuity type to use with scheme id. An id outside both radio ranges leaves the type
// alone. An N-scheme below IDC_N_6MINLC under a type that takes mixed schemes only falls back to
// CMD_C3; this is tested first, since the last line would stay in the same family.
int continuity_for_scheme(int cont_cmd, int id)
{
    const bool n_scheme = id >= IDC_N_FIRST && id <= IDC_N_LAST;
    if (!n_scheme && !(id >= IDC_BI_N && id <= IDC_TRI_645))
        return cont_cmd;
    // only the mixed schemes work in C3 smoothing and C3 tolerance
    if (n_scheme && id < IDC_N_6MINLC && command_takes_mixed_only(cont_cmd))
        return CMD_C3;
    return command_is_c2(cont_cmd) ? c3_command_of(cont_cmd) : cont_cmd;
}

void show_scheme_weights(HWND dlg, const scheme_weights& w)
{
    const bool c1n1 = bar_shows_c1n1(w.n_radio);
    const bool cmuc = bar_shows_cmuc(w.n_radio);
    if (c1n1 || cmuc) {
        SetScrollPos(GetDlgItem(dlg, IDC_WEIGHT_BAR), SB_CTL, c1n1 ? w.pos_c1n1 : w.pos_cmuc, TRUE);
        set_text(dlg, IDC_WEIGHT_VALUE, c1n1 ? w.c1n1 : w.cmuc);
        SetDlgItemTextA(dlg, IDC_WEIGHT_LABEL, c1n1 ? "C1N1" : "Cmuc");
    }
    show(dlg, IDC_WEIGHT_BAR, c1n1 || cmuc);
    show(dlg, IDC_WEIGHT_LABEL, c1n1 || cmuc);
    show(dlg, IDC_WEIGHT_VALUE, c1n1 || cmuc);
    // Cliss weighs the radii of the smoothing types only; the tolerance
    // types take them as bounds.
    if (w.cont_cmd == CMD_C2_SMOOTH || w.cont_cmd == CMD_C3_SMOOTH) {
        show_cliss(dlg, w.pos_cliss, w.cliss);
    } else {
        show(dlg, IDC_CLISS_BAR, false);
        show(dlg, IDC_CLISS_LABEL, false);
        show(dlg, IDC_CLISS_VALUE, false);
    }
}

scroll_result scroll_scheme_weights(HWND dlg, scheme_weights& w, WPARAM wparam, LPARAM lparam)
{
    const HWND bar = reinterpret_cast<HWND>(lparam);
    // Points at the position inside w that the bar controls, and later tells which value to
    // recompute.
    int* pos = nullptr;
    // The null test keeps a message without a bar from matching a control that does not exist, for
    // which GetDlgItem also returns null.
    if (bar != nullptr && bar == GetDlgItem(dlg, IDC_WEIGHT_BAR)) {
        if (bar_shows_c1n1(w.n_radio))
            pos = &w.pos_c1n1;
        else if (bar_shows_cmuc(w.n_radio))
            pos = &w.pos_cmuc;
        else
            return SCROLL_IGNORED;
    } else if (bar != nullptr && bar == GetDlgItem(dlg, IDC_CLISS_BAR)) {
        pos = &w.pos_cliss;
    } else {
        return SCROLL_IGNORED;
    }
    int np = *pos;
    if (!scrolled_position(wparam, np))
        return SCROLL_IGNORED;
    // Nothing moved, such as a line up at 0, so the caller can skip the recalculation.
    if (np == *pos)
        return SCROLL_SAME;
    *pos = np;
    // Windows does not move the thumb by itself; without this it springs back when released.
    SetScrollPos(bar, SB_CTL, np, TRUE);
    if (pos == &w.pos_c1n1) {
        w.c1n1 = c1n1_from_pos(np);
        set_text(dlg, IDC_WEIGHT_VALUE, w.c1n1);
    } else if (pos == &w.pos_cmuc) {
        w.cmuc = unit_from_pos(np);
        set_text(dlg, IDC_WEIGHT_VALUE, w.cmuc);
    } else {
        w.cliss = unit_from_pos(np);
        set_text(dlg, IDC_CLISS_VALUE, w.cliss);
    }
    return SCROLL_MOVED;
}

void show_weight_bars(HWND dlg)
{
    const shell_state& sh = shell();
    const editor_state& ed = sh.ed;
    show_scheme_weights(dlg, {ed.cont_cmd, ed.n_radio, ed.c1n1, ed.cmuc, family_cliss(ed), sh.pos_c1n1, sh.pos_cmuc,
                              sh.pos_cliss});
}

INT_PTR CALLBACK scheme_dlg_proc(HWND dlg, UINT msg, WPARAM wparam, LPARAM lparam)
{
    switch (msg) {
    case WM_INITDIALOG: shell().dialog = dlg; return init_dialog(dlg);
    case WM_COMMAND: {
        // Declared before begin_change, so its destructor runs after end_change, once the command
        // is finished.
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
