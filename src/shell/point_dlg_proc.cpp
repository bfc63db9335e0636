// A point by its numbers: the "Point…" dialog, opened from the menu or by a
// double click on a point.
#include <charconv>
#include <cmath>

#include "exchange/number_text.h"
#include "shell/shell.h"

namespace {

// Shows the current point's coordinates, precision radius and kind of segment in a modal dialog
// and applies what the user makes of them. command_point turns back when no point is current,
// because WM_INITDIALOG reads that point. Each change in a number field runs dialog_values to
// renew the reason line; OK runs it again, then set_point, and the dialog closes only when both
// accept.
constexpr const char* POINT_CAPTION = "Point";

// In the order of point_segment's values: WM_INITDIALOG indexes this array with a segment and
// dialog_values casts the index back, so the two must change together.
constexpr int segment_ids[] = {IDC_POINT_FREE, IDC_POINT_LINE, IDC_POINT_ARC};

std::string field(HWND dlg, int id)
{
    char buf[128] = {};
    GetDlgItemTextA(dlg, id, buf, sizeof buf);
    return buf;
}

// The dialog's values, or the French reason they are none.
bool dialog_values(HWND dlg, point_values& v, std::string& reason)
{
    const struct {
        int id;
        double* out;
        const char* name;
    } fields[] = {{IDC_POINT_X, &v.x, "x"}, {IDC_POINT_Y, &v.y, "y"}, {IDC_POINT_PREC, &v.prec, "le rayon de précision"}};
    // Stops at the first field that is no number; the fields before it are already written to v,
    // so v counts only when true is returned.
    for (const auto& f : fields)
        if (!read_number(field(dlg, f.id), *f.out)) {
            reason = std::string(f.name) + " : un nombre est attendu";
            reason[0] = char(std::toupper(static_cast<unsigned char>(reason[0])));
            return false;
        }
    v.segment = POINT_FREE;
    for (int i = 0; i < 3; ++i)
        if (IsDlgButtonChecked(dlg, segment_ids[i]) == BST_CHECKED)
            v.segment = point_segment(i);
    reason.clear();
    return true;
}

void show_reason(HWND dlg, const std::string& reason)
{
    SetDlgItemTextA(dlg, IDC_POINT_REASON, reason.c_str());
}

void refuse(HWND dlg, const std::string& reason)
{
    show_reason(dlg, reason);
    PlaySoundA(ERROR_SOUND, nullptr, SND_FILENAME | SND_ASYNC);
}

// OK: the values applied as one step; true when the dialog may close.
bool apply(HWND dlg)
{
    shell_state& sh = shell();
    point_values v;
    std::string reason;
    if (!dialog_values(dlg, v, reason)) {
        refuse(dlg, reason);
        return false;
    }
    point_edit e;
    {
        // The braces end the step before its result is looked at, so neither the refusal nor the
        // redraw runs within it.
        const command_step step;
        e = set_point(sh.ed, v);
    }
    if (e.status != EDIT_OK) {
        std::string r = "Refusé : " + shown_text(e.reason) + ".";
        refuse(dlg, r);
        return false;
    }
    invalidate_views();
    return true;
}

}  // namespace

bool read_number(const std::string& text, double& v)
{
    std::size_t b = text.find_first_not_of(" \t");
    std::size_t e = text.find_last_not_of(" \t");
    if (b == std::string::npos)
        return false;
    std::string t = text.substr(b, e - b + 1);
    // A comma is the decimal sign only when there is no point: "1,5" reads as 1.5, while "1,234.5"
    // keeps its comma and is refused below as not read to its end.
    if (const std::size_t c = t.find(','); c != std::string::npos && t.find('.') == std::string::npos)
        t[c] = '.';
    // from_chars takes a leading minus but no plus.
    if (!t.empty() && t[0] == '+')
        t.erase(0, 1);
    const char* end = t.data() + t.size();
    const auto [p, ec] = std::from_chars(t.data(), end, v, std::chars_format::general);
    // The whole text must be used, so "12abc" is refused, and so are "inf" and "nan", which
    // from_chars reads. v may have been overwritten even when this is false.
    return ec == std::errc() && p == end && std::isfinite(v);
}

std::string number_text(double v)
{
    std::string s;
    append_exact(s, v);
    return s;
}

void command_point()
{
    shell_state& sh = shell();
    close_step();
    if (sh.ed.cur == nullptr) {
        MessageBoxA(sh.main, "Aucun point n'est choisi : cliquez d'abord sur un point.", POINT_CAPTION,
                    MB_OK | MB_ICONINFORMATION);
        return;
    }
    DialogBoxParamA(sh.instance, MAKEINTRESOURCEA(IDD_POINT), sh.main, point_dlg_proc, 0);
}

INT_PTR CALLBACK point_dlg_proc(HWND dlg, UINT msg, WPARAM wparam, LPARAM)
{
    switch (msg) {
    case WM_INITDIALOG: {
        const editor_state& ed = shell().ed;
        const point_values v = values_of_point(ed, ed.cur);
        SetDlgItemTextA(dlg, IDC_POINT_X, number_text(v.x).c_str());
        SetDlgItemTextA(dlg, IDC_POINT_Y, number_text(v.y).c_str());
        SetDlgItemTextA(dlg, IDC_POINT_PREC, number_text(v.prec).c_str());
        CheckRadioButton(dlg, IDC_POINT_FREE, IDC_POINT_ARC, segment_ids[v.segment]);
        // Setting the text of an edit control sends EN_CHANGE, so dialog_values has already run
        // while later fields were empty; the line is cleared once all are filled.
        show_reason(dlg, "");
        return TRUE;
    }
    case WM_COMMAND:
        switch (LOWORD(wparam)) {
        case IDC_POINT_X:
        case IDC_POINT_Y:
        case IDC_POINT_PREC:
            // a number that is none is said as it is typed
            if (HIWORD(wparam) == EN_CHANGE) {
                point_values v;
                std::string reason;
                dialog_values(dlg, v, reason);
                show_reason(dlg, reason);
            }
            return TRUE;
        case IDOK:
            if (apply(dlg))
                EndDialog(dlg, IDOK);
            return TRUE;
        case IDCANCEL: EndDialog(dlg, IDCANCEL); return TRUE;
        default: return FALSE;
        }
    default: return FALSE;
    }
}
