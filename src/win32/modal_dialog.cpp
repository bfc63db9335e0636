// Modal dialogs: a dialog from a template with its own message loop, the
// other windows' input blocked until EndDialog.
#include <QWidget>

#include "win32/internal.h"

using namespace w32;

INT_PTR DialogBoxParamA(HINSTANCE instance, LPCSTR template_name, HWND owner, DLGPROC proc, LPARAM init_param)
{
    HWND dlg = CreateDialogParamA(instance, template_name, owner, proc, init_param);
    if (!dlg)
        return -1;
    window_record* rec = rec_of(dlg);
    rec->modal = true;
    if (!rec->dialog_ended) {
        if (rec->top)
            rec->top->setWindowModality(Qt::ApplicationModal);
        ShowWindow(dlg, SW_SHOW);
    }
    MSG msg{};
    bool quit = false;
    while ((rec = rec_of(dlg)) && !rec->dialog_ended) {
        const BOOL got = GetMessageA(&msg, nullptr, 0, 0);
        if (got <= 0) {
            quit = got == 0;
            break;
        }
        if (!IsDialogMessageA(dlg, &msg)) {
            TranslateMessage(&msg);
            DispatchMessageA(&msg);
        }
    }
    const INT_PTR result = rec && rec->dialog_ended ? rec->dialog_result : 0;
    if (rec)
        DestroyWindow(dlg);
    if (quit)
        PostQuitMessage(int(msg.wParam));
    return result;
}

BOOL EndDialog(HWND dialog, INT_PTR result)
{
    // also a modeless dialog, or a modal one still in WM_INITDIALOG: it is
    // hidden and its end noted, as the platform does
    window_record* rec = rec_of(dialog);
    if (!rec || rec->k != kind::dialog)
        return FALSE;
    rec->dialog_ended = true;
    rec->dialog_result = result;
    if (rec->top)
        rec->top->hide();
    // wake the dialog's loop, which may be waiting for events
    PostMessageA(nullptr, WM_NULL, 0, 0);
    return TRUE;
}
