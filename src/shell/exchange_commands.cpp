// Points in and trajectories out: "Importer des points…", "Exporter en
// DXF…", "Exporter en G-code…" and its tolerance dialog, and the file named
// on the command line.
#include <cmath>
#include <filesystem>

#include "document/export_settings.h"
#include "exchange/dxf_export.h"
#include "exchange/gcode_export.h"
#include "exchange/import_file.h"
#include "shell/shell.h"

namespace fs = std::filesystem;

namespace {

constexpr char import_filter[] =
    "Points (*.csv;*.txt;*.dxf)\0*.csv;*.txt;*.dxf\0Tables CSV ou texte (*.csv;*.txt)\0*.csv;*.txt\0"
    "Dessins DXF (*.dxf)\0*.dxf\0Tous les fichiers (*.*)\0*.*\0";
constexpr char dxf_filter[] = "Dessin DXF (*.dxf)\0*.dxf\0";
constexpr char gcode_filter[] = "G-code (*.nc)\0*.nc\0Tous les fichiers (*.*)\0*.*\0";
constexpr const char* IMPORT_CAPTION = "Importer des points";

// The chord tolerance the G-code dialog starts with: the last one given.
double gcode_tolerance = GCODE_DEFAULT_TOLERANCE;

std::string lower_extension(const std::string& path)
{
    std::string ext = fs::path(path).extension().string();
    for (char& c : ext)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return ext;
}

// The work's passage points replaced by the imported ones: the settings,
// the weights and the end constraints stay. The tangents of the old curve
// mean nothing for the new points: a tangent constraint is computed free
// the first time and applies from the next computation on, as when the
// user picks a handle.
calc_document imported_document(const point_import& r)
{
    calc_document doc = document_of(shell().ed);
    calc_request& q = doc.request;
    q.points = r.points;
    q.types = r.types;
    q.prec = r.prec;
    q.start_tangent = {0.0, 0.0};
    q.end_tangent = {0.0, 0.0};
    editor_keys& k = doc.editor;
    k.current = -1;
    k.codes_given = true;
    k.start_code = shell().ed.settings.start_code;
    k.end_code = shell().ed.settings.end_code;
    if (q.settings.start_code == CONS_TANGENT)
        q.settings.start_code = CONS_NONE;
    if (q.settings.end_code == CONS_TANGENT)
        q.settings.end_code = CONS_NONE;
    return doc;
}

// The name of the document in hand with another extension, for a save dialog.
std::string initial_name(const char* ext)
{
    const shell_state& sh = shell();
    if (sh.doc_path.empty())
        return std::string("trajectoire") + ext;
    return fs::path(sh.doc_path).replace_extension(ext).string();
}

void write_export(const std::string& path, const std::string& text, const char* caption)
{
    std::string reason;
    if (!write_file_atomically(path, text, reason, write_options{false, shell().save_hook}))
        error_box("Impossible d'exporter " + quoted_name(path) + " :\n" + shown_text(reason) + ".", caption);
}

// Whether there is a trajectory to export; if not, says so.
bool exportable(const char* caption)
{
    if (shell().ed.traj->count >= 2)
        return true;
    error_box("Il faut au moins deux points pour exporter la trajectoire.", caption);
    return false;
}

}  // namespace

bool import_points(const std::string& path)
{
    shell_state& sh = shell();
    close_step();
    const point_import r = import_points_file(path);
    if (r.status != IMPORT_OK) {
        error_box("Impossible d'importer " + quoted_name(path) + " :\n" + shown_text(r.message), IMPORT_CAPTION);
        return false;
    }
    const calc_document doc = imported_document(r);
    std::string reason;
    if (!document_computes(doc, reason)) {
        error_box("Impossible d'importer " + quoted_name(path) + " :\n" + reason + ".", IMPORT_CAPTION);
        return false;
    }
    {
        const command_step step;
        show_document(doc);
        RECT rc{};
        GetClientRect(sh.main, &rc);
        fit_view(sh.ed, rc.right - rc.left, rc.bottom - rc.top);
        invalidate_views();
    }
    show_caption();
    if (!r.message.empty())
        MessageBoxA(sh.main, shown_text(r.message).c_str(), IMPORT_CAPTION, MB_OK | MB_ICONINFORMATION);
    return true;
}

