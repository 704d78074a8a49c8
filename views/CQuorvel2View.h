// CQuorvel2View: a page's design view, the schematic. Here it is the canvas with the page's
// naming and title; the schematic renderer draws on it in place of the canvas's page.
#pragma once

#include <string>

#include "views/CBasic.h"

class CQuorvel2View : public CBasic {
public:
    CQuorvel2View();

    // Names the page: the given text, or the default name when it is empty. Returns the page
    // index, or -1 when the frame has no record.
    int SetPageName(const std::wstring& name);

protected:
    int OnCreate() override;

private:
    win::LRESULT WindowProc(win::HWND hwnd, win::UINT msg, win::WPARAM wParam, win::LPARAM lParam) override;
    void OnPageRenamed();
};
