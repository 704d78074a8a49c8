/*
 * Simulates measuring units: a configuration name picks a form of record, and a window timer
 * produces one record per tick. Parameters and texts are stored under the selected entry, and
 * changes that decide whether there is anything to measure go through UpdateProduction, which
 * starts or stops the timer. Each tick replaces record_ and fires the data-ready event, after
 * which ReadExchange or ReadFloats copies the record out. Only the latest record is held, so a
 * reader that waits past the next tick gets a different entry's data whenever there are several.
 */
#include "platform/services/UnitControls.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>

#include "platform/com/BufferHandles.h"
#include "platform/services/ServiceClasses.h"
#include "platform/services/UnitExchange.h"
#include "platform/win/Messages.h"

namespace services {
namespace {

using com::Variant;
using Args = std::vector<Variant>;

// How each measuring configuration hands over its records. Configurations not listed here
// (the filter's "filtrdiff", the formula's "KYNFormula") produce nothing.
enum class RecordForm { Value, Block, Text, Floats, Spectrum };

// One row per configuration that yields data. The byte size is 0 for the forms that deliver
// floats, since those are not read through an exchange record.
struct Producer {
    const wchar_t* configuration;
    RecordForm form;
    std::uint32_t bytes;   // record size of the client kind
};

// These sizes must match what ProduceRecord appends: a value record is two doubles, 2 * 8 = 16
// bytes, and a power record three, 24 bytes. RecordSize reports them before any record exists.
constexpr std::uint32_t kValueBytes = 16;
constexpr std::uint32_t kPowerBytes = 24;
// Counted in UTF-16 units, so the record takes 36 * 2 = 72 bytes.
constexpr std::uint32_t kTextUnits = 36;
constexpr std::int32_t kVibrationFloats = 3;

constexpr Producer kProducers[] = {
    {L"VoltMeterDC", RecordForm::Value, kValueBytes},
    {L"VoltMeter", RecordForm::Value, kValueBytes},
    {L"WattMeter", RecordForm::Block, kPowerBytes},
    {L"Synchronization", RecordForm::Text, kTextUnits * sizeof(char16_t)},
    {L"Vibrometer", RecordForm::Floats, 0},
    {L"spectr", RecordForm::Spectrum, 0},
};

// The result points into the constant table and stays valid; null means the configuration produces
// nothing.
const Producer* FindProducer(const std::wstring& configuration) {
    for (const Producer& producer : kProducers) {
        if (configuration == producer.configuration) return &producer;
    }
    return nullptr;
}

// Counts and entry numbers arrive as doubles: a fraction is cut off, NaN is 0 and a value out
// of range takes the nearest bound.
std::int32_t WholeWithin(double value, std::int32_t lowest, std::int32_t highest) {
    // NaN must be caught first, because clamping lets it through and converting it to an integer
    // is undefined. Clamping happens while the value is still a double for the same reason: 1e12
    // would not fit the integer.
    if (std::isnan(value)) return 0;
    return static_cast<std::int32_t>(std::clamp(value, static_cast<double>(lowest), static_cast<double>(highest)));
}

// The simulated measurement of one entry at a time: a slow wave, each entry a little apart.
double Measurement(std::int32_t entry, double timeMs) {
    // Entry 2 swings between 1.15 and 1.25 and repeats every 10 seconds; at 2500 ms it stands at
    // its peak.
    return 1.0 + 0.1 * entry + 0.05 * std::sin(2 * std::numbers::pi * timeMs / 10000.0);
}

// Appends the value's memory as it is, in the machine's byte order and without padding, so the
// order of the calls is the record's layout.
template <class T>
void AppendBytes(std::vector<std::uint8_t>& bytes, T value) {
    const auto* p = reinterpret_cast<const std::uint8_t*>(&value);
    bytes.insert(bytes.end(), p, p + sizeof value);
}

std::shared_ptr<const com::MemberTable> UnitMembers() {
    using namespace com;
    // Built on first use and then shared by all units of this kind; the rows keep no state and
    // reach the unit through self.
    static const std::shared_ptr<const MemberTable> table = [] {
        auto t = std::make_shared<MemberTable>(L"Unit");
        t->Method<UnitControl>(DISPID_KYN_UNIT_RESET, L"Reset", VT_I4, {}, L"Stops the unit and forgets its configuration",
                               [](UnitControl& self, Args&) { return Variant(self.Reset()); });
        t->Method<UnitControl>(DISPID_KYN_UNIT_READ_DATA, L"ReadData", VT_I4, {VT_BYREF | VT_I4, VT_I4, VT_BYREF | VT_I4},
                               L"The latest record: floats into the buffer", [](UnitControl& self, Args& args) {
                                   // The results land in locals first, so a failed read leaves the
                                   // caller's two reference arguments untouched.
                                   std::int32_t first = 0, last = 0;
                                   const std::int32_t result = self.ReadFloats(&first, args[1].ToI4(), &last);
                                   if (result == kReadOk) {
                                       args[0].Store(Variant(first));
                                       args[2].Store(Variant(last));
                                   }
                                   return Variant(result);
                               });
        t->Method<UnitControl>(DISPID_KYN_UNIT_CONFIG, L"Configure", VT_I4, {VT_BSTR}, L"Configuration by name",
                               [](UnitControl& self, Args& args) { return Variant(self.SetConfiguration(args[0].ToWString())); });
        t->Method<UnitControl>(DISPID_KYN_UNIT_SET_PARAM, L"SetParam", VT_I4, {VT_I4, VT_R8}, L"Numbered parameter",
                               [](UnitControl& self, Args& args) { return Variant(self.SetParam(args[0].ToI4(), args[1].ToR8())); });
        t->Method<UnitControl>(DISPID_KYN_UNIT_SERVICE_MODE, L"ServiceMode", VT_I4, {VT_I2}, L"Service mode on or off",
                               [](UnitControl& self, Args& args) { return Variant(self.SetServiceMode(args[0].ToI2() != 0)); });
        t->Method<UnitControl>(DISPID_KYN_UNIT_SET_NAMED, L"SetNamedParam", VT_I4, {VT_I4, VT_BSTR, VT_R8},
                               L"Numbered text parameter with its value", [](UnitControl& self, Args& args) {
                                   return Variant(self.SetNamedParam(args[0].ToI4(), args[1].ToWString(), args[2].ToR8()));
                               });
        return t;
    }();
    return table;
}

std::shared_ptr<const com::MemberTable> ClientMembers() {
    using namespace com;
    static const std::shared_ptr<const MemberTable> table = [] {
        auto t = std::make_shared<MemberTable>(L"UnitCln");
        t->Method<UnitControl>(DISPID_KYN_UNITCLN_CONFIG, L"Configure", VT_I4, {VT_BSTR}, L"Configuration by name",
                               [](UnitControl& self, Args& args) { return Variant(self.SetConfiguration(args[0].ToWString())); });
        t->Method<UnitControl>(DISPID_KYN_UNITCLN_RESET, L"Reset", VT_I4, {}, L"Stops the unit and forgets its configuration",
                               [](UnitControl& self, Args&) { return Variant(self.Reset()); });
        t->Method<UnitControl>(DISPID_KYN_UNITCLN_SERVICE_MODE, L"ServiceMode", VT_I4, {VT_I2}, L"Service mode on or off",
                               [](UnitControl& self, Args& args) { return Variant(self.SetServiceMode(args[0].ToI2() != 0)); });
        t->Method<UnitControl>(DISPID_KYN_UNITCLN_READ_DATA, L"ReadData", VT_I4, {VT_I4},
                               L"The latest record into the exchange record",
                               [](UnitControl& self, Args& args) { return Variant(self.ReadExchange(args[0].ToI4())); });
        t->Method<UnitControl>(DISPID_KYN_UNITCLN_SET_TEXT, L"SetText", VT_I4, {VT_I4, VT_BSTR}, L"Numbered text parameter",
                               [](UnitControl& self, Args& args) { return Variant(self.SetText(args[0].ToI4(), args[1].ToWString())); });
        // The I4 value widens to double, so both kinds share SetParam and its special negative
        // numbers.
        t->Method<UnitControl>(DISPID_KYN_UNITCLN_SET_PARAM, L"SetParam", VT_I4, {VT_I4, VT_I4}, L"Numbered parameter",
                               [](UnitControl& self, Args& args) { return Variant(self.SetParam(args[0].ToI4(), args[1].ToI4())); });
        t->Method<UnitControl>(DISPID_KYN_UNITCLN_RECORD_SIZE, L"RecordSize", VT_I4, {VT_BYREF | VT_UI4},
                               L"Size of one data record into the argument", [](UnitControl& self, Args& args) {
                                   const std::uint32_t size = self.RecordSize();
                                   // A size of 0 is answered as "no data", and the argument keeps
                                   // its old value.
                                   if (size == 0) return Variant(kReadNoData);
                                   args[0].Store(Variant(size));
                                   return Variant(kReadOk);
                               });
        return t;
    }();
    return table;
}

}  // namespace

// The kind picks the table, and with it the numbering: method 7 configures a unit of the first
// kind but sets a parameter on a client unit.
UnitControl::UnitControl(UnitKind kind)
    : TableDispatch(kind == UnitKind::Unit ? UnitMembers() : ClientMembers()), kind_(kind) {}

void UnitControl::OnDestroy() {
    // The timer is tied to the window, so it is stopped here while the handle can still be used.
    if (producing_) win::KillTimer(Window(), kDataTimerId);
    producing_ = false;
}

win::LRESULT UnitControl::WindowProc(win::HWND hwnd, win::UINT msg, win::WPARAM wParam, win::LPARAM lParam) {
    // Other timers and messages go on to the base class.
    if (msg == win::WM_TIMER && wParam == kDataTimerId) {
        ProduceRecord();
        return 0;
    }
    return Control::WindowProc(hwnd, msg, wParam, lParam);
}

// Any name is accepted with 0; an unlisted one just stops production. The entry count and
// parameters are kept, so the count may be set before or after the name.
std::int32_t UnitControl::SetConfiguration(const std::wstring& name) {
    configuration_ = name;
    UpdateProduction();
    return 0;
}

std::int32_t UnitControl::Reset() {
    configuration_.clear();
    entryCount_ = 0;
    currentEntry_ = 0;
    nextEntry_ = 0;
    params_.clear();
    texts_.clear();
    record_ = Record{};
    // Comes last: with the name already cleared no producer is found, and a running timer is
    // stopped.
    UpdateProduction();
    return 0;
}

std::int32_t UnitControl::SetParam(std::int32_t number, double value) {
    if (number == kParamEntryCount) {
        entryCount_ = WholeWithin(value, 0, kMaxEntries);
        // A new count starts the round again at entry 0.
        nextEntry_ = 0;
        UpdateProduction();
    } else if (number == kParamSelectEntry) {
        // The selection is limited by kMaxEntries, not by the current count, so entries can be
        // filled in before the count is set.
        currentEntry_ = WholeWithin(value, 0, kMaxEntries - 1);
    } else {
        // Values belong to the entry selected last: SetParam(-2, 3) followed by SetParam(7, 2.5)
        // stores 2.5 under entry 3, number 7.
        params_[{currentEntry_, number}] = value;
    }
    return 0;
}

std::int32_t UnitControl::SetText(std::int32_t number, const std::wstring& text) {
    texts_[{currentEntry_, number}] = text;
    // Text 0 of entry 0 is what starts or stops the synchronisation unit, so production is checked
    // again after a text changes.
    UpdateProduction();
    return 0;
}

std::int32_t UnitControl::SetNamedParam(std::int32_t number, const std::wstring& text, double value) {
    // The value is stored before SetText, which may start the timer, so production begins with
    // both in place.
    params_[{currentEntry_, number}] = value;
    return SetText(number, text);
}

std::int32_t UnitControl::SetServiceMode(bool on) {
    serviceMode_ = on;
    return 0;
}

std::uint32_t UnitControl::RecordSize() const {
    const Producer* producer = FindProducer(configuration_);
    return producer ? producer->bytes : 0;
}

double UnitControl::Param(std::int32_t entry, std::int32_t number) const {
    // Looked up with find, since indexing the map would add an entry for each number asked about.
    const auto it = params_.find({entry, number});
    return it == params_.end() ? 0.0 : it->second;
}

// A missing text reads the same as an empty one; UpdateProduction relies on this to treat both as
// no name.
std::wstring UnitControl::Text(std::int32_t entry, std::int32_t number) const {
    const auto it = texts_.find({entry, number});
    return it == texts_.end() ? std::wstring() : it->second;
}

void UnitControl::SimulateConnectionLoss() {
    // The reset precedes the event, so whoever handles it finds the timer stopped and no old
    // record to read.
    Reset();
    FireEvent(EVENT_KYN_UNIT_CONNECTION_LOST, 0);
}

// The synchronisation unit is never told a count: its one entry exists once it has a name.
void UnitControl::UpdateProduction() {
    // Brings the timer in line with the present state, so it can be called after any change. A
    // voltmeter with 3 entries runs, with 0 it stops; without a window there is nothing to attach
    // the timer to.
    const Producer* producer = FindProducer(configuration_);
    const bool hasEntries = producer && (producer->form == RecordForm::Text ? !Text(0, 0).empty() : entryCount_ > 0);
    const bool produce = hasEntries && win::IsWindow(Window());
    // Only a change touches the timer, so repeated calls leave a running one undisturbed.
    if (produce == producing_) return;
    producing_ = produce;
    if (produce) {
        win::SetTimer(Window(), kDataTimerId, kDataPeriodMs);
    } else {
        win::KillTimer(Window(), kDataTimerId);
    }
}

void UnitControl::ProduceRecord() {
    const Producer* producer = FindProducer(configuration_);
    if (!producer) return;
    // At least 1, because the count is a divisor below. With 3 entries the ticks serve 0, 1, 2 and
    // then 0 again.
    const std::int32_t count = producer->form == RecordForm::Text ? 1 : std::max(entryCount_, 1);
    const std::int32_t entry = nextEntry_ % count;
    nextEntry_ = (entry + 1) % count;
    const double nowMs = static_cast<double>(win::TimerClock::NowMs());
    const double value = Measurement(entry, nowMs);

    Record record;
    record.entry = entry;
    // The code carries the record number in hundreds and the kind of data below them: entry 2
    // gives 200 + kExchangeDataKind.
    record.code = entry * 100 + kExchangeDataKind;
    switch (producer->form) {
    case RecordForm::Value:
        record.type = kExchangeValue;
        AppendBytes(record.bytes, value);
        AppendBytes(record.bytes, nowMs / 1000.0);
        break;
    case RecordForm::Block:
        // The program finds entry e under the record numbers 2e and 2e + 1.
        record.type = kExchangeBlock;
        // The odd number of the pair is used: entry 2 becomes record number 5, hence 500 +
        // kExchangeDataKind.
        record.code = (2 * entry + 1) * 100 + kExchangeDataKind;
        AppendBytes(record.bytes, value * 1000.0);   // active power
        AppendBytes(record.bytes, value * 100.0);    // reactive power
        // Apparent power follows from the other two: 1000 and 100 give about 1005.
        AppendBytes(record.bytes, std::hypot(value * 1000.0, value * 100.0));
        break;
    case RecordForm::Text: {
        record.type = kExchangeBlock;
        const std::wstring name = Text(0, 0);
        // A short name is padded with zeros and a long one cut, so the record has the size
        // announced by RecordSize whatever the name.
        for (std::uint32_t i = 0; i < kTextUnits; ++i) {
            AppendBytes(record.bytes, i < name.size() ? static_cast<char16_t>(name[i]) : char16_t{0});
        }
        break;
    }
    case RecordForm::Floats:
        record.floats = {static_cast<float>(value), static_cast<float>(value * 2), static_cast<float>(value * 3)};
        break;
    case RecordForm::Spectrum:
        record.floats.resize(kSpectrumSamples);
        // The samples fall off as 1 / (1 + i): a value of 1.2 gives 1.2, 0.6, 0.4 and so on.
        for (std::int32_t i = 0; i < kSpectrumSamples; ++i) {
            record.floats[static_cast<std::size_t>(i)] = static_cast<float>(value / (1 + i));
        }
        break;
    }
    // Stored before the event is fired, so a handler that reads at once gets the entry the event
    // names.
    record_ = std::move(record);
    FireEvent(EVENT_KYN_UNIT_DATA_READY, entry);
}

// The checks run from handle to data to capacity, and nothing is written until all have passed, so
// a refused read leaves the exchange record as it was. A unit that delivers floats has no bytes
// and answers kReadNoData. The data buffer is the caller's own; m_nCapacity must state its true
// size in bytes.
std::int32_t UnitControl::ReadExchange(std::int32_t recordHandle) {
    auto* exchange = com::BufferHandles::Instance().ResolveArray<ExchangeBuffer>(recordHandle, 1);
    if (!exchange) return kReadBadBuffer;
    if (record_.bytes.empty()) return kReadNoData;
    if (!exchange->m_pData || exchange->m_nCapacity < record_.bytes.size()) return kReadTooSmall;
    exchange->m_nType = record_.type;
    exchange->m_nCode = record_.code;
    exchange->m_nSize = static_cast<std::uint32_t>(record_.bytes.size());
    std::memcpy(exchange->m_pData, record_.bytes.data(), record_.bytes.size());
    return kReadOk;
}

std::int32_t UnitControl::ReadFloats(std::int32_t* first, std::int32_t bufferHandle, std::int32_t* last) {
    // Tested first because the record's length is needed to resolve the buffer for that many
    // floats.
    if (record_.floats.empty()) return kReadNoData;
    float* target = com::BufferHandles::Instance().ResolveArray<float>(bufferHandle, record_.floats.size());
    if (!target) return kReadBadBuffer;
    // On success first receives the number of floats copied, not an index. For entry 2, last
    // receives 2 from the vibrometer and 200 + kExchangeDataKind from the spectrum unit.
    std::copy(record_.floats.begin(), record_.floats.end(), target);
    *first = static_cast<std::int32_t>(record_.floats.size());
    // The vibrometer names its entry, the spectrum unit a record code.
    *last = configuration_ == L"spectr" ? record_.code : record_.entry;
    return kReadOk;
}

}  // namespace services
