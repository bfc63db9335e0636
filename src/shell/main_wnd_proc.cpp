// The main window: menu commands, mouse routing, painting (with the
// curvature comb when it is on), the clipboard copy, the help window and the
// error sound.
#include "shell/shell.h"
#include "work/speed_colour.h"

namespace {

// Scheme dialog captions by continuity command 13..16.
constexpr const char* captions[] = {
    "Fenêtre inopérante en continuité C2",
    "Lissage en C2 par dernier ascenseur",
    "Tous modes opérants en continuité C3",
    "Seuls 3 derniers modes opérants en lissage C3",
};

// Every redraw of the main window follows a change of the trajectory or of
// what is shown: the analysis window follows it.
void invalidate(HWND)
{
    invalidate_views();
}

// Draws the trajectory on a device context: the renderer records its lines
// and pens (with the speed colours when they are on), which are replayed;
// the pens other than the curve's are created for the drawing. The record
// keeps its storage from one drawing to the next, so that a drag redraws
// without allocating.
void draw_on(HDC hdc)
{
    surface& s = shell().main_drawing;
    s.ops.clear();
    draw_traj(shell().ed, s);
    draw_motion_overlay(s);
    HPEN pens[PEN_STOP + 1] = {};
    for (const surface_op& op : s.ops) {
        if (op.op == SURF_MOVE) {
            MoveToEx(hdc, op.x, op.y, nullptr);
        } else if (op.op == SURF_LINE) {
            LineTo(hdc, op.x, op.y);
        } else if (op.x > PEN_CURVE && op.x <= PEN_STOP) {
            if (pens[op.x] == nullptr) {
                const unsigned c = pen_rgb(op.x);
                pens[op.x] = CreatePen(PS_SOLID, 1, RGB(c >> 16, (c >> 8) & 0xff, c & 0xff));
            }
            SelectObject(hdc, pens[op.x]);
        } else {
            SelectObject(hdc, GetStockObject(BLACK_PEN));
        }
    }
    // The drawing ends on the curve's pen, so the others are free again.
    for (HPEN p : pens)
        if (p != nullptr)
            DeleteObject(p);
}

void show_help()
{
    shell_state& sh = shell();
    if (IsWindow(sh.help)) {
        ShowWindow(sh.help, SW_RESTORE);
    } else {
        sh.help = CreateWindowExA(0, "edit", nullptr,
                                  WS_VISIBLE | WS_OVERLAPPEDWINDOW | WS_VSCROLL | ES_READONLY | ES_MULTILINE,
                                  CW_USEDEFAULT, CW_USEDEFAULT, 400, 200, nullptr, nullptr, sh.instance, nullptr);
        LOGFONTA lf{};
        GetObjectA(GetStockObject(ANSI_FIXED_FONT), sizeof lf, &lf);
        // The font of a closed help window is released with its successor's creation.
        if (sh.help_font)
            DeleteObject(sh.help_font);
        sh.help_font = CreateFontIndirectA(&lf);
        SendMessageA(sh.help, WM_SETFONT, reinterpret_cast<WPARAM>(sh.help_font), FALSE);
        SetWindowTextA(sh.help, help_text);
    }
    SetFocus(sh.help);
}

void check_item(int id, bool checked)
{
    CheckMenuItem(shell().menu, UINT(id), MF_BYCOMMAND | (checked ? MF_CHECKED : MF_UNCHECKED));
}

// "Contraintes début" and "Contraintes fin" check the constraint in force,
// which commands and presses (a handle pick, a point added at an end) change.
void check_constraints()
{
    const editor_state& ed = shell().ed;
    const int start = start_code_command(ed);
    const int end = end_code_command(ed);
    for (int id : {CMD_START_TANGENT, CMD_START_ZEROCURV, CMD_START_NONE})
        check_item(id, id == start);
    for (int id : {CMD_END_TANGENT, CMD_END_ZEROCURV, CMD_END_NONE})
        check_item(id, id == end);
}

// A continuity command 13..16: caption, check marks, settings, and one
// recomputation, done by the dialog's N-scheme handler for the C3 types.
void continuity_steps(HWND hwnd, int id)
{
    shell_state& sh = shell();
    editor_state& ed = sh.ed;
    SetWindowTextA(sh.dialog, captions[id - CMD_C2]);
    check_item(ed.cont_cmd, false);
    check_item(id, true);
    const bool move_radio = id == CMD_C3_SMOOTH && (ed.n_radio < IDC_N_6MINLC || ed.n_radio > IDC_N_LAST);
    prepare_continuity(ed, id);
    sh.pos_cliss = pos_from_unit(family_cliss(ed));
    if (move_radio) {
        ed.n_radio = IDC_N_6MINLC;
        CheckRadioButton(sh.dialog, IDC_N_FIRST, IDC_N_LAST, IDC_N_6MINLC);
    }
    if (id == CMD_C3 || id == CMD_C3_SMOOTH) {
        SendMessageA(sh.dialog, WM_COMMAND, WPARAM(ed.n_radio), 0);
        return;
    }
    if (id == CMD_C2_SMOOTH)
        SendMessageA(sh.dialog, WM_COMMAND, CMD_SHOW_CLISS, 0);
    shell_recalc();
    invalidate(hwnd);
}

// The "Affichage" commands act on the view for the current client size; they
// edit nothing, so an armed toggle stays armed.
void view_steps(HWND hwnd, int id)
{
    RECT r{};
    GetClientRect(hwnd, &r);
    if (view_command(shell().ed, id, r.right - r.left, r.bottom - r.top))
        invalidate(hwnd);
}

// The commands of files and steps, which settle any step in progress
// themselves.
bool file_command(int id)
{
    switch (id) {
    case CMD_OPEN: command_open(); return true;
    case CMD_SAVE: command_save(); return true;
    case CMD_SAVE_AS: command_save_as(); return true;
    case CMD_EXPORT: command_export(); return true;
    case CMD_RECOVER: command_recover(); return true;
    case CMD_UNDO: undo_step(); return true;
    case CMD_REDO: redo_step(); return true;
    default: return false;
    }
}

bool drag_state(int pending)
{
    return pending == PEND_POINT || pending == PEND_START_TGT || pending == PEND_END_TGT || pending == PEND_PREC;
}

void command(HWND hwnd, int id)
{
    if (id >= CMD_C2 && id <= CMD_C3_SMOOTH) {
        continuity_steps(hwnd, id);
        return;
    }
    if (id >= CMD_VIEW_FIT && id <= CMD_VIEW_ACTUAL) {
        view_steps(hwnd, id);
        return;
    }
    const command_outcome outcome = apply_command(shell().ed, id);
    if (outcome == COMMAND_REFUSED)
        shell().change_refused = true;
    const bool redraw = outcome == COMMAND_REDRAW;
    switch (id) {
    case CMD_QUIT: SendMessageA(hwnd, WM_CLOSE, 0, 0); break;
    case CMD_HELP: show_help(); break;
    case CMD_COPY: copy_drawing(hwnd, draw_on); break;
    case CMD_COMB:
        check_item(CMD_COMB, shell().ed.comb);
        invalidate(hwnd);
        break;
    case CMD_ANALYSIS: show_analysis(); break;
    default:
        if (redraw)
            invalidate(hwnd);
        break;
    }
}

// The outcome of a press or a pointer move: error sound, pointer warp and
// redraw, or redraw.
LRESULT press_outcome(HWND hwnd, const gesture_outcome& g, UINT msg, WPARAM wparam, LPARAM lparam)
{
    switch (g.kind) {
    case GESTURE_FAIL: PlaySoundA(ERROR_SOUND, nullptr, SND_FILENAME | SND_ASYNC); return 0;
    case GESTURE_WARP: {
        POINT p{g.x, g.y};
        ClientToScreen(hwnd, &p);
        SetCursorPos(p.x, p.y);
        invalidate(hwnd);
        return 0;
    }
    case GESTURE_REDRAW: invalidate(hwnd); return 0;
    default: return DefWindowProcA(hwnd, msg, wparam, lparam);
    }
}

// Check marks, dialog caption, radio buttons and weight bars from the state.
void sync_controls()
{
    shell_state& sh = shell();
    const editor_state& ed = sh.ed;
    for (int id = CMD_C2; id <= CMD_C3_SMOOTH; ++id)
        check_item(id, id == ed.cont_cmd);
    SetWindowTextA(sh.dialog, captions[ed.cont_cmd - CMD_C2]);
    CheckRadioButton(sh.dialog, IDC_BI_N, IDC_BI_65, IDC_BI_N + ed.settings.bi_option);
    CheckRadioButton(sh.dialog, IDC_TRI_N, IDC_TRI_645, IDC_TRI_N + ed.settings.tri_option);
    CheckRadioButton(sh.dialog, IDC_N_FIRST, IDC_N_LAST, ed.n_radio);
    show_weight_bars(sh.dialog);
    check_item(CMD_COMB, ed.comb);
}

}  // namespace

