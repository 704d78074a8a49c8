// Components that work on a value handed to them: the filter, the formula channel, the
// connection links, the initialisation component and the OPC inputs.
#include <cstdio>

#include "components/ComponentBase.h"
#include "components/ComponentIds.h"
#include "components/Kinds.h"
#include "model/ComponentDispids.h"
#include "platform/win/Messages.h"

namespace components {
namespace {

using com::Variant;
using Args = std::vector<Variant>;

// Turns incoming values into shown and outgoing ones, along two paths. A transfer component takes
// a value on its input contact, runs it through its kind's Transform, keeps the result, sends it
// on and mirrors it to its twin. An OPC component is fed through its OnValue method instead, shows
// whatever arrives with its quality, and sends only numbers on. The OPC UA node also works the
// other way: typed characters collect in a buffer, and Enter raises an event that carries the
// value and the node's address. The initialisation component has no input and sends a stored
// setting.
constexpr std::int32_t kIn = 1;
constexpr std::int32_t kOut = 2;

// A kind numbers its own settings upwards from kFirstSetting. Kinds may reuse the same ids because
// each has its own member table.
enum OwnProperty : com::DISPID { kValue = kFirstOwnProperty, kFirstSetting };

const std::vector<ContactSpec>& InOut() {
    static const std::vector<ContactSpec> contacts{
        SignalInput(kIn, L"Вход", L"Входной сигнал"),
        SignalOutput(kOut, L"Выход", L"Выходной сигнал"),
    };
    return contacts;
}

std::wstring ValueText(const std::wstring& caption, float value) {
    wchar_t text[64];
    std::swprintf(text, 64, L"%.3f", static_cast<double>(value));
    return caption + L": " + text;
}

// A component with one input and one output that shows the value it last handed on.
class Transfer : public ComponentBase {
public:
    std::wstring DisplayText() const override { return ValueText(Caption(), value_); }

protected:
    Transfer(std::shared_ptr<const com::MemberTable> members, std::wstring caption)
        : ComponentBase(std::move(members), std::move(caption), InOut()) {}

    // Runs before value_ is replaced, so an implementation can read value_ as the previous output;
    // Filter depends on this.
    virtual float Transform(float input) = 0;

    void OnInput(std::int32_t contact, float value, const std::wstring& text) override {
        if (contact != kIn) return;
        value_ = Transform(value);
        // The text that came with the input travels on unchanged, even where the number beside it
        // was transformed.
        SendOutput(kOut, value_, text);
        // The cast gives null when there is no twin or when it is not a transfer component. The
        // twin only shows the value and does not send it, so the value does not leave twice.
        if (auto* twin = dynamic_cast<Transfer*>(Twin())) twin->Show(value_);
    }

    // Since value_ is also the smoothing state of a Filter, this brings a twin filter to the same
    // state as its partner.
    void Show(float value) {
        value_ = value;
        Redraw();
    }

    // The table every transfer kind starts from: the common rows and the value.
    static std::shared_ptr<com::MemberTable> TransferMembers(const wchar_t* typeName) {
        // Returned as non-const so that the calling kind can add its rows before it stores the
        // table as const.
        auto t = std::make_shared<com::MemberTable>(CommonMembers(), typeName);
        t->Property<Transfer>(kValue, L"Value", com::VT_R4, L"Value handed on last",
                              [](Transfer& c) { return Variant(c.value_); }, {}, com::Listing::Hidden);
        return t;
    }

    float value_ = 0;
};

// Adds a read-write row for one float field. The lambdas keep the pointer to member, not an
// object, so one table serves all instances of T.
template <class T>
void RealSetting(com::MemberTable& t, com::DISPID id, const wchar_t* name, const wchar_t* doc, float T::*field) {
    t.Property<T>(id, name, com::VT_R4, doc, [field](T& c) { return Variant(c.*field); },
                  [field](T& c, const Variant& v) { c.*field = v.ToR4(); });
}

// First-order smoothing: each input moves the output by Alpha of the way towards it.
class Filter : public Transfer {
public:
    Filter() : Transfer(Members(), L"Фильтр") {}

private:
    static std::shared_ptr<const com::MemberTable> Members() {
        // The lambda runs once, on the first construction, and later instances share the finished
        // table.
        static const std::shared_ptr<const com::MemberTable> table = [] {
            auto t = TransferMembers(L"Filter");
            RealSetting<Filter>(*t, kFirstSetting, L"Alpha", L"Smoothing factor from 0 to 1", &Filter::alpha_);
            return t;
        }();
        return table;
    }
    // With Alpha 0.5 and a steady input of 10, the output goes from 0 to 5, then 7.5, then 8.75.
    // Alpha 1 follows the input at once, and Alpha 0 holds the output where it is.
    float Transform(float input) override { return value_ + alpha_ * (input - value_); }

