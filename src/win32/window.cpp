// Window classes, windows and messages. The message loop, painting, Qt
// access and icons are in message_loop.cpp, paint.cpp, qt_access.cpp and
// icons.cpp.
#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QCloseEvent>
#include <QCursor>
#include <QLayout>
#include <QMainWindow>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QProcess>
#include <QResizeEvent>
#include <QScreen>
#include <QThread>
#include <QWheelEvent>
#include <QWindow>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <deque>
#include <map>

#include "win32/internal.h"
#include "win32/win32_qt.h"

namespace w32 {

// Deletes the widgets that forget_window_widgets() set aside. A frame is queued before its client
// area and deletes that child with it, so each entry is read only when its turn comes.
void flush_graveyard()
{
    // The list is moved out first: a widget set aside while these are being deleted lands in the
    // layer's own list and waits for the next call, instead of changing the list under the loop.
    auto dead = std::move(layer().graveyard);
    layer().graveyard.clear();
    for (auto& w : dead)
        delete w.data();
}

namespace {

// A posted message is no Qt event, so a loop asleep in the dispatcher would not notice it. Without
// a dispatcher there is nothing to wake.
void wake_loop()
{
    if (auto* d = QAbstractEventDispatcher::instance())
        d->wakeUp();
}

// The key bits of a mouse or wheel event.
WPARAM mouse_keys(const QSinglePointEvent* e)
{
    WPARAM k = 0;
    // Qt reports the buttons as they stand after the event: a press includes its own button, a
    // release no longer does.
    const Qt::MouseButtons b = e->buttons();
    if (b & Qt::LeftButton)
        k |= MK_LBUTTON;
    if (b & Qt::RightButton)
        k |= MK_RBUTTON;
    if (b & Qt::MiddleButton)
        k |= MK_MBUTTON;
    if (e->modifiers() & Qt::ControlModifier)
        k |= MK_CONTROL;
    if (e->modifiers() & Qt::ShiftModifier)
        k |= MK_SHIFT;
    return k;
}

// The client area of a class window: paints through WM_PAINT, reports its
// size changes with WM_SIZE and turns mouse input into mouse messages. Moves
// and releases outside the client area are reported only to the window that
// has the capture (SetCapture).
class client_widget : public QWidget {
public:
    client_widget(HWND hwnd, QWidget* parent) : QWidget(parent), hwnd_(hwnd)
    {
        // Without tracking, Qt reports moves only while a button is held.
        setMouseTracking(true);
        // Qt then leaves the old pixels in place before a paint event; the class brush in
        // paintEvent() does the erasing.
        setAttribute(Qt::WA_OpaquePaintEvent);
    }

protected:
    void resizeEvent(QResizeEvent* e) override
    {
        QWidget::resizeEvent(e);
        SendMessageA(hwnd_, WM_SIZE, SIZE_RESTORED, MAKELPARAM(WORD(width()), WORD(height())));
    }
    void paintEvent(QPaintEvent* e) override
    {
        // The widget can outlive its window, since destroyed widgets wait in the graveyard, so the
        // record is looked up anew for each paint.
        window_record* rec = rec_of(hwnd_);
        if (!rec)
            return;
        QPainter p(this);
        if (win32_gdi* bg = as_gdi(rec->background); bg && bg->kind == win32_gdi::brush)
            p.fillRect(e->rect(), bg->color);
        // The painter lives on this stack frame and is only lent to the record while WM_PAINT is
        // handled.
        rec->painter = &p;
        rec->paint_rect = e->rect();
        SendMessageA(hwnd_, WM_PAINT, 0, 0);
        // The procedure may have destroyed the window, so the old pointer is not reused. The loan
        // ends here, before the painter goes out of scope.
        if ((rec = rec_of(hwnd_))) {
            rec->painter = nullptr;
            rec->paint_dc.reset();
        }
    }
    void mousePressEvent(QMouseEvent* e) override { button(e, true); }
    // Qt's second press of a double click: WM_LBUTTONDBLCLK for a class
    // with CS_DBLCLKS, else a press again.
    void mouseDoubleClickEvent(QMouseEvent* e) override
    {
        window_record* rec = rec_of(hwnd_);
        if (rec && (rec->class_style & CS_DBLCLKS) && e->button() == Qt::LeftButton)
            SendMessageA(hwnd_, WM_LBUTTONDBLCLK, mouse_keys(e), position(e));
        else
            button(e, true);
    }
    void mouseReleaseEvent(QMouseEvent* e) override
    {
        // Qt keeps sending events to the pressed widget until the release, even from outside it;
        // those are dropped here unless the window has the capture.
        if (inside(e) || layer().capture == hwnd_)
            button(e, false);
    }
    void mouseMoveEvent(QMouseEvent* e) override
    {
        if (inside(e) || layer().capture == hwnd_)
            SendMessageA(hwnd_, WM_MOUSEMOVE, mouse_keys(e), position(e));
    }
    void wheelEvent(QWheelEvent* e) override
    {
        const int delta = e->angleDelta().y();
        if (delta == 0)
            return e->ignore();  // a horizontal wheel
        // Unlike the other mouse messages, the wheel message carries screen coordinates.
        const int x = int(std::floor(e->globalPosition().x()));
        const int y = int(std::floor(e->globalPosition().y()));
        // The rotation must fit the signed high word: one notch back, -120, travels as 0xFF88.
        const int rotation = std::clamp(delta, -32768, 32767);
        SendMessageA(hwnd_, WM_MOUSEWHEEL, MAKEWPARAM(WORD(mouse_keys(e)), WORD(SHORT(rotation))),
                     MAKELPARAM(WORD(x), WORD(y)));
        e->accept();
    }

private:
    bool inside(const QMouseEvent* e) const
    {
        // Rounding down matters at the left and top edges: -0.4 becomes -1 and is outside, where a
        // plain cast would give 0 and count as inside.
        return rect().contains(QPoint(int(std::floor(e->position().x())), int(std::floor(e->position().y()))));
    }
    // Packs the client position into two 16-bit words. Under capture a coordinate can be negative:
    // -5 is stored as 0xFFFB, so a receiver has to read the words as signed.
    static LPARAM position(const QMouseEvent* e)
    {
        const int x = int(std::floor(e->position().x()));
        const int y = int(std::floor(e->position().y()));
        return MAKELPARAM(WORD(x), WORD(y));
    }
    void button(QMouseEvent* e, bool down)
    {
        UINT msg = 0;
        switch (e->button()) {
        case Qt::LeftButton: msg = down ? WM_LBUTTONDOWN : WM_LBUTTONUP; break;
        case Qt::RightButton: msg = down ? WM_RBUTTONDOWN : WM_RBUTTONUP; break;
        case Qt::MiddleButton: msg = down ? WM_MBUTTONDOWN : WM_MBUTTONUP; break;
        // Further buttons, such as the side buttons, send no message.
        default: return;
        }
        SendMessageA(hwnd_, msg, mouse_keys(e), position(e));
    }
    // A handle and not a record pointer, because the record is erased before the widget is
    // deleted.
    HWND hwnd_;
};

// The frame of a top-level class window: menu bar and client area. The
// close box sends WM_CLOSE; the window procedure decides.
using frame_window = close_box_widget<QMainWindow>;

// An edit window; the only multi-line kind the layer provides is a
// plain-text view. As a top-level window its close box sends WM_CLOSE.
using edit_window = close_box_widget<QPlainTextEdit>;

// Children are placed in the parent's client area, not in its frame, so their coordinates exclude
// the menu bar. A null result makes the new widget a top-level one.
QWidget* parent_widget(HWND parent)
{
    window_record* p = rec_of(parent);
    if (!p)
        return nullptr;
    return client_area_of(p);
}

// A top-level window created with a parent is owned by the parent's
// top-level window: the window system keeps it in front of its owner.
void set_owner(QWidget* w, HWND owner)
{
    window_record* o = rec_of(owner);
    if (!o || !o->top)
        return;
    // The owner may itself be a child window; window() climbs to the top-level widget around it.
    QWidget* owner_top = o->top->window();
    // Asking for winId() makes Qt create the native window. Before that windowHandle() is null and
    // no owner could be set.
    owner_top->winId();
    w->winId();
    if (w->windowHandle() && owner_top->windowHandle())
        w->windowHandle()->setTransientParent(owner_top->windowHandle());
}

}  // namespace

// Placement of top-level windows. Without a window manager a window stays
// where the program puts it; with one, these positions are hints.
namespace {

// The step between cascaded windows and the default windows created so far.
constexpr int CASCADE_STEP = 24;

// Five eighths of the width and three quarters of the height: an area of 1024 by 768 gives 640 by
// 576.
QSize default_window_size()
{
    const QRect a = available_area();
    return QSize(a.width() * 5 / 8, a.height() * 3 / 4);
}

// Steps each default window down and right until it would leave the available area, then starts
// over. In an area of 1024 by 768 the margin is 24; windows of 640 by 576 start at 24, 48 and so
// on up to 192, where the bottom edge is exactly 768. The ninth would reach 792 and goes back to
// 24.
QPoint default_window_position(QSize size)
{
    const QRect a = available_area();
    const int margin = a.height() / 32;
    for (int attempt = 0; attempt < 2; ++attempt) {
        const int k = layer().cascade_count;
        const QPoint p = a.topLeft() + QPoint(margin + k * CASCADE_STEP, margin + k * CASCADE_STEP);
        // The first place is accepted even for a window larger than the area, so the second
        // attempt succeeds at the latest. The +1 is there because QRect's right() and bottom()
        // name the last pixel inside.
        if (k == 0 || (p.x() + size.width() <= a.right() + 1 && p.y() + size.height() <= a.bottom() + 1)) {
            ++layer().cascade_count;
            return p;
        }
        layer().cascade_count = 0;  // back to the first place
    }
    return a.topLeft();
}

}  // namespace

// The fixed size stands in when Qt knows no screen, so that the placement arithmetic still has an
// area to work on.
QRect available_area()
{
    QScreen* s = QGuiApplication::primaryScreen();
    return s ? s->availableGeometry() : QRect(0, 0, 1024, 768);
}

void place_top_level(QWidget* w, int x, int y, int width, int height)
{
    // The width alone decides between default and given size, and x alone between cascade and
    // given position; the height or y passed with a CW_USEDEFAULT is ignored. The size is settled
    // first because the cascade needs it to test the fit.
    const QSize d = default_window_size();
    const QSize size = width == CW_USEDEFAULT ? d : QSize(std::max(width, 1), std::max(height, 1));
    w->resize(size);
    w->move(x == CW_USEDEFAULT ? default_window_position(size) : QPoint(x, y));
}

// Kept as a handle for place_dialog(), which can then tell through rec_of() that the window has
// gone.
void note_top_level(HWND hwnd)
{
    layer().last_top_level = hwnd;
}

// Tries three anchors in turn: the owner's client area, the top left of the available area for a
// nonzero offset, and for a zero offset a free spot beside the last top-level window.
void place_dialog(QWidget* d, HWND owner, QPoint offset)
{
    const QRect a = available_area();
    window_record* o = rec_of(owner);
    if (o && o->client) {
        d->move(o->client->mapToGlobal(QPoint(0, 0)) + offset);
        return;
    }
    if (!offset.isNull()) {
        d->move(a.topLeft() + offset);
        return;
    }
    // at the template's origin: beside the last top-level window when it fits,
    // else at the right of the available area, top-aligned
    constexpr int gap = 8;
    window_record* last = rec_of(layer().last_top_level);
    if (last && !last->destroying && last->top && last->top->isWindow()) {
        const QRect f = last->top->frameGeometry();
        // A frame from x 24 that is 640 wide ends at 663, so the dialog starts at 672. In an area
        // 1024 wide a dialog of 300 fits there; one of 400 would end beyond the area and goes to x
        // 624 by the last line instead.
        const QRect beside(QPoint(f.right() + 1 + gap, f.top()), d->size());
        if (a.contains(beside)) {
            d->move(beside.topLeft());
            return;
        }
    }
    d->move(a.right() + 1 - d->width(), a.top());
}

namespace {

// Builds the window in a fixed order: record, widgets, text, WM_CREATE, then showing. The result
// is null if the procedure refuses WM_CREATE with -1 or the window is destroyed on the way.
HWND create_class_window(const class_record& cls, const std::string& cname, LPCSTR window_name, DWORD style, int x,
                         int y, int width, int height, HWND parent, HMENU menu, HINSTANCE instance, LPVOID param)
{
    auto rec = std::make_unique<window_record>();
    rec->class_name = cname;
    rec->proc = cls.proc;
    rec->style = style;
    rec->class_style = cls.style;
    rec->background = cls.background;
    rec->parent = parent;
    // WS_CHILD without a valid parent gives a top-level frame.
    const bool child = (style & WS_CHILD) && rec_of(parent);
    rec->k = child ? kind::child : kind::frame;
    // For a child window the menu argument carries its numeric id.
    if (child)
        rec->id = int(reinterpret_cast<std::uintptr_t>(menu));
    // The record stays at this address after the move, since the layer holds it by pointer, until
    // DestroyWindow() erases it.
    window_record* r = rec.get();
    // Registered before the widgets exist, because they reach their record through the handle.
    HWND hwnd = add_window(std::move(rec));

    if (child) {
        auto* c = new client_widget(hwnd, parent_widget(parent));
        c->setGeometry(x == CW_USEDEFAULT ? 0 : x, y == CW_USEDEFAULT ? 0 : y, std::max(width, 0), std::max(height, 0));
        r->top = c;
        r->client = c;
    } else {
        auto* f = new frame_window(hwnd);
        auto* c = new client_widget(hwnd, f);
        f->setCentralWidget(c);
        r->top = f;
        r->client = c;
        // A menu passed by the caller takes precedence over the menu of the class.
        if (menu)
            r->menu = take_menu(menu);
        else if (!cls.menu_name.empty())
            r->menu = load_menu(cls.menu_name.c_str());
        attach_menu_bar(r);
        // the frame's minimum size stays the program's: no size hints from the layout
        f->layout()->setSizeConstraint(QLayout::SetNoConstraint);
        place_top_level(f, x, y, width, height);
        note_top_level(hwnd);
        set_owner(f, parent);
    }
    // With either redraw flag a resize repaints the whole client area; the two directions are not
    // told apart.
    if (!(cls.style & (CS_HREDRAW | CS_VREDRAW))) {
        // only the uncovered part is painted after a resize
        r->client->setAttribute(Qt::WA_StaticContents);
        if (r->top != r->client)
            r->top->setAttribute(Qt::WA_StaticContents);
    }
    if (win32_icon* cur = cls.cursor)
        r->client->setCursor(QCursor(cur->shape));
    set_window_text(r, window_name ? window_name : "");

    // The fields run in the structure's own order, height before width and y before x. Position
    // and size are the caller's values, so CW_USEDEFAULT is passed on unresolved. The structure is
    // valid only while WM_CREATE is handled.
    CREATESTRUCTA cs{param, instance, menu, parent, height, width, y, x, LONG(style), window_name, cname.c_str(), 0};
    // From this call on the procedure may destroy the window, so the code below goes by the handle
    // and no longer touches the record pointer.
    if (SendMessageA(hwnd, WM_CREATE, 0, reinterpret_cast<LPARAM>(&cs)) == -1) {
        DestroyWindow(hwnd);
        return nullptr;
    }
    if (IsWindow(hwnd) && (style & WS_VISIBLE))
        ShowWindow(hwnd, SW_SHOW);
    // Showing also runs the procedure, through WM_SIZE for instance, hence the second check.
    return IsWindow(hwnd) ? hwnd : nullptr;
}

// Makes one of two widgets: a line edit for a single-line child, and the plain-text view for
// everything else, including a single-line edit without a parent. The record gets no window
// procedure, so SendMessageA() passes its messages to control_proc().
HWND create_edit(LPCSTR text, DWORD style, int x, int y, int width, int height, HWND parent, HMENU menu)
{
    auto rec = std::make_unique<window_record>();
    rec->class_name = "edit";
    rec->k = kind::edit;
    rec->style = style;
    rec->parent = parent;
    const bool child = (style & WS_CHILD) && rec_of(parent);
    if (child)
        rec->id = int(reinterpret_cast<std::uintptr_t>(menu));
    window_record* r = rec.get();
    HWND hwnd = add_window(std::move(rec));
    if (child && !(style & ES_MULTILINE)) {
        QWidget* line = create_line_edit(hwnd, parent_widget(parent), style, text ? text : "");
        line->setFocusPolicy(Qt::StrongFocus);
        r->top = line;
        r->client = line;
        line->setGeometry(x == CW_USEDEFAULT ? 0 : x, y == CW_USEDEFAULT ? 0 : y, std::max(width, 0),
                          std::max(height, 0));
        if (style & WS_VISIBLE)
            ShowWindow(hwnd, SW_SHOW);
        return hwnd;
    }
    auto* e = new edit_window(hwnd, child ? parent_widget(parent) : nullptr);
    e->setReadOnly(style & ES_READONLY);
    if (style & WS_VSCROLL)
        e->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    else
        e->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    if (style & WS_HSCROLL) {
        e->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        e->setLineWrapMode(QPlainTextEdit::NoWrap);
    } else {
        e->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        // without a horizontal scroll a multi-line edit wraps its lines
        e->setLineWrapMode((style & ES_AUTOHSCROLL) ? QPlainTextEdit::NoWrap : QPlainTextEdit::WidgetWidth);
    }
    // Keeps the text view to one line; Qt drops surplus blocks from the beginning of the text.
    if (!(style & ES_MULTILINE))
        e->setMaximumBlockCount(1);
    r->top = e;
    r->client = e;
    if (child) {
        e->setGeometry(x == CW_USEDEFAULT ? 0 : x, y == CW_USEDEFAULT ? 0 : y, std::max(width, 0), std::max(height, 0));
    } else {
        place_top_level(e, x, y, width, height);
        note_top_level(hwnd);
        set_owner(e, parent);
    }
    // Must follow the assignment of the widget: set_window_text() does nothing while the record
    // has none.
    set_window_text(r, text ? text : "");
    if (style & WS_VISIBLE)
        ShowWindow(hwnd, SW_SHOW);
    return hwnd;
}

}  // namespace

// The one test of a handle's validity: null, unknown and destroyed handles all give null. A window
// being destroyed is still found until its record is erased. The pointer does not survive that, so
// look it up again after running a window procedure.
window_record* rec_of(HWND hwnd)
{
    auto& w = layer().windows;
    auto it = w.find(reinterpret_cast<std::uintptr_t>(hwnd));
    return it == w.end() ? nullptr : it->second.get();
}

// Matches only the window's own widgets, not widgets nested inside them, by searching through the
// open windows.
window_record* rec_of_widget(const QWidget* widget)
{
    if (!widget)
        return nullptr;
    for (auto& [h, rec] : layer().windows)
        if (rec->top == widget || rec->client == widget)
            return rec.get();
    return nullptr;
}

// Takes ownership of the record and gives it the next handle. The parent's list also receives
// owned top-level windows, so DestroyWindow() on an owner takes them along.
HWND add_window(std::unique_ptr<window_record> rec)
{
    install_input_hooks();
    HWND hwnd = reinterpret_cast<HWND>(layer().next_handle);
    layer().next_handle += 4;
    rec->handle = hwnd;
    if (window_record* p = rec_of(rec->parent))
        p->children.push_back(hwnd);
    layer().windows[reinterpret_cast<std::uintptr_t>(hwnd)] = std::move(rec);
    return hwnd;
}

// Only hides and queues the widgets. A window is often destroyed from a message sent by its own
// widget's event handler, and deleting that widget at once would pull it away under the running
// handler.
void forget_window_widgets(window_record* rec)
{
    if (rec->top) {
        rec->top->hide();
        layer().graveyard.push_back(rec->top);
    }
    if (rec->client && rec->client != rec->top)
        layer().graveyard.push_back(rec->client);
}

// Makes class names case-insensitive, "EDIT" becoming "edit". Only ASCII letters change, whatever
// the locale, and the bytes of other UTF-8 characters stay as they are.
std::string lower(const std::string& s)
{
    std::string r = s;
    for (char& c : r)
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
    return r;
}

QString qstr(const std::string& s)
{
    return QString::fromUtf8(s.data(), qsizetype(s.size()));
}
std::string ustr(const QString& s)
{
    return s.toUtf8().toStdString();
}

namespace {
// The caption a top-level window shows for its text. Qt puts the program's
// name in an empty caption; the platform leaves it blank.
QString caption_of(const QString& text)
{
    return text.isEmpty() ? QStringLiteral(" ") : text;
}
}  // namespace

// Frames, dialogs and child windows keep their text in a property, because the visible caption may
// be the blank that caption_of() puts in and a child window has no caption at all.
std::string window_text(const window_record* rec)
{
    if (!rec->top)
        return {};
    switch (rec->k) {
    case kind::frame:
    case kind::dialog:
    case kind::child: return ustr(rec->top->property("win32_text").toString());
    case kind::edit: {
        // Succeeds for the line edit; the other edit widget that create_edit() makes is the
        // plain-text view, which the cast below relies on.
        if (std::string line; line_edit_text(rec->top, line))
            return line;
        QString t = static_cast<QPlainTextEdit*>(rec->top.data())->toPlainText();
        // Callers expect two-character line ends, so a, line break, b has a length of 4.
        // set_window_text() converts the other way.
        t.replace(QStringLiteral("\n"), QStringLiteral("\r\n"));
        return ustr(t);
    }
    default: break;
    }
    return control_text(rec);
}

void set_window_text(window_record* rec, const std::string& text)
{
    if (!rec->top)
        return;
    QString t = qstr(text);
    switch (rec->k) {
    case kind::frame:
    case kind::dialog:
    case kind::child:
        rec->top->setProperty("win32_text", t);
        if (rec->top->isWindow())
            rec->top->setWindowTitle(caption_of(t));
        return;
    case kind::edit:
        if (set_line_edit_text(rec->top, text))
            return;
        // the text of an edit window is its content; its caption stays blank
        t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        static_cast<QPlainTextEdit*>(rec->top.data())->setPlainText(t);
        if (rec->top->isWindow())
            rec->top->setWindowTitle(caption_of(QString()));
        return;
    default: break;
    }
    set_control_text(rec, text);
}

namespace {
// Opens the first menu of the menu bar of the frame that holds rec; false
// when there is none.
bool open_menu_bar(window_record* rec)
{
    // Climbs from a control or dialog through its parents to the nearest frame, so the key works
    // wherever the focus is inside the window.
    while (rec && rec->k != kind::frame)
        rec = rec_of(rec->parent);
    auto* frame = rec && rec->top ? qobject_cast<QMainWindow*>(rec->top.data()) : nullptr;
    if (!frame || !frame->menuWidget())
        return false;
    auto* bar = qobject_cast<QMenuBar*>(frame->menuWidget());
    if (!bar || bar->actions().isEmpty())
        return false;
    bar->setFocus(Qt::MenuBarFocusReason);
    bar->setActiveAction(bar->actions().first());
    return true;
}
}  // namespace

// What DefWindowProcA() does, and what SendMessageA() falls back on for some messages a dialog
// procedure leaves unhandled.
LRESULT default_proc(window_record* rec, UINT msg, WPARAM wparam, LPARAM lparam)
{
    switch (msg) {
    // This frees the record, so nothing may use it afterwards.
    case WM_CLOSE: DestroyWindow(rec->handle); return 0;
    case WM_SETTEXT: set_window_text(rec, lparam ? reinterpret_cast<LPCSTR>(lparam) : ""); return TRUE;
    case WM_GETTEXT: {
        const std::string t = window_text(rec);
        if (!lparam || wparam == 0)
            return 0;
        // The size in wparam includes the terminating zero: "Hello" into a buffer of 4 is stored
        // as "Hel" and 3 is returned.
        const std::size_t n = std::min<std::size_t>(t.size(), std::size_t(wparam) - 1);
        std::memcpy(reinterpret_cast<char*>(lparam), t.data(), n);
        reinterpret_cast<char*>(lparam)[n] = '\0';
        return LRESULT(n);
    }
    // Counts bytes of UTF-8 without the terminating zero, so a buffer needs one more.
    case WM_GETTEXTLENGTH: return LRESULT(window_text(rec).size());
    case WM_SETFONT: set_font_on(rec, reinterpret_cast<HFONT>(wparam)); return 0;
    case WM_PAINT: {
        PAINTSTRUCT ps;
        BeginPaint(rec->handle, &ps);
        EndPaint(rec->handle, &ps);
        return 0;
    }
    // Reports the background as erased: the client area's paintEvent() fills it before sending
    // WM_PAINT.
    case WM_ERASEBKGND: return TRUE;
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
        // F10 opens the menu bar of the window's frame, as on the platform
        if (wparam == WPARAM(VK_F10) && open_menu_bar(rec))
            return 0;
        // Also reached by F10 when there is no menu bar to open.
        deliver_current_key(rec->handle, msg, wparam, lparam);
        return 0;
    case WM_KEYUP:
    case WM_SYSKEYUP: deliver_current_key(rec->handle, msg, wparam, lparam); return 0;
    default: return 0;
    }
}

}  // namespace w32

