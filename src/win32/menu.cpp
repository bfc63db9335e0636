// Resource registry, menus from menu tables and the menu bar of a window.
#include <QAction>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>

#include <map>
#include <set>

#include "win32/internal.h"

namespace w32 {
namespace {

// Menu tables registered by name are turned into trees of win32_menu items, which hold the state,
// while Qt actions merely display it. LoadMenuA() keeps a new tree among the loose menus, and
// take_menu() passes its ownership on. attach_menu_bar() then creates the actions and stores a
// pointer to each in its item. From then on the check and enable calls change the item first and
// copy the state to its action, and a click comes back to the window as WM_COMMAND.
std::unique_ptr<win32_menu> build(const MENU_RESOURCE& items)
{
    auto m = std::make_unique<win32_menu>();
    for (const MENU_RESOURCE_ITEM& it : items) {
        win32_menu::item i;
        i.text = it.text;
        i.id = it.id;
        i.separator = (it.flags & MF_SEPARATOR) != 0;
        i.checked = (it.flags & MF_CHECKED) != 0;
        // Keeps the two disabling bits as they are, so GetMenuState() can report which one was
        // set. Zero equals MF_ENABLED.
        i.enable = it.flags & (MF_GRAYED | MF_DISABLED);
        if (!it.popup.empty())
            i.popup = build(it.popup);
        m->items.push_back(std::move(i));
    }
    return m;
}

void show_check(win32_menu::item& i)
{
    // An item has no action until fill() has run. The flag set on it before then is not lost,
    // because fill() shows the state of command items as it creates them.
    if (!i.action)
        return;
    // only a checked item shows a check mark
    i.action->setCheckable(i.checked);
    i.action->setChecked(i.checked);
}

void show_enable(win32_menu::item& i)
{
    if (i.action)
        i.action->setEnabled(i.enable == MF_ENABLED);
}

void fill(QWidget* owner_menu, win32_menu* m, HWND hwnd)
{
    for (win32_menu::item& i : m->items) {
        if (i.separator) {
            // A separator directly in the menu bar gets no action; its item stays in the list, so
            // positions still count it.
            if (auto* menu = qobject_cast<QMenu*>(owner_menu))
                i.action = menu->addSeparator();
            continue;
        }
        if (i.popup) {
            QMenu* sub = nullptr;
            if (auto* bar = qobject_cast<QMenuBar*>(owner_menu))
                sub = bar->addMenu(qstr(i.text));
            else
                sub = static_cast<QMenu*>(owner_menu)->addMenu(qstr(i.text));
            fill(sub, i.popup.get(), hwnd);
            i.action = sub->menuAction();
            continue;
        }
        QAction* a = new QAction(qstr(i.text), owner_menu);
        owner_menu->addAction(a);
        i.action = a;
        show_check(i);
        show_enable(i);
        const UINT id = i.id;
        // The action keeps a raw pointer to the item. The items vector must therefore not grow or
        // be reordered after this, and the menu must live as long as its actions can fire.
        win32_menu::item* ip = &i;
        QObject::connect(a, &QAction::triggered, a, [hwnd, id, ip] {
            // The window may be gone by the time the action fires, so the handle is tested first.
            // The item's own state is tested too, since that is what EnableMenuItem() changes.
            if (!IsWindow(hwnd) || ip->enable != MF_ENABLED)
                return;
            show_check(*ip);  // a click does not change the check mark
            // A high word of 0 marks the command as coming from a menu. The id is cut to 16 bits
            // to fit the low word.
            SendMessageA(hwnd, WM_COMMAND, MAKEWPARAM(WORD(id), 0), 0);
        });
    }
}

// Depth-first search in which the first match wins, so a duplicate id further down is never
// reached. Popups and separators are not matched by id.
win32_menu::item* by_command(win32_menu* m, UINT id)
{
    for (win32_menu::item& i : m->items) {
        if (i.popup) {
            if (win32_menu::item* f = by_command(i.popup.get(), id))
                return f;
        } else if (!i.separator && i.id == id) {
            return &i;
        }
    }
    return nullptr;
}

win32_menu::item* lookup(HMENU menu, UINT item, UINT flags)
{
    if (!menu)
        return nullptr;
    // A position counts separators and popups and looks at this level alone, whereas a command id
    // is searched for through the submenus as well.
    if (flags & MF_BYPOSITION)
        return item < menu->items.size() ? &menu->items[item] : nullptr;
    return by_command(menu, item);
}

}  // namespace

// Gives one key for all spellings of a name: the integer resource 101 and the string "#101" both
// become "#101", and "Main" becomes "main". Registration and lookup must both go through here.
std::string resource_key(LPCSTR name)
{
    if (!name)
        return {};
    // This test has to come before the name is read as a string, because an integer resource is a
    // small number in a pointer's place and cannot be dereferenced.
    if (IS_INTRESOURCE(name)) {
        std::string key(1, '#');
        key += std::to_string(reinterpret_cast<std::uintptr_t>(name));
        return key;
    }
    std::string s = name;
    if (s.size() > 1 && s[0] == '#')
        return s;  // "#101" names the integer resource
    return lower(s);
}

const DIALOG_RESOURCE* find_dialog_resource(LPCSTR name)
{
    auto it = layer().dialog_resources.find(resource_key(name));
    return it == layer().dialog_resources.end() ? nullptr : &it->second;
}

const MENU_RESOURCE* find_menu_resource(LPCSTR name)
{
    auto it = layer().menu_resources.find(resource_key(name));
    return it == layer().menu_resources.end() ? nullptr : &it->second;
}

std::unique_ptr<win32_menu> load_menu(LPCSTR name)
{
    const MENU_RESOURCE* r = find_menu_resource(name);
    return r ? build(*r) : nullptr;
}

// Moves a loaded menu out of the loose list to a new owner. Null comes back for a handle that is
// not there, such as a submenu or a menu already taken.
std::unique_ptr<win32_menu> take_menu(HMENU menu)
{
    auto& l = layer().loose_menus;
    auto it = l.find(menu);
    if (it == l.end())
        return nullptr;
    std::unique_ptr<win32_menu> m = std::move(it->second);
    l.erase(it);
    return m;
}

void attach_menu_bar(window_record* rec)
{
    auto* frame = qobject_cast<QMainWindow*>(rec->top.data());
    if (!frame || !rec->menu)
        return;
    // The actions are added to what the bar already holds, so a second call for the same window
    // would show the menu twice.
    fill(frame->menuBar(), rec->menu.get(), rec->handle);
}

}  // namespace w32