void copy_drawing(HWND owner, void (*draw)(HDC hdc))
{
    HDC mdc = CreateEnhMetaFileA(nullptr, nullptr, nullptr, nullptr);
    draw(mdc);
    HENHMETAFILE mf = CloseEnhMetaFile(mdc);
    OpenClipboard(owner);
    EmptyClipboard();
    SetClipboardData(CF_ENHMETAFILE, mf);
    CloseClipboard();
}

void show_work()
{
    sync_controls();
    check_constraints();
    invalidate_views();
}

void show_document(const calc_document& doc)
{
    shell_state& sh = shell();
    // The comb is part of the view, which no document holds: it stays as
    // the menu shows it.
    const bool comb = sh.ed.comb;
    load_document(sh.ed, doc);
    sh.ed.comb = comb;
    // At 1:1, unless the document's drawing does not fit the window.
    RECT r{};
    GetClientRect(sh.main, &r);
    fit_view_if_outside(sh.ed, r.right - r.left, r.bottom - r.top);
    sh.pos_c1n1 = pos_from_c1n1(sh.ed.c1n1);
    sh.pos_cmuc = pos_from_unit(sh.ed.cmuc);
    sh.pos_cliss = pos_from_unit(family_cliss(sh.ed));
    show_work();
}

void begin_change()
{
    shell_state& sh = shell();
    if (sh.change_depth++ > 0 || sh.ed.traj == nullptr)
        return;
    sh.change_refused = false;
    take_work_step(sh.before_change);
}

