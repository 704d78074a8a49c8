// The views' test fixture: stand-in components registered in-process, a main window that
// writes down what it is posted, a page host without an MDI parent (pages on the handle layer
// alone) and helpers that place components on a page's operate view and click on it.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "model/CCommon.h"
#include "platform/com/ControlHost.h"
#include "platform/win/Messages.h"
#include "views/CChildFrame.h"
#include "views/CQuorvel2View.h"
#include "views/CQuorvel2ViewOperate.h"
#include "views/PageHost.h"
#include "views/ProfileSettings.h"

namespace views_test {

struct Message {
    win::HWND window;
    win::UINT msg = 0;
    win::WPARAM wParam = 0;
    win::LPARAM lParam = 0;
};

// Messages from WM_USER up that the stand-ins and the main window got, in order.
std::vector<Message>& Received();
std::vector<Message> ReceivedOf(win::UINT msg);

// A component: answers property gets from its map (width 60 and height 40 unless set), stores
// puts, writes down its method calls and messages, answers methods from `results` (0 unless
// set), and fires events for a test.
class StandInComponent : public com::Control {
public:
    struct Call {
        com::DISPID dispid;
        std::vector<com::Variant> args;
    };
    com::Variant Invoke(com::DISPID dispid, com::InvokeKind kind, std::vector<com::Variant>& args) override;
    win::LRESULT WindowProc(win::HWND hwnd, win::UINT msg, win::WPARAM wParam, win::LPARAM lParam) override;
    bool FireForTest(com::DISPID dispid, std::vector<com::Variant>& args) { return Fire(dispid, args); }
    std::vector<Call> CallsOf(com::DISPID dispid) const;
    std::map<com::DISPID, com::Variant> properties;
    std::map<com::DISPID, com::Variant> results;
    std::vector<Call> calls;
};
StandInComponent* StandInOf(win::HWND window);

inline constexpr wchar_t kStandInProgId[] = L"Test.StandIn.1";
void RegisterStandIns();

class FakeHost : public PageHost {
public:
    wxAuiMDIParentFrame* GetMdiParent() override { return mdiParent; }
    void ClearPropertiesPane() override { ++propertiesCleared; }
    wxAuiMDIParentFrame* mdiParent = nullptr;
    int propertiesCleared = 0;
};

class FixedProfile : public ProfileSettings {
public:
    std::wstring ReadString(const std::wstring&, const std::wstring& defaultValue) const override { return defaultValue; }
};

class MainWindow : public win::MessageHandler {
public:
    MainWindow() : hwnd(win::CreateHandlerWindow(this, win::kNoWindow, 0, win::WS_VISIBLE)) {}
    ~MainWindow() override { win::DestroyWindow(hwnd); }
    win::LRESULT WindowProc(win::HWND window, win::UINT msg, win::WPARAM wParam, win::LPARAM lParam) override;
    win::HWND hwnd;
};

class ViewTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    CChildFrame* NewPage();
    // Places a stand-in on the page's operate view at the point; returns its index.
    int PlaceOperate(CChildFrame* page, int x, int y, int width = 60, int height = 40);
    // Places an operate and a design instance of one component (twins); returns the operate index.
    int PlaceTwins(CChildFrame* page, int x, int y);
    // Places a design instance with its box's left and low edge at the schematic point; returns
    // its index.
    int PlaceDesign(CChildFrame* page, int x, int y);
    // Registers a contact as the component's event would.
    void AddContact(int index, int number, int side, int type, float x, float y);
    win::HWND WindowOf(int index) const;
    void SwitchToOperate(CChildFrame* page);
    // Button down, optional moves and button up on the view, as the binding sends them.
    void Click(CBasic* view, win::POINT at, win::WPARAM keys = 0);
    void Drag(CBasic* view, win::POINT from, win::POINT to);
    std::vector<unsigned> Selection() const { return Common().m_SelectedComponents; }

    FakeHost host;
    FixedProfile profile;
    std::unique_ptr<MainWindow> mainWindow;
};

}  // namespace views_test
