// Fakes for writing and reading projects without a display: a component class whose type
// information lists one property of every VARTYPE the files know, pages with their two views
// under a frame window, and a main frame that records the log, the progress indicator, the
// message boxes and the steps after a read. The tests and the benchmark share them.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "model/CCommon.h"
#include "model/FrameInterface.h"
#include "model/HostView.h"
#include "platform/com/ControlHost.h"
#include "project/CComponentPropertyList.h"
#include "project/ProjectHost.h"

namespace project_test {

// DISPIDs of the fake component's own properties.
enum FakeDispid : com::DISPID {
    kEnabled = 1,
    kBackColor,
    kTitle,
    kMode,
    kCount,
    kGain,
    kRatio,
    kWord,
    kMask,
    kBig,
    kUBig,
    kIndex,
    kFlags,
    kNote,
    kSizeWidth,
    kReadOnlyValue,
    kHiddenBool = 224,
    kStartOrder = 232,
};

inline constexpr const wchar_t* kFakeProgId = L"Test.Component.1";
inline constexpr const wchar_t* kOtherProgId = L"Test.Other.1";
inline constexpr const wchar_t* kUnregisteredProgId = L"Test.Missing.1";
com::Guid ClassOf(const std::wstring& progId);
void RegisterFakeClasses();

// Answers puts and gets of any DISPID (the common ones included) from a map; its type
// information lists only its own settings, as the library's components do.
class FakeComponent : public com::Control {
public:
    // The other class refuses every put of its read-only "Value".
    explicit FakeComponent(bool readOnlyValue);
    com::Variant Invoke(com::DISPID dispid, com::InvokeKind kind, std::vector<com::Variant>& args) override;
    const com::TypeInfo* GetTypeInfo() const override;
    win::LRESULT WindowProc(win::HWND hwnd, win::UINT msg, win::WPARAM wParam, win::LPARAM lParam) override;

    std::map<com::DISPID, com::Variant> properties;
    std::set<com::DISPID> refused;
    std::vector<com::DISPID> puts;
    std::vector<win::UINT> messages;

private:
    bool readOnlyValue_;
};

FakeComponent* FakeOf(const ControlWindow* control);

class FakeView : public HostView, public win::MessageHandler {
public:
    FakeView(bool design, win::HWND frame);
    ~FakeView() override;

    win::HWND GetSafeHwnd() const override { return hwnd_; }
    bool IsDesignView() const override { return design_; }
    win::COLORREF GetPageBackColor() const override { return backColor; }
    win::POINT GetScrollPosition() const override { return scroll; }
    void AddComponentWindow(win::HWND) override {}
    win::LRESULT WindowProc(win::HWND hwnd, win::UINT msg, win::WPARAM wParam, win::LPARAM lParam) override;

    win::COLORREF backColor = 0xF0FBFF;
    win::POINT scroll;

private:
    bool design_;
    win::HWND hwnd_;
};

class FakePage : public ProjectPage, public win::MessageHandler {
public:
    FakePage();
    ~FakePage() override;

    HostView* DesignView() override { return &design; }
    HostView* OperateView() override { return &operate; }
    int SetPageName(const std::wstring& name) override;
    void ApplyPageLook(const PageRecord& record) override { appliedLook = record; }
    void PlaceView(const win::RECT& bounds) override;
    void CreateGroupComment() override;
    win::LRESULT WindowProc(win::HWND hwnd, win::UINT msg, win::WPARAM wParam, win::LPARAM lParam) override;

    int Index() const;

    win::HWND frame;
    FakeView design;
    FakeView operate;
    PageRecord appliedLook;
    win::RECT placed{};
};

class FakeHost : public ProjectHost, public CFrameInterface, public win::MessageHandler {
public:
    FakeHost();
    ~FakeHost() override;

    // ProjectHost
    void WriteLog(int level, std::uint32_t code, const std::wstring& text) override;
    void SetBusy(bool on) override { busy = on; }
    void ShowProgress(const std::wstring& text) override { progress.push_back(L"show " + text); }
    void SetProgressText(const std::wstring& text) override { progress.push_back(L"text " + text); }
    void SetProgressRange(int upper) override { progress.push_back(L"range " + std::to_wstring(upper)); }
    void SetProgressPosition(int position) override { lastPosition = position; }
    void HideProgress() override { progress.push_back(L"hide"); }
    CompileOptions& Options() override { return options; }
    CComponentPropertyList& PropertyList() override { return propertyList; }
    void SaveConfiguration(CXmlDocument&, const XmlNode&) override { ++configurationsSaved; }
    void LoadConfiguration(CXmlDocument&, const XmlNode&) override { ++configurationsLoaded; }
    HostView* CurrentView(const PageRecord& page) override;
    // A fake page shows the bounds its record holds.
    win::RECT PageBounds(const PageRecord& page) override { return page.m_rcBounds; }
    ProjectPage* NewPage() override;
    void SetPageTabs(bool on) override { pageTabs = on; }
    win::HWND PropertiesPane() override { return hwnd; }
    void AddWatchComponent(int index) override { watched.push_back(index); }
    void InvokeStartPhases() override { steps.push_back(L"phases"); }
    void ProjectLoaded(bool watchedComponents) override;
    void ShowPages() override { steps.push_back(busy ? L"pages while busy" : L"pages"); }

    // CFrameInterface
    ControlWindow* GetComponentControl(int index) override { return Common().GetComponentControl(index); }
    bool IsComponentAlive(int index) override { return Common().IsComponentAlive(index); }
    void BeginLink(int index, int contact) override;
    int JoinContacts(int first, int second, int secondContact) override;
    void ShowMessageBox(const std::wstring& text, const std::wstring& caption) override { messageBoxes.push_back(text); }
    void WriteOpcDaValue(const com::Variant&, std::uint8_t, const std::wstring&, const std::wstring&,
                         const std::wstring&) override {}

    win::LRESULT WindowProc(win::HWND hwnd, win::UINT msg, win::WPARAM wParam, win::LPARAM lParam) override;

    FakePage& Page(std::size_t index) { return *pages.at(index); }

    win::HWND hwnd;
    bool busy = false;
    bool pageTabs = true;
    bool refuseNewPage = false;
    CompileOptions options;
    CComponentPropertyList propertyList;
    std::vector<std::wstring> log;
    std::vector<std::pair<int, std::uint32_t>> logCodes;   // level, event code
    std::vector<std::wstring> progress;
    std::vector<std::wstring> messageBoxes;
    std::vector<std::wstring> steps;
    std::vector<int> watched;
    int lastPosition = 0;
    int configurationsSaved = 0;
    int configurationsLoaded = 0;
    std::vector<std::unique_ptr<FakePage>> pages;

private:
    int firstContact_ = 0;
};

}  // namespace project_test
