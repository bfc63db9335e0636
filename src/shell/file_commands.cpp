// Opening, saving, exporting and resuming: the file commands of the
// "Fenêtre" menu and the caption.
#include <cstdio>
#include <filesystem>

#include "shell/shell.h"

namespace fs = std::filesystem;

namespace {

constexpr char document_filter[] = "Documents Orvanel (*.json)\0*.json\0Tous les fichiers (*.*)\0*.*\0";
constexpr char export_filter[] = "Image SVG (*.svg)\0*.svg\0Échantillons CSV (*.csv)\0*.csv\0";

}  // namespace

std::string file_name(const std::string& path)
{
    return fs::path(path).filename().string();
}

// "« name »" for messages.
std::string quoted_name(const std::string& path)
{
    return "« " + file_name(path) + " »";
}

void error_box(const std::string& text, const char* caption)
{
    MessageBoxA(shell().main, text.c_str(), caption, MB_OK | MB_ICONERROR);
}

// The file a dialog chose, or empty when it was cancelled. The dialog starts
// in folder when one is given.
std::string choose_file(bool save, const char* title, const char* filter, const char* ext, DWORD& filter_index,
                        const std::string& initial, const std::string& folder)
{
    char buf[4096] = {};
    std::snprintf(buf, sizeof buf, "%s", initial.c_str());
    OPENFILENAMEA ofn{};
    ofn.lStructSize = sizeof ofn;
    ofn.hwndOwner = shell().main;
    ofn.lpstrFilter = filter;
    ofn.nFilterIndex = filter_index;
    ofn.lpstrFile = buf;
    ofn.nMaxFile = sizeof buf;
    ofn.lpstrTitle = title;
    ofn.lpstrDefExt = ext;
    ofn.lpstrInitialDir = folder.empty() ? nullptr : folder.c_str();
    ofn.Flags = save ? OFN_OVERWRITEPROMPT | OFN_HIDEREADONLY | OFN_PATHMUSTEXIST
                     : OFN_FILEMUSTEXIST | OFN_HIDEREADONLY | OFN_PATHMUSTEXIST;
    const BOOL ok = save ? GetSaveFileNameA(&ofn) : GetOpenFileNameA(&ofn);
    if (!ok)
        return {};
    filter_index = ofn.nFilterIndex;
    return buf;
}

namespace {

// Before the work is replaced: unsaved changes are saved, dropped, or the
// replacement is given up (false).
bool unsaved_changes_settled(const char* caption)
{
    shell_state& sh = shell();
    if (!work_modified() || sh.ed.traj->count == 0)
        return true;
    const std::string what = sh.doc_path.empty() ? "de la trajectoire" : "de " + quoted_name(sh.doc_path);
    const std::string question = "Enregistrer les modifications " + what + " ?";
    switch (MessageBoxA(sh.main, question.c_str(), caption, MB_YESNOCANCEL | MB_ICONQUESTION)) {
    case IDYES: return command_save();
    case IDNO: return true;
    default: return false;
    }
}

}  // namespace

std::string shown_text(const std::string& utf8)
{
#ifdef _WIN32
    std::wstring wide(utf8.size(), L'\0');
    wide.resize(
        std::size_t(MultiByteToWideChar(CP_UTF8, 0, utf8.data(), int(utf8.size()), wide.data(), int(wide.size()))));
    std::string ansi(4 * wide.size(), '\0');
    ansi.resize(std::size_t(WideCharToMultiByte(CP_ACP, 0, wide.data(), int(wide.size()), ansi.data(), int(ansi.size()),
                                                nullptr, nullptr)));
    return ansi;
#else
    return utf8;
#endif
}

bool document_computes(const calc_document& doc, std::string& reason)
{
    editor_state trial;
    switch (load_document(trial, doc)) {
    case EDIT_OK: return true;
    case EDIT_NOT_FINITE: reason = french_reason("the computation gave a non-finite value"); break;
    case EDIT_OUT_OF_RANGE:
        reason = "la trajectoire calculée sort de la zone dessinable (au-delà d'un milliard de pixels)";
        break;
    default:
        reason =
            "le calcul de la trajectoire échoue (système singulier : des points presque confondus, ou trop "
            "grand pour la mémoire)";
        break;
    }
    reason = shown_text(reason);
    return false;
}

namespace {

// The document of a text, checked as orvanel-calc checks it and computed
// once aside; false with the reason in French when it is refused.
bool document_of_text(const std::string& text, calc_document& doc, std::string& reason)
{
    try {
        doc = read_document(text);
    } catch (const request_error& e) {
        reason = shown_text(french_reason(e.what()));
        return false;
    }
    return document_computes(doc, reason);
}

}  // namespace

bool work_modified()
{
    const shell_state& sh = shell();
    return sh.ed.traj != nullptr && work_text(sh.ed) != sh.saved_text;
}