using namespace w32;

// ---------------------------------------------------------------------------

WORD RegisterClassExA(const WNDCLASSEXA* wc)
{
    // Returns 0 for a missing name or procedure, for the name of a built-in control and for a name
    // already registered; an existing class is not replaced.
    if (!wc || !wc->lpszClassName || !wc->lpfnWndProc)
        return 0;
    const std::string name = lower(wc->lpszClassName);
    // CreateWindowExA() handles these names before it searches the registered classes, so a class
    // under one of them could not be created.
    if (name == "edit" || name == "button" || name == "static" || name == "scrollbar")
        return 0;
    auto& c = layer().classes;
    if (c.count(name))
        return 0;
    class_record r;
    r.style = wc->style;
    r.proc = wc->lpfnWndProc;
    r.background = wc->hbrBackground;
    r.icon = wc->hIcon;
    r.cursor = wc->hCursor;
    // Kept as a string of its own; an empty one tells create_class_window() that the class has no
    // menu.
    if (wc->lpszMenuName)
        r.menu_name = resource_key(wc->lpszMenuName);
    c[name] = r;
    // Atoms count up from 0xC000. They only signal success here: CreateWindowExA() finds classes
    // by name and refuses an integer in its place.
    static WORD atom = 0xC000;
    return atom++;
}

