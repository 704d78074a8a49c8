// CChildFrame: one page, a multiple-document child that holds the page's design view and its
// operate view and shows one of them at a time; its mode text says which.
//
// The frame is a window of the handle layer. In the program it is bound to a wxAuiMDIChildFrame
// under the host's MDI parent, and the views' windows become wx children of it; without an MDI
// parent (tests) it lives on the handle layer alone. Every frame has one PageRecord in the model's
// page table, in creation order. A frame deletes itself when its window is destroyed.
#pragma once

#include <memory>
#include <string>

#include "platform/win/Win.h"
#include "views/ViewIds.h"

class CBasic;
class CQuorvel2View;
class CQuorvel2ViewOperate;
class PageHost;
class wxAuiMDIChildFrame;

class CChildFrame : public win::MessageHandler {
public:
    // Creates a page with its record and both views; unless a project loads it gets its default
    // name. Null when the windows cannot be made (the record is then gone again).
    static CChildFrame* CreatePage(PageHost& host);

    CChildFrame(const CChildFrame&) = delete;
    CChildFrame& operator=(const CChildFrame&) = delete;

    win::HWND GetSafeHwnd() const { return m_hWnd; }
    PageHost& Host() const { return m_host; }
    wxAuiMDIChildFrame* Shell() const { return m_pShell; }

    const std::wstring& ModeText() const { return m_strMode; }
    void SetModeText(const std::wstring& mode) { m_strMode = mode; }
    // The page's other view than the given one.
    CBasic* OtherView(const CBasic* view) const;
    // Makes the view the active, shown one, the other hidden; runs its initial update and lays
    // the frame out.
    void ShowView(CBasic* view);
    // The first pane fills the client area.
    void RecalcLayout();
    // The page comes to the top of the pages, its tab the shown one.
    void BringToTop();

    // The document title of the page.
    void SetTitle(const std::wstring& title);
    const std::wstring& GetTitle() const { return m_strTitle; }

    // Components with a window on one of this page's views.
    int CountLiveComponents() const;

    // The operate view, made hidden by the design view when it is created.
    bool CreateOperateView();

    win::LRESULT WindowProc(win::HWND hwnd, win::UINT msg, win::WPARAM wParam, win::LPARAM lParam) override;

    CBasic* m_pCurrentView = nullptr;
    CQuorvel2View* m_pDesignView = nullptr;
    CQuorvel2ViewOperate* m_pOperateView = nullptr;

private:
    explicit CChildFrame(PageHost& host);
    ~CChildFrame() override;

    bool CreateWindows();
    bool CreateShell();
    void DestroyShell();
    void OnSetFocus();
    void OnClose();
    void DeletePageComponents();
    void DestroyViews();

    PageHost& m_host;
    win::HWND m_hWnd;
    wxAuiMDIChildFrame* m_pShell = nullptr;
    std::wstring m_strMode = kModeDesign;
    std::wstring m_strTitle;
    std::unique_ptr<CQuorvel2View> m_designView;
    std::unique_ptr<CQuorvel2ViewOperate> m_operateView;
};