using namespace w32;

BOOL RegisterMenuResource(LPCSTR name, const MENU_RESOURCE& menu)
{
    if (!name)
        return FALSE;
    layer().menu_resources[resource_key(name)] = menu;
    return TRUE;
}

BOOL RegisterDialogResource(LPCSTR name, const DIALOG_RESOURCE& dialog)
{
    if (!name)
        return FALSE;
    layer().dialog_resources[resource_key(name)] = dialog;
    return TRUE;
}

HMENU LoadMenuA(HINSTANCE, LPCSTR name)
{
    std::unique_ptr<win32_menu> m = load_menu(name);
    if (!m)
        return nullptr;
    // The handle is the address of the menu itself. It is read before the move, which leaves the
    // local pointer empty.
    HMENU h = m.get();
    layer().loose_menus[h] = std::move(m);
    return h;
}

HMENU GetMenu(HWND hwnd)
{
    window_record* rec = rec_of(hwnd);
    return rec && rec->k == kind::frame ? rec->menu.get() : nullptr;
}

HMENU GetSubMenu(HMENU menu, int position)
{
    if (!menu || position < 0 || std::size_t(position) >= menu->items.size())
        return nullptr;
    // The submenu still belongs to its parent, so the handle is good only while the parent lives.
    // An item without a popup gives null.
    return menu->items[std::size_t(position)].popup.get();
}

DWORD CheckMenuItem(HMENU menu, UINT item, UINT flags)
{
    win32_menu::item* i = lookup(menu, item, flags);
    if (!i)
        return 0xFFFFFFFFu;
    // The old state is read before it is overwritten, as callers get it back; 0xFFFFFFFF is kept
    // for an item that was not found.
    const DWORD previous = i->checked ? MF_CHECKED : MF_UNCHECKED;
    i->checked = (flags & MF_CHECKED) != 0;
    show_check(*i);
    return previous;
}

UINT GetMenuState(HMENU menu, UINT item, UINT flags)
{
    win32_menu::item* i = lookup(menu, item, flags);
    if (!i)
        return 0xFFFFFFFFu;
    if (i->separator)
        return MF_SEPARATOR;
    if (i->popup)
        return MF_POPUP | i->enable;
    return (i->checked ? MF_CHECKED : MF_UNCHECKED) | i->enable;
}

BOOL EnableMenuItem(HMENU menu, UINT item, UINT enable)
{
    win32_menu::item* i = lookup(menu, item, enable);
    if (!i)
        return BOOL(-1);
    const UINT previous = i->enable;
    // The argument carries both the lookup mode and the new state, so MF_BYPOSITION is masked off
    // before storing.
    i->enable = enable & (MF_GRAYED | MF_DISABLED);
    show_enable(*i);
    return BOOL(previous);
}

namespace w32 {

bool menu_command_enabled(HWND hwnd, UINT id)
{
    window_record* rec = rec_of(hwnd);
    if (!rec || !rec->menu)
        return true;
    win32_menu::item* i = by_command(rec->menu.get(), id);
    // An id that the menu does not contain counts as enabled, so commands from other sources are
    // not held back.
    return !i || i->enable == MF_ENABLED;
}

}  // namespace w32