    float alpha_ = 0.5f;
};

// Scale * input + Offset.
class FormulaChannel : public Transfer {
public:
    FormulaChannel() : Transfer(Members(), L"Формульный канал") {}

private:
    static std::shared_ptr<const com::MemberTable> Members() {
        static const std::shared_ptr<const com::MemberTable> table = [] {
            auto t = TransferMembers(L"FormulaChannel");
            RealSetting<FormulaChannel>(*t, kFirstSetting, L"Scale", L"Factor of the input", &FormulaChannel::scale_);
            RealSetting<FormulaChannel>(*t, kFirstSetting + 1, L"Offset", L"Constant added", &FormulaChannel::offset_);
            return t;
        }();
        return table;
    }
    // Scale 2 and Offset 3 turn an input of 4 into 11; the defaults 1 and 0 leave the input as it
    // is.
    float Transform(float input) override { return scale_ * input + offset_; }

    float scale_ = 1;
    float offset_ = 0;
};

// Uses the transfer path for its display and twin handling alone. All instances share one type
// name, whatever caption they were given.
class PassThrough : public Transfer {
public:
    explicit PassThrough(std::wstring caption) : Transfer(Members(), std::move(caption)) {}

private:
    static std::shared_ptr<const com::MemberTable> Members() {
        static const std::shared_ptr<const com::MemberTable> table = TransferMembers(L"ConnLink");
        return table;
    }
    float Transform(float input) override { return input; }
};

// Hands its initial value on when the program initialises it after a load and at every start.
class Initialization : public ComponentBase {
public:
    // The only contact is the output and has number 1, unlike the transfer kinds, where 1 is the
    // input and 2 the output.
    Initialization()
        : ComponentBase(Members(), L"Инициализация",
                        {SignalOutput(1, L"Выход", L"Начальное значение")}) {}

    std::wstring DisplayText() const override { return ValueText(Caption(), initialValue_); }

protected:
    void OnInitialize() override { SendOutput(1, initialValue_); }
    // Sends again at each start, so a setting changed since the load reaches the linked
    // components; a stop sends nothing.
    void OnRunState(bool running) override {
        if (running) SendOutput(1, initialValue_);
    }

private:
    static std::shared_ptr<const com::MemberTable> Members() {
        static const std::shared_ptr<const com::MemberTable> table = [] {
            auto t = std::make_shared<com::MemberTable>(CommonMembers(), L"Initialization");
            RealSetting<Initialization>(*t, kFirstSetting, L"InitialValue", L"Value handed on at initialisation",
                                        &Initialization::initialValue_);
            return t;
        }();
        return table;
    }

    float initialValue_ = 0;
};

// An OPC value as the input shows and hands it on: numbers go on as floats, anything else
// only shows as text. The quality shows beside the value once one came.
class OpcValueComponent : public ComponentBase {
public:
    static constexpr std::uint8_t kGoodQuality = 0xC0;
    static constexpr std::uint8_t kUncertainQuality = 0x40;

    std::wstring DisplayText() const override {
        // An empty text_ means that the value to show is the number; Show clears the text whenever
        // a number arrives.
        const std::wstring value = text_.empty() ? ValueText(Caption(), value_) : Caption() + L": " + text_;
        return received_ ? value + L"\n" + QualityText(quality_) : value;
    }

protected:
    OpcValueComponent(std::shared_ptr<const com::MemberTable> members, std::wstring caption)
        : ComponentBase(std::move(members), std::move(caption),
                        {SignalOutput(1, L"Выход", L"Значение тега")}) {}

    // The derived class passes the dispatch id of OnValue because the two OPC kinds are called
    // under different ids; the rest of the rows is the same.
    static void AddValueRows(com::MemberTable& t, com::DISPID delivery) {
        using namespace com;
        t.Method<OpcValueComponent>(delivery, L"OnValue", VT_EMPTY, {VT_VARIANT, VT_UI1}, L"A value of the tag",
                                    [](OpcValueComponent& c, Args& a) {
                                        // The value may arrive as a reference to another variant,
                                        // so it is resolved before its type and content are read.
                                        c.Deliver(a[0].Dereference(), a[1].ToUI1());
                                        return Variant();
                                    });
        t.Property<OpcValueComponent>(kValue, L"Value", VT_R4, L"Last value",
                                      [](OpcValueComponent& c) { return Variant(c.value_); }, {}, Listing::Hidden);
    }