// Chooses by lower-case name: edit first, then the other built-in controls, then the registered
// classes. The extended style is ignored.
HWND CreateWindowExA(DWORD, LPCSTR class_name, LPCSTR window_name, DWORD style, int x, int y, int width, int height,
                     HWND parent, HMENU menu, HINSTANCE instance, LPVOID param)
{
    if (!class_name || IS_INTRESOURCE(class_name))
        return nullptr;
    const std::string cname = lower(class_name);
    if (cname == "edit")
        return create_edit(window_name, style, x, y, width, height, parent, menu);
    if (cname == "button" || cname == "static" || cname == "scrollbar") {
        // These controls exist only inside a valid parent, while an edit can also be a top-level
        // window.
        window_record* p = rec_of(parent);
        if (!p)
            return nullptr;
        auto rec = std::make_unique<window_record>();
        rec->class_name = cname;
        rec->style = style;
        rec->parent = parent;
        rec->id = int(reinterpret_cast<std::uintptr_t>(menu));
        window_record* r = rec.get();
        HWND hwnd = add_window(std::move(rec));
        QWidget* w = create_control_widget(r, parent_widget(parent), window_name ? window_name : "");
        w->setGeometry(x, y, width, height);
        if (style & WS_VISIBLE)
            w->show();
        return hwnd;
    }
    auto it = layer().classes.find(cname);
    if (it == layer().classes.end())
        return nullptr;
    // A copy, so that changes to the class table made while the window procedure runs do not reach
    // this creation.
    const class_record cls = it->second;
    return create_class_window(cls, cname, window_name, style, x, y, width, height, parent, menu, instance, param);
}