void end_change()
{
    shell_state& sh = shell();
    if (--sh.change_depth > 0 || !sh.change_refused)
        return;
    sh.change_refused = false;
    if (sh.ed.traj == nullptr)
        return;
    restore_work_step(sh.before_change);
    sync_controls();
    PlaySoundA(ERROR_SOUND, nullptr, SND_FILENAME | SND_ASYNC);
    invalidate(sh.main);
}

LRESULT CALLBACK main_wnd_proc(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam)
{
    shell_state& sh = shell();
    editor_state& ed = sh.ed;
    switch (msg) {
    case WM_CREATE:
        sh.main = hwnd;
        open_editor(ed);
        sh.menu = GetMenu(hwnd);
        for (int id = CMD_C2; id <= CMD_C3_SMOOTH; ++id)
            check_item(id, id == ed.cont_cmd);
        check_constraints();
        sh.dialog = CreateDialogParamA(sh.instance, MAKEINTRESOURCEA(IDD_SCHEMES), nullptr, scheme_dlg_proc, 0);
        ShowWindow(sh.dialog, SW_SHOW);
        // a new work: no document, no steps
        sh.doc_path.clear();
        sh.saved_text = work_text(ed);
        clear_steps();
        show_recover_command();
        sh.plan.made = false;
        sh.plan_window.store(hwnd);
        sh.speed_colour = false;
        return 0;
    case WM_CLOSE:
        // "Fin" and the close box: unsaved changes are settled first
        if (quit_allowed())
            DestroyWindow(hwnd);
        return 0;
#ifdef _WIN32
    // The system's own end (logging off, shutting down) asks as "Fin" does;
    // the session is on disk before the process goes.
    case WM_QUERYENDSESSION: return quit_allowed() ? TRUE : FALSE;
    case WM_ENDSESSION:
        if (wparam)
            end_session();
        return 0;
#endif
    case WM_DESTROY:
        PostQuitMessage(0);
        sh.planner.stop();
        end_session();
        if (IsWindow(sh.sessions_dialog))
            DestroyWindow(sh.sessions_dialog);
        sh.sessions_dialog = nullptr;
        close_editor(ed);
        return 0;
    case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC hdc = BeginPaint(hwnd, &ps);
        draw_on(hdc);
        EndPaint(hwnd, &ps);
        return 0;
    }
    case WM_MOTION_PLANNED: show_motion_plan(); return 0;
    case WM_COMMAND: {
        if (motion_command(LOWORD(wparam)))
            return 0;
        if (file_command(LOWORD(wparam))) {
            if (IsWindow(hwnd))
                check_constraints();
            return 0;
        }
        const command_step step;
        begin_change();
        command(hwnd, LOWORD(wparam));
        end_change();
        if (IsWindow(hwnd))
            check_constraints();
        return 0;
    }
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN: {
        // a press begins a step, which its release ends
        close_step();
        open_step();
        // The position as two unsigned 16-bit values.
        const double x = LOWORD(std::uintptr_t(lparam));
        const double y = HIWORD(std::uintptr_t(lparam));
        // Space + left drag pans, as the middle button does.
        if (msg == WM_LBUTTONDOWN && GetKeyState(VK_SPACE) < 0) {
            begin_pan(ed, x, y);
            return 0;
        }
        const bool ctrl_shift = GetKeyState(VK_CONTROL) < 0 && GetKeyState(VK_SHIFT) < 0;
        const bool ctrl = (wparam & MK_CONTROL) != 0;
        const bool shift = (wparam & MK_SHIFT) != 0;
        const gesture_outcome g = msg == WM_LBUTTONDOWN ? press_left(ed, x, y, ctrl_shift, ctrl, shift)
                                                        : press_right(ed, x, y, ctrl_shift, ctrl, shift);
        check_constraints();
        return press_outcome(hwnd, g, msg, wparam, lparam);
    }
    case WM_LBUTTONUP:
    case WM_RBUTTONUP:
        button_release(ed);
        close_step();
        return 0;
    case WM_MBUTTONDOWN: begin_pan(ed, LOWORD(std::uintptr_t(lparam)), HIWORD(std::uintptr_t(lparam))); return 0;
    case WM_MBUTTONUP: end_pan(ed); return 0;
    case WM_MOUSEWHEEL: {
        // Screen coordinates, signed.
        POINT p{SHORT(LOWORD(std::uintptr_t(lparam))), SHORT(HIWORD(std::uintptr_t(lparam)))};
        ScreenToClient(hwnd, &p);
        if (wheel_view(ed, p.x, p.y, double(GET_WHEEL_DELTA_WPARAM(wparam)) / WHEEL_DELTA))
            invalidate(hwnd);
        return 0;
    }
    case WM_MOUSEMOVE: {
        // a drag whose button was released outside the window goes on
        if (drag_state(ed.pending))
            open_step();
        const gesture_outcome g = pointer_move(ed, LOWORD(std::uintptr_t(lparam)), HIWORD(std::uintptr_t(lparam)));
        return press_outcome(hwnd, g, msg, wparam, lparam);
    }
    default: return DefWindowProcA(hwnd, msg, wparam, lparam);
    }
}
