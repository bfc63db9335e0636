// Keyboard input through the message queue: key events become key
// messages while the message loop waits, and go back to their widgets when
// the messages reach default processing.
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPointer>
#include <QWidget>

#include "win32/internal.h"

namespace w32 {

// Key events are taken from Qt, queued as key messages, and given back later. While a message_wait
// scope has capture on, capture_key_event() clones the event into a held_key and posts it with a
// message. When the loop takes that message, set_current_key() makes the pair current in layer(),
// and translate_current_key(), key_modifiers() and deliver_current_key() act on it only if the
// message they are given still matches. Delivery raises a replay flag, so that the event sent back
// to its widget is not captured again.
struct held_key {
    QPointer<QObject> receiver;
    std::unique_ptr<QKeyEvent> event;
    Qt::KeyboardModifiers modifiers;
};

namespace {

// Compares the fields that identify a message and leaves out time and cursor position, because a
// window procedure is handed just these four values.
bool same_message(const MSG& a, HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam)
{
    return a.hwnd == hwnd && a.message == msg && a.wParam == wparam && a.lParam == lparam;
}

bool is_key_message(UINT m)
{
    return m == WM_KEYDOWN || m == WM_KEYUP || m == WM_SYSKEYDOWN || m == WM_SYSKEYUP;
}

// The base key of a shifted symbol on the digit row and the two OEM keys the
// program's shortcuts use, for US and French layouts.
int symbol_key(int key)
{
    // This is the last step of virtual_key(), so letters, plain digits and named keys never get
    // here. The symbols of both layouts share one table: '!' and '&' both give '1'.
    switch (key) {
    case Qt::Key_Exclam:
    case Qt::Key_Ampersand: return '1';
    case Qt::Key_At:
    case Qt::Key_Eacute: return '2';
    case Qt::Key_NumberSign:
    case Qt::Key_QuoteDbl: return '3';
    case Qt::Key_Dollar:
    case Qt::Key_Apostrophe: return '4';
    case Qt::Key_Percent:
    case Qt::Key_ParenLeft: return '5';
    case Qt::Key_AsciiCircum: return '6';
    case Qt::Key_Egrave: return '7';
    case Qt::Key_Asterisk:
    case Qt::Key_Ccedilla: return '9';
    case Qt::Key_ParenRight:
    case Qt::Key_Agrave: return '0';
    case Qt::Key_Plus:
    case Qt::Key_Equal: return VK_OEM_PLUS;
    case Qt::Key_Minus:
    case Qt::Key_Underscore: return VK_OEM_MINUS;
    case Qt::Key_Comma:
    case Qt::Key_Less: return VK_OEM_COMMA;
    case Qt::Key_Period:
    case Qt::Key_Greater: return VK_OEM_PERIOD;
    default: return 0;
    }
}

int keypad_key(int key)
{
    // Digits map by offset: Key_5 gives VK_NUMPAD0 + 5. A keypad key that is not listed, such as
    // Home with Num Lock off, gives 0, and virtual_key() then goes on to its general table.
    if (key >= Qt::Key_0 && key <= Qt::Key_9)
        return VK_NUMPAD0 + (key - Qt::Key_0);
    switch (key) {
    case Qt::Key_Plus: return VK_ADD;
    case Qt::Key_Minus: return VK_SUBTRACT;
    case Qt::Key_Asterisk: return VK_MULTIPLY;
    case Qt::Key_Slash: return VK_DIVIDE;
    case Qt::Key_Period:
    case Qt::Key_Comma: return VK_DECIMAL;
    case Qt::Key_Enter: return VK_RETURN;
    default: return 0;
    }
}

// The virtual key of a key event, 0 when it has none.
int virtual_key(const QKeyEvent* e)
{
    // The order of the tests matters. The keypad comes first, since its digits have the same Qt
    // key values as the digit row and would otherwise turn into '0' to '9'.
    const int key = e->key();
    if (e->modifiers() & Qt::KeypadModifier)
        if (int k = keypad_key(key))
            return k;
    // On X11 the digit row is known by its key codes whatever the layout.
    const quint32 code = e->nativeScanCode();
    // Scan codes 10 to 18 become '1' to '9' and 19 becomes '0': code 12 gives '1' + 2 = '3', even
    // where the layout types a quote there. The platform test is needed because these codes mean
    // other keys elsewhere.
    if (code >= 10 && code <= 19 && QGuiApplication::platformName() == QLatin1String("xcb"))
        return code == 19 ? '0' : int('1' + (code - 10));
    if (key >= Qt::Key_A && key <= Qt::Key_Z)
        return 'A' + (key - Qt::Key_A);
    if (key >= Qt::Key_0 && key <= Qt::Key_9)
        return '0' + (key - Qt::Key_0);
    if (key >= Qt::Key_F1 && key <= Qt::Key_F24)
        return VK_F1 + (key - Qt::Key_F1);
    switch (key) {
    case Qt::Key_Backspace: return VK_BACK;
    case Qt::Key_Tab:
    case Qt::Key_Backtab: return VK_TAB;
    case Qt::Key_Return:
    case Qt::Key_Enter: return VK_RETURN;
    case Qt::Key_Shift: return VK_SHIFT;
    case Qt::Key_Control: return VK_CONTROL;
    case Qt::Key_Alt: return VK_MENU;
    case Qt::Key_Escape: return VK_ESCAPE;
    case Qt::Key_Space: return VK_SPACE;
    case Qt::Key_PageUp: return VK_PRIOR;
    case Qt::Key_PageDown: return VK_NEXT;
    case Qt::Key_End: return VK_END;
    case Qt::Key_Home: return VK_HOME;
    case Qt::Key_Left: return VK_LEFT;
    case Qt::Key_Up: return VK_UP;
    case Qt::Key_Right: return VK_RIGHT;
    case Qt::Key_Down: return VK_DOWN;
    case Qt::Key_Insert: return VK_INSERT;
    case Qt::Key_Delete: return VK_DELETE;
    default: return symbol_key(key);
    }
}

// The program's window that a widget belongs to: the widget's own window or
// that of its nearest ancestor that has one.
HWND window_of_widget(const QWidget* w)
{
    // The search ends at the first widget that has a record. If that window is being destroyed the
    // result is null, not an outer window, so no message is queued for a dying handle.
    for (; w; w = w->parentWidget())
        if (window_record* rec = rec_of_widget(w))
            return rec->destroying ? nullptr : rec->handle;
    return nullptr;
}

}  // namespace

// Saves the capture state and puts it back at the end of the scope, so nested waits with different
// settings must end in reverse order, as C++ scopes do.
message_wait::message_wait(bool capture) : previous_(layer().key_capturing)
{
    layer().key_capturing = capture;
}
message_wait::~message_wait()
{
    layer().key_capturing = previous_;
}

// Returns true once a copy of the event is queued as a message. False means nothing was queued:
// capture is off, a replay is running, or the receiver is no widget with a live window.
bool capture_key_event(QObject* receiver, QEvent* event)
{
    if (!layer().key_capturing || layer().key_replaying || !receiver->isWidgetType())
        return false;
    const bool press = event->type() == QEvent::KeyPress;
    if (!press && event->type() != QEvent::KeyRelease)
        return false;
    HWND hwnd = window_of_widget(static_cast<QWidget*>(receiver));
    if (!hwnd)
        return false;
    auto* k = static_cast<QKeyEvent*>(event);
    const bool alt = k->modifiers() & Qt::AltModifier;
    auto held = std::make_shared<held_key>();
    held->receiver = receiver;
    // Qt keeps ownership of the original, which may be gone by the time the message is handled, so
    // a clone is held. The receiver is a QPointer for the same reason: the widget can be deleted
    // in between.
    held->event.reset(static_cast<QKeyEvent*>(k->clone()));
    held->modifiers = k->modifiers();
    // lParam: repeat count 1, scan code, context (Alt), previous state, transition
    DWORD bits = 1u | ((k->nativeScanCode() & 0xFFu) << 16);
    // Example for scan code 38 (0x26): a first press gives 0x00260001, an auto-repeated press
    // 0x40260001, a release 0xC0260001, and Alt adds 0x20000000.
    if (alt)
        bits |= 1u << 29;
    if (!press)
        bits |= (1u << 30) | (1u << 31);
    else if (k->isAutoRepeat())
        bits |= 1u << 30;
    MSG m{};
    m.hwnd = hwnd;
    m.message = alt ? (press ? WM_SYSKEYDOWN : WM_SYSKEYUP) : (press ? WM_KEYDOWN : WM_KEYUP);
    // May be 0 for a key without a virtual key. The message is posted all the same, since the held
    // event still carries the text and has to get back to its widget.
    m.wParam = WPARAM(virtual_key(k));
    m.lParam = LPARAM(bits);
    post_key_message(m, std::move(held));
    return true;
}

// Replaces whatever key was current before, delivered or not. The message is stored beside the
// event so that later calls can tell whether they are still about this key.
void set_current_key(const MSG& msg, std::shared_ptr<held_key> key)
{
    layer().key_msg = msg;
    layer().key_current = std::move(key);
}

bool deliver_current_key(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam)
{
    if (!is_key_message(msg) || !layer().key_current || !same_message(layer().key_msg, hwnd, msg, wparam, lparam))
        return false;
    // The event is moved out before it is sent. A handler may run a nested message loop or reach
    // default processing again, and the same key must not be delivered twice.
    std::shared_ptr<held_key> k = std::move(layer().key_current);
    layer().key_current.reset();
    // The widget died while the message was waiting: the event is dropped and the caller is told
    // that nothing was delivered.
    if (!k->receiver)
        return false;
    // Without this flag capture_key_event() would turn the event into a new message whenever
    // capture is on, and the key would go round without reaching the widget.
    layer().key_replaying = true;
    QCoreApplication::sendEvent(k->receiver, k->event.get());
    layer().key_replaying = false;
    return true;
}

void key_modifiers(const MSG* msg, bool& ctrl, bool& shift, bool& alt)
{
    // For the current key the modifiers are those held when the event was made. The live state may
    // have changed while the message was queued, so it serves just for other messages.
    if (layer().key_current && msg &&
        same_message(layer().key_msg, msg->hwnd, msg->message, msg->wParam, msg->lParam)) {
        ctrl = layer().key_current->modifiers & Qt::ControlModifier;
        shift = layer().key_current->modifiers & Qt::ShiftModifier;
        alt = layer().key_current->modifiers & Qt::AltModifier;
        return;
    }
    ctrl = GetKeyState(VK_CONTROL) < 0;
    shift = GetKeyState(VK_SHIFT) < 0;
    alt = GetKeyState(VK_MENU) < 0;
}

bool translate_current_key(const MSG* msg)
{
    if (!msg || (msg->message != WM_KEYDOWN && msg->message != WM_SYSKEYDOWN) || !layer().key_current ||
        !same_message(layer().key_msg, msg->hwnd, msg->message, msg->wParam, msg->lParam))
        return false;
    // The held event stays current here, so dispatching the key message afterwards can still
    // deliver it to the widget.
    const QString text = layer().key_current->event->text();
    if (text.isEmpty())
        return false;
    // wParam gets the first Unicode code point of the text, not a byte in some code page: 'é'
    // gives 0xE9.
    const char32_t c = text.toUcs4().value(0);
    MSG ch{};
    ch.hwnd = msg->hwnd;
    ch.message = msg->message == WM_SYSKEYDOWN ? WM_SYSCHAR : WM_CHAR;
    ch.wParam = WPARAM(c);
    ch.lParam = msg->lParam;
    // The character goes to the front of the queue, so that it is handled before keys that were
    // already waiting behind this one.
    post_front(ch);
    return true;
}

// Forgets the held event undelivered. After this, translation and delivery return false and
// key_modifiers() reads the live key state.
void drop_current_key()
{
    layer().key_current.reset();
}

}  // namespace w32
