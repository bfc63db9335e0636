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

Qt::KeyboardModifiers modifiers;
Qt::MouseButtons buttons;
bool seen_input = false;
bool space_down = false;
POINT last_warp{0, 0};

// Watches every input event of the application before its widget sees it,
// so that GetKeyState answers for the message being handled.
class input_watch : public QObject {
 public:
  using QObject::QObject;

 protected:
  bool eventFilter(QObject* o, QEvent* e) override {
    switch (e->type()) {
      case QEvent::KeyPress:
      case QEvent::KeyRelease: {
        auto* k = static_cast<QKeyEvent*>(e);
        modifiers = k->modifiers();
        // the modifier key's own event may or may not carry its bit
        const bool down = e->type() == QEvent::KeyPress;
        if (k->key() == Qt::Key_Control) modifiers.setFlag(Qt::ControlModifier, down);
        if (k->key() == Qt::Key_Shift) modifiers.setFlag(Qt::ShiftModifier, down);
        if (k->key() == Qt::Key_Alt) modifiers.setFlag(Qt::AltModifier, down);
        // a held key repeats as release/press pairs marked auto-repeat
        if (k->key() == Qt::Key_Space && !k->isAutoRepeat()) space_down = down;
        seen_input = true;
        if (capture_key_event(o, e)) return true;
        break;
      }
      case QEvent::MouseButtonPress:
      case QEvent::MouseButtonRelease:
      case QEvent::MouseButtonDblClick:
      case QEvent::MouseMove: {
        auto* m = static_cast<QMouseEvent*>(e);
        modifiers = m->modifiers();
        buttons = m->buttons();
        seen_input = true;
        break;
      }
      case QEvent::Wheel:
        modifiers = static_cast<QInputEvent*>(e)->modifiers();
        seen_input = true;
        break;
      default: break;
    }
    return QObject::eventFilter(o, e);
  }
};

}  // namespace

void install_input_hooks() {
  static QPointer<QCoreApplication> hooked;
  QCoreApplication* app = QCoreApplication::instance();
  if (!app || hooked == app) return;
  hooked = app;
  app->installEventFilter(new input_watch(app));
}

}  // namespace w32

using namespace w32;

SHORT GetKeyState(int vk) {
  const Qt::KeyboardModifiers m = seen_input ? modifiers : QGuiApplication::queryKeyboardModifiers();
  bool down = false;
  switch (vk) {
    case VK_SHIFT: down = m & Qt::ShiftModifier; break;
    case VK_CONTROL: down = m & Qt::ControlModifier; break;
    case VK_MENU: down = m & Qt::AltModifier; break;
    case VK_SPACE: down = space_down; break;
    case VK_LBUTTON: down = buttons & Qt::LeftButton; break;
    case VK_RBUTTON: down = buttons & Qt::RightButton; break;
    case VK_MBUTTON: down = buttons & Qt::MiddleButton; break;
    default: break;
  }
  return down ? SHORT(-128) : SHORT(0);
}

BOOL SetCursorPos(int x, int y) {
  last_warp = POINT{x, y};
  if (!QGuiApplication::instance()) return FALSE;
  QScreen* s = QGuiApplication::screenAt(QPoint(x, y));
  if (!s) s = QGuiApplication::primaryScreen();
  if (!s) return FALSE;
  QCursor::setPos(s, x, y);
  return TRUE;
}

BOOL GetCursorPos(POINT* p) {
  if (!p) return FALSE;
  const QPoint c = QCursor::pos();
  *p = POINT{c.x(), c.y()};
  return TRUE;
}

POINT win32_last_cursor_request() { return last_warp; }
