// Where the scheme dialog, the help and the analysis windows open: beside
// the main window, with their frames on the screen.
#include <algorithm>

#include "shell/shell.h"

namespace {

constexpr int GAP = 8;
// The narrowest the main window is made to leave room for the dialog.
constexpr int MIN_MAIN_WIDTH = 320;

int width_of(const RECT& r)
{
    return r.right - r.left;
}
int height_of(const RECT& r)
{
    return r.bottom - r.top;
}

}  // namespace

void place_beside_main(HWND w)
{
    const shell_state& sh = shell();
    RECT main{}, r{}, work{};
    if (!GetWindowRect(sh.main, &main) || !GetWindowRect(w, &r))
        return;
    if (!SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0))
        return;
    int width = width_of(r);
    const int height = height_of(r);
    // the scheme dialog has a place of its own: on a narrow screen the main
    // window makes room for it
    if (w == sh.dialog && main.right + GAP + width > work.right && main.left - GAP - width < work.left &&
        work.right - GAP - width - main.left >= MIN_MAIN_WIDTH) {
        main.right = work.right - GAP - width;
        MoveWindow(sh.main, main.left, main.top, width_of(main), height_of(main), TRUE);
        GetWindowRect(sh.main, &main);
    }
    // a resizable window too wide for either side takes the wider one when
    // that leaves it two thirds of its width at least
    const int room_right = work.right - main.right - GAP;
    const int room_left = main.left - GAP - work.left;
    const int room = std::max(room_right, room_left);
    if (w != sh.dialog && width > room && 3 * room >= 2 * width)
        width = room;
    int x = main.right + GAP;
    if (width > room_right)
        x = main.left - GAP - width;
    if (x < work.left)
        x = work.right - width;
    int y = main.top;
    // under the dialog when it stands there
    RECT d{};
    if (w != sh.dialog && IsWindow(sh.dialog) && IsWindowVisible(sh.dialog) && GetWindowRect(sh.dialog, &d) &&
        d.left < x + width && x < d.right && d.bottom + GAP + height <= work.bottom)
        y = std::max(y, int(d.bottom) + GAP);
    x = std::clamp(x, int(work.left), std::max(int(work.left), int(work.right) - width));
    y = std::clamp(y, int(work.top), std::max(int(work.top), int(work.bottom) - height));
    MoveWindow(w, x, y, width, height, TRUE);
}

void show_scheme_dialog()
{
    HWND dialog = shell().dialog;
    if (!IsWindow(dialog))
        return;
    ShowWindow(dialog, SW_RESTORE);
    SetFocus(dialog);
}
