// Key state as of the input event being handled, and the pointer.
#include <QApplication>
#include <QCursor>
#include <QInputEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScreen>

#include "win32/internal.h"
#include "win32/win32_qt.h"

namespace w32 {
namespace {

// Watches every input event of the application before its widget sees it,
// so that GetKeyState answers for the message being handled.
class input_watch : public QObject {
public:
    using QObject::QObject;

protected:
    // Records the state and lets the event travel on; the only events stopped here are key events
    // that capture_key_event takes.
    bool eventFilter(QObject* o, QEvent* e) override
    {
        switch (e->type()) {
        case QEvent::KeyPress:
        case QEvent::KeyRelease: {
            auto* k = static_cast<QKeyEvent*>(e);
            layer().input_modifiers = k->modifiers();
            // the modifier key's own event may or may not carry its bit
            const bool down = e->type() == QEvent::KeyPress;
            if (k->key() == Qt::Key_Control)
                layer().input_modifiers.setFlag(Qt::ControlModifier, down);
            if (k->key() == Qt::Key_Shift)
                layer().input_modifiers.setFlag(Qt::ShiftModifier, down);
            if (k->key() == Qt::Key_Alt)
                layer().input_modifiers.setFlag(Qt::AltModifier, down);
            // a held key repeats as release/press pairs marked auto-repeat
            if (k->key() == Qt::Key_Space && !k->isAutoRepeat())
                layer().space_down = down;
            layer().input_seen = true;
            // Comes after the state is stored, so GetKeyState is up to date even for a key whose
            // event does not reach its widget now.
            if (capture_key_event(o, e))
                return true;
            break;
        }
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseMove: {
            auto* m = static_cast<QMouseEvent*>(e);
            layer().input_modifiers = m->modifiers();
            // Qt leaves the released button out of buttons() on a release, so it already counts as
            // up while that release is handled.
            layer().input_buttons = m->buttons();
            layer().input_seen = true;
            break;
        }
        case QEvent::Wheel:
            layer().input_modifiers = static_cast<QInputEvent*>(e)->modifiers();
            layer().input_seen = true;
            break;
        default: break;
        }
        return QObject::eventFilter(o, e);
    }
};

}  // namespace

void install_input_hooks()
{
    // The QPointer turns null when the application object dies, so a later application gets its
    // own filter, while a repeated call for the same one adds no second filter.
    static QPointer<QCoreApplication> hooked;
    QCoreApplication* app = QCoreApplication::instance();
    if (!app || hooked == app)
        return;
    hooked = app;
    // The application is the filter's parent and deletes it.
    app->installEventFilter(new input_watch(app));
}

}  // namespace w32

using namespace w32;

SHORT GetKeyState(int vk)
{
    // Until a first input event is seen there is nothing recorded, so the modifiers are asked of
    // the platform. The space key and mouse buttons have no such fallback and read as up until an
    // event says otherwise.
    const Qt::KeyboardModifiers m = layer().input_seen ? layer().input_modifiers
                                                       : QGuiApplication::queryKeyboardModifiers();
    bool down = false;
    switch (vk) {
    case VK_SHIFT: down = m & Qt::ShiftModifier; break;
    case VK_CONTROL: down = m & Qt::ControlModifier; break;
    case VK_MENU: down = m & Qt::AltModifier; break;
    case VK_SPACE: down = layer().space_down; break;
    case VK_LBUTTON: down = layer().input_buttons & Qt::LeftButton; break;
    case VK_RBUTTON: down = layer().input_buttons & Qt::RightButton; break;
    case VK_MBUTTON: down = layer().input_buttons & Qt::MiddleButton; break;
    default: break;
    }
    // As a 16-bit value -128 is 0xFF80: the high bit is set, so both a test for < 0 and one with
    // 0x8000 find the key down. The low bit stays 0 either way.
    return down ? SHORT(-128) : SHORT(0);
}

BOOL SetCursorPos(int x, int y)
{
    // Stored before the checks, so win32_last_cursor_request reports the position asked for even
    // when this call returns FALSE.
    layer().last_warp = POINT{x, y};
    if (!QGuiApplication::instance())
        return FALSE;
    QScreen* s = QGuiApplication::screenAt(QPoint(x, y));
    // A point outside every screen is still applied, by way of the primary screen.
    if (!s)
        s = QGuiApplication::primaryScreen();
    if (!s)
        return FALSE;
    QCursor::setPos(s, x, y);
    return TRUE;
}

BOOL GetCursorPos(POINT* p)
{
    if (!p)
        return FALSE;
    const QPoint c = QCursor::pos();
    *p = POINT{c.x(), c.y()};
    return TRUE;
}

POINT win32_last_cursor_request()
{
    return layer().last_warp;
}

HWND SetCapture(HWND hwnd)
{
    HWND previous = layer().capture;
    // A handle without a window record clears the capture instead of being stored; the caller gets
    // the previous holder back either way.
    layer().capture = rec_of(hwnd) ? hwnd : nullptr;
    return previous;
}

BOOL ReleaseCapture()
{
    layer().capture = nullptr;
    return TRUE;
}

HWND GetCapture()
{
    return layer().capture;
}
