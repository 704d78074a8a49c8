// The model's test fixture: fake components registered in-process in the class registry, fake
// views and a fake frame. A fixture test places components by type, registers their contacts,
// joins them and reads what every fake was asked (calls, messages), in order.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "model/CCommon.h"
#include "model/ControlWindow.h"
#include "model/FrameInterface.h"
#include "model/HostView.h"
#include "model/ProgIds.h"
#include "platform/com/ControlHost.h"
#include "platform/win/Win.h"

namespace model_test {

// One dispatch call a fake received.
struct Call {
    win::HWND window;
    com::DISPID dispid = 0;
    com::InvokeKind kind = com::InvokeKind::Method;
    std::vector<com::Variant> args;
    int sequence = 0;   // place among all calls and messages of the journal
};

// One message a fake's window received.
struct Message {
    win::HWND window;
    win::UINT msg = 0;
    win::WPARAM wParam = 0;
    win::LPARAM lParam = 0;
    int sequence = 0;   // place among all calls and messages of the journal
};

// What every fake reports to, reset by the fixture.
struct Journal {
    std::vector<Call> calls;
    std::vector<Message> messages;
    std::map<std::uint32_t, int> windowsDestroyed;   // by window handle
    int objectsDeleted = 0;
    int nextSequence = 0;

    std::vector<Call> CallsOf(com::DISPID dispid) const;
    std::vector<Message> MessagesOf(win::UINT msg) const;
};
Journal& TheJournal();

// A component or service control answering any DISPID: puts are stored and read back, methods
// answer 0 unless told otherwise, and the DISPIDs in `refused` throw.
class FakeControl : public com::Control {
public:
    FakeControl();
    ~FakeControl() override;

    com::Variant Invoke(com::DISPID dispid, com::InvokeKind kind, std::vector<com::Variant>& args) override;
    win::LRESULT WindowProc(win::HWND hwnd, win::UINT msg, win::WPARAM wParam, win::LPARAM lParam) override;
    void OnDestroy() override;

    std::map<com::DISPID, com::Variant> properties;
    std::map<com::DISPID, com::Variant> results;
    std::map<com::DISPID, std::function<com::Variant(std::vector<com::Variant>& args)>> methods;
    std::set<com::DISPID> refused;
};

// The fake behind a window, or null.
FakeControl* FakeOf(win::HWND window);
FakeControl* FakeOf(const ControlWindow* control);

// Classes registered once per test program.
inline constexpr const wchar_t* kFakeProgId = L"Test.Component.1";
inline constexpr const wchar_t* kNotAControlProgId = L"Test.NotAControl.1";
inline constexpr const wchar_t* kOpcUaNodeFakeProgId = L"KYN.OpcUaNode.1";
com::Guid ClassOf(const std::wstring& progId);
void RegisterFakeClasses();

class FakeView : public HostView, public win::MessageHandler {
public:
    explicit FakeView(bool design, win::COLORREF backColor = 0xF0FBFF);
    ~FakeView() override;

    win::HWND GetSafeHwnd() const override { return hwnd_; }
    bool IsDesignView() const override { return design_; }
    win::COLORREF GetPageBackColor() const override { return backColor_; }
    win::POINT GetScrollPosition() const override { return scroll; }
    void AddComponentWindow(win::HWND window) override { componentWindows.push_back(window); }
    win::LRESULT WindowProc(win::HWND hwnd, win::UINT msg, win::WPARAM wParam, win::LPARAM lParam) override;

    win::POINT scroll;
    std::vector<win::HWND> componentWindows;

private:
    bool design_;
    win::COLORREF backColor_;
    win::HWND hwnd_;
};

// The main frame's side: forwards to the model and keeps the first contact of a link.
class FakeFrame : public CFrameInterface, public win::MessageHandler {
public:
    FakeFrame();
    ~FakeFrame() override;

    ControlWindow* GetComponentControl(int index) override { return Common().GetComponentControl(index); }
    bool IsComponentAlive(int index) override { return Common().IsComponentAlive(index); }
    void BeginLink(int index, int contact) override;
    int JoinContacts(int first, int second, int secondContact) override;
    void ShowMessageBox(const std::wstring& text, const std::wstring& caption) override;
    void WriteOpcDaValue(const com::Variant&, std::uint8_t, const std::wstring&, const std::wstring&,
                         const std::wstring&) override {}
    win::LRESULT WindowProc(win::HWND hwnd, win::UINT msg, win::WPARAM wParam, win::LPARAM lParam) override;

    win::HWND hwnd;
    std::vector<std::pair<std::wstring, std::wstring>> messageBoxes;   // text, caption
    std::vector<Message> messages;

private:
    int firstContact_ = 0;
};

class ModelTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    CCommon& model() { return Common(); }
    // Places the entry of a class with the given flags: the operate half on the operate view,
    // then the design half on the design view, as a click on the design view does.
    void PlaceBoth(const std::wstring& progId = kFakeProgId, int x = 100, int y = 200);
    // One instance on one view; returns its index or -1 when nothing was appended.
    int Place(bool design, const std::wstring& progId = kFakeProgId, int x = 100, int y = 200);
    void SetPending(const std::wstring& progId, bool operate, bool design);
    win::HWND WindowOf(int index) const;
    // Registers contact `number` with the given side and type on the record.
    void AddContact(int index, int number, int side, int type, float x = 0.5f, float y = 0.5f);

    FakeView designView{true};
    FakeView operateView{false};
    FakeFrame frame;
};

}  // namespace model_test
