// The main window: menu commands, mouse routing, painting (with the
// curvature comb when it is on), the clipboard copy, the help window and the
// error sound.
#include <cstring>

#include "editor/clip_surface.h"
#include "shell/shell.h"
#include "work/pen_colour.h"

namespace {

// Scheme dialog captions by continuity type (CONTINUITY_COMMANDS).
constexpr const char* captions[] = {
    "Fenêtre inopérante en continuité C2",  "Lissage en C2 par dernier ascenseur",
    "Tous modes opérants en continuité C3", "Seuls 3 derniers modes opérants en lissage C3",
    "Fenêtre inopérante en tolérance C2",   "Seuls 3 derniers modes opérants en tolérance C3",
};

// Every redraw of the main window follows a change of the trajectory or of
// what is shown: the analysis window follows it.
void invalidate(HWND)
{
    invalidate_views();
}

// The pen of the lines that follow a SURF_PEN record: the stock black pen
// for the curve's, else one of pens, created at its first use.
HGDIOBJ surface_pen(int pen, HPEN (&pens)[PEN_STOP + 1])
{
    if (pen <= PEN_CURVE || pen > PEN_STOP)
        return GetStockObject(BLACK_PEN);
    if (pens[pen] == nullptr) {
        const unsigned c = pen_rgb(pen);
        pens[pen] = CreatePen(PS_SOLID, 1, RGB(c >> 16, (c >> 8) & 0xff, c & 0xff));
    }
    return pens[pen];
}

// The renderer ends on the curve's pen, so the others are free again.
void delete_pens(HPEN (&pens)[PEN_STOP + 1])
{
    for (HPEN p : pens)
        if (p != nullptr)
            DeleteObject(p);
}

// Replays a recorded drawing on a device context: each run of lines from
// one position in one pen as one polyline (points keeps its storage from
// one drawing to the next). So the copy's metafile holds a polyline record
// per run.
void replay(HDC hdc, const surface& s, replay_buffers& b)
{
    HPEN pens[PEN_STOP + 1] = {};
    b.points.clear();
    const auto draw_run = [&] {
        if (!b.points.empty())
            PolylineTo(hdc, b.points.data(), DWORD(b.points.size()));
        b.points.clear();
    };
    for (const surface_op& op : s.ops) {
        if (op.op == SURF_LINE) {
            b.points.push_back(POINT{op.x, op.y});
            continue;
        }
        draw_run();
        if (op.op == SURF_MOVE)
            MoveToEx(hdc, op.x, op.y, nullptr);
        else
            SelectObject(hdc, surface_pen(op.x, pens));
    }
    draw_run();
    delete_pens(pens);
}

// The same drawing on the window, where nothing is recorded: every run of
// lines in one pen, up to the next change of pen, in one call (the runs,
// crosses and hexagons of thousands of points are thousands of polylines).
void replay_on_window(HDC hdc, const surface& s, replay_buffers& b)
{
    HPEN pens[PEN_STOP + 1] = {};
    POINT at{};
    GetCurrentPositionEx(hdc, &at);
    b.points.clear();
    b.counts.clear();
    bool open = false;  // the last count is the run being drawn
    const auto draw_runs = [&] {
        if (!b.counts.empty())
            PolyPolyline(hdc, b.points.data(), b.counts.data(), DWORD(b.counts.size()));
        b.points.clear();
        b.counts.clear();
        open = false;
    };
    for (const surface_op& op : s.ops) {
        if (op.op == SURF_LINE) {
            // a line to where the pen is draws nothing (the curve's samples
            // are often closer than a pixel)
            if (op.x == at.x && op.y == at.y)
                continue;
            if (!open) {
                b.points.push_back(at);
                b.counts.push_back(1);
                open = true;
            }
            at = POINT{op.x, op.y};
            b.points.push_back(at);
            ++b.counts.back();
        } else if (op.op == SURF_MOVE) {
            at = POINT{op.x, op.y};
            open = false;
        } else {
            draw_runs();
            SelectObject(hdc, surface_pen(op.x, pens));
        }
    }
    draw_runs();
    // where the lines one by one would leave it
    MoveToEx(hdc, at.x, at.y, nullptr);
    delete_pens(pens);
}

// Draws the trajectory, and the analysis cursor's mark on it, on a device
// context, in the window or for the
// clipboard copy, as the window shows it: the lines are cut to the drawing's
// area first, a pixel beyond every edge (zoomed in, one line may reach a
// hundred million pixels beyond the window, and is not rasterised there; a
// drawing inside the window is drawn unchanged). The records keep their
// storage from one drawing to the next, so that a drag redraws without
// allocating.
void draw_on(HDC hdc, bool window)
{
    shell_state& sh = shell();
    frame_mark(FRAME_START);
    sh.main_drawing.ops.clear();
    draw_traj(sh.ed, sh.main_drawing);
    // the speed colours over it, when they are on
    draw_motion_overlay(sh.main_drawing);
    // the analysis cursor's place on the curve
    draw_curve_mark(sh.main_drawing, sh.mark, sh.ed.view);
    const RECT area = drawing_rect();
    const clip_box box{area.left - 2, area.top - 2, area.right + 1, area.bottom + 1};
    clip_surface(sh.main_drawing, box, sh.main_clipped);
    frame_mark(FRAME_RECORDED);
    if (window)
        replay_on_window(hdc, sh.main_clipped, sh.main_replay);
    else
        replay(hdc, sh.main_clipped, sh.main_replay);
    frame_mark(FRAME_REPLAYED);
}

void show_help()
{
    shell_state& sh = shell();
    if (IsWindow(sh.help)) {
        ShowWindow(sh.help, SW_RESTORE);
    } else {
        // owned by the main window, beside it
        sh.help = CreateWindowExA(0, "edit", nullptr, WS_OVERLAPPEDWINDOW | WS_VSCROLL | ES_READONLY | ES_MULTILINE,
                                  CW_USEDEFAULT, CW_USEDEFAULT, HELP_WIDTH, HELP_HEIGHT, sh.main, nullptr, sh.instance,
                                  nullptr);

        LOGFONTA lf{};
        GetObjectA(GetStockObject(ANSI_FIXED_FONT), sizeof lf, &lf);
        // The font of a closed help window is released with its successor's creation.
        if (sh.help_font)
            DeleteObject(sh.help_font);
        sh.help_font = CreateFontIndirectA(&lf);
        SendMessageA(sh.help, WM_SETFONT, reinterpret_cast<WPARAM>(sh.help_font), FALSE);
        SetWindowTextA(sh.help, help_text);
        ShowWindow(sh.help, SW_SHOW);
        place_beside_main(sh.help);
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

// A continuity command: caption, check marks, settings, and one
// recomputation, done by the dialog's N-scheme handler for the C3 types.
void continuity_steps(HWND hwnd, int id)
{
    shell_state& sh = shell();
    editor_state& ed = sh.ed;
    SetWindowTextA(sh.dialog, captions[continuity_type_of(id)]);
    check_item(ed.cont_cmd, false);
    check_item(id, true);
    const bool move_radio = command_takes_mixed_only(id) && (ed.n_radio < IDC_N_6MINLC || ed.n_radio > IDC_N_LAST);
    prepare_continuity(ed, id);
    sh.pos_cliss = pos_from_unit(family_cliss(ed));
    if (move_radio) {
        ed.n_radio = IDC_N_6MINLC;
        CheckRadioButton(sh.dialog, IDC_N_FIRST, IDC_N_LAST, IDC_N_6MINLC);
    }
    if (!command_is_c2(id)) {
        SendMessageA(sh.dialog, WM_COMMAND, WPARAM(ed.n_radio), 0);
        return;
    }
    if (id == CMD_C2_SMOOTH)
        SendMessageA(sh.dialog, WM_COMMAND, CMD_SHOW_CLISS, 0);
    if (id == CMD_C2_TOL)
        show_weight_bars(sh.dialog);
    shell_recalc();
    invalidate(hwnd);
}

// The "Affichage" commands act on the view for the current client size; they
// edit nothing, so an armed toggle stays armed.
void view_steps(HWND hwnd, int id)
{
    const RECT r = drawing_rect();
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
    if (is_continuity_command(id)) {
        continuity_steps(hwnd, id);
        return;
    }
    if (id >= CMD_VIEW_FIT && id <= CMD_VIEW_ACTUAL) {
        view_steps(hwnd, id);
        return;
    }
    const command_outcome outcome =
        id == CMD_COMPARE ? compare_with(shell().ed, shell().compare_pick) : apply_command(shell().ed, id);
    if (outcome == COMMAND_REFUSED)
        shell().change_refused = true;
    const bool redraw = outcome == COMMAND_REDRAW;
    switch (id) {
    case CMD_QUIT: SendMessageA(hwnd, WM_CLOSE, 0, 0); break;
    case CMD_HELP: show_help(); break;
    case CMD_COPY: copy_drawing(hwnd, [](HDC hdc) { draw_on(hdc, false); }); break;
    case CMD_COMB:
        check_item(CMD_COMB, shell().ed.comb);
        invalidate(hwnd);
        break;
    case CMD_MARKERS:
        check_item(CMD_MARKERS, shell().ed.markers);
        invalidate(hwnd);
        break;
    case CMD_ANALYSIS: show_analysis(); break;
    case CMD_SCHEMES: show_scheme_dialog(); break;
    case CMD_COMPARE:
    case CMD_NO_COMPARE:
        check_item(CMD_COMPARE, shell().ed.reference_on);
        invalidate_views();
        break;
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
    case GESTURE_FAIL: signal_refusal(); return 0;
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
    for (int id : CONTINUITY_COMMANDS)
        check_item(id, id == ed.cont_cmd);
    SetWindowTextA(sh.dialog, captions[continuity_type_of(ed.cont_cmd)]);
    CheckRadioButton(sh.dialog, IDC_BI_N, IDC_BI_65, IDC_BI_N + ed.settings.bi_option);
    CheckRadioButton(sh.dialog, IDC_TRI_N, IDC_TRI_645, IDC_TRI_N + ed.settings.tri_option);
    CheckRadioButton(sh.dialog, IDC_N_FIRST, IDC_N_LAST, ed.n_radio);
    show_weight_bars(sh.dialog);
    check_item(CMD_COMB, ed.comb);
    check_item(CMD_MARKERS, ed.markers);
    check_item(CMD_COMPARE, ed.reference_on);
}

// The one-line hint of the empty window, at its top left.
void draw_hint(HDC hdc)
{
    const trajlist* t = shell().ed.traj;
    if (t != nullptr && t->count == 0)
        TextOutA(hdc, HINT_MARGIN, HINT_MARGIN, EMPTY_HINT, int(std::strlen(EMPTY_HINT)));
}

// Signed client coordinates: while the pointer is captured it may be left
// of or above the window.
double pointer_x(LPARAM lparam)
{
    return SHORT(LOWORD(std::uintptr_t(lparam)));
}
double pointer_y(LPARAM lparam)
{
    return SHORT(HIWORD(std::uintptr_t(lparam)));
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
    show_limits_dialog();
    invalidate_views();
}

void show_document(const calc_document& doc)
{
    shell_state& sh = shell();
    // The comb and the markers are part of the view, which no document
    // holds: they stay as the menu shows them.
    const bool comb = sh.ed.comb;
    const bool markers = sh.ed.markers;
    load_document(sh.ed, doc);
    sh.ed.comb = comb;
    sh.ed.markers = markers;
    // At 1:1, unless the document's drawing does not fit the window.
    const RECT r = drawing_rect();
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
    signal_refusal();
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
        for (int id : CONTINUITY_COMMANDS)
            check_item(id, id == ed.cont_cmd);
        check_constraints();
        check_item(CMD_MARKERS, ed.markers);
        sh.status = CreateWindowExA(0, STATUS_CLASS, "", WS_CHILD | WS_VISIBLE, 0, 0, 0, STATUS_HEIGHT, hwnd,
                                    reinterpret_cast<HMENU>(std::uintptr_t(IDC_STATUS)), sh.instance, nullptr);
        sh.pointer_known = false;
        sh.refusal_shown.clear();
        sh.dialog = CreateDialogParamA(sh.instance, MAKEINTRESOURCEA(IDD_SCHEMES), nullptr, scheme_dlg_proc, 0);
        // where it can be seen: beside the main window (once shown, with its frame)
        ShowWindow(sh.dialog, SW_SHOW);
        place_beside_main(sh.dialog);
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
    case WM_SIZE:
        if (IsWindow(sh.status)) {
            const int w = LOWORD(std::uintptr_t(lparam));
            const int h = HIWORD(std::uintptr_t(lparam));
            MoveWindow(sh.status, 0, std::max(h - STATUS_HEIGHT, 0), w, STATUS_HEIGHT, TRUE);
        }
        return 0;
    case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC hdc = BeginPaint(hwnd, &ps);
        draw_on(hdc, true);
        draw_hint(hdc);
        EndPaint(hwnd, &ps);
        frame_mark(FRAME_PAINTED);
        return 0;
    }
    case WM_MOTION_PLANNED: show_motion_plan(); return 0;
    case WM_COMMAND: {
        if (motion_command(LOWORD(wparam)))
            return 0;
        // "Comparer avec…" picks the settings first; its cancel is no step
        if (LOWORD(wparam) == CMD_COMPARE && !pick_reference(shell().compare_pick))
            return 0;
        if (exchange_command(LOWORD(wparam)) || file_command(LOWORD(wparam))) {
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
        // a press begins a step, which its release ends, wherever the
        // pointer is then; a drag whose release was missed is ended cold
        // before its step closes
        if (end_warm_drag(ed))
            invalidate(hwnd);
        close_step();
        open_step();
        SetCapture(hwnd);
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
    case WM_LBUTTONDBLCLK: {
        // on a point: its numbers; elsewhere a press as any other
        double x = 0.0, y = 0.0;
        to_traj(ed.view, LOWORD(std::uintptr_t(lparam)), HIWORD(std::uintptr_t(lparam)), x, y);
        if (ed.pending == PEND_IDLE && pick_handle(ed, x, y) == PICK_POINT) {
            command_point();
            return 0;
        }
        return main_wnd_proc(hwnd, WM_LBUTTONDOWN, wparam, lparam);
    }
    case WM_LBUTTONUP:
    case WM_RBUTTONUP: {
        ReleaseCapture();
        // the end of a warm drag recomputes cold
        const bool warm = ed.warm_drag;
        // the reference's distance, deferred during a drag, is shown now
        const bool measured = ed.reference_due;
        button_release(ed);
        if (warm)
            invalidate(hwnd);
        else if (sh.plan_deferred)
            plan_in_background();
        close_step();
        if (measured)
            invalidate(hwnd);
        return 0;
    }
    case WM_MBUTTONDOWN:
        SetCapture(hwnd);
        begin_pan(ed, pointer_x(lparam), pointer_y(lparam));
        return 0;
    case WM_MBUTTONUP:
        ReleaseCapture();
        end_pan(ed);
        return 0;
    case WM_MOUSEWHEEL: {
        // Screen coordinates, signed.
        POINT p{SHORT(LOWORD(std::uintptr_t(lparam))), SHORT(HIWORD(std::uintptr_t(lparam)))};
        ScreenToClient(hwnd, &p);
        if (wheel_view(ed, p.x, p.y, double(GET_WHEEL_DELTA_WPARAM(wparam)) / WHEEL_DELTA))
            invalidate(hwnd);
        return 0;
    }
    case WM_MOUSEMOVE: {
        // a drag whose release was not seen (the capture was lost) goes on
        const bool drag = drag_state(ed.pending);
        if (drag) {
            frame_mark(FRAME_MOVE);
            open_step();
        }
        const double x = pointer_x(lparam);
        const double y = pointer_y(lparam);
        const gesture_outcome g = pointer_move(ed, x, y);
        note_pointer(x, y);
        const LRESULT result = press_outcome(hwnd, g, msg, wparam, lparam);
        if (drag)
            frame_mark(FRAME_MOVED);
        return result;
    }
    default: return DefWindowProcA(hwnd, msg, wparam, lparam);
    }
}
