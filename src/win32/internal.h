// Internal records of the Win32-style layer, shared by its source files.
#pragma once

#include <QCloseEvent>
#include <QColor>
#include <QFont>
#include <QIcon>
#include <QPointer>
#include <QRect>
#include <QWidget>

#include <cstdint>
#include <deque>
#include <initializer_list>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "win32/win32.h"
#include "win32/win32_qt.h"

class QAction;
class QPainter;
class QProcess;
class QTimer;

// An accelerator table: its entries in order.
struct win32_accel_table {
    std::vector<ACCEL> entries;
};

// A GDI object: a brush, a pen or a font. Stock objects are never freed.
struct win32_gdi {
    enum kind_t { brush, pen, font };
    kind_t kind = brush;
    bool stock = false;
    int stock_index = -1;  // GetStockObject's argument for a stock object
    QColor color;
    int pen_style = 0;  // a pen's style and width as asked for
    int pen_width = 0;
    LOGFONTA logfont{};
    QFont qfont;
};

struct win32_icon {
    bool cursor = false;
    Qt::CursorShape shape = Qt::ArrowCursor;
};

// Drawing recorded by an enhanced-metafile device context: the records
// after the header, already encoded, and how many there are.
struct win32_emf_recording {
    std::vector<BYTE> records;
    DWORD record_count = 0;
    // The metafile's object table: slot i holds the object created with index
    // i + 1, or null when free.
    std::vector<win32_gdi*> objects;
    bool has_bounds = false;
    RECT bounds{0, 0, -1, -1};
    bool frame_given = false;
    RECT frame{0, 0, -1, -1};
    std::string file_name;
    std::u16string description;  // with its inner and final NULs
};

// A device context: either the painter of a window being painted, or a
// metafile recording (or neither: drawing is then dropped).
struct win32_dc {
    win32_dc();
    ~win32_dc();
    win32_dc(const win32_dc&) = delete;
    win32_dc& operator=(const win32_dc&) = delete;
    QPainter* painter = nullptr;
    std::unique_ptr<win32_emf_recording> recording;
    POINT current{0, 0};
    win32_gdi* pen = nullptr;   // null: the stock black pen
    win32_gdi* font = nullptr;  // null: the interface font
};

struct win32_metafile {
    std::vector<BYTE> bytes;
};

struct win32_menu {
    struct item {
        std::string text;
        UINT id = 0;
        std::unique_ptr<win32_menu> popup;
        bool checked = false;
        bool separator = false;
        UINT enable = MF_ENABLED;  // MF_ENABLED, MF_GRAYED or MF_DISABLED bits
        QPointer<QAction> action;
    };
    std::vector<item> items;
};

namespace w32 {

enum class kind { frame, child, dialog, button, radio, groupbox, label, scrollbar, edit };

struct window_record {
    HWND handle = nullptr;
    kind k = kind::frame;
    std::string class_name;  // lower case
    WNDPROC proc = nullptr;
    DLGPROC dlgproc = nullptr;
    HWND parent = nullptr;
    int id = 0;
    DWORD style = 0;
    UINT class_style = 0;
    HBRUSH background = nullptr;
    std::unique_ptr<win32_menu> menu;
    QPointer<QWidget> top;     // the Qt window (frame, dialog, top-level edit) or the control
    QPointer<QWidget> client;  // the widget whose coordinates are client coordinates
    std::vector<HWND> children;
    std::unique_ptr<win32_gdi> dialog_font;  // font of a dialog template
    // scroll bar control state: the position is the program's, not Qt's
    int sb_min = 0;
    int sb_max = 100;
    int sb_pos = 0;
    // painting in progress
    QPainter* painter = nullptr;
    QRect paint_rect;
    std::unique_ptr<win32_dc> paint_dc;
    bool destroying = false;
    // a modal dialog (DialogBoxParamA): ended by EndDialog with its result
    bool modal = false;
    bool dialog_ended = false;
    INT_PTR dialog_result = 0;