// Destroys from the outside in: the window gets WM_DESTROY while its children still exist, then
// each child goes the same way, and the record is erased last.
BOOL DestroyWindow(HWND hwnd)
{
    window_record* rec = rec_of(hwnd);
    if (!rec || rec->destroying)
        return FALSE;
    // Stops recursion: a procedure that calls DestroyWindow() again while handling WM_DESTROY gets
    // FALSE. IsWindow() denies the window from here on.
    rec->destroying = true;
    kill_window_timers(hwnd);
    if (layer().capture == hwnd)
        layer().capture = nullptr;
    if (rec->top && !rec->top->parentWidget())
        rec->top->hide();
    // Called directly and not through SendMessageA(), so built-in controls, which have no
    // procedure, are sent nothing.
    if (rec->proc)
        rec->proc(hwnd, WM_DESTROY, 0, 0);
    else if (rec->dlgproc)
        rec->dlgproc(hwnd, WM_DESTROY, 0, 0);
    // The record may be gone once the procedure has run.
    if (!(rec = rec_of(hwnd)))
        return TRUE;
    // A copy, because every child removes itself from the parent's list as it is destroyed.
    const std::vector<HWND> kids = rec->children;
    for (HWND c : kids)
        DestroyWindow(c);
    if (window_record* p = rec_of(rec->parent)) {
        auto& v = p->children;
        v.erase(std::remove(v.begin(), v.end(), hwnd), v.end());
    }
    // Must precede the erase, which frees the record holding the widget pointers.
    forget_window_widgets(rec);
    layer().windows.erase(reinterpret_cast<std::uintptr_t>(hwnd));
    return TRUE;
}

