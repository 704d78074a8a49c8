// Components the program registers other components with (Script, Assistant, the external
// connector) and the frames (group box, block), which only show their caption.
#include <cstdio>

#include "components/ComponentBase.h"
#include "components/ComponentIds.h"
#include "components/Kinds.h"
#include "model/ComponentDispids.h"

namespace components {
namespace {

using com::Variant;
using Args = std::vector<Variant>;

struct RegisteredComponent {
    win::HWND window;
    std::wstring caption;
    com::DispatchPtr object;
};

// (0, "", null) empties the list; any other call adds one named component.
class Registrar : public ComponentBase {
public:
    explicit Registrar(std::wstring caption) : ComponentBase(Members(), std::move(caption), {}) {}

    // With two entries a caption of "Script" shows as "Script (2)". The count sits in brackets,
    // not after a colon, so the face keeps it on the caption's line.
    std::wstring DisplayText() const override { return Caption() + L" (" + std::to_wstring(registered_.size()) + L")"; }

    // The registered objects may hold this one (an assistant registers itself too): the
    // references end with the window, or nothing of the circle is ever freed.
    void OnDestroy() override { registered_.clear(); }

private:
    static std::shared_ptr<const com::MemberTable> Members() {
        using namespace com;
        // Built on first use and shared by all instances. It starts from the common rows, so the
        // rows added here are the ones particular to this kind.
        static const std::shared_ptr<const MemberTable> table = [] {
            auto t = std::make_shared<MemberTable>(CommonMembers(), L"Script");
            t->Method<Registrar>(dispid::DISPID_KYN_SCRIPT_REGISTER, L"Register", VT_I4, {VT_I4, VT_BSTR, VT_DISPATCH},
                                 L"Registers a named component; (0, \"\", null) resets", [](Registrar& c, Args& a) {
                                     c.Register(win::HWND::FromI4(a[0].ToI4()), a[1].ToWString(), a[2].ToDispatch());
                                     return Variant(0);
                                 });
            t->Property<Registrar>(kFirstOwnProperty, L"ScriptText", VT_BSTR, L"Script text",
                                   [](Registrar& c) { return Variant(c.script_); },
                                   [](Registrar& c, const Variant& v) { c.script_ = v.ToWString(); });
            // No setter is given, as the count follows from the Register calls; a listed property
            // would need one for a project to put it back.
            t->Property<Registrar>(kFirstOwnProperty + 1, L"RegisteredCount", VT_I4, L"Number of registered components",
                                   [](Registrar& c) { return Variant(static_cast<std::int32_t>(c.registered_.size())); },
                                   {}, Listing::Hidden);
            return t;
        }();
        return table;
    }

    void Register(win::HWND window, std::wstring caption, com::DispatchPtr object) {
        // All three have to be empty for a reset: (0, "A", null) still adds an entry. Entries are
        // not compared, so registering the same component twice counts it twice. The repaint below
        // is needed in both cases because the count is on the face.
        if (!window && caption.empty() && !object) {
            registered_.clear();
        } else {
            registered_.push_back({window, std::move(caption), std::move(object)});
        }
        Redraw();
    }

    std::wstring script_;
    std::vector<RegisteredComponent> registered_;
};

// Joins pages. The sending side hands each value of its input to its peers, the connectors
// linked to its output and those the program registered ((0, "") resets), by setting their
// value through the view; the receiving side shows the value and hands it on from its output.
class ExternalConnect : public ComponentBase {
public:
    static constexpr std::int32_t kIn = 1;
    static constexpr std::int32_t kOut = 2;

    ExternalConnect()
        : ComponentBase(Members(), L"Внешнее соединение",
                        {SignalInput(kIn, L"Вход", L"Входной сигнал"), SignalOutput(kOut, L"Выход", L"Выходной сигнал")}) {}