    window_record() = default;
    window_record(const window_record&) = delete;
    window_record& operator=(const window_record&) = delete;
    ~window_record();
};

// GDI objects owned by windows (the font of a dialog template), valid
// handles while their window lives.
void own_gdi(win32_gdi* object, bool owned);

window_record* rec_of(HWND hwnd);
// Deletes the widgets of destroyed windows: from the message loop, never
// from inside one of their own event handlers.
void flush_graveyard();
window_record* rec_of_widget(const QWidget* widget);
HWND add_window(std::unique_ptr<window_record> rec);
void install_input_hooks();
void forget_window_widgets(window_record* rec);
// Stops the timers of a window, or of every window for null (timer.cpp).
void kill_window_timers(HWND hwnd);

// The widget that shows a window's client area: the client of a class
// window's frame, else the window's own widget. Null when it is gone.
inline QWidget* client_area_of(const window_record* rec)
{
    return rec->client ? rec->client.data() : rec->top.data();
}

// A top-level widget whose close box sends WM_CLOSE to its window: the
// window procedure, or its default processing, decides what follows.
template <class Base>
class close_box_widget : public Base {
public:
    template <class... Args>
    explicit close_box_widget(HWND hwnd, Args&&... args) : Base(std::forward<Args>(args)...), hwnd_(hwnd)
    {
    }

protected:
    void closeEvent(QCloseEvent* e) override
    {
        e->ignore();
        if (rec_of(hwnd_))
            SendMessageA(hwnd_, WM_CLOSE, 0, 0);
    }

private:
    HWND hwnd_;
};

// Default processing shared by built-in classes and DefWindowProcA.
LRESULT default_proc(window_record* rec, UINT msg, WPARAM wparam, LPARAM lparam);
LRESULT control_proc(window_record* rec, UINT msg, WPARAM wparam, LPARAM lparam);
std::string window_text(const window_record* rec);
void set_window_text(window_record* rec, const std::string& text);

// Placement of top-level windows (window.cpp). A CW_USEDEFAULT position
// cascades from the top left of the available area, a CW_USEDEFAULT size is
// 5/8 of its width and 3/4 of its height. A dialog goes to its template
// position (offset, in pixels) from the owner's client area or the
// available area; an unowned one at the origin goes beside the last
// top-level window when it fits there, else to the right of the area.
QRect available_area();
void place_top_level(QWidget* w, int x, int y, int width, int height);
void note_top_level(HWND hwnd);
void place_dialog(QWidget* d, HWND owner, QPoint offset);

// Controls and dialogs (dialog.cpp)
QWidget* create_control_widget(window_record* rec, QWidget* parent, const std::string& text);
void set_font_on(window_record* rec, HFONT font);
std::string control_text(const window_record* rec);
void set_control_text(window_record* rec, const std::string& text);
// edit.cpp: the widget of a single-line child edit holding text, which
// notifies its parent of changes after its creation.
QWidget* create_line_edit(HWND hwnd, QWidget* parent, DWORD style, const std::string& text);
// The text of a single-line edit's widget, and setting it; false for another widget.
bool line_edit_text(const QWidget* w, std::string& text);
bool set_line_edit_text(QWidget* w, const std::string& text);

// Menus (menu.cpp)
std::unique_ptr<win32_menu> load_menu(LPCSTR name);
std::unique_ptr<win32_menu> take_menu(HMENU menu);
void attach_menu_bar(window_record* rec);

// Whether a command of a window's menu may be chosen: true when the window
// has no menu or no item with that command.
bool menu_command_enabled(HWND hwnd, UINT id);

// Keyboard input through the message queue (keyboard.cpp). A key message
// posted by the layer carries the widget's key event, handed back to the
// widget when the message reaches default processing.
struct held_key;
// Posts a message with its held key event (window.cpp).
void post_key_message(const MSG& msg, std::shared_ptr<held_key> key);
// The key message GetMessageA returned last, with its event.
void set_current_key(const MSG& msg, std::shared_ptr<held_key> key);
// Hands the current key's event to its widget when `msg` is that key
// message; returns whether it did.
bool deliver_current_key(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam);
// Called from the input watch for every key press and release; returns true
// when the event became a message and must not reach its widget now.
bool capture_key_event(QObject* receiver, QEvent* event);
// While an object of this type lives in GetMessageA's wait, keys become
// messages; a modal dialog's own loop suspends that (nested objects count).
struct message_wait {
    explicit message_wait(bool capture);
    ~message_wait();
    message_wait(const message_wait&) = delete;
    message_wait& operator=(const message_wait&) = delete;

private:
    bool previous_;
};
// The modifiers held with the key of `msg` when it is the current key
// message, else from GetKeyState.
void key_modifiers(const MSG* msg, bool& ctrl, bool& shift, bool& alt);
// Posts the WM_CHAR / WM_SYSCHAR of the current key message at the head of
// the queue when its key types a character; returns whether it did.
bool translate_current_key(const MSG* msg);
void post_front(const MSG& msg);
void drop_current_key();

// Painting (gdi.cpp)
void line_pixels(POINT from, POINT to, std::vector<POINT>& out);
void draw_pixels(QPainter* painter, const std::vector<POINT>& pixels, const QColor& color);
win32_gdi* as_gdi(HGDIOBJ object);

// The font of a device context's texts, and the colour its pen draws in.
QFont dc_font(const win32_dc* dc);
QColor pen_color(const win32_dc* dc);

// Metafiles (metafile.cpp): record types of the EMF format.
inline constexpr DWORD EMR_HEADER = 1;
inline constexpr DWORD EMR_EOF = 14;
inline constexpr DWORD EMR_MOVETOEX = 27;
inline constexpr DWORD EMR_SELECTOBJECT = 37;
inline constexpr DWORD EMR_CREATEPEN = 38;
inline constexpr DWORD EMR_DELETEOBJECT = 40;
inline constexpr DWORD EMR_LINETO = 54;
inline constexpr DWORD EMR_EXTTEXTOUTW = 84;
// The object of a select-object record is a stock object when this bit is
// set, the stock index (GetStockObject's argument) in the low bits.
inline constexpr std::uint32_t ENHMETA_STOCK_OBJECT = 0x80000000u;

struct line_segment {
    POINT from;
    POINT to;
    QColor color;
};
struct text_item {
    POINT at;  // top left corner of the text cell
    QString text;
};
// The lines and texts a metafile draws, and its bounds (left, top, right,
// bottom inclusive, empty when right < left).
bool metafile_drawing(const std::vector<BYTE>& bytes, std::vector<line_segment>& lines, std::vector<text_item>& texts,
                      RECT& bounds);
// Appends one record (type, size, then the parameter words) to a recording.
// The first record of a recording is preceded by the selection of the stock
// black pen, which is the device context's default pen: a reader whose own
// default is no pen then draws the lines as the window shows them.
void record_emf(win32_emf_recording& recording, DWORD type, std::initializer_list<std::uint32_t> words);
void record_emf(win32_emf_recording& recording, DWORD type, const std::vector<std::uint32_t>& words);
// Recording: a move or a line end (extending the bounds of a line), the
// selection of a pen or a stock object (creating a pen in the table on its
// first selection), the deletion of an object from every recording that
// holds it, a text with its cell's rectangle and character advances.
void record_point(win32_emf_recording& r, bool line, POINT from, POINT to);
void record_select(win32_emf_recording& r, win32_gdi* object);
void record_delete(win32_gdi* object);
void record_text(win32_emf_recording& r, POINT at, const QString& text, const RECT& cell,
                 const std::vector<int>& advances);
bool is_metafile(HENHMETAFILE metafile);
void release_metafile(HENHMETAFILE metafile);
std::unique_ptr<win32_metafile> take_metafile(HENHMETAFILE metafile);

// Sound (sound.cpp): stops the player of the sound being played, if any.
void stop_sound();

// Resources
const DIALOG_RESOURCE* find_dialog_resource(LPCSTR name);
const MENU_RESOURCE* find_menu_resource(LPCSTR name);
std::string resource_key(LPCSTR name);

std::string lower(const std::string& s);
QString qstr(const std::string& s);
std::string ustr(const QString& s);

// A registered window class.
struct class_record {
    UINT style = 0;
    WNDPROC proc = nullptr;
    HBRUSH background = nullptr;
    HICON icon = nullptr;
    HCURSOR cursor = nullptr;
    std::string menu_name;  // resource key, empty for none
};

// A posted message; a key message of the keyboard carries its key event.
struct posted_message {
    MSG msg;
    std::shared_ptr<held_key> key;
};

// Everything the layer keeps between calls, in one object. win32_reset
// (window.cpp) puts back the start-up state of all but the resources the
// program registered, the handle counter and the input state.
struct layer_state {
    // Windows and the message queue (window.cpp)
    std::map<std::string, class_record> classes;
    std::map<std::uintptr_t, std::unique_ptr<window_record>> windows;
    std::uintptr_t next_handle = 0x100;
    // Widgets of destroyed windows; deleted from the message loop, never from
    // inside one of their own event handlers.
    std::vector<QPointer<QWidget>> graveyard;
    std::deque<posted_message> posted;
    bool quit_posted = false;
    int quit_code = 0;
    // Default windows created so far, for the cascade, and the last top-level
    // window, for placing a dialog beside it.
    int cascade_count = 0;
    HWND last_top_level = nullptr;