BOOL IsWindow(HWND hwnd)
{
    window_record* rec = rec_of(hwnd);
    return rec && !rec->destroying ? TRUE : FALSE;
}

// Returns whether the window was visible before, not whether the call worked.
BOOL ShowWindow(HWND hwnd, int cmd)
{
    window_record* rec = rec_of(hwnd);
    if (!rec || !rec->top)
        return FALSE;
    QWidget* w = rec->top;
    const BOOL was = w->isVisible() ? TRUE : FALSE;
    // A child can only be shown or hidden; the commands below concern top-level windows.
    if (w->parentWidget() && !w->isWindow()) {
        w->setVisible(cmd != SW_HIDE);
        return was;
    }
    switch (cmd) {
    case SW_HIDE: w->hide(); break;
    case SW_SHOWMINIMIZED:
    case SW_MINIMIZE:
    case SW_SHOWMINNOACTIVE: w->showMinimized(); break;
    case SW_SHOWMAXIMIZED: w->showMaximized(); break;
    case SW_RESTORE:
        w->showNormal();
        w->raise();
        w->activateWindow();
        break;
    case SW_SHOWNOACTIVATE:
    case SW_SHOWNA:
        // Set just around this one show, so that later ones activate the window as usual.
        w->setAttribute(Qt::WA_ShowWithoutActivating);
        w->show();
        w->setAttribute(Qt::WA_ShowWithoutActivating, false);
        break;
    default: w->show(); break;
    }
    return was;
}

