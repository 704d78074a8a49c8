// A component module as the loader meets it: one table-driven control with a few properties, a
// method taking several types and one with an out parameter, which registers a contact when it
// is created and counts its paints.
#include <memory>

#include "platform/com/ClassRegistry.h"
#include "platform/com/ControlHost.h"
#include "platform/com/Dispatch.h"
#include "platform/win/Messages.h"
#include "TestModuleIds.h"

namespace {

using namespace com;

// TableDispatch<Control> joins two sides: calls by DISPID end in the rows of Table(), window
// messages in WindowProc.
class Gauge : public TableDispatch<Control> {
public:
    Gauge() : TableDispatch(Table()) {}

    // Runs when the window exists, so its handle can go with the event. The container needs its
    // handler bound by then, since the event is fired here and nowhere else.
    void OnCreate(ControlSite&) override {
        FireEvent(test::kRegisterContactEvent, Window().ToI4(), 1, L"Вход");
    }
    win::LRESULT WindowProc(win::HWND hwnd, win::UINT msg, win::WPARAM wParam, win::LPARAM lParam) override {
        if (msg == win::WM_PAINT) ++paints;
        return Control::WindowProc(hwnd, msg, wParam, lParam);
    }

    std::int32_t width = 40;
    std::wstring caption = L"Датчик";
    bool visible = true;
    std::int32_t backColor = 0xFFFFFF;
    // Written by Relay and read by ReadValue, so it is 0 until the first relay.
    float lastValue = 0;
    std::int32_t paints = 0;

private:
    static std::shared_ptr<const MemberTable> Table() {
        // One table for the gauges of this module, built when the first is constructed. The rows
        // get the instance passed in, so nothing in the table belongs to one gauge.
        static const auto table = [] {
            auto t = std::make_shared<MemberTable>(L"Gauge");
            t->Property<Gauge>(test::kWidth, L"Width", VT_I4, L"Width in page units",
                               [](Gauge& g) { return Variant(g.width); },
                               [](Gauge& g, const Variant& v) { g.width = v.ToI4(); });
            t->Property<Gauge>(test::kCaption, L"Caption", VT_BSTR, L"Shown above the gauge",
                               [](Gauge& g) { return Variant(g.caption); },
                               [](Gauge& g, const Variant& v) { g.caption = v.ToWString(); });
            t->Property<Gauge>(test::kVisible, L"Visible", VT_BOOL, L"Visible at run time",
                               [](Gauge& g) { return Variant(g.visible); },
                               [](Gauge& g, const Variant& v) { g.visible = v.ToBool(); });
            t->Property<Gauge>(test::kBackColor, L"BackColor", VT_I4, L"Background",
                               [](Gauge& g) { return Variant(g.backColor); },
                               [](Gauge& g, const Variant& v) { g.backColor = v.ToI4(); });
            // No setter, so callers can read the count but not change it.
            t->Property<Gauge>(test::kPaints, L"Paints", VT_I4, L"Paints so far",
                               [](Gauge& g) { return Variant(g.paints); });
            // The call takes three arguments of different types, but the lambda uses two: the
            // float goes to lastValue and the integer comes back plus one. With 9, 2.5 and L"x" it
            // returns 10.
            t->Method<Gauge>(test::kRelay, L"Relay", VT_I4, {VT_I4, VT_R4, VT_BSTR}, L"A relayed value",
                             [](Gauge& g, std::vector<Variant>& args) {
                                 g.lastValue = args[1].ToR4();
                                 return Variant(args[0].ToI4() + 1);
                             });
            // VT_EMPTY marks a method without a result; the value leaves through the by-reference
            // argument.
            t->Method<Gauge>(test::kReadValue, L"ReadValue", VT_EMPTY, {VT_BYREF | VT_R4}, L"The last value",
                             [](Gauge& g, std::vector<Variant>& args) {
                                 args[0].Store(Variant(g.lastValue));
                                 return Variant();
                             });
            return std::shared_ptr<const MemberTable>(t);
        }();
        return table;
    }
};

}  // namespace

// C linkage keeps the symbol unmangled, so it can be looked up by this plain name.
extern "C" void QuorvelRegisterClasses(com::ModuleRegistrar& registrar) {
    // The factory lambda makes a new Gauge per call.
    registrar.RegisterClass(com::test::kGaugeClsid, com::test::kGaugeProgId,
                            [] { return com::DispatchPtr(com::MakeDispatch<Gauge>()); }, L"Gauge.png");
}