    // Resources registered by the program, and what was made from them
    // (menu.cpp, accel.cpp)
    std::map<std::string, MENU_RESOURCE> menu_resources;
    std::map<std::string, DIALOG_RESOURCE> dialog_resources;
    std::map<std::string, ACCEL_RESOURCE> accel_resources;
    // Menus loaded by LoadMenuA and not yet given to a window.
    std::map<win32_menu*, std::unique_ptr<win32_menu>> loose_menus;
    // Accelerator tables loaded from resources, one per name, and those the
    // program made.
    std::map<std::string, std::unique_ptr<win32_accel_table>> loaded_accel_tables;
    std::map<win32_accel_table*, std::unique_ptr<win32_accel_table>> created_accel_tables;

    // Drawing objects (gdi.cpp) and metafiles (metafile.cpp)
    std::set<win32_gdi*> gdi_objects;         // made by the program
    std::set<win32_gdi*> window_gdi_objects;  // owned by windows
    std::set<win32_dc*> live_dcs;
    std::set<win32_metafile*> live_metafiles;
    std::set<win32_dc*> recording_dcs;

    // The clipboard (clipboard.cpp)
    bool clip_open = false;
    bool clip_emptied = false;
    bool clip_staged = false;
    std::unique_ptr<win32_metafile> clip_owned;  // the metafile the clipboard took over