    std::wstring DisplayText() const override {
        // The largest float has 39 digits before the point; with sign, point, three decimals and
        // the closing null that makes 45 characters, so 64 are enough. A value of 0.5 gives
        // "0.500", which the face puts under the caption.
        wchar_t text[64];
        std::swprintf(text, 64, L"%.3f", static_cast<double>(value_));
        return Caption() + L": " + text;
    }

protected:
    void OnInput(std::int32_t contact, float value, const std::wstring& text) override {
        if (contact != kIn) return;
        // On the receiving side an input passes straight to the output, text included, and value_
        // keeps what was last set through the Value property.
        if (!direction_) return SendOutput(kOut, value, text);
        value_ = value;
        // A list of its own, so a peer registered or linked in answer to an event does not disturb
        // the loop. A connector that is both linked and registered appears twice and is set twice.
        std::vector<win::HWND> peers = PeersOn(kOut);
        peers.insert(peers.end(), peers_.begin(), peers_.end());
        for (win::HWND peer : peers)
            FireEvent(dispid::EVENT_KYN_SET_PEER_FLOAT, peer.ToI4(), dispid::DISPID_KYN_CONNECT_VALUE, value);
    }

private:
    static std::shared_ptr<const com::MemberTable> Members() {
        using namespace com;
        static const std::shared_ptr<const MemberTable> table = [] {
            auto t = std::make_shared<MemberTable>(CommonMembers(), L"ExternalConnect");
            // Uses the same number as Register of the script kind, but takes two arguments. The
            // caption serves to recognise the reset and is not stored, and the face does not show
            // the peers, so no repaint follows.
            t->Method<ExternalConnect>(dispid::DISPID_KYN_SCRIPT_REGISTER, L"RegisterPeer", VT_I4, {VT_I4, VT_BSTR},
                                       L"Registers a peer connector; (0, \"\") resets", [](ExternalConnect& c, Args& a) {
                                           if (a[0].ToI4() == 0 && a[1].ToWString().empty()) {
                                               c.peers_.clear();
                                           } else {
                                               c.peers_.push_back(win::HWND::FromI4(a[0].ToI4()));
                                           }
                                           return Variant(0);
                                       });
            t->Property<ExternalConnect>(dispid::DISPID_KYN_CONNECT_DIRECTION, L"Direction", VT_BOOL,
                                         L"Sending side when true", [](ExternalConnect& c) { return Variant(c.direction_); },
                                         [](ExternalConnect& c, const Variant& v) { c.direction_ = v.ToBool(); });
            // Writing this does more than store. When a sending connector gets 2.5 on its input,
            // its event names this property, and the peer's setter passes 2.5 to Take, which sends
            // it out on the peer's own output.
            t->Property<ExternalConnect>(dispid::DISPID_KYN_CONNECT_VALUE, L"Value", VT_R4, L"Value handed across",
                                         [](ExternalConnect& c) { return Variant(c.value_); },
                                         [](ExternalConnect& c, const Variant& v) { c.Take(v.ToR4()); }, Listing::Hidden);
            return t;
        }();
        return table;
    }

    // Reached through the property and not through Receive, so it has to repaint by itself. The
    // value is stored before SendOutput, which does nothing on the twin that does not carry
    // signals; that twin still shows the new value. During a round the output is just marked and
    // goes out in its turn.
    void Take(float value) {
        value_ = value;
        SendOutput(kOut, value);
        Redraw();
    }

    bool direction_ = false;
    float value_ = 0;
    std::vector<win::HWND> peers_;
};

// Has no contacts, so it registers none with the view and reports no values. The inherited face
// shows the caption, and a change of caption repaints it.
class Frame : public ComponentBase {
public:
    explicit Frame(std::wstring caption) : ComponentBase(Members(), std::move(caption), {}) {}

private:
    static std::shared_ptr<const com::MemberTable> Members() {
        static const auto table = std::make_shared<const com::MemberTable>(CommonMembers(), L"Frame");
        return table;
    }
};

}  // namespace

// The kinds made here differ by their caption alone; the members and the behaviour are the same.
com::DispatchPtr MakeRegistrar(std::wstring caption) { return com::MakeDispatch<Registrar>(std::move(caption)); }
com::DispatchPtr MakeExternalConnect() { return com::MakeDispatch<ExternalConnect>(); }
com::DispatchPtr MakeFrame(std::wstring caption) { return com::MakeDispatch<Frame>(std::move(caption)); }

}  // namespace components
