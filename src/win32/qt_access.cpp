// Qt access for tests and the entry, the layer's one state and its reset.
#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QMainWindow>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProcess>
#include <QWidget>

#include <vector>

#include "win32/internal.h"
#include "win32/win32_qt.h"

using namespace w32;

// Maps window handles to Qt widgets and back, and holds the single state that the layer's
// functions share through layer(). win32_reset empties that state in order: windows first, then
// messages, clipboard, drawing objects, sound and keyboard.
QWidget* qt_widget(HWND hwnd)
{
    window_record* rec = rec_of(hwnd);
    if (!rec)
        return nullptr;
    return client_area_of(rec);
}

QWidget* qt_window(HWND hwnd)
{
    window_record* rec = rec_of(hwnd);
    return rec && rec->top ? rec->top->window() : nullptr;
}

HWND hwnd_of(const QWidget* widget)
{
    window_record* rec = rec_of_widget(widget);
    return rec ? rec->handle : nullptr;
}

w32::layer_state::~layer_state() = default;

w32::layer_state& w32::layer()
{
    static layer_state state;
    return state;
}

void win32_reset()
{
    auto& w = layer().windows;
    // A QPointer turns null if its widget is deleted meanwhile, so the list cannot dangle.
    std::vector<QPointer<QWidget>> tops;
    for (auto& [h, rec] : w) {
        rec->destroying = true;
        // Only windows without a living parent are collected; the others are left to go with their
        // parent or owner.
        if (rec->top && !rec_of(rec->parent))
            tops.push_back(rec->top);
    }
    for (auto& t : tops)
        layer().graveyard.push_back(t);
    // The records go before the flush, which therefore runs with no window registered.
    w.clear();
    flush_graveyard();
    layer().classes.clear();
    layer().posted.clear();
    layer().quit_posted = false;
    layer().quit_code = 0;
    layer().cascade_count = 0;
    layer().last_top_level = nullptr;
    layer_state& L = layer();
    L.clip_open = false;
    L.clip_emptied = false;
    L.clip_staged = false;
    L.clip_owned.reset();
    // The container holds plain pointers, so clear() alone would leak the metafiles.
    for (win32_metafile* m : L.live_metafiles)
        delete m;
    L.live_metafiles.clear();
    for (win32_dc* d : L.recording_dcs)
        delete d;
    L.recording_dcs.clear();
    L.sound_requests.clear();
    // Kills a player still running and waits up to 200 ms for its end.
    stop_sound();
    for (win32_gdi* g : L.gdi_objects)
        delete g;
    L.gdi_objects.clear();
    L.loose_menus.clear();
    L.key_current.reset();
    L.key_msg = MSG{};
    L.key_capturing = false;
    L.key_replaying = false;
    L.created_accel_tables.clear();
}
