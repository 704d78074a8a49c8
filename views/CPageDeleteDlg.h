// CPageDeleteDlg: the question whether a page is really to be removed, asked in a message box
// over a dark, translucent layer that covers the whole desktop.
//
// Its results are inverted: the dialog ends with IDCANCEL when the user answered OK (delete) and
// with IDOK when the user answered Cancel or closed the box (keep). Callers use
// ConfirmPageDelete, which reads "confirmed to delete" and keeps the page on every other result,
// also when the dialog could not run.
#pragma once

#include "platform/win/Win.h"

// The layer: black at 205 of 255, topmost over the desktop. Without a wx application (tests
// without a display) the question is asked without it.
inline constexpr win::BYTE kPageDeleteShadowAlpha = 205;

class CPageDeleteDlg {
public:
    explicit CPageDeleteDlg(win::HWND owner) : m_hOwner(owner) {}
    // IDCANCEL: delete; IDOK: keep; -1 when the layer could not be made. The question goes
    // through the dialog hook (win::MessageBox), owned by the layer when there is one.
    int DoModal();

private:
    win::HWND m_hOwner;
};

// True only when the user confirmed the deletion.
bool ConfirmPageDelete(win::HWND owner);
