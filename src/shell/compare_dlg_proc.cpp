// "Comparer avec…": the reference's settings picked with the continuity
// types and the scheme dialog's controls, which the scheme dialog's
// functions show and move here on the dialog's own choice.
#include "shell/shell.h"

namespace {

// The dialog's choice while it is open (one modal dialog at a time).
struct compare_choice {
    calc_settings settings;  // as picked so far
    scheme_weights weights;
};
compare_choice choice;

void show_choice(HWND dlg)
{
    const calc_settings& s = choice.settings;
    CheckRadioButton(dlg, IDC_COMPARE_TYPE, IDC_COMPARE_TYPE_LAST, IDC_COMPARE_TYPE + s.cont_type);
    CheckRadioButton(dlg, IDC_BI_N, IDC_BI_65, IDC_BI_N + s.bi_option);
    CheckRadioButton(dlg, IDC_TRI_N, IDC_TRI_645, IDC_TRI_N + s.tri_option);
    CheckRadioButton(dlg, IDC_N_FIRST, IDC_N_LAST, choice.weights.n_radio);
    show_scheme_weights(dlg, choice.weights);
}

// The continuity command picked, with the N-scheme it leaves: as the menu
// does, C3 smoothing and C3 tolerance take a mixed scheme only.
void pick_continuity(int cont_cmd)
{
    choice.weights.cont_cmd = cont_cmd;
    choice.settings.cont_type = continuity_type_of(cont_cmd);
    int& n = choice.weights.n_radio;
    if (command_takes_mixed_only(cont_cmd) && (n < IDC_N_6MINLC || n > IDC_N_LAST))
        n = IDC_N_6MINLC;
    choice.settings.n_option = n - IDC_N_FIRST;
}

void init_choice(HWND dlg)
{
    const calc_settings s = settings_in_force(shell().ed);
    choice.settings = s;
    choice.weights = {CONTINUITY_COMMANDS[s.cont_type], IDC_N_FIRST + s.n_option, s.c1n1,
                      s.cmuc,
                      s.cliss,
                      pos_from_c1n1(s.c1n1),
                      pos_from_unit(s.cmuc),
                      pos_from_unit(s.cliss)};
    SetScrollRange(GetDlgItem(dlg, IDC_WEIGHT_BAR), SB_CTL, 0, SCROLL_MAX, FALSE);
    SetScrollRange(GetDlgItem(dlg, IDC_CLISS_BAR), SB_CTL, 0, SCROLL_MAX, FALSE);
    show_choice(dlg);
}

// A radio of the dialog: a continuity type, or a scheme, which may change
// the type as in the scheme dialog.
void command(HWND dlg, int id)
{
    calc_settings& s = choice.settings;
    if (id >= IDC_COMPARE_TYPE && id <= IDC_COMPARE_TYPE_LAST) {
        pick_continuity(CONTINUITY_COMMANDS[id - IDC_COMPARE_TYPE]);
    } else if (id >= IDC_BI_N && id <= IDC_N_LAST) {
        if (id <= IDC_BI_65)
            s.bi_option = id - IDC_BI_N;
        else if (id <= IDC_TRI_645)
            s.tri_option = id - IDC_TRI_N;
        else
            choice.weights.n_radio = id;
        pick_continuity(continuity_for_scheme(choice.weights.cont_cmd, id));
    } else {
        return;
    }
    show_choice(dlg);
}

}  // namespace

bool pick_reference(calc_settings& s)
{
    shell_state& sh = shell();
    close_step();
    if (DialogBoxParamA(sh.instance, MAKEINTRESOURCEA(IDD_COMPARE), sh.main, compare_dlg_proc, 0) != IDOK)
        return false;
    s = choice.settings;
    return true;
}

INT_PTR CALLBACK compare_dlg_proc(HWND dlg, UINT msg, WPARAM wparam, LPARAM lparam)
{
    switch (msg) {
    case WM_INITDIALOG: init_choice(dlg); return TRUE;
    case WM_COMMAND:
        switch (LOWORD(wparam)) {
        case IDOK:
        case IDCANCEL: EndDialog(dlg, LOWORD(wparam)); return TRUE;
        default: command(dlg, LOWORD(wparam)); return TRUE;
        }
    case WM_VSCROLL: {
        if (scroll_scheme_weights(dlg, choice.weights, wparam, lparam) != SCROLL_MOVED)
            return TRUE;
        calc_settings& s = choice.settings;
        s.c1n1 = choice.weights.c1n1;
        s.cmuc = choice.weights.cmuc;
        s.cliss = choice.weights.cliss;
        return TRUE;
    }
    default: return FALSE;
    }
}
