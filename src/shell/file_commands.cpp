// Opening, saving, exporting and resuming: the file commands of the
// "Fenêtre" menu and the caption.
#include <algorithm>
#include <cstdio>
#include <filesystem>

#include "shell/shell.h"

namespace fs = std::filesystem;

namespace {

// Label and pattern pairs, each ended by a zero. The literal's own terminator after the last \0
// makes the double zero that ends the list, so this must stay a char array.
constexpr char document_filter[] = "Documents Orvanel (*.json)\0*.json\0Tous les fichiers (*.*)\0*.*\0";
// The order counts: command_export reads filter index 2 as CSV when the extension does not settle
// the format.
constexpr char export_filter[] = "Image SVG (*.svg)\0*.svg\0Échantillons CSV (*.csv)\0*.csv\0";

}  // namespace

std::string file_name(const std::string& path)
{
    return fs::path(path).filename().string();
}

// "« name »" for messages.
std::string quoted_name(const std::string& path)
{
    return quoted(file_name(path));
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
    // Both the name shown at first and the place the dialog writes its answer. snprintf cuts an
    // initial name longer than 4095 bytes and still ends it with a zero.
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
    // Saving over an existing file is confirmed inside the dialog, so callers need not ask;
    // opening accepts existing files only.
    ofn.Flags = save ? OFN_OVERWRITEPROMPT | OFN_HIDEREADONLY | OFN_PATHMUSTEXIST
                     : OFN_FILEMUSTEXIST | OFN_HIDEREADONLY | OFN_PATHMUSTEXIST;
    const BOOL ok = save ? GetSaveFileNameA(&ofn) : GetOpenFileNameA(&ofn);
    // A dialog that failed looks the same as a cancelled one, and filter_index keeps the caller's
    // value.
    if (!ok)
        return {};
    filter_index = ofn.nFilterIndex;
    return buf;
}