void show_caption()
{
    const shell_state& sh = shell();
    if (sh.main == nullptr)
        return;
    std::string caption = MAIN_CLASS;
    if (!sh.doc_path.empty())
        caption = (work_modified() ? "*" : "") + caption + " - " + file_name(sh.doc_path);
    SetWindowTextA(sh.main, caption.c_str());
}

bool open_document(const std::string& path)
{
    shell_state& sh = shell();
    std::string text, reason;
    calc_document doc;
    if (!read_file(path, text, reason) || !document_of_text(text, doc, reason)) {
        error_box("Impossible d'ouvrir " + quoted_name(path) + " :\n" + reason + ".", "Ouvrir");
        return false;
    }
    doc.editor.path.clear();
    doc.editor.modified = false;
    show_document(doc);
    clear_steps();
    sh.doc_path = fs::absolute(fs::path(path)).string();
    sh.saved_text = work_text(sh.ed);
    show_caption();
    write_session();
    return true;
}

bool save_document(const std::string& path)
{
    shell_state& sh = shell();
    if (sh.ed.traj->count == 0) {
        error_box("La trajectoire est vide : il n'y a rien à enregistrer.", "Enregistrer");
        return false;
    }
    close_step();
    calc_document doc = document_of(sh.ed);
    std::string reason;
    if (!write_file_atomically(path, write_document(doc), reason, shell().save_hook)) {
        error_box("Impossible d'enregistrer " + quoted_name(path) + " :\n" + reason +
                      ".\nLe travail n'est pas enregistré.",
                  "Enregistrer");
        show_caption();
        return false;
    }
    sh.doc_path = fs::absolute(fs::path(path)).string();
    sh.saved_text = work_text(sh.ed);
    show_caption();
    write_session();
    return true;
}

void command_open()
{
    close_step();
    if (!unsaved_changes_settled("Ouvrir"))
        return;
    DWORD index = 1;
    // next to the document in hand, where its neighbours are
    const std::string folder = shell().doc_path.empty()
                                   ? std::string()
                                   : std::filesystem::path(shell().doc_path).parent_path().string();
    const std::string path = choose_file(false, "Ouvrir", document_filter, "json", index, "", folder);
    if (!path.empty())
        open_document(path);
}

bool command_save()
{
    const shell_state& sh = shell();
    if (sh.doc_path.empty())
        return command_save_as();
    return save_document(sh.doc_path);
}

bool command_save_as()
{
    shell_state& sh = shell();
    if (sh.ed.traj->count == 0)
        return save_document("");  // says why there is nothing to save
    DWORD index = 1;
    const std::string initial = sh.doc_path.empty() ? "trajectoire.json" : sh.doc_path;
    const std::string path = choose_file(true, "Enregistrer sous", document_filter, "json", index, initial);
    return !path.empty() && save_document(path);
}

void command_export()
{
    shell_state& sh = shell();
    close_step();
    DWORD index = 1;
    std::string initial = "trajectoire.svg";
    if (!sh.doc_path.empty())
        initial = fs::path(sh.doc_path).replace_extension(".svg").string();
    const std::string path = choose_file(true, "Exporter", export_filter, "svg", index, initial);
    if (path.empty())
        return;
    std::string ext = fs::path(path).extension().string();
    for (char& c : ext)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    const bool csv = ext == ".csv" || (ext != ".svg" && index == 2);
    std::string text;
    if (csv) {
        if (sh.ed.traj->count < 2) {
            error_box("Il faut au moins deux points pour exporter des échantillons.", "Exporter");
            return;
        }
        text = csv_of_samples(document_of(sh.ed));
    } else {
        surface s;
        draw_traj(sh.ed, s);
        RECT r{};
        GetClientRect(sh.main, &r);
        text = svg_of_drawing(s, r.right - r.left, r.bottom - r.top);
    }
    std::string reason;
    if (!write_file_atomically(path, text, reason, shell().save_hook))
        error_box("Impossible d'exporter " + quoted_name(path) + " :\n" + reason + ".", "Exporter");
}

void keep_previous_session()
{
    shell_state& sh = shell();
    std::string reason;
    sh.previous_session.clear();
    if (!read_file(session_path(), sh.previous_session, reason))
        sh.previous_session.clear();
}

void command_recover()
{
    shell_state& sh = shell();
    close_step();
    const char* caption = "Reprendre la dernière session";
    if (sh.previous_session.empty()) {
        MessageBoxA(sh.main, "Aucune session précédente à reprendre.", caption, MB_OK | MB_ICONINFORMATION);
        return;
    }
    calc_document doc;
    std::string reason;
    if (!document_of_text(sh.previous_session, doc, reason)) {
        error_box("Impossible de reprendre la dernière session :\n" + reason + ".", caption);
        return;
    }
    if (!unsaved_changes_settled(caption))
        return;
    show_document(doc);
    clear_steps();
    sh.doc_path = doc.editor.path;
    // the work is unsaved unless the session said it matched its document
    sh.saved_text = doc.editor.modified || sh.doc_path.empty() ? std::string() : work_text(sh.ed);
    show_caption();
    write_session();
}