BOOL IsWindowVisible(HWND hwnd)
{
    window_record* rec = rec_of(hwnd);
    // Qt calls a widget visible only if its ancestors are shown too, so a child of a hidden window
    // counts as hidden.
    return rec && rec->top && rec->top->isVisible() ? TRUE : FALSE;
}

BOOL UpdateWindow(HWND hwnd)
{
    window_record* rec = rec_of(hwnd);
    if (!rec || !rec->client)
        return FALSE;
    // repaint() paints before it returns, so WM_PAINT has been handled when the caller goes on. A
    // hidden window is skipped, still with TRUE.
    if (rec->client->isVisible())
        rec->client->repaint();
    return TRUE;
}

HWND GetFocus()
{
    window_record* rec = rec_of_widget(QApplication::focusWidget());
    return rec ? rec->handle : nullptr;
}

HWND SetFocus(HWND hwnd)
{
    // Read before anything changes, since activating the window can already move the focus.
    HWND previous = GetFocus();
    window_record* rec = rec_of(hwnd);
    if (!rec || !rec->top)
        return nullptr;
    QWidget* w = rec->top;
    // Keyboard input goes to the active window, so a top-level window is brought forward before
    // its widget takes the focus.
    if (w->isWindow()) {
        w->raise();
        w->activateWindow();
    }
    (rec->client ? rec->client.data() : w)->setFocus(Qt::OtherFocusReason);
    return previous;
}