// True when the caller may go on and replace or drop the work. Answering yes gives the save's own
// result, so a save that fails or is cancelled holds the caller back as Cancel does.
bool unsaved_changes_settled(const char* caption)
{
    shell_state& sh = shell();
    // work_modified() comes first because it is false without a trajectory, which guards the read
    // of count. Empty work is not asked about: save_document refuses it, so a yes could not
    // succeed.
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

bool quit_allowed()
{
    close_step();
    return unsaved_changes_settled("Fin");
}

std::string shown_text(const std::string& utf8)
{
#ifdef _WIN32
    // UTF-8 needs at least one byte per UTF-16 unit, so the byte count is room enough, and the
    // resize then trims to the units written. For an empty text the conversion returns 0 and the
    // result stays empty.
    std::wstring wide(utf8.size(), L'\0');
    wide.resize(
        std::size_t(MultiByteToWideChar(CP_UTF8, 0, utf8.data(), int(utf8.size()), wide.data(), int(wide.size()))));
    // Four bytes per unit leaves room for multibyte code pages. "é" goes from two UTF-8 bytes to
    // one unit, then to one byte in code page 1252; a character the code page lacks becomes a
    // substitute.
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
    // The document is loaded into a state of its own, so a refusal leaves the work in the shell's
    // editor as it was.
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
    // Converted here once for all the cases above, so callers show this reason as it is. Reasons
    // from read_file and write_file_atomically are converted by the caller instead.
    reason = shown_text(reason);
    return false;
}

namespace {

// Before the document in hand is replaced on disk: when another program
// changed or removed it since it was opened or saved here, the user says
// whether to replace it.
bool replacing_allowed(const std::string& absolute)
{
    // No question for a work without a document, for another target than the document in hand (the
    // save dialog confirms those), or when the file's stamp still equals the one kept at the last
    // opening or saving.
    const shell_state& sh = shell();
    if (sh.doc_path.empty() || resolved_path(absolute) != resolved_path(sh.doc_path) ||
        stamp_of(absolute) == sh.doc_stamp)
        return true;
    const std::string question = quoted_name(absolute) +
                                 " a changé sur le disque depuis qu'il a été ouvert ou enregistré ici.\n"
                                 "Le remplacer par le travail en cours ?";
    return MessageBoxA(sh.main, question.c_str(), "Enregistrer", MB_YESNO | MB_ICONWARNING) == IDYES;
}

// The document of a text, checked as orvanel-calc checks it and computed
// once aside; false with the reason in French when it is refused.
bool document_of_text(const std::string& text, calc_document& doc, std::string& reason)
{
    // Only request_error becomes a reason; another exception from read_document goes on to the
    // caller.
    try {
        doc = read_document(text);
    } catch (const request_error& e) {
        reason = shown_text(french_reason(e.what()));
        return false;
    }
    // doc is already filled when this returns false, so callers must go by the result and not by
    // doc.
    return document_computes(doc, reason);
}

}  // namespace

std::string quoted(const std::string& text)
{
    // no-break spaces inside the marks and the text: a message box wraps
    // its lines elsewhere
    constexpr const char* nbsp = "\u00A0";
    // "a b.json" comes out with three no-break spaces: one after the opening mark, one in the name
    // and one before the closing mark.
    std::string inner;
    for (char c : text) {
        if (c == ' ')
            inner += nbsp;
        else
            inner += c;
    }
    return std::string("«") + nbsp + inner + nbsp + "»";
}

bool work_modified()
{
    const shell_state& sh = shell();
    // Compares whole texts instead of keeping a flag, so a change that is taken back counts as no
    // change. An empty saved_text, as resume_session may set, makes the work count as modified.
    return sh.ed.traj != nullptr && work_text(sh.ed) != sh.saved_text;
}

void show_caption()
{
    // This builds the work's text to compare it; a caller that already knows the answer can use
    // the other overload.
    show_caption(work_modified());
}

void show_caption(bool modified)
{
    const shell_state& sh = shell();
    if (sh.main == nullptr)
        return;
    // "*" for unsaved changes, whether the work has a document or not yet
    std::string caption = modified ? "*" : "";
    caption += MAIN_CLASS;
    if (!sh.doc_path.empty())
        caption += " - " + file_name(sh.doc_path);
    caption += motion_caption();
    SetWindowTextA(sh.main, caption.c_str());
}

bool open_document(const std::string& path)
{
    // The file is read, parsed and computed before anything in the shell changes, so a refused
    // file leaves the work, its path and its steps alone.
    shell_state& sh = shell();
    std::string text, reason;
    calc_document doc;
    if (!read_file(path, text, reason)) {
        error_box("Impossible d'ouvrir " + quoted_name(path) + " :\n" + shown_text(reason) + ".", "Ouvrir");
        return false;
    }
    if (!document_of_text(text, doc, reason)) {
        error_box("Impossible d'ouvrir " + quoted_name(path) + " :\n" + reason + ".", "Ouvrir");
        return false;
    }
    // The path and modified flag stored in a document serve resume_session. Here the path being
    // opened names the document, whatever the file says.
    doc.editor.path.clear();
    doc.editor.modified = false;
    show_document(doc);
    clear_steps();
    // Kept absolute because the working directory can change later, for one through the file
    // dialogs.
    sh.doc_path = fs::absolute(fs::path(path)).string();
    sh.doc_stamp = stamp_of(sh.doc_path);
    // Taken from the editor after loading, not from the file: a file with other spacing or key
    // order would otherwise show as modified at once.
    sh.saved_text = work_text(sh.ed);
    show_caption();
    write_session();
    return true;
}

void open_document_argument(const std::string& path)
{
    shell_state& sh = shell();
    std::error_code ec;
    // Links are not followed, so a dangling link counts as present. Only a path reported as not
    // found starts a new work; one that cannot be examined goes to open_document, which shows the
    // error.
    const fs::file_status st = fs::symlink_status(fs::path(path), ec);
    if (st.type() != fs::file_type::not_found) {
        open_document(path);  // says why when it cannot
        return;
    }
    // a new work that the first save writes there
    sh.doc_path = fs::absolute(fs::path(path), ec).string();
    if (ec)
        sh.doc_path = path;
    // The present work becomes the reference, so the caption has no star until something changes,
    // although the file does not exist yet.
    sh.saved_text = work_text(sh.ed);
    show_caption();
}

bool save_document(const std::string& path)
{
    shell_state& sh = shell();
    if (sh.ed.traj->count == 0) {
        error_box("La trajectoire est vide : il n'y a rien à enregistrer.", "Enregistrer");
        return false;
    }
    close_step();
    const std::string absolute = fs::absolute(fs::path(path)).string();
    if (!replacing_allowed(absolute))
        return false;
    calc_document doc = document_of(sh.ed);
    std::string reason;
    write_options options;
    options.backup = true;
    options.hook = sh.save_hook;
    // Path, stamp and saved text change only after the write succeeds. After a failure the work
    // still counts as modified and keeps its former document.
    if (!write_file_atomically(path, write_document(doc), reason, options)) {
        error_box("Impossible d'enregistrer " + quoted_name(path) + " :\n" + shown_text(reason) +
                      ".\nLe travail n'est pas enregistré.",
                  "Enregistrer");
        show_caption();
        return false;
    }
    sh.doc_path = absolute;
    // Stamped again after this write; with the old stamp, the next save would take our own change
    // for another program's and ask about it.
    sh.doc_stamp = stamp_of(absolute);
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
    // The result must tell whether the work was really written: unsaved_changes_settled passes it
    // on to callers about to replace the work.
    if (sh.doc_path.empty())
        return command_save_as();
    return save_document(sh.doc_path);
}

bool command_save_as()
{
    shell_state& sh = shell();
    // The empty path is not used: save_document tests the count and returns before it looks at the
    // path.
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
    // The document's folder and name are kept: "work/a.json" proposes "work/a.svg".
    if (!sh.doc_path.empty())
        initial = fs::path(sh.doc_path).replace_extension(".svg").string();
    const std::string path = choose_file(true, "Exporter", export_filter, "svg", index, initial);
    if (path.empty())
        return;
    std::string ext = fs::path(path).extension().string();
    // The cast matters for accented letters: tolower is undefined for a negative char other than
    // EOF.
    for (char& c : ext)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    // The extension wins over the filter: "a.CSV" gives CSV under either filter and "a.svg" gives
    // SVG even with filter 2. With another extension or none, the filter decides, so "a.dat" is
    // CSV under filter 2 and SVG under filter 1.
    const bool csv = ext == ".csv" || (ext != ".svg" && index == 2);
    std::string text;
    if (csv) {
        if (sh.ed.traj->count < 2) {
            error_box("Il faut au moins deux points pour exporter des échantillons.", "Exporter");
            return;
        }
        text = csv_of_samples(document_of(sh.ed));
    } else {
        text = svg_of_work(sh.ed, sh.speed_colour ? &sh.plan : nullptr);
    }
    std::string reason;
    // An export leaves doc_path, doc_stamp and saved_text alone, so unsaved work is still unsaved
    // afterwards.
    if (!write_file_atomically(path, text, reason, write_options{false, shell().save_hook}))
        error_box("Impossible d'exporter " + quoted_name(path) + " :\n" + shown_text(reason) + ".", "Exporter");
}

void start_sessions()
{
    shell_state& sh = shell();
    // the previous window's, in tests that start again: its failures are its own
    sh.session_out.flush();
    sh.session_out.take_failure();
    // Set before the two calls below, which both take the new session's file.
    sh.session_file = new_session_file();
    sh.session_warned = false;
    prune_sessions(sh.session_file);
    sh.earlier_sessions = list_sessions(sh.session_file);
    // Keeps the first entries in the order list_sessions gave. offer_lost_session searches this
    // shortened list, so a lost session beyond the limit is not offered.
    if (sh.earlier_sessions.size() > std::size_t(SHOWN_SESSIONS))
        sh.earlier_sessions.resize(std::size_t(SHOWN_SESSIONS));
}

void show_recover_command()
{
    const shell_state& sh = shell();
    EnableMenuItem(sh.menu, CMD_RECOVER, MF_BYCOMMAND | (sh.earlier_sessions.empty() ? MF_GRAYED : MF_ENABLED));
}

void command_recover()
{
    shell_state& sh = shell();
    close_step();
    if (sh.earlier_sessions.empty()) {
        MessageBoxA(sh.main, "Aucune session précédente à reprendre.", "Reprendre une session",
                    MB_OK | MB_ICONINFORMATION);
        return;
    }
    // The handle may be null or belong to a dialog since closed; IsWindow is false for both, and a
    // new dialog is then made. While one is open it only gets the focus.
    if (IsWindow(sh.sessions_dialog)) {
        SetFocus(sh.sessions_dialog);
        return;
    }
    // Modeless: the call returns at once, before a session is picked.
    sh.sessions_dialog = CreateDialogParamA(sh.instance, MAKEINTRESOURCEA(IDD_SESSIONS), sh.main, session_dlg_proc, 0);
    ShowWindow(sh.sessions_dialog, SW_SHOW);
}

bool resume_session(const session_info& s)
{
    shell_state& sh = shell();
    close_step();
    const char* caption = "Reprendre une session";
    std::string text, reason;
    calc_document doc;
    if (!read_session_document(s.file, text, reason)) {
        error_box("Impossible de reprendre la session :\n" + shown_text(reason) + ".", caption);
        return false;
    }
    if (!document_of_text(text, doc, reason)) {
        error_box("Impossible de reprendre la session :\n" + reason + ".", caption);
        return false;
    }
    // Asked only after the session has been read and computed, so nobody saves or drops work for a
    // session that cannot be resumed.
    if (!unsaved_changes_settled(caption))
        return false;
    show_document(doc);
    clear_steps();
    sh.doc_path = doc.editor.path;
    sh.doc_stamp = stamp_of(sh.doc_path);
    // the work is unsaved unless the session said it matched its document
    sh.saved_text = doc.editor.modified || sh.doc_path.empty() ? std::string() : work_text(sh.ed);
    show_caption();
    write_session();
    return true;
}

bool offer_lost_session()
{
    shell_state& sh = shell();
    // Only the first lost session in the list is offered, even if there are several.
    const auto lost = std::find_if(sh.earlier_sessions.begin(), sh.earlier_sessions.end(), session_lost);
    if (lost == sh.earlier_sessions.end())
        return false;
    session_info s = *lost;
    // Done before the question is put, so the mark does not depend on the answer. The file
    // returned goes into both the copy, which resume_session reads, and the list entry, which
    // remains for a later resume.
    s.file = lost->file = mark_session_answered(s);
    s.ended = lost->ended = true;
    std::string what = shown_text(session_label(s));
    what += s.doc_path.empty() ? std::string(", sans document") : ", " + quoted_name(s.doc_path);
    const std::string question = "Orvanel s'est arrêté sans enregistrer ce travail :\n" + what +
                                 ".\nLe reprendre ? (Il reste aussi dans « Reprendre une session… ».)";
    if (MessageBoxA(sh.main, question.c_str(), "Orvanel", MB_YESNO | MB_ICONQUESTION) != IDYES)
        return false;
    // False here means that the session was refused or the user kept the present work; true means
    // that it is now in the editor.
    return resume_session(s);
}
