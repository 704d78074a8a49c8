/*
 * Keeps one component's state in step with member calls and window messages, and carries values
 * between linked components. A value comes in through the RelayValue row, is reported to the view
 * and given to the kind's hook; what the hook sends out leaves as an event for the peers linked to
 * that contact. The first sender opens a round, found through a static pointer, and components
 * that send while it lasts are queued in it instead of calling deeper. Links have to be made
 * before a value is sent, since a later link does not get it.
 */
#include "components/ComponentBase.h"

#include <algorithm>
#include <deque>

#include "model/ComponentDispids.h"
#include "model/SignalTypes.h"
#include "platform/win/Messages.h"
#include "platform/win/WxBinding.h"

#include <wx/dc.h>

namespace components {
namespace {

using com::Variant;
using Args = std::vector<Variant>;
using Self = ComponentBase;

// The value goes under the caption, so that both fit a box of the component's width.
std::wstring FaceLines(std::wstring text) {
    // "Level: 0.500" becomes "Level" with "0.500" on the line below. The first colon and space is
    // the one replaced, and text without one comes back unchanged.
    const std::size_t colon = text.find(L": ");
    if (colon != std::wstring::npos) text.replace(colon, 2, L"\n");
    return text;
}

}  // namespace

// With x 0 and y 0.5 the contact of a default 120 by 40 box lies at (0, 20); the x of 1 in
// SignalOutput puts its contact at (120, 20).
ContactSpec SignalInput(std::int32_t number, std::wstring name, std::wstring description) {
    return {number, std::move(name), std::move(description), 0.0f, 0.5f, contact_side::LEFT, contact_type::IN_SIGNAL,
            value_kind::FLOAT};
}

ContactSpec SignalOutput(std::int32_t number, std::wstring name, std::wstring description) {
    return {number, std::move(name), std::move(description), 1.0f, 0.5f, contact_side::RIGHT, contact_type::OUT_SIGNAL,
            value_kind::FLOAT};
}

const com::MemberTable& ComponentBase::CommonMembers() {
    using namespace com;
    using namespace dispid;
    static const MemberTable table = [] {
        MemberTable t(L"Component");
        // The member pointer is captured by value because the handlers outlive this helper. The
        // table is captured by reference, which holds since the helpers are called just while the
        // table is being built.
        const auto i4 = [&t](DISPID id, const wchar_t* name, const wchar_t* doc, std::int32_t Self::*field,
                             Listing listing) {
            t.Property<Self>(id, name, VT_I4, doc, [field](Self& c) { return Variant(c.*field); },
                             [field](Self& c, const Variant& v) { c.*field = v.ToI4(); }, listing);
        };
        const auto ui4 = [&t](DISPID id, const wchar_t* name, const wchar_t* doc, std::uint32_t Self::*field,
                              Listing listing) {
            t.Property<Self>(id, name, VT_UI4, doc, [field](Self& c) { return Variant(c.*field); },
                             [field](Self& c, const Variant& v) { c.*field = v.ToUI4(); }, listing);
        };
        // Text setters redraw because the caption is part of the face. The number helpers above
        // just store, so writing ControlWidth neither moves nor repaints the window.
        const auto text = [&t](DISPID id, const wchar_t* name, const wchar_t* doc, std::wstring Self::*field,
                               Listing listing) {
            t.Property<Self>(id, name, VT_BSTR, doc, [field](Self& c) { return Variant(c.*field); },
                             [field](Self& c, const Variant& v) {
                                 c.*field = v.ToWString();
                                 c.Redraw();
                             },
                             listing);
        };
        i4(DISPID_KYN_WIDTH, L"ControlWidth", L"Width of the control window", &Self::width_, Listing::Hidden);
        i4(DISPID_KYN_HEIGHT, L"ControlHeight", L"Height of the control window", &Self::height_, Listing::Hidden);
        i4(DISPID_KYN_LEFT, L"ControlLeft", L"Left edge of the control window", &Self::left_, Listing::Hidden);
        i4(DISPID_KYN_TOP, L"ControlTop", L"Top edge of the control window", &Self::top_, Listing::Hidden);
        text(DISPID_KYN_CAPTION, L"Caption", L"Name of the component", &Self::caption_, Listing::Hidden);
        i4(DISPID_KYN_KEY, L"Key", L"The component's key", &Self::key_, Listing::Hidden);
        i4(DISPID_KYN_TWIN, L"Twin", L"Window of the twin instance", &Self::twin_, Listing::Hidden);
        // The first argument is not read. The others are the own contact, the peer's window as a
        // 32-bit number and the peer's contact.
        t.Method<Self>(DISPID_KYN_LINK, L"Link", VT_I4, {VT_I4, VT_I4, VT_I4, VT_I4}, L"A link joins two contacts",
                       [](Self& c, Args& a) {
                           return Variant(c.Link(a[1].ToI4(), win::HWND::FromI4(a[2].ToI4()), a[3].ToI4()));
                       });
        t.Property<Self>(DISPID_KYN_VISIBLE_AT_RUNTIME, L"VisibleAtRunTime", VT_BOOL, L"Visible while the project runs",
                         [](Self& c) { return Variant(c.visibleAtRuntime_); },
                         [](Self& c, const Variant& v) {
                             c.visibleAtRuntime_ = v.ToBool();
                             c.ShowForRunState();
                         },
                         Listing::Hidden);
        text(DISPID_KYN_HELP_STRING, L"HelpString", L"Help text", &Self::helpString_, Listing::Hidden);
        i4(DISPID_KYN_START_ORDER, L"StartOrder", L"Order at the start of the project", &Self::startOrder_,
           Listing::Listed);
        t.Property<Self>(DISPID_KYN_DISPATCH, L"Object", VT_DISPATCH, L"The component's automation object",
                         [](Self& c) { return Variant(DispatchPtr(static_cast<DispatchObject*>(&c))); }, {},
                         Listing::Hidden);
        ui4(DISPID_KYN_SAVED_WIDTH, L"Width", L"Saved width", &Self::savedWidth_, Listing::Hidden);
        ui4(DISPID_KYN_SAVED_HEIGHT, L"Height", L"Saved height", &Self::savedHeight_, Listing::Hidden);
        ui4(DISPID_KYN_SAVED_LEFT, L"Left", L"Saved left edge", &Self::savedLeft_, Listing::Hidden);
        ui4(DISPID_KYN_SAVED_TOP, L"Top", L"Saved top edge", &Self::savedTop_, Listing::Hidden);
        // A list is sent as BeginChannels, one AddChannel per channel, then EndChannels. Of the
        // six arguments the id and the name are kept. Equal ids are not merged, so without the
        // clearing in BeginChannels a second pass would double the list; the repaint waits for
        // EndChannels.
        t.Method<Self>(DISPID_KYN_ADD_CHANNEL, L"AddChannel", VT_I4, {VT_I4, VT_BSTR, VT_BSTR, VT_R4, VT_R4, VT_I4},
                       L"Adds one server channel", [](Self& c, Args& a) {
                           c.channels_.push_back({a[0].ToI4(), a[1].ToWString()});
                           return Variant(0);
                       });
        t.Method<Self>(DISPID_KYN_CHANNELS_BEGIN, L"BeginChannels", VT_I4, {}, L"The channel list begins",
                       [](Self& c, Args&) {
                           c.channels_.clear();
                           return Variant(0);
                       });
        t.Method<Self>(DISPID_KYN_CHANNELS_END, L"EndChannels", VT_EMPTY, {}, L"The channel list ends",
                       [](Self& c, Args&) {
                           c.Redraw();
                           return Variant();
                       });
        t.Method<Self>(DISPID_KYN_CHANNEL_GROUP, L"ChannelGroup", VT_I4, {VT_I4, VT_I4, VT_I4}, L"Channel group changed",
                       [](Self&, Args&) { return Variant(0); });
        t.Method<Self>(DISPID_KYN_RELAY_VALUE, L"RelayValue", VT_I4, {VT_I4, VT_R4, VT_BSTR},
                       L"A value handed on from another component", [](Self& c, Args& a) {
                           c.Receive(a[0].ToI4(), a[1].ToR4(), a[2].ToWString());
                           return Variant(0);
                       });
        t.Method<Self>(DISPID_KYN_START_PHASE_CALL, L"StartPhaseCall", VT_EMPTY, {VT_I4}, L"Start phase call",
                       [](Self&, Args&) { return Variant(); });
        i4(DISPID_KYN_START_PHASE, L"StartPhase", L"Start phase (3, 2 or 1)", &Self::startPhase_, Listing::Listed);
        return t;
    }();
    return table;
}

ComponentBase::ComponentBase(std::shared_ptr<const com::MemberTable> members, std::wstring caption,
                             std::vector<ContactSpec> contacts)
    : TableDispatch(std::move(members)), caption_(std::move(caption)), contacts_(std::move(contacts)) {}

win::LRESULT ComponentBase::WindowProc(win::HWND hwnd, win::UINT msg, win::WPARAM wParam, win::LPARAM lParam) {
    switch (msg) {
    case win::WM_KYN_REFRESH:
        if (wParam == win::kRefreshAfterUpdate) RegisterContacts();
        Redraw();
        return 0;
    case win::WM_KYN_RUN_STATE:
        // Set first because ShowForRunState reads it. The repaint comes last so that the face
        // shows whatever OnRunState changed.
        running_ = wParam != win::kStateOff;
        ShowForRunState();
        OnRunState(running_);
        Redraw();
        return 0;
    case win::WM_KYN_UNLINK:
        Unlink(win::HWND(static_cast<std::uint32_t>(wParam)), static_cast<std::int32_t>(lParam));
        return 0;
    case win::WM_KYN_SET_BKCOLOR:
        backColor_ = static_cast<std::uint32_t>(wParam);
        Redraw();
        return 0;
    case win::WM_KYN_INITIALIZE:
        OnInitialize();
        return 0;
    case win::WM_KYN_WATCH:
    case win::WM_KYN_SERVICE_MODE:
    case win::WM_KYN_EDIT:
    case win::WM_KYN_BROADCAST:
        return 0;
    case win::WM_TIMER:
        OnTimer(static_cast<win::UINT>(wParam));
        return 0;
    case win::WM_PAINT:
        Paint(hwnd, win::HDC::FromWParam(wParam));
        return 0;
    default:
        return Control::WindowProc(hwnd, msg, wParam, lParam);
    }
}

std::wstring ComponentBase::DisplayText() const { return caption_; }

// One change handed on through the links. Components are marked in the order the change reaches
// them and handed on in that order, a wave at a time, so in a layered mesh each hands its output
// on once. The depth of a mark is one more than that of the component handing on: in a mesh
// without loops no path is longer than the components it reaches, so a deeper mark can only
// have come round a loop and is dropped.
class ComponentBase::Propagation {
public:
    // Null unless a value is being handed on, which is how SendOutput tells a first sender from
    // one that answers within a round. It is a plain static pointer, so the components must be
    // called on one thread.
    static Propagation* Current() { return current_; }

