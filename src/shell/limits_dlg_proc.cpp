// "Limites de la machine…": a modeless dialog with the work's limits in
// mm-based units, each field read as it is typed; OK and "Appliquer" set
// them as one undo step, the jerk fields greyed while the jerk is not
// limited.
#include <cstdio>

#include "shell/shell.h"

namespace {

// A field of the dialog and the limit it holds.
struct limit_field {
    int id;
    const char* name;  // as the reason line names it
    const char* unit;
    double& (*value)(motion_limits&);
    bool jerk;  // read only when "Limiter le jerk" is checked
};

const limit_field limit_fields[] = {
    {IDC_LIMITS_FEED, "L'avance", "mm/s", [](motion_limits& l) -> double& { return l.feed; }, false},
    {IDC_LIMITS_VX, "La vitesse max. en x", "mm/s", [](motion_limits& l) -> double& { return l.vmax[0]; }, false},
    {IDC_LIMITS_VY, "La vitesse max. en y", "mm/s", [](motion_limits& l) -> double& { return l.vmax[1]; }, false},
    {IDC_LIMITS_AX, "L'accélération max. en x", "mm/s²", [](motion_limits& l) -> double& { return l.amax[0]; },
     false},
    {IDC_LIMITS_AY, "L'accélération max. en y", "mm/s²", [](motion_limits& l) -> double& { return l.amax[1]; },
     false},
    {IDC_LIMITS_JX, "Le jerk max. en x", "mm/s³", [](motion_limits& l) -> double& { return l.jmax[0]; }, true},
    {IDC_LIMITS_JY, "Le jerk max. en y", "mm/s³", [](motion_limits& l) -> double& { return l.jmax[1]; }, true},
    {IDC_LIMITS_SCALE, "L'échelle", "mm par unité", [](motion_limits& l) -> double& { return l.scale; }, false},
    {IDC_LIMITS_PERIOD, "La période", "s", [](motion_limits& l) -> double& { return l.period; }, false},
};

bool jerk_checked(HWND dlg)
{
    return SendMessageA(GetDlgItem(dlg, IDC_LIMITS_JERK), BM_GETCHECK, 0, 0) == BST_CHECKED;
}

// The limits the dialog's fields hold (the work's for the jerk fields when
// the jerk is not limited), or the reason line of the first that is bad.
bool dialog_limits(HWND dlg, motion_limits& lim, std::string& reason)
{
    lim = shell().ed.motion;
    lim.jerk_limited = jerk_checked(dlg);
    for (const limit_field& f : limit_fields) {
        if (f.jerk && !lim.jerk_limited)
            continue;
        char buf[64] = {};
        GetDlgItemTextA(dlg, f.id, buf, sizeof buf);
        double v = 0.0;
        if (!read_number(buf, v) || v <= 0.0) {
            reason = std::string(f.name) + " doit être un nombre positif (" + f.unit + ").";
            return false;
        }
        f.value(lim) = v;
    }
    reason.clear();
    if (bad_motion_limit(lim) != nullptr) {
        reason = "Ces limites ne sont pas utilisables.";
        return false;
    }
    return true;
}

void enable_jerk_fields(HWND dlg)
{
    const BOOL on = jerk_checked(dlg) ? TRUE : FALSE;
    for (const limit_field& f : limit_fields)
        if (f.jerk)
            EnableWindow(GetDlgItem(dlg, f.id), on);
}

bool same_limits(motion_limits a, motion_limits b)
{
    if (a.jerk_limited != b.jerk_limited)
        return false;
    for (const limit_field& f : limit_fields)
        if (f.value(a) != f.value(b))
            return false;
    return true;
}

void show_limits(HWND dlg, motion_limits lim)
{
    for (const limit_field& f : limit_fields)
        SetDlgItemTextA(dlg, f.id, number_text(f.value(lim)).c_str());
    SendMessageA(GetDlgItem(dlg, IDC_LIMITS_JERK), BM_SETCHECK, lim.jerk_limited ? BST_CHECKED : BST_UNCHECKED, 0);
    SetDlgItemTextA(dlg, IDC_LIMITS_REASON, "");
    enable_jerk_fields(dlg);
    shell().limits_shown = lim;
}

// OK and "Appliquer": the limits set, or the reason shown with the error
// sound and the work left as it is.
bool apply_limits(HWND dlg)
{
    motion_limits lim;
    std::string reason;
    if (!dialog_limits(dlg, lim, reason) || !set_motion_limits(lim)) {
        if (reason.empty())
            reason = "Ces limites ne sont pas utilisables.";
        SetDlgItemTextA(dlg, IDC_LIMITS_REASON, reason.c_str());
        PlaySoundA(ERROR_SOUND, nullptr, SND_FILENAME | SND_ASYNC);
        return false;
    }
    shell().limits_shown = lim;
    return true;
}

void close_limits(HWND dlg)
{
    shell_state& sh = shell();
    if (sh.limits == dlg)
        sh.limits = nullptr;
    DestroyWindow(dlg);
}

}  // namespace

void command_limits()
{
    shell_state& sh = shell();
    close_step();
    if (!IsWindow(sh.limits))
        sh.limits = CreateDialogParamA(sh.instance, MAKEINTRESOURCEA(IDD_LIMITS), sh.main, limits_dlg_proc, 0);
    ShowWindow(sh.limits, SW_SHOW);
    SetFocus(sh.limits);
}

void show_limits_dialog()
{
    shell_state& sh = shell();
    if (IsWindow(sh.limits) && !same_limits(sh.limits_shown, sh.ed.motion))
        show_limits(sh.limits, sh.ed.motion);
}

INT_PTR CALLBACK limits_dlg_proc(HWND dlg, UINT msg, WPARAM wparam, LPARAM)
{
    switch (msg) {
    case WM_INITDIALOG: show_limits(dlg, shell().ed.motion); return TRUE;
    case WM_COMMAND: {
        const int id = LOWORD(wparam);
        const bool field = id >= IDC_LIMITS_FEED && id <= IDC_LIMITS_PERIOD && id != IDC_LIMITS_JERK;
        if ((field && HIWORD(wparam) == EN_CHANGE) || (id == IDC_LIMITS_JERK && HIWORD(wparam) == BN_CLICKED)) {
            // said as it is typed, applied only by OK or "Appliquer"
            motion_limits lim;
            std::string reason;
            dialog_limits(dlg, lim, reason);
            SetDlgItemTextA(dlg, IDC_LIMITS_REASON, reason.c_str());
            if (id == IDC_LIMITS_JERK)
                enable_jerk_fields(dlg);
            return TRUE;
        }
        switch (id) {
        case IDOK:
            if (apply_limits(dlg))
                close_limits(dlg);
            return TRUE;
        case IDC_LIMITS_APPLY: apply_limits(dlg); return TRUE;
        case IDCANCEL: close_limits(dlg); return TRUE;
        default: return FALSE;
        }
    }
    default: return FALSE;
    }
}