HWND GetParent(HWND hwnd)
{
    window_record* rec = rec_of(hwnd);
    // The stored parent is checked again because it may have been destroyed. For a top-level
    // window this is its owner.
    return rec && rec_of(rec->parent) ? rec->parent : nullptr;
}

BOOL SetWindowTextA(HWND hwnd, LPCSTR text)
{
    if (!rec_of(hwnd))
        return FALSE;
    // Sent as a message so that the window's own procedure sees the change and can alter it. A
    // null text clears it.
    return SendMessageA(hwnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text ? text : "")) ? TRUE : FALSE;
}

int GetWindowTextA(HWND hwnd, LPSTR buffer, int size)
{
    if (!rec_of(hwnd) || !buffer || size <= 0)
        return 0;
    return int(SendMessageA(hwnd, WM_GETTEXT, WPARAM(size), reinterpret_cast<LPARAM>(buffer)));
}

int GetWindowTextLengthA(HWND hwnd)
{
    if (!rec_of(hwnd))
        return 0;
    return int(SendMessageA(hwnd, WM_GETTEXTLENGTH, 0, 0));
}

BOOL GetClientRect(HWND hwnd, RECT* r)
{
    window_record* rec = rec_of(hwnd);
    if (!rec || !r)
        return FALSE;
    QWidget* w = client_area_of(rec);
    if (!w)
        return FALSE;
    *r = RECT{0, 0, w->width(), w->height()};
    return TRUE;
}

