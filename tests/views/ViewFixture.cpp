#include "ViewFixture.h"

#include "model/ComponentDispids.h"
#include "model/ControlWindow.h"
#include "platform/com/ClassRegistry.h"
#include "platform/com/ComError.h"

namespace views_test {

// Returned by reference, so that SetUp can empty the same list to which both window procedures
// append.
std::vector<Message>& Received() {
    static std::vector<Message> messages;
    return messages;
}

std::vector<Message> ReceivedOf(win::UINT msg) {
    std::vector<Message> found;
    for (const Message& message : Received())
        if (message.msg == msg) found.push_back(message);
    return found;
}

com::Variant StandInComponent::Invoke(com::DISPID dispid, com::InvokeKind kind, std::vector<com::Variant>& args) {
    // A put answers later gets of the same dispid but is not written to calls. A put without a
    // value throws from at().
    if (kind == com::InvokeKind::PropertyPut) {
        properties[dispid] = args.at(0);
        return {};
    }
    if (kind == com::InvokeKind::PropertyGet) {
        // A stored value wins over the default size; a property that is neither stored nor part of
        // that size fails as an unknown member.
        if (const auto it = properties.find(dispid); it != properties.end()) return it->second;
        if (dispid == dispid::DISPID_KYN_WIDTH) return com::Variant(std::int32_t{60});
        if (dispid == dispid::DISPID_KYN_HEIGHT) return com::Variant(std::int32_t{40});
        throw com::ComError(com::DISP_E_MEMBERNOTFOUND, L"no such property");
    }
    // Logged before the answer is looked up, so a method without a prepared result is recorded
    // too.
    calls.push_back({dispid, args});
    if (const auto it = results.find(dispid); it != results.end()) return it->second;
    return com::Variant(std::int32_t{0});
}

std::vector<StandInComponent::Call> StandInComponent::CallsOf(com::DISPID dispid) const {
    std::vector<Call> found;
    for (const Call& call : calls)
        if (call.dispid == dispid) found.push_back(call);
    return found;
}

win::LRESULT StandInComponent::WindowProc(win::HWND hwnd, win::UINT msg, win::WPARAM wParam, win::LPARAM lParam) {
    if (msg >= win::WM_USER) Received().push_back({hwnd, msg, wParam, lParam});
    return com::Control::WindowProc(hwnd, msg, wParam, lParam);
}

// Null both for a window that hosts no control and for one that hosts a control of another class.
StandInComponent* StandInOf(win::HWND window) {
    com::HostedControl* hosted = com::HostedControl::FromHandle(window);
    return hosted ? dynamic_cast<StandInComponent*>(&hosted->GetControl()) : nullptr;
}

namespace {

const com::Guid kStandInClsid = com::Guid::FromString(L"{6D1F0A77-3C52-4E8B-9B21-5A4C3D2E1F01}");

}  // namespace

void RegisterStandIns() {
    com::ClassRegistry& registry = com::ClassRegistry::Instance();
    // SetUp runs for each test while the registry is a single shared instance, so from the second
    // test on the class is already there.
    if (registry.IsRegistered(kStandInClsid)) return;
    registry.Register({kStandInClsid, kStandInProgId, L"", L"", [] { return com::DispatchPtr(new StandInComponent()); }});
}

win::LRESULT MainWindow::WindowProc(win::HWND window, win::UINT msg, win::WPARAM wParam, win::LPARAM lParam) {
    if (msg >= win::WM_USER) Received().push_back({window, msg, wParam, lParam});
    return win::DefWindowProc(window, msg, wParam, lParam);
}

void ViewTest::SetUp() {
    RegisterStandIns();
    ResetCommon();
    Received().clear();
    mainWindow = std::make_unique<MainWindow>();
    // Stored after ResetCommon, so that the reset cannot wipe the handle.
    Common().m_hMainWnd = mainWindow->hwnd;
    SetViewProfile(&profile);
    win::TimerClock::UseManualClock();
}

void ViewTest::TearDown() {
    Common().m_bProjectRunning = 0;
    Common().m_bClosingProject = 1;
    // Pages close from the back, each through its own WM_CLOSE. If a close leaves the page count
    // unchanged the loop stops, because it would otherwise send the same message forever.
    while (!Common().m_Pages.empty()) {
        CChildFrame* frame = Common().m_Pages.back().m_pFrame;
        const std::size_t before = Common().m_Pages.size();
        win::SendMessage(frame->GetSafeHwnd(), win::WM_CLOSE);
        if (Common().m_Pages.size() == before) break;
    }
    ResetCommon();
    // Messages still queued are delivered while the main window and the profile exist; both are
    // taken away only afterwards.
    win::PumpMessages();
    mainWindow.reset();
    SetViewProfile(nullptr);
    win::TimerClock::UseRealClock();
}

CChildFrame* ViewTest::NewPage() {
    CChildFrame* page = CChildFrame::CreatePage(host);
    // EXPECT records the failure without ending the test, so the caller may get a null page.
    EXPECT_NE(page, nullptr);
    return page;
}

int ViewTest::PlaceOperate(CChildFrame* page, int x, int y, int width, int height) {
    CCommon& common = Common();
    common.m_PendingEntry.m_Clsid = com::ClassRegistry::Instance().CLSIDFromProgID(kStandInProgId);
    common.m_PendingEntry.m_bOperate = 1;
    common.m_PendingEntry.m_bDesign = 0;
    // The stand-in reports its size before it is placed.
    const std::size_t index = common.m_Components.size();
    common.CreateComponentInstance(true, page->m_pOperateView, 0, 0, false, 0, 0);
    EXPECT_EQ(common.m_Components.size(), index + 1);
    // The size goes in between the creation and the IsNew update, because that update is the step
    // that receives the point and places the component.
    StandInOf(WindowOf(int(index)))->properties[dispid::DISPID_KYN_WIDTH] = com::Variant(std::int32_t(width));
    StandInOf(WindowOf(int(index)))->properties[dispid::DISPID_KYN_HEIGHT] = com::Variant(std::int32_t(height));
    common.UpdateComponentInstance(false, UpdateMode::IsNew, int(index), x, y, WindowOf(int(index)).ToI4(), -1, 0, 0);
    return int(index);
}

int ViewTest::PlaceTwins(CChildFrame* page, int x, int y) {
    CCommon& common = Common();
    common.m_PendingEntry.m_Clsid = com::ClassRegistry::Instance().CLSIDFromProgID(kStandInProgId);
    common.m_PendingEntry.m_bOperate = 1;
    common.m_PendingEntry.m_bDesign = 1;
    common.CreateComponentInstance(false, page->m_pOperateView, x, y, false, 0, 0);
    common.CreateComponentInstance(false, page->m_pDesignView, x, y, true, 0, 0);
    // The operate instance is created first, so it is the last but one: with three components
    // before, the size is now 5, the operate index 3 and the design index 4.
    const int operate = int(common.m_Components.size()) - 2;
    // The twin collection of the page switch pairs the controls; here the test pairs them.
    common.m_Components[operate].m_pTwinControl = common.m_Components[operate + 1].m_pControl;
    // The link is set in both directions, so either twin leads to the other.
    common.m_Components[operate + 1].m_pTwinControl = common.m_Components[operate].m_pControl;
    return operate;
}

int ViewTest::PlaceDesign(CChildFrame* page, int x, int y) {
    CCommon& common = Common();
    common.m_PendingEntry.m_Clsid = com::ClassRegistry::Instance().CLSIDFromProgID(kStandInProgId);
    common.m_PendingEntry.m_bOperate = 0;
    common.m_PendingEntry.m_bDesign = 1;
    // The model's "is_new" turns the placement point's Y into the schematic's.
    common.CreateComponentInstance(false, page->m_pDesignView, x, -y, true, 0, 0);
    return int(common.m_Components.size()) - 1;
}

void ViewTest::AddContact(int index, int number, int side, int type, float x, float y) {
    ComponentRecord& record = Common().m_Components.at(index);
    // The contact's name is built from its number, so number 3 is called "c3". An index outside
    // the component list throws from at() above.
    Common().SetupContact(record, number, L"c" + std::to_wstring(number), L"", x, y, side, type, 1, false, false);
}

win::HWND ViewTest::WindowOf(int index) const {
    const ControlWindow* control = Common().m_Components.at(index).m_pControl;
    // A record without a control gives the empty handle instead of a null access.
    return control ? control->GetSafeHwnd() : win::kNoWindow;
}

void ViewTest::SwitchToOperate(CChildFrame* page) {
    win::SendMessage(page->m_pDesignView->GetSafeHwnd(), win::WM_COMMAND, ID_SWITCH_INTERFACE);
    // ASSERT leaves only this helper; the calling test goes on unless it checks for the failure
    // itself.
    ASSERT_EQ(page->ModeText(), kModeOperate);
}

void ViewTest::Click(CBasic* view, win::POINT at, win::WPARAM keys) {
    const win::LPARAM point = win::MAKELPARAM(at.x, at.y);
    // The button flag is set for the press but not for the release, when the button is already up;
    // extra keys such as Ctrl are passed with both.
    win::SendMessage(view->GetSafeHwnd(), win::WM_LBUTTONDOWN, win::MK_LBUTTON | keys, point);
    win::SendMessage(view->GetSafeHwnd(), win::WM_LBUTTONUP, keys, point);
}

void ViewTest::Drag(CBasic* view, win::POINT from, win::POINT to) {
    const win::HWND hwnd = view->GetSafeHwnd();
    win::SendMessage(hwnd, win::WM_LBUTTONDOWN, win::MK_LBUTTON, win::MAKELPARAM(from.x, from.y));
    // Two moves are sent, so the view sees the drag under way before it reaches the end point.
    // From (10,10) to (21,30) the first move goes to (15,20), as the division drops the half.
    const win::POINT middle{(from.x + to.x) / 2, (from.y + to.y) / 2};
    win::SendMessage(hwnd, win::WM_MOUSEMOVE, win::MK_LBUTTON, win::MAKELPARAM(middle.x, middle.y));
    win::SendMessage(hwnd, win::WM_MOUSEMOVE, win::MK_LBUTTON, win::MAKELPARAM(to.x, to.y));
    win::SendMessage(hwnd, win::WM_LBUTTONUP, 0, win::MAKELPARAM(to.x, to.y));
}

}  // namespace views_test
