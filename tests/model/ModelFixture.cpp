#include "ModelFixture.h"

#include "platform/com/ClassRegistry.h"
#include "platform/com/ComError.h"

namespace model_test {

// Returns copies in the order of arrival, so a result stays usable after the journal is cleared.
std::vector<Call> Journal::CallsOf(com::DISPID dispid) const {
    std::vector<Call> found;
    for (const Call& call : calls)
        if (call.dispid == dispid) found.push_back(call);
    return found;
}

std::vector<Message> Journal::MessagesOf(win::UINT msg) const {
    std::vector<Message> found;
    for (const Message& message : messages)
        if (message.msg == msg) found.push_back(message);
    return found;
}

// One journal for the whole process, created on first use. Tests clear it by assigning an empty
// one, which also restarts the sequence numbers.
Journal& TheJournal() {
    static Journal journal;
    return journal;
}

// ---- FakeControl ----

FakeControl::FakeControl() = default;
FakeControl::~FakeControl() { ++TheJournal().objectsDeleted; }

// Records the call, then answers it from what the test has set up: refusals come first, then
// properties, handlers and fixed results.
com::Variant FakeControl::Invoke(com::DISPID dispid, com::InvokeKind kind, std::vector<com::Variant>& args) {
    std::vector<com::Variant> values;
    // By-reference arguments are resolved to their present values, so the journal shows what was
    // passed even if a handler writes to them later.
    for (const com::Variant& arg : args) values.push_back(arg.Dereference());
    Journal& journal = TheJournal();
    journal.calls.push_back({Window(), dispid, kind, values, journal.nextSequence++});
    // Comes after the journal entry on purpose: tests count refused calls too.
    if (refused.count(dispid)) throw com::ComError(com::E_FAIL, L"refused by the fake");
    switch (kind) {
    case com::InvokeKind::PropertyPut: properties[dispid] = args.at(0); return {};
    case com::InvokeKind::PropertyGet: {
        const auto it = properties.find(dispid);
        // An unset property is an error rather than an empty value, so a test has to set what the
        // model is going to read.
        if (it == properties.end()) throw com::ComError(com::DISP_E_MEMBERNOTFOUND, L"no such property");
        return it->second;
    }
    default: {
        // A handler wins over a fixed result for the same id. It gets the original arguments, not
        // the resolved copies, so it can write back to the caller. An id with neither answers 0.
        if (const auto method = methods.find(dispid); method != methods.end()) return method->second(args);
        const auto it = results.find(dispid);
        return it == results.end() ? com::Variant(std::int32_t{0}) : it->second;
    }
    }
}

win::LRESULT FakeControl::WindowProc(win::HWND hwnd, win::UINT msg, win::WPARAM wParam, win::LPARAM lParam) {
    // 0x400 is WM_USER, where application messages begin; ordinary window traffic stays out of the
    // journal. The message is passed on either way.
    if (msg >= 0x400) {
        Journal& journal = TheJournal();
        journal.messages.push_back({hwnd, msg, wParam, lParam, journal.nextSequence++});
    }
    return com::Control::WindowProc(hwnd, msg, wParam, lParam);
}

void FakeControl::OnDestroy() { ++TheJournal().windowsDestroyed[Window().value]; }

// Gives null for a window that hosts no control and for a hosted control that is not a fake. Tests
// use the result unchecked, so they need a live fake window.
FakeControl* FakeOf(win::HWND window) {
    com::HostedControl* hosted = com::HostedControl::FromHandle(window);
    return hosted ? dynamic_cast<FakeControl*>(&hosted->GetControl()) : nullptr;
}

FakeControl* FakeOf(const ControlWindow* control) { return control ? FakeOf(control->GetSafeHwnd()) : nullptr; }

// ---- classes ----

namespace {

// An object that answers calls but cannot live in a window.
class PlainObject : public com::DispatchObject {
public:
    com::Variant Invoke(com::DISPID, com::InvokeKind, std::vector<com::Variant>&) override { return {}; }
};

// The class ids are constant and the map is built once, so a test can find the id of a class that
// an earlier test registered.
const std::map<std::wstring, com::Guid>& FakeClasses() {
    static const std::map<std::wstring, com::Guid> classes{
        {kFakeProgId, com::Guid::FromString(L"{0B7C1E52-6A0F-4C55-9A43-1D2E3F405161}")},
        {kFilterProgId, com::Guid::FromString(L"{0B7C1E52-6A0F-4C55-9A43-1D2E3F405162}")},
        {kNotAControlProgId, com::Guid::FromString(L"{0B7C1E52-6A0F-4C55-9A43-1D2E3F405163}")},
        {kScriptProgId, com::Guid::FromString(L"{0B7C1E52-6A0F-4C55-9A43-1D2E3F405164}")},
        {kInitializationProgId, com::Guid::FromString(L"{0B7C1E52-6A0F-4C55-9A43-1D2E3F405165}")},
        {kAssistantProgId, com::Guid::FromString(L"{0B7C1E52-6A0F-4C55-9A43-1D2E3F405166}")},
        {kConnectionLinkProgId, com::Guid::FromString(L"{0B7C1E52-6A0F-4C55-9A43-1D2E3F405167}")},
        {kBlockProgId, com::Guid::FromString(L"{0B7C1E52-6A0F-4C55-9A43-1D2E3F405168}")},
        {kOpcUaNodeFakeProgId, com::Guid::FromString(L"{0B7C1E52-6A0F-4C55-9A43-1D2E3F405169}")},
    };
    return classes;
}

}  // namespace

// Throws for a ProgID that is not in the map.
com::Guid ClassOf(const std::wstring& progId) { return FakeClasses().at(progId); }

void RegisterFakeClasses() {
    com::ClassRegistry& registry = com::ClassRegistry::Instance();
    for (const auto& [progId, clsid] : FakeClasses()) {
        // The registry outlives a test and setup runs before each one, so classes that are already
        // known are left alone.
        if (registry.IsRegistered(clsid)) continue;
        com::ClassFactory factory = progId == kNotAControlProgId
                                        ? com::ClassFactory([] { return com::DispatchPtr(new PlainObject()); })
                                        : com::ClassFactory([] { return com::DispatchPtr(new FakeControl()); });
        registry.Register({clsid, progId, L"", L"", factory});
    }
}

// ---- FakeView ----

FakeView::FakeView(bool design, win::COLORREF backColor)
    : design_(design), backColor_(backColor), hwnd_(win::CreateHandlerWindow(this, win::kNoWindow, 0)) {}

FakeView::~FakeView() { win::DestroyWindow(hwnd_); }

win::LRESULT FakeView::WindowProc(win::HWND hwnd, win::UINT msg, win::WPARAM wParam, win::LPARAM lParam) {
    return win::DefWindowProc(hwnd, msg, wParam, lParam);
}

// ---- FakeFrame ----

FakeFrame::FakeFrame() : hwnd(win::CreateHandlerWindow(this, win::kNoWindow, 0)) {}
FakeFrame::~FakeFrame() { win::DestroyWindow(hwnd); }

// Remembers the first contact for JoinContacts, whose arguments do not include it. A join has to
// follow the begin it belongs to.
void FakeFrame::BeginLink(int index, int contact) {
    firstContact_ = contact;
    Common().BeginLink(index, contact);
}

int FakeFrame::JoinContacts(int first, int second, int secondContact) {
    return Common().JoinContacts(first, second, firstContact_, secondContact);
}

void FakeFrame::ShowMessageBox(const std::wstring& text, const std::wstring& caption) {
    messageBoxes.emplace_back(text, caption);
}

win::LRESULT FakeFrame::WindowProc(win::HWND window, win::UINT msg, win::WPARAM wParam, win::LPARAM lParam) {
    // Kept in the frame's own list, apart from the journal and without a sequence number.
    if (msg >= 0x400) messages.push_back({window, msg, wParam, lParam});
    return win::DefWindowProc(window, msg, wParam, lParam);
}

// ---- ModelTest ----

void ModelTest::SetUp() {
    RegisterFakeClasses();
    ResetCommon();
    // Cleared after the reset, so that controls destroyed by it are not counted in the coming
    // test.
    TheJournal() = Journal();
    // The window and the frame are set after the reset so that it cannot undo them.
    model().m_hMainWnd = frame.hwnd;
    model().m_pFrame = &frame;
}

void ModelTest::TearDown() {
    // Runs while the fixture's views and frame still exist, since their destructors come after
    // TearDown. Pumping then drains posted messages that would otherwise reach the next test.
    ResetCommon();
    win::PumpMessages();
}

// Placement takes the class and the wanted halves from this entry, so it has to be filled before
// CreateComponentInstance is called.
void ModelTest::SetPending(const std::wstring& progId, bool operate, bool design) {
    model().m_PendingEntry.m_Clsid = ClassOf(progId);
    model().m_PendingEntry.m_bOperate = operate ? 1 : 0;
    model().m_PendingEntry.m_bDesign = design ? 1 : 0;
}

// The operate half goes first and gets the lower index. Its position is fixed at (0, 25); x and y
// apply to the design half.
void ModelTest::PlaceBoth(const std::wstring& progId, int x, int y) {
    SetPending(progId, true, true);
    model().CreateComponentInstance(false, &operateView, 0, 25, false, 0, 0);
    model().CreateComponentInstance(false, &designView, x, y, true, 0, 0);
}

// Places a single half and returns its index, or -1 if the table did not grow. A component without
// a window still counts as placed.
int ModelTest::Place(bool design, const std::wstring& progId, int x, int y) {
    SetPending(progId, !design, design);
    const std::size_t before = model().m_Components.size();
    model().CreateComponentInstance(false, design ? &designView : &operateView, x, y, design, 0, 0);
    return model().m_Components.size() > before ? static_cast<int>(model().m_Components.size()) - 1 : -1;
}

// An index outside the table throws; a record without a control gives no window.
win::HWND ModelTest::WindowOf(int index) const {
    const ControlWindow* control = Common().m_Components.at(index).m_pControl;
    return control ? control->GetSafeHwnd() : win::kNoWindow;
}

// The component index is checked by at(), but the contact number goes through unchecked so that
// tests can pass numbers outside the slots.
void ModelTest::AddContact(int index, int number, int side, int type, float x, float y) {
    model().SetupContact(model().m_Components.at(index), number, L"c", L"", x, y, side, type, 0, false, false);
}

}  // namespace model_test
