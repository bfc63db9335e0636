// "Reprendre une session…": the earlier sessions as a list of radio buttons,
// newest first, each with its date, point count and document.
#include <filesystem>

#include "shell/shell.h"

namespace {

// The label of a session in the encoding of the "A" functions.
std::string shown_label(const session_info& s)
{
    std::string label = shown_text(session_label(s)) + " · ";
    if (s.doc_path.empty())
        return label + "sans document";
    label += std::filesystem::path(s.doc_path).filename().string();
    if (s.modified)
        label += " (modifié)";
    return label;
}

void close_dialog(HWND dlg)
{
    shell().sessions_dialog = nullptr;
    DestroyWindow(dlg);
}

}  // namespace

INT_PTR CALLBACK session_dlg_proc(HWND dlg, UINT msg, WPARAM wparam, LPARAM)
{
    const shell_state& sh = shell();
    switch (msg) {
    case WM_INITDIALOG:
        for (int i = 0; i < SHOWN_SESSIONS; ++i) {
            HWND radio = GetDlgItem(dlg, IDC_SESSION_FIRST + i);
            if (std::size_t(i) < sh.earlier_sessions.size())
                SetWindowTextA(radio, shown_label(sh.earlier_sessions[std::size_t(i)]).c_str());
            else
                ShowWindow(radio, SW_HIDE);
        }
        CheckRadioButton(dlg, IDC_SESSION_FIRST, IDC_SESSION_LAST, IDC_SESSION_FIRST);
        return TRUE;
    case WM_COMMAND:
        switch (LOWORD(wparam)) {
        case IDOK: {
            std::size_t chosen = 0;
            while (chosen + 1 < sh.earlier_sessions.size() &&
                   IsDlgButtonChecked(dlg, IDC_SESSION_FIRST + int(chosen)) != BST_CHECKED)
                ++chosen;
            const session_info s = sh.earlier_sessions.at(chosen);
            close_dialog(dlg);
            resume_session(s);
            return TRUE;
        }
        case IDCANCEL: close_dialog(dlg); return TRUE;
        default: return FALSE;
        }
    default: return FALSE;
    }
}
