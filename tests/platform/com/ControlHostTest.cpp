/*
 * Exercises controls hosted in child windows of a parent: their creation and end, and the events
 * they fire. A fired event goes from the control through its site to the event map bound to the
 * parent window, which picks an entry by dispid and control id, checks the arguments and calls the
 * handler. The handler's answer comes back as the result of the firing. The fixture supplies a
 * registry, the parent window and a control class that counts its calls.
 */
#include "platform/com/ControlHost.h"

#include <gtest/gtest.h>

#include "platform/win/Messages.h"
#include "ErrorCode.h"

namespace com {
namespace {

constexpr Guid kSwitchClsid = Guid::FromString(L"{22222222-3333-4444-8555-666666666666}");
constexpr Guid kPlainClsid = Guid::FromString(L"{22222222-3333-4444-8555-777777777777}");
constexpr DISPID kQueryEvent = 120;
constexpr DISPID kNameEvent = 147;
constexpr DISPID kSetColorEvent = 115;
// The two ends of the id range that the map entries below cover; 33999 serves as an id just
// outside it.
constexpr win::UINT kFirstId = 34000;
constexpr win::UINT kLastId = 99535;

// A control that counts what reaches it and fires events on request.
class Switch : public Control {
public:
    Variant Invoke(DISPID dispid, InvokeKind, std::vector<Variant>&) override {
        // Returns the window handle as the control sees it through its site, so that a test can
        // compare it with the host's.
        if (dispid == 211) return Variant(Window().ToI4());
        throw ComError(DISP_E_MEMBERNOTFOUND, L"unknown");
    }
    void OnCreate(ControlSite& site) override {
        ++created;
        siteId = site.ControlId();
        if (fireOnCreate) FireEvent(kNameEvent);
    }
    void OnDestroy() override { ++destroyed; }
    win::LRESULT WindowProc(win::HWND hwnd, win::UINT msg, win::WPARAM wParam, win::LPARAM lParam) override {
        if (msg == win::WM_PAINT) ++paints;
        // Lets a test fire from inside the window procedure and read the outcome from the
        // message's result.
        if (msg == kFireColor) return FireEvent(kSetColorEvent, 1) ? 1 : 0;
        return Control::WindowProc(hwnd, msg, wParam, lParam);
    }
    using Control::Fire;
    using Control::FireEvent;

    static constexpr win::UINT kFireColor = win::WM_USER + 1;
    // Static because the control is built inside HostedControl::Create, before a test has an
    // object on which to set it.
    static inline bool fireOnCreate = false;
    int created = 0;
    int destroyed = 0;
    int paints = 0;
    win::UINT siteId = 0;
};

// Can be created and called like other dispatch objects but is no Control, which is the case that
// hosting has to refuse.
class NotAControl : public DispatchObject {
public:
    Variant Invoke(DISPID, InvokeKind, std::vector<Variant>&) override { return Variant(); }
};

class ParentWindow : public win::MessageHandler {
public:
    win::LRESULT WindowProc(win::HWND hwnd, win::UINT msg, win::WPARAM wParam, win::LPARAM lParam) override {
        return win::DefWindowProc(hwnd, msg, wParam, lParam);
    }
};

class ControlHosting : public testing::Test {
protected:
    void SetUp() override {
        registry_.Register({kSwitchClsid, L"Test.Switch.1", L"", L"", [] { return DispatchPtr(MakeDispatch<Switch>()); }});
        registry_.Register({kPlainClsid, L"Test.Plain.1", L"", L"", [] { return DispatchPtr(MakeDispatch<NotAControl>()); }});
        parentWindow_ = win::CreateHandlerWindow(&parent_, win::kNoWindow, 0, win::WS_VISIBLE);
        ASSERT_TRUE(parentWindow_);
    }
    void TearDown() override {
        // The handlers refer to local variables of the test, which are gone by now, so the map is
        // unbound before the window goes away.
        BindEventMap(parentWindow_, nullptr);
        win::DestroyWindow(parentWindow_);
    }

    std::unique_ptr<HostedControl> Host(win::UINT id, bool visible = false) {
        // The rectangle holds left, top, right and bottom, so the window is 110 - 10 = 100 wide
        // and 70 - 20 = 50 high.
        return HostedControl::Create(kSwitchClsid, parentWindow_, id, win::RECT{10, 20, 110, 70}, visible, registry_);
    }
    // Casting to a reference throws if the host holds another class, so a wrong object cannot pass
    // unnoticed.
    static Switch& SwitchOf(const HostedControl& host) { return dynamic_cast<Switch&>(host.GetControl()); }