    explicit Propagation(ComponentBase& origin) : origin_(origin) {
        // Counting starts at 1, so a component's initial reachedIn_ of 0 matches no round, and the
        // marks of earlier rounds need no resetting.
        static std::uint64_t serial = 0;
        serial_ = ++serial;
        current_ = this;
        origin_.relaying_ = true;
    }
    // Runs also when handing on throws; otherwise the origin would go on dropping its inputs and
    // later sends would be queued in a round that no longer exists.
    ~Propagation() {
        origin_.relaying_ = false;
        current_ = nullptr;
    }
    Propagation(const Propagation&) = delete;
    Propagation& operator=(const Propagation&) = delete;

    // Counts the component as reached; false when this mark came round a loop.
    bool Reach(ComponentBase& component) {
        if (component.reachedIn_ != serial_) {
            component.reachedIn_ = serial_;
            ++reached_;
        }
        // Say the origin A feeds B, and B and C feed each other. B is marked at depth 1 with one
        // component counted, C at depth 2 with two. When C hands on to B, B is already counted, so
        // depth 3 stands against 2 and the mark is refused.
        return depth_ + 1 <= reached_;
    }
    // Keeps the window rather than a pointer, because a component may be destroyed while it waits;
    // HandOnMarked looks the window up again and skips it when nothing is found.
    void Queue(ComponentBase& component) { marked_.push_back({component.Window(), depth_ + 1}); }

