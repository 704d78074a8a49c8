/*
 * Lets project code run against handler windows and the shared Common() records, with component
 * properties kept in a map. RegisterFakeClasses puts the two component classes into the class
 * registry, whose factories build FakeComponent objects. FakeHost::NewPage creates a page and a
 * PageRecord tied together by the frame handle, and CurrentView and FakePage::Index find their way
 * back through that handle. What the code under test does is left in public containers and fields
 * for a test to read afterwards.
 */
#include "tests/project/ProjectFakes.h"

#include <algorithm>

#include "model/ComponentDispids.h"
#include "model/ComponentInterface.h"
#include "model/ControlWindow.h"
#include "platform/com/ClassRegistry.h"

namespace project_test {

using com::Variant;

namespace {

const com::TypeInfo& FakeTypes() {
    // Built once and kept until the program ends, because GetTypeInfo and DeclaredVar hand out
    // pointers into it.
    static const com::TypeInfo types = [] {
        using namespace com;
        TypeInfo t(L"FakeComponent");
        const struct {
            DISPID dispid;
            const wchar_t* name;
            VARTYPE type;
        } vars[] = {
            {kEnabled, L"Enabled", VT_BOOL},   {kBackColor, L"BackColor", VT_I4}, {kTitle, L"Title", VT_BSTR},
            {kMode, L"Mode", VT_I2},           {kCount, L"Count", VT_I4},         {kGain, L"Gain", VT_R4},
            {kRatio, L"Ratio", VT_R8},         {kWord, L"Word", VT_UI2},          {kMask, L"Mask", VT_UI4},
            {kBig, L"Big", VT_I8},             {kUBig, L"UBig", VT_UI8},          {kIndex, L"Index", VT_INT},
            {kFlags, L"Flags", VT_UINT},       {kNote, L"Note", VT_LPSTR},        {kSizeWidth, L"Width", VT_UI4},
            {kReadOnlyValue, L"Value", VT_R4}, {kHiddenBool, L"Hidden", VT_BOOL}, {kStartOrder, L"StartOrder", VT_I4},
        };
        for (const auto& var : vars) t.AddVar({var.name, std::wstring(L"doc of ") + var.name, var.dispid, var.type});
        // Numbers 30 and 31 belong to functions, so DeclaredVar, which walks the variables alone,
        // does not find them.
        t.AddFunc({L"Item", L"An item by number", 30, InvokeKind::PropertyGet, VT_BSTR, {VT_I4, VT_R8}});
        t.AddFunc({L"Reset", L"Starts again", 31, InvokeKind::Method, VT_EMPTY, {}});
        return t;
    }();
    return types;
}

// Null means the type information does not list the DISPID; Invoke then stores a put without
// converting it.
const com::VarDesc* DeclaredVar(com::DISPID dispid) {
    for (const com::VarDesc& var : FakeTypes().Vars())
        if (var.memid == dispid) return &var;
    return nullptr;
}

const std::map<std::wstring, com::Guid>& FakeClasses() {
    static const std::map<std::wstring, com::Guid> classes{
        {kFakeProgId, com::Guid::FromString(L"{6F1D2C3B-4A59-4E68-8B7A-9C0D1E2F3A41}")},
        {kOtherProgId, com::Guid::FromString(L"{6F1D2C3B-4A59-4E68-8B7A-9C0D1E2F3A42}")},
    };
    return classes;
}

}  // namespace

// An unknown ProgID gets a fixed GUID ending in 4F, which matches neither registered class (41 and
// 42).
com::Guid ClassOf(const std::wstring& progId) {
    const auto it = FakeClasses().find(progId);
    return it == FakeClasses().end() ? com::Guid::FromString(L"{6F1D2C3B-4A59-4E68-8B7A-9C0D1E2F3A4F}") : it->second;
}

// Classes already in the registry are skipped, so repeated calls do no harm. The read-only flag is
// worked out at registration and captured by value; it is true for kOtherProgId alone.
void RegisterFakeClasses() {
    com::ClassRegistry& registry = com::ClassRegistry::Instance();
    for (const auto& [progId, clsid] : FakeClasses())
        if (!registry.IsRegistered(clsid))
            registry.Register({clsid, progId, L"", L"", [readOnly = progId == kOtherProgId] {
                                   return com::DispatchPtr(new FakeComponent(readOnly));
                               }});
}

// ---- FakeComponent ----

FakeComponent::FakeComponent(bool readOnlyValue) : readOnlyValue_(readOnlyValue) {
    // Written straight to the map, so these starting values do not show up in puts.
    properties[kTitle] = Variant(L"own title");
    properties[dispid::DISPID_KYN_VISIBLE_AT_RUNTIME] = Variant(true);
    properties[dispid::DISPID_KYN_HELP_STRING] = Variant(L"");
}

// The order of the checks matters: method calls succeed with 0 even for a refused DISPID, and a
// refused put throws before it is recorded.
Variant FakeComponent::Invoke(com::DISPID dispid, com::InvokeKind kind, std::vector<Variant>& args) {
    if (kind == com::InvokeKind::Method) return Variant(std::int32_t{0});
    if (refused.count(dispid)) throw com::ComError(com::E_FAIL, L"refused by the fake");
    const com::VarDesc* var = DeclaredVar(dispid);
    if (kind == com::InvokeKind::PropertyPut) {
        // Recorded before the read-only check and the conversion, so puts also lists attempts that
        // then fail.
        puts.push_back(dispid);
        if (readOnlyValue_ && dispid == kReadOnlyValue) throw com::ComError(com::E_FAIL, L"read-only");
        const Variant value = args.at(0).Dereference();
        // A declared property takes its declared type: an integer 5 put to kGain is stored as
        // VT_R4.
        properties[dispid] = var ? value.ChangeType(var->type) : value;
        return {};
    }
    // Answered ahead of the map, so a stored value cannot replace the object itself.
    if (dispid == dispid::DISPID_KYN_DISPATCH) return Variant(com::DispatchPtr(this));
    if (const auto it = properties.find(dispid); it != properties.end()) return it->second;
    // A declared property that was never put answers with an empty Variant converted to its type;
    // for VT_LPSTR, as with kNote, the conversion goes to VT_BSTR.
    if (var) return Variant().ChangeType(var->type == com::VT_LPSTR ? com::VT_BSTR : var->type);
    throw com::ComError(com::DISP_E_MEMBERNOTFOUND, L"no such property");
}

const com::TypeInfo* FakeComponent::GetTypeInfo() const { return &FakeTypes(); }

win::LRESULT FakeComponent::WindowProc(win::HWND hwnd, win::UINT msg, win::WPARAM wParam, win::LPARAM lParam) {
    // Lower-numbered messages are not recorded, but both kinds go on to the base class.
    if (msg >= 0x400) messages.push_back(msg);
    return com::Control::WindowProc(hwnd, msg, wParam, lParam);
}

// Gives null for a null control, a handle without a hosted control, or a control of another class.
// Casting the address rather than the reference makes a mismatch return null instead of throwing.
FakeComponent* FakeOf(const ControlWindow* control) {
    com::HostedControl* hosted = control ? com::HostedControl::FromHandle(control->GetSafeHwnd()) : nullptr;
    return hosted ? dynamic_cast<FakeComponent*>(&hosted->GetControl()) : nullptr;
}

// ---- FakeView, FakePage ----

FakeView::FakeView(bool design, win::HWND frame) : design_(design), hwnd_(win::CreateHandlerWindow(this, frame, 0)) {}
FakeView::~FakeView() { win::DestroyWindow(hwnd_); }

win::LRESULT FakeView::WindowProc(win::HWND hwnd, win::UINT msg, win::WPARAM wParam, win::LPARAM lParam) {
    return win::DefWindowProc(hwnd, msg, wParam, lParam);
}

// The views take frame as their parent, so frame must stay declared before them in the class.
FakePage::FakePage() : frame(win::CreateHandlerWindow(this, win::kNoWindow, 0)), design(true, frame), operate(false, frame) {}
FakePage::~FakePage() { win::DestroyWindow(frame); }

// Looks the page up by frame handle on each call, so the answer follows changes in m_Pages; -1
// means no record carries this frame.
int FakePage::Index() const {
    const std::vector<PageRecord>& pages = Common().m_Pages;
    for (std::size_t i = 0; i < pages.size(); ++i)
        if (pages[i].m_hFrameWnd == frame.ToI4()) return static_cast<int>(i);
    return -1;
}

int FakePage::SetPageName(const std::wstring&) { return Index(); }

void FakePage::PlaceView(const win::RECT& bounds) { placed = bounds; }

// Adds a record with a fresh GUID on the design view and creates no control window.
void FakePage::CreateGroupComment() {
    ComponentRecord& record = Common().m_Components.emplace_back();
    record.m_Guid = com::Guid::Create();
    record.m_strProgID = L"GroupBox";
    record.m_pHostView = &design;
}

win::LRESULT FakePage::WindowProc(win::HWND hwnd, win::UINT msg, win::WPARAM wParam, win::LPARAM lParam) {
    return win::DefWindowProc(hwnd, msg, wParam, lParam);
}

// ---- FakeHost ----

FakeHost::FakeHost() : hwnd(win::CreateHandlerWindow(this, win::kNoWindow, 0)) {}
FakeHost::~FakeHost() { win::DestroyWindow(hwnd); }

// Both lists grow together, so entry i of logCodes belongs to entry i of log.
void FakeHost::WriteLog(int level, std::uint32_t code, const std::wstring& text) {
    logCodes.emplace_back(level, code);
    log.push_back(text);
}

HostView* FakeHost::CurrentView(const PageRecord& page) {
    for (const auto& fake : pages)
        if (fake->frame.ToI4() == page.m_hFrameWnd) return &fake->design;
    return nullptr;
}

// The page is built first because the record needs its frame handle. A refusal returns before
// either list changes. Pages are held by unique_ptr, so returned pointers stay valid when the
// vector grows.
ProjectPage* FakeHost::NewPage() {
    if (refuseNewPage) return nullptr;
    pages.push_back(std::make_unique<FakePage>());
    PageRecord& record = Common().m_Pages.emplace_back();
    record.m_hFrameWnd = pages.back()->frame.ToI4();
    return pages.back().get();
}

void FakeHost::ProjectLoaded(bool watchedComponents) {
    steps.push_back(watchedComponents ? L"loaded, watched" : L"loaded");
}

// JoinContacts has no parameter for the first contact, so it is remembered here. BeginLink(3, 1)
// followed by JoinContacts(3, 5, 2) passes on 3, 5, 1, 2; without BeginLink the first contact
// would be 0.
void FakeHost::BeginLink(int index, int contact) {
    firstContact_ = contact;
    Common().BeginLink(index, contact);
}

int FakeHost::JoinContacts(int first, int second, int secondContact) {
    return Common().JoinContacts(first, second, firstContact_, secondContact);
}

win::LRESULT FakeHost::WindowProc(win::HWND window, win::UINT msg, win::WPARAM wParam, win::LPARAM lParam) {
    return win::DefWindowProc(window, msg, wParam, lParam);
}

}  // namespace project_test
