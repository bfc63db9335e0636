// Accelerator tables: keyboard shortcuts turned into WM_COMMAND.
#include <map>
#include <memory>
#include <set>

#include "win32/internal.h"

namespace w32 {
namespace {

// The handle is only compared with the live tables, not dereferenced, so null or a destroyed table
// is refused instead of being read. Created tables are keyed by handle; loaded ones by name, hence
// the walk.
bool valid_table(HACCEL table)
{
    if (!table)
        return false;
    if (layer().created_accel_tables.count(table))
        return true;
    for (const auto& [name, t] : layer().loaded_accel_tables)
        if (t.get() == table)
            return true;
    return false;
}

// Masks out the other bits of fVirt, FVIRTKEY among them, before it is compared with the keys
// held.
constexpr BYTE MODIFIER_FLAGS = FSHIFT | FCONTROL | FALT;

bool matches(const ACCEL& a, const MSG& m, bool ctrl, bool shift, bool alt)
{
    const bool key_message = m.message == WM_KEYDOWN || m.message == WM_SYSKEYDOWN;
    const bool char_message = m.message == WM_CHAR || m.message == WM_SYSCHAR;
    if (a.fVirt & FVIRTKEY) {
        if (!key_message || m.wParam != a.key)
            return false;
        // The held keys must equal the entry's flags exactly: a Ctrl entry does not fire on
        // Ctrl+Shift, as FCONTROL differs from FCONTROL | FSHIFT.
        const BYTE held = BYTE((shift ? FSHIFT : 0) | (ctrl ? FCONTROL : 0) | (alt ? FALT : 0));
        return (a.fVirt & MODIFIER_FLAGS) == held;
    }
    // a character entry: Shift and Ctrl are part of the character itself
    if (!char_message || m.wParam != a.key)
        return false;
    return ((a.fVirt & FALT) != 0) == alt;
}

}  // namespace

}  // namespace w32

using namespace w32;

BOOL RegisterAcceleratorResource(LPCSTR name, const ACCEL_RESOURCE& table)
{
    if (!name)
        return FALSE;
    const std::string key = resource_key(name);
    layer().accel_resources[key] = table;
    // a table loaded before keeps its handle and takes the new entries
    if (auto it = layer().loaded_accel_tables.find(key); it != layer().loaded_accel_tables.end())
        it->second->entries = table;
    return TRUE;
}

HACCEL LoadAcceleratorsA(HINSTANCE, LPCSTR name)
{
    const std::string key = resource_key(name);
    auto r = layer().accel_resources.find(key);
    if (r == layer().accel_resources.end())
        return nullptr;
    // The first load fills the slot and later loads of the same name return the same handle, which
    // stays in the layer for the next caller.
    std::unique_ptr<win32_accel_table>& t = layer().loaded_accel_tables[key];
    if (!t)
        t = std::make_unique<win32_accel_table>(win32_accel_table{r->second});
    return t.get();
}

HACCEL CreateAcceleratorTableA(const ACCEL* entries, int count)
{
    if (!entries || count <= 0)
        return nullptr;
    auto t = std::make_unique<win32_accel_table>();
    t->entries.assign(entries, entries + count);
    HACCEL h = t.get();
    layer().created_accel_tables[h] = std::move(t);
    return h;
}

BOOL DestroyAcceleratorTable(HACCEL table)
{
    // Loaded tables are not in this map, so destroying one returns FALSE and leaves its handle
    // usable.
    return layer().created_accel_tables.erase(table) ? TRUE : FALSE;
}

int CopyAcceleratorTableA(HACCEL table, ACCEL* out, int count)
{
    if (!valid_table(table))
        return 0;
    const std::vector<ACCEL>& e = table->entries;
    if (!out)
        return int(e.size());
    // A negative count gives a negative n: nothing is copied and the result is raised to 0.
    const int n = std::min(count, int(e.size()));
    for (int i = 0; i < n; ++i)
        out[i] = e[std::size_t(i)];
    return std::max(n, 0);
}

int TranslateAcceleratorA(HWND hwnd, HACCEL table, MSG* msg)
{
    if (!msg || !IsWindow(hwnd) || !valid_table(table))
        return 0;
    bool ctrl = false, shift = false, alt = false;
    key_modifiers(msg, ctrl, shift, alt);
    for (const ACCEL& a : table->entries) {
        if (!matches(a, *msg, ctrl, shift, alt))
            continue;
        drop_current_key();
        // A disabled command is not sent, yet the key still counts as used and the caller must not
        // dispatch it. The high word 1 tells the window that an accelerator, not a menu, sent it.
        // The handler may destroy the table, so nothing reads it afterwards.
        if (menu_command_enabled(hwnd, a.cmd))
            SendMessageA(hwnd, WM_COMMAND, MAKEWPARAM(a.cmd, 1), 0);
        return 1;
    }
    return 0;
}