void command_import()
{
    close_step();
    DWORD index = 1;
    const std::string folder =
        shell().doc_path.empty() ? std::string() : fs::path(shell().doc_path).parent_path().string();
    const std::string path = choose_file(false, IMPORT_CAPTION, import_filter, nullptr, index, "", folder);
    if (!path.empty())
        import_points(path);
}

void command_export_dxf()
{
    const char* caption = "Exporter en DXF";
    close_step();
    if (!exportable(caption))
        return;
    DWORD index = 1;
    const std::string path = choose_file(true, caption, dxf_filter, "dxf", index, initial_name(".dxf"));
    if (path.empty())
        return;
    // The exact entities, and the chords LibreOffice Draw shows for the
    // splines it cannot read, on their own layer.
    dxf_options o;
    o.preview_tolerance = GCODE_DEFAULT_TOLERANCE;
    std::string text;
    const export_report rep = export_dxf(shell().ed.traj, text, o);
    if (!rep.ok) {
        error_box(shown_text(rep.message), caption);
        return;
    }
    write_export(path, text, caption);
}

void command_export_gcode()
{
    const char* caption = "Exporter en G-code";
    shell_state& sh = shell();
    close_step();
    if (!exportable(caption))
        return;
    if (DialogBoxParamA(sh.instance, MAKEINTRESOURCEA(IDD_GCODE), sh.main, gcode_dlg_proc, 0) != IDOK)
        return;
    DWORD index = 1;
    const std::string path = choose_file(true, caption, gcode_filter, "nc", index, initial_name(".nc"));
    if (path.empty())
        return;
    gcode_options g;
    g.tolerance_mm = gcode_tolerance;
    g.document = sh.doc_path.empty() ? "trajectoire sans document" : file_name(sh.doc_path);
    g.scheme = scheme_description(sh.ed.settings);
    std::string text;
    const export_report rep = export_gcode(sh.ed.traj, g, text);
    if (!rep.ok) {
        error_box(shown_text(rep.message), caption);
        return;
    }
    write_export(path, text, caption);
}

namespace {

// The tolerance the dialog's field holds, or why it is none.
bool dialog_tolerance(HWND dlg, double& v, const char*& reason)
{
    char buf[64] = {};
    GetDlgItemTextA(dlg, IDC_GCODE_TOLERANCE, buf, sizeof buf);
    if (!read_number(buf, v) || v <= 0.0) {
        reason = "La tolérance doit être un nombre positif de millimètres.";
        return false;
    }
    reason = "";
    return true;
}

}  // namespace

INT_PTR CALLBACK gcode_dlg_proc(HWND dlg, UINT msg, WPARAM wparam, LPARAM)
{
    switch (msg) {
    case WM_INITDIALOG:
        SetDlgItemTextA(dlg, IDC_GCODE_TOLERANCE, number_text(gcode_tolerance).c_str());
        SetDlgItemTextA(dlg, IDC_GCODE_REASON, "");
        return TRUE;
    case WM_COMMAND: {
        double v = 0.0;
        const char* reason = "";
        switch (LOWORD(wparam)) {
        case IDC_GCODE_TOLERANCE:
            // said as it is typed
            if (HIWORD(wparam) == EN_CHANGE) {
                dialog_tolerance(dlg, v, reason);
                SetDlgItemTextA(dlg, IDC_GCODE_REASON, reason);
            }
            return TRUE;
        case IDOK:
            if (!dialog_tolerance(dlg, v, reason)) {
                SetDlgItemTextA(dlg, IDC_GCODE_REASON, reason);
                PlaySoundA(ERROR_SOUND, nullptr, SND_FILENAME | SND_ASYNC);
                return TRUE;
            }
            gcode_tolerance = v;
            EndDialog(dlg, IDOK);
            return TRUE;
        case IDCANCEL: EndDialog(dlg, IDCANCEL); return TRUE;
        default: return FALSE;
        }
    }
    default: return FALSE;
    }
}

void open_argument(const std::string& path)
{
    const std::string ext = lower_extension(path);
    if (ext == ".csv" || ext == ".txt" || ext == ".dxf")
        import_points(path);
    else
        open_document_argument(path);
}

bool exchange_command(int id)
{
    switch (id) {
    case CMD_IMPORT: command_import(); return true;
    case CMD_EXPORT_DXF: command_export_dxf(); return true;
    case CMD_EXPORT_GCODE: command_export_gcode(); return true;
    case CMD_POINT: command_point(); return true;
    default: return false;
    }
}