    template <class T>
    static void TextSetting(com::MemberTable& t, com::DISPID id, const wchar_t* name, const wchar_t* doc,
                            std::wstring T::*field) {
        t.Property<T>(id, name, com::VT_BSTR, doc, [field](T& c) { return Variant(c.*field); },
                      [field](T& c, const Variant& v) { c.*field = v.ToWString(); });
    }

    // The type of the last value delivered: what a typed value is written as.
    com::VARTYPE DeliveredType() const { return deliveredType_; }

private:
    static std::wstring QualityText(std::uint8_t quality) {
        // kGoodQuality has both top bits set, so it doubles as the mask that strips the detail
        // bits: 216 (0xD8) gives GOOD and 68 (0x44) gives UNCERTAIN. The number printed is the
        // full quality, not the masked one.
        const std::uint8_t kind = quality & kGoodQuality;
        const wchar_t* name = kind == kGoodQuality ? L"GOOD" : kind == kUncertainQuality ? L"UNCERTAIN" : L"BAD";
        return std::wstring(name) + L" (" + std::to_wstring(quality) + L")";
    }

    // Text updates the display but sends nothing, so linked components keep working with the last
    // number.
    void Deliver(const Variant& value, std::uint8_t quality) {
        if (Show(value, quality)) SendOutput(1, value_);
    }

    // True for a number.
    bool Show(const Variant& value, std::uint8_t quality) {
        received_ = true;
        quality_ = quality;
        // Recorded before the conversion, so the type is that of the delivered value even when it
        // also reads as a number.
        deliveredType_ = value.Type();
        bool number = true;
        // Whatever ToR4 accepts counts as a number. When it throws, value_ has not been assigned,
        // so the Value property still gives the last number while the display shows the text.
        try {
            value_ = value.ToR4();
            text_.clear();
        } catch (const com::ComError&) {
            text_ = value.ToWString();
            number = false;
        }
        Redraw();
        return number;
    }

    float value_ = 0;
    std::wstring text_;
    std::uint8_t quality_ = 0;
    bool received_ = false;
    com::VARTYPE deliveredType_ = com::VT_EMPTY;
};

// Holds the settings that say where the tag lives and whether to write it at each pass. It opens
// no connection itself; its values come in through OnValue.
class OpcInput : public OpcValueComponent {
public:
    OpcInput() : OpcValueComponent(Members(), L"OPC вход") {}

private:
    static std::shared_ptr<const com::MemberTable> Members() {
        using namespace com;
        using namespace dispid;
        static const std::shared_ptr<const MemberTable> table = [] {
            auto t = std::make_shared<MemberTable>(CommonMembers(), L"OPCInput");
            TextSetting<OpcInput>(*t, DISPID_KYN_OPC_TAG, L"Tag", L"Item ids, separated by ;", &OpcInput::tag_);
            TextSetting<OpcInput>(*t, DISPID_KYN_OPC_SERVER, L"Server", L"Server ProgIDs, separated by ;", &OpcInput::server_);
            TextSetting<OpcInput>(*t, DISPID_KYN_OPC_HOST, L"Host", L"Computers, separated by ;", &OpcInput::host_);
            t->Property<OpcInput>(DISPID_KYN_OPC_ALWAYS_WRITE, L"AlwaysWrite", VT_BOOL, L"Write at every write pass",
                                  [](OpcInput& c) { return Variant(c.alwaysWrite_); },
                                  [](OpcInput& c, const Variant& v) { c.alwaysWrite_ = v.ToBool(); });
            AddValueRows(*t, dispid::DISPID_KYN_OPC_VALUE);
            return t;
        }();
        return table;
    }

    std::wstring tag_, server_, host_;
    bool alwaysWrite_ = false;
};

// While the project runs, a click gives the node the keyboard: what is typed shows under the
// value, Enter asks for it to be written to the node (as text for a text node, else as a
// number), Escape drops it.
class OpcUaNode : public OpcValueComponent {
public:
    static constexpr std::int32_t kDefaultPort = 4840;