    // Sounds (sound.cpp)
    std::vector<win32_sound_request> sound_requests;
    bool sound_output = true;
    std::unique_ptr<QProcess> sound_player;  // of the sound being played; a new sound stops it

    // The keyboard (keyboard.cpp): the key message GetMessageA returned last
    // with its event.
    bool key_capturing = false;
    bool key_replaying = false;
    MSG key_msg{};
    std::shared_ptr<held_key> key_current;

    // What the input events seen so far say of the keys and buttons held
    // (input.cpp), and the last cursor position the program asked for. Kept
    // by win32_reset, like the devices they mirror.
    Qt::KeyboardModifiers input_modifiers;
    Qt::MouseButtons input_buttons;
    bool input_seen = false;
    bool space_down = false;
    POINT last_warp{0, 0};
    // The window that has the pointer's capture (input.cpp).
    HWND capture = nullptr;

    // Timers by window and id (timer.cpp).
    std::map<std::pair<HWND, UINT_PTR>, std::unique_ptr<QTimer>> timers;

    // The error of the last common dialog (common_dialogs.cpp).
    DWORD dialog_error = 0;

    layer_state() = default;
    layer_state(const layer_state&) = delete;
    layer_state& operator=(const layer_state&) = delete;
    ~layer_state();
};

layer_state& layer();

}  // namespace w32