    void HandOnMarked() {
        while (!marked_.empty()) {
            const auto [window, depth] = marked_.front();
            marked_.pop_front();
            ComponentBase* component = FromWindow(window);
            if (!component) continue;
            // The flag and the list are reset before handing on, so a mark made by a peer's answer
            // queues the component again and goes into a fresh list, not the one being walked.
            component->queued_ = false;
            const std::vector<PendingOutput> outputs = std::move(component->pending_);
            component->pending_.clear();
            depth_ = depth;
            for (const PendingOutput& output : outputs) component->HandOn(output.contact, output.value, output.text);
        }
    }

private:
    static inline Propagation* current_ = nullptr;
    ComponentBase& origin_;
    std::uint64_t serial_ = 0;
    std::size_t depth_ = 0;
    std::size_t reached_ = 0;
    std::deque<std::pair<win::HWND, std::size_t>> marked_;
};

ComponentBase* ComponentBase::FromWindow(win::HWND window) {
    const com::HostedControl* hosted = com::HostedControl::FromHandle(window);
    return hosted ? dynamic_cast<ComponentBase*>(&hosted->GetControl()) : nullptr;
}

// The lower window handle decides: with handles 5 and 9 the component at 5 carries the values.
// Both twins compare the same two numbers, so once each knows the other, one of them answers true
// and the other false.
bool ComponentBase::CarriesSignals() const {
    const ComponentBase* twin = Twin();
    return !twin || Window().value < twin->Window().value;
}

void ComponentBase::SendOutput(std::int32_t contact, float value, const std::wstring& text) {
    if (!CarriesSignals()) return;
    ReportContact(contact, value, text);
    if (Propagation* round = Propagation::Current()) {
        Mark(*round, contact, value, text);
        return;
    }
    // Opened before the first event, so that peers sending in answer to it find the round and get
    // marked. It has to stay alive until the queue is empty.
    Propagation round(*this);
    HandOn(contact, value, text);
    round.HandOnMarked();
}

void ComponentBase::HandOn(std::int32_t contact, float value, const std::wstring& text) {
    // A copy: a peer's answer may change the links.
    const std::vector<LinkEnd> links = links_;
    for (const LinkEnd& link : links) {
        if (link.ownContact == contact) {
            FireEvent(dispid::EVENT_KYN_RELAY_TO_PEER, link.peer.ToI4(), link.peerContact, value, text);
        }
    }
}

void ComponentBase::Mark(Propagation& round, std::int32_t contact, float value, const std::wstring& text) {
    if (!round.Reach(*this)) return;
    auto pending = std::find_if(pending_.begin(), pending_.end(),
                                [contact](const PendingOutput& output) { return output.contact == contact; });
    if (pending == pending_.end()) {
        pending_.push_back({contact, value, text});
    } else {
        // If A feeds B and C, and both feed D, then D sends twice before its turn comes. The
        // second value replaces the first here, and D hands on the value worked out from both
        // inputs.
        pending->value = value;
        pending->text = text;
    }
    if (queued_) return;
    queued_ = true;
    round.Queue(*this);
}

// Hidden while the project runs when it is not visible at run time; shown again afterwards
// only when it was this that hid it.
void ComponentBase::ShowForRunState() {
    const win::HWND window = Window();
    if (!win::IsWindow(window)) return;
    const bool hide = running_ && !visibleAtRuntime_;
    // Reads the window's own style bit, which stays set while a parent is hidden. A test that took
    // the parents into account would miss a component on a page not currently shown.
    const bool shown = (win::GetWindowLongPtr(window, win::GWL_STYLE) & win::WS_VISIBLE) != 0;
    if (hide && shown) {
        win::ShowWindow(window, win::SW_HIDE);
        hiddenForRun_ = true;
    } else if (!hide && hiddenForRun_) {
        win::ShowWindow(window, win::SW_SHOW);
        hiddenForRun_ = false;
    }
}

void ComponentBase::Redraw() {
    if (win::IsWindow(Window())) win::InvalidateRect(Window(), nullptr, true);
}

ComponentBase* ComponentBase::Twin() const { return twin_ ? FromWindow(win::HWND::FromI4(twin_)) : nullptr; }

std::int32_t ComponentBase::Link(std::int32_t ownContact, win::HWND peer, std::int32_t peerContact) {
    const LinkEnd link{ownContact, peer, peerContact};
    // A link made twice must be stored once, or HandOn would send the peer each value twice.
    if (std::find(links_.begin(), links_.end(), link) == links_.end()) links_.push_back(link);
    return 0;
}

void ComponentBase::Unlink(win::HWND peer, std::int32_t ownContact) {
    // The peer's contact is not compared: if contact 2 is linked to contacts 1 and 3 of the same
    // peer, both links go. A link that is not there is no error.
    std::erase_if(links_, [&](const LinkEnd& link) { return link.peer == peer && link.ownContact == ownContact; });
}

// The key names the component in the view's table; until the program has set it, the window
// handle is what the key will be.
void ComponentBase::RegisterContacts() {
    const std::int32_t key = key_ != 0 ? key_ : Window().ToI4();
    for (const ContactSpec& contact : contacts_) {
        FireEvent(dispid::EVENT_KYN_REGISTER_CONTACT, key, contact.number, contact.name, contact.description, contact.x,
                  contact.y, contact.side, contact.type, contact.valueKind, false, false);
    }
}

void ComponentBase::Receive(std::int32_t contact, float value, const std::wstring& text) {
    // The flag is set on the origin of the current round alone; loops among the other components
    // are stopped by the depth check in Mark. The twin that does not carry signals ignores the
    // value without reporting it.
    if (relaying_ || !CarriesSignals()) return;
    ReportContact(contact, value, text);
    OnInput(contact, value, text);
    Redraw();
}

void ComponentBase::ReportContact(std::int32_t contact, float value, const std::wstring& text) {
    const auto spec = std::find_if(contacts_.begin(), contacts_.end(),
                                   [contact](const ContactSpec& c) { return c.number == contact; });
    // A number the component has no contact for is not reported, though HandOn and OnInput still
    // get it. For a string contact the text is what is reported, so its sender must pass one.
    if (spec == contacts_.end()) return;
    constexpr std::int32_t kUnused = 0;
    if (spec->valueKind == value_kind::STRING) {
        FireEvent(dispid::EVENT_KYN_SET_CONTACT_STRING, kUnused, contact, text);
    } else {
        FireEvent(dispid::EVENT_KYN_SET_CONTACT_FLOAT, kUnused, contact, value);
    }
}

std::vector<win::HWND> ComponentBase::PeersOn(std::int32_t ownContact) const {
    std::vector<win::HWND> peers;
    for (const LinkEnd& link : links_)
        if (link.ownContact == ownContact) peers.push_back(link.peer);
    return peers;
}

// The face: the page colour, a frame and the text of the component's value.
void ComponentBase::Paint(win::HWND hwnd, win::HDC given) {
    win::PAINTSTRUCT paint;
    // A device context handed over in wParam is drawn on as it is. BeginPaint is called just when
    // there is none, and EndPaint below must follow the same condition, because the two belong
    // together.
    const win::HDC hdc = given ? given : win::BeginPaint(hwnd, &paint);
    if (wxDC* dc = win::DCFromHandle(hdc)) {
        win::RECT client;
        win::GetClientRect(hwnd, &client);
        const wxColour back(win::GetRValue(backColor_), win::GetGValue(backColor_), win::GetBValue(backColor_));
        dc->SetBrush(wxBrush(back));
        dc->SetPen(*wxGREY_PEN);
        dc->DrawRectangle(0, 0, client.Width(), client.Height());
        dc->SetTextForeground(running_ ? *wxBLACK : *wxLIGHT_GREY);
        dc->DrawLabel(wxString(FaceLines(DisplayText())), wxRect(0, 0, client.Width(), client.Height()), wxALIGN_CENTRE);
    }
    if (!given) win::EndPaint(hwnd, &paint);
}

}  // namespace components