    OpcUaNode() : OpcValueComponent(Members(), L"OPC UA узел") {}

    std::wstring DisplayText() const override {
        const std::wstring shown = OpcValueComponent::DisplayText();
        return typed_.empty() ? shown : shown + L"\n> " + typed_;
    }

    win::LRESULT WindowProc(win::HWND hwnd, win::UINT msg, win::WPARAM wParam, win::LPARAM lParam) override {
        // Clicks and characters are consumed only during a run, and returning 0 keeps them from
        // the base class. At other times the base handles them as for any component.
        if (editable_ && msg == win::WM_LBUTTONDOWN) {
            win::SetFocus(hwnd);
            return 0;
        }
        if (editable_ && msg == win::WM_CHAR) {
            OnChar(static_cast<wchar_t>(wParam));
            return 0;
        }
        return OpcValueComponent::WindowProc(hwnd, msg, wParam, lParam);
    }

private:
    static constexpr wchar_t kBackspace = 8;
    static constexpr wchar_t kEnter = 13;
    static constexpr wchar_t kEscape = 27;
    // The same value as kGoodQuality: 192 is 0xC0.
    static constexpr std::uint8_t kWriteQuality = 192;

    static std::shared_ptr<const com::MemberTable> Members() {
        using namespace com;
        static const std::shared_ptr<const MemberTable> table = [] {
            auto t = std::make_shared<MemberTable>(CommonMembers(), L"OpcUaNode");
            TextSetting<OpcUaNode>(*t, dispid::DISPID_KYN_UA_HOST, L"Host", L"Server host", &OpcUaNode::host_);
            t->Property<OpcUaNode>(dispid::DISPID_KYN_UA_PORT, L"Port", VT_I4, L"Server TCP port",
                                   [](OpcUaNode& c) { return Variant(c.port_); },
                                   [](OpcUaNode& c, const Variant& v) { c.port_ = v.ToI4(); });
            TextSetting<OpcUaNode>(*t, dispid::DISPID_KYN_UA_NODE, L"Node", L"Browse names separated by .", &OpcUaNode::node_);
            AddValueRows(*t, dispid::DISPID_KYN_DATA);
            return t;
        }();
        return table;
    }

    // Clears the buffer at a start as well as at a stop, so an unfinished entry is not carried
    // into another run.
    void OnRunState(bool running) override {
        editable_ = running;
        typed_.clear();
    }

    void OnChar(wchar_t c) {
        // The order matters for control codes: Backspace on an empty buffer falls through to the
        // last test, where it is dropped with all other codes below the space.
        if (c == kEnter) WriteTyped();
        else if (c == kEscape) typed_.clear();
        else if (c == kBackspace && !typed_.empty()) typed_.pop_back();
        else if (c >= L' ') typed_ += c;
        Redraw();
    }

    void WriteTyped() {
        if (typed_.empty()) return;
        // Starts as text and becomes a number only if the conversion succeeds, so after a failure
        // the event carries the text as typed.
        Variant value(typed_);
        // For a text node "007" stays "007"; for other types it becomes 7. Before the first
        // delivery the type is VT_EMPTY, so a number is tried.
        if (DeliveredType() != com::VT_BSTR) {
            try {
                value = Variant(value.ToR8());
            } catch (const com::ComError&) {
                // Not a number: the client refuses text for a numeric node.
            }
        }
        // The node does not write anything itself: the event carries the host, port and browse
        // path, so its receiver needs no further look-up.
        FireEvent(dispid::EVENT_KYN_OPC_UA_WRITE, value, kWriteQuality, host_, port_, node_);
        typed_.clear();
    }

    std::wstring host_ = L"localhost";
    std::int32_t port_ = kDefaultPort;
    std::wstring node_;
    bool editable_ = false;
    std::wstring typed_;
};

}  // namespace

com::DispatchPtr MakeFilter() { return com::MakeDispatch<Filter>(); }
com::DispatchPtr MakeFormulaChannel() { return com::MakeDispatch<FormulaChannel>(); }
com::DispatchPtr MakePassThrough(std::wstring caption) { return com::MakeDispatch<PassThrough>(std::move(caption)); }
com::DispatchPtr MakeInitialization() { return com::MakeDispatch<Initialization>(); }
com::DispatchPtr MakeOpcInput() { return com::MakeDispatch<OpcInput>(); }
com::DispatchPtr MakeOpcUaNode() { return com::MakeDispatch<OpcUaNode>(); }

}  // namespace components