    ClassRegistry registry_;
    ParentWindow parent_;
    win::HWND parentWindow_;
};

TEST_F(ControlHosting, ControlLivesInAChildWindowWithItsId) {
    const auto hidden = Host(34001);
    const auto shown = Host(34002, true);
    const win::HWND hwnd = hidden->Window();
    ASSERT_TRUE(win::IsWindow(hwnd));
    EXPECT_EQ(win::GetParent(hwnd), parentWindow_);
    EXPECT_EQ(win::GetDlgCtrlID(hwnd), 34001u);
    EXPECT_EQ(win::GetDlgItem(parentWindow_, 34002), shown->Window());
    EXPECT_FALSE(win::IsWindowVisible(hwnd));
    EXPECT_TRUE(win::IsWindowVisible(shown->Window()));
    win::RECT rect;
    win::GetClientRect(hwnd, &rect);
    EXPECT_EQ(rect.Width(), 100);
    EXPECT_EQ(rect.Height(), 50);

    EXPECT_EQ(HostedControl::FromHandle(hwnd), hidden.get());
    // The parent is a valid window but hosts no control, so the lookup gives null and not a wrong
    // host.
    EXPECT_EQ(HostedControl::FromHandle(parentWindow_), nullptr);
    EXPECT_EQ(SwitchOf(*hidden).created, 1);
    EXPECT_EQ(SwitchOf(*hidden).siteId, 34001u);
    // The control reaches its own window through its site.
    EXPECT_EQ(GetProperty(hidden->Dispatch(), 211).ToI4(), hwnd.ToI4());
}

TEST_F(ControlHosting, ControlPaintsThroughItsWindowMessages) {
    const auto host = Host(34001, true);
    win::InvalidateRect(host->Window(), nullptr, true);
    win::UpdateWindow(host->Window());
    // At least one, because showing the window may already have painted it.
    EXPECT_GE(SwitchOf(*host).paints, 1);
}

TEST_F(ControlHosting, WindowIsDestroyedOnceWhoeverEndsIt) {
    auto host = Host(34001);
    const win::HWND hwnd = host->Window();
    // This reference keeps the control alive after the host is gone, so the counters can still be
    // read below.
    const DispatchPtr object = host->Dispatch();
    Switch& control = SwitchOf(*host);

    win::DestroyWindow(parentWindow_);   // takes the child with it
    EXPECT_FALSE(win::IsWindow(hwnd));
    EXPECT_FALSE(host->Window());
    EXPECT_EQ(HostedControl::FromHandle(hwnd), nullptr);
    // The window has already ended with its parent. Neither this call nor the host's destructor
    // may notify the control again, and the count of 1 below proves it.
    host->Destroy();
    host.reset();
    EXPECT_EQ(control.destroyed, 1);
    EXPECT_EQ(control.Site(), nullptr);
    // The object outlives its window for whoever still holds it, but fires nowhere.
    std::vector<Variant> none;
    EXPECT_FALSE(control.Fire(kQueryEvent, none));
}

TEST_F(ControlHosting, CreationRefusesUnknownAndNonControlClasses) {
    // A newly generated id cannot be in the registry, so this case fails at the class lookup,
    // while the plain class gets as far as being asked for its control side.
    const Guid unknown = Guid::Create();
    for (const auto& [clsid, code] : {std::pair{unknown, REGDB_E_CLASSNOTREG}, std::pair{kPlainClsid, E_NOINTERFACE}}) {
        EXPECT_EQ(CodeOf([&] { HostedControl::Create(clsid, parentWindow_, 34001, {}, false, registry_); }), code);
    }
    // A refused creation must not leave a child window behind.
    EXPECT_TRUE(win::GetChildren(parentWindow_).empty());
}

TEST_F(ControlHosting, EventsReachTheFirstMatchingEntryWithTheControlIdFirst) {
    std::vector<std::string> calls;
    auto map = std::make_shared<EventMap>();
    // Entries are tried in the order in which they were added, and the first match ends the search
    // even if its handler answers false. Control 34005 therefore stops at this narrow entry,
    // though the two wider ones cover it as well.
    map->On(kQueryEvent, 34005, 34005, [&](win::UINT id, std::vector<Variant>&) {
           calls.push_back("narrow " + std::to_string(id));
           return false;
       })
        .On(kQueryEvent, kFirstId, kLastId, [&](win::UINT id, std::vector<Variant>& args) {
            calls.push_back("first " + std::to_string(id));
            // Storing through a by-reference argument writes to the variable of the firing code,
            // here state.
            args[0].Store(Variant(51));
            return true;
        })
        .On(kQueryEvent, kFirstId, kLastId, [&](win::UINT, std::vector<Variant>&) {
            calls.push_back("second");
            return true;
        });
    BindEventMap(parentWindow_, map);
    const auto inRange = Host(34001);
    const auto narrow = Host(34005);
    const auto outside = Host(33999);

    std::int32_t state = -101;
    EXPECT_TRUE(SwitchOf(*inRange).FireEvent(kQueryEvent, Variant::ByRef(&state)));
    EXPECT_EQ(state, 51) << "the out parameter flows back";
    EXPECT_FALSE(SwitchOf(*narrow).FireEvent(kQueryEvent, Variant::ByRef(&state)));
    // Set back to its starting value so that the check after the next firing can show that no
    // handler wrote to it.
    state = -101;
    EXPECT_FALSE(SwitchOf(*outside).FireEvent(kQueryEvent, Variant::ByRef(&state)));
    EXPECT_EQ(state, -101);
    EXPECT_FALSE(SwitchOf(*inRange).FireEvent(kSetColorEvent, 0xFF));
    // The list shows what did not run: nothing came from control 33999 or from the colour event,
    // and the second wide entry was never reached.
    EXPECT_EQ(calls, (std::vector<std::string>{"first 34001", "narrow 34005"}));
}

TEST_F(ControlHosting, DeclaredParametersAreCheckedAndConverted) {
    auto map = std::make_shared<EventMap>();
    std::wstring seenColor;
    // With a parameter list, arguments are converted before the handler runs. The text "255"
    // arrives as the number 255 with type 3, which is VT_I4.
    map->On(kSetColorEvent, kFirstId, kLastId, {VT_I4}, [&](win::UINT, std::vector<Variant>& args) {
        seenColor = std::to_wstring(args[0].ToI4()) + L":" + std::to_wstring(args[0].Type());
        return true;
    });
    // By-reference parameters have to be declared with the type they point to, because the handler
    // writes a string straight into the caller's variable.
    map->On(kNameEvent, kFirstId, kLastId, {VT_I4, VT_BYREF | VT_BSTR, VT_BYREF | VT_BSTR},
            [](win::UINT, std::vector<Variant>& args) {
                args[1].Store(Variant(L"Генератор"));
                args[2].Store(Variant(L"KYN.GeneratorSinus.1"));
                return true;
            });
    BindEventMap(parentWindow_, map);
    const auto host = Host(34001);
    Switch& control = SwitchOf(*host);

    EXPECT_TRUE(control.FireEvent(kSetColorEvent, L"255"));
    EXPECT_EQ(seenColor, L"255:3");

    Bstr caption, progId;
    EXPECT_TRUE(control.FireEvent(kNameEvent, 7, Variant::ByRef(&caption), Variant::ByRef(&progId)));
    EXPECT_EQ(BstrToWide(caption), L"Генератор");
    EXPECT_EQ(BstrToWide(progId), L"KYN.GeneratorSinus.1");

}

// A firing that does not fit the map, or whose handler fails, is reported and answered false:
// nothing unwinds into the control's window procedure or its creation.
TEST_F(ControlHosting, AnEventThatCannotBeDeliveredIsReportedAndNotHandled) {
    auto map = std::make_shared<EventMap>();
    map->On(kNameEvent, kFirstId, kLastId, {VT_I4, VT_BYREF | VT_BSTR}, [](win::UINT, std::vector<Variant>&) { return true; });
    map->On(kSetColorEvent, kFirstId, kLastId, {VT_I4}, [](win::UINT, std::vector<Variant>&) -> bool {
        throw ComError(E_FAIL, L"handler failed");
    });
    BindEventMap(parentWindow_, map);
    std::vector<std::pair<DISPID, std::wstring>> reports;
    // Installed before the control is created, since the first failure already happens during
    // creation.
    SetEventFailureReporter([&](DISPID dispid, const std::wstring& reason) { reports.emplace_back(dispid, reason); });
    Switch::fireOnCreate = true;   // too few arguments, from inside the creation
    const auto host = Host(34001);
    // The flag is shared by all controls of the class and would make those of later tests fire on
    // creation too.
    Switch::fireOnCreate = false;
    // The failed firing from OnCreate has not stopped the creation.
    ASSERT_TRUE(host->Window());
    Switch& control = SwitchOf(*host);

    std::int32_t wrong = 0;
    Bstr name;
    // A reference to an integer is not accepted where a reference to a string is declared. Nor can
    // the text "seven" in the next firing become a number.
    EXPECT_FALSE(control.FireEvent(kNameEvent, 7, Variant::ByRef(&wrong)));
    EXPECT_FALSE(control.FireEvent(kNameEvent, L"seven", Variant::ByRef(&name)));
    // The handler throws here, yet the window procedure returns normally with 0, the value for an
    // event that was not handled.
    EXPECT_EQ(win::SendMessage(host->Window(), Switch::kFireColor, 0, 0), 0);   // fired from its window
    // The reporter refers to the local list, so it is removed before the list goes out of scope.
    SetEventFailureReporter(nullptr);

    // One report for each failure, in order: the firing during creation, the two unfit argument
    // lists and the handler that threw.
    ASSERT_EQ(reports.size(), 4u);
    EXPECT_EQ(reports[0].first, kNameEvent);
    // This is DISP_E_TYPEMISMATCH, written into the reason as hexadecimal text.
    EXPECT_NE(reports[1].second.find(L"0x80020005"), std::wstring::npos) << "type mismatch";
    EXPECT_EQ(reports[3].first, kSetColorEvent);
    EXPECT_NE(reports[3].second.find(L"handler failed"), std::wstring::npos);
}

TEST_F(ControlHosting, WithoutAnEventMapNothingTakesTheEvent) {
    const auto host = Host(34001);
    // A parent without a map is a normal state: the firing answers false and raises no error.
    EXPECT_FALSE(SwitchOf(*host).FireEvent(kSetColorEvent, 1));
}

}  // namespace
}  // namespace com