namespace {

// Maps a point between the client area of hwnd and the screen, either way.
BOOL map_client_point(HWND hwnd, POINT* pt, bool to_screen)
{
    window_record* rec = rec_of(hwnd);
    if (!rec || !pt)
        return FALSE;
    // The point is overwritten in place, and left alone when the call fails.
    QWidget* w = client_area_of(rec);
    if (!w)
        return FALSE;
    const QPoint p(pt->x, pt->y);
    const QPoint m = to_screen ? w->mapToGlobal(p) : w->mapFromGlobal(p);
    pt->x = m.x();
    pt->y = m.y();
    return TRUE;
}

}  // namespace

BOOL ClientToScreen(HWND hwnd, POINT* pt)
{
    return map_client_point(hwnd, pt, true);
}

BOOL ScreenToClient(HWND hwnd, POINT* pt)
{
    return map_client_point(hwnd, pt, false);
}

LRESULT DefWindowProcA(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam)
{
    window_record* rec = rec_of(hwnd);
    if (!rec)
        return 0;
    return default_proc(rec, msg, wparam, lparam);
}

// Runs the handler at once, in the caller's thread: the window procedure, else the dialog
// procedure, else control_proc() for edits and other controls. The window may no longer exist when
// this returns.
LRESULT SendMessageA(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam)
{
    window_record* rec = rec_of(hwnd);
    if (!rec)
        return 0;
    if (rec->proc)
        return rec->proc(hwnd, msg, wparam, lparam);
    if (rec->dlgproc) {
        const INT_PTR r = rec->dlgproc(hwnd, msg, wparam, lparam);
        // Zero from a dialog procedure means unhandled, any other value is the answer.
        if (r)
            return r;
        if (!(rec = rec_of(hwnd)))
            return 0;
        // default dialog processing of what the procedure left unhandled
        switch (msg) {
        // Closing a dialog acts like pressing its Cancel button, so the dialog procedure decides.
        // The comma discards the command's result and returns 0.
        case WM_CLOSE: return SendMessageA(hwnd, WM_COMMAND, MAKEWPARAM(WORD(IDCANCEL), BN_CLICKED), 0), 0;
        case WM_SETTEXT:
        case WM_GETTEXT:
        case WM_GETTEXTLENGTH:
        case WM_SETFONT:
        case WM_KEYDOWN:
        case WM_KEYUP:
        case WM_SYSKEYDOWN:
        case WM_SYSKEYUP: return default_proc(rec, msg, wparam, lparam);
        default: return 0;
        }
    }
    return control_proc(rec, msg, wparam, lparam);
}

BOOL PostMessageA(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam)
{
    // From another thread, as the platform allows: the message is queued by
    // the interface thread.
    if (QCoreApplication* app = QCoreApplication::instance();
        app != nullptr && QThread::currentThread() != app->thread()) {
        // The four values are copied, but anything wparam or lparam points to must live until the
        // message is handled. TRUE here only means handed over; the handle is checked later, on
        // the interface thread.
        QMetaObject::invokeMethod(
            app, [=] { PostMessageA(hwnd, msg, wparam, lparam); }, Qt::QueuedConnection);
        return TRUE;
    }
    // A null handle is accepted and queues a message that belongs to no window.
    if (hwnd && !rec_of(hwnd))
        return FALSE;
    MSG m{hwnd, msg, wparam, lparam, 0, {0, 0}};
    layer().posted.push_back(posted_message{m, nullptr});
    wake_loop();
    return TRUE;
}

namespace w32 {

// The shared pointer keeps the held key alive for as long as its message is queued.
void post_key_message(const MSG& msg, std::shared_ptr<held_key> key)
{
    layer().posted.push_back(posted_message{msg, std::move(key)});
    wake_loop();
}

// Puts the message ahead of those already posted; of two such calls, the later message stands
// first.
void post_front(const MSG& msg)
{
    layer().posted.push_front(posted_message{msg, nullptr});
    wake_loop();
}

}  // namespace w32
