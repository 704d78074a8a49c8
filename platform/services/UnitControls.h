// The unit stand-ins of both kinds. A unit learns its configuration by name, then numbered
// parameters of its entries (number kParamEntryCount gives the entry count, kParamSelectEntry
// selects the entry the following numbers belong to). A measuring configuration with entries
// produces one simulated data record a second, in turn for each entry, and fires
// EVENT_KYN_UNIT_DATA_READY with the entry; the read method hands the record over. The reset
// call stops it and forgets the configuration. The filter and formula configurations only keep
// their parameters.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "platform/com/ControlHost.h"
#include "platform/com/Dispatch.h"

namespace services {

enum class UnitKind { Unit, Client };

class UnitControl : public com::TableDispatch<com::Control> {
public:
    static constexpr win::UINT kDataTimerId = 1;
    static constexpr win::UINT kDataPeriodMs = 1000;
    // Floats of one spectrum record.
    static constexpr std::int32_t kSpectrumSamples = 512;
    // The most entries a unit serves; record codes of every entry stay within an I4.
    static constexpr std::int32_t kMaxEntries = 100000;

    explicit UnitControl(UnitKind kind);

    void OnDestroy() override;
    win::LRESULT WindowProc(win::HWND hwnd, win::UINT msg, win::WPARAM wParam, win::LPARAM lParam) override;

    std::int32_t SetConfiguration(const std::wstring& name);
    std::int32_t Reset();
    std::int32_t SetParam(std::int32_t number, double value);
    std::int32_t SetText(std::int32_t number, const std::wstring& text);
    // The text and the value of the numbered parameter.
    std::int32_t SetNamedParam(std::int32_t number, const std::wstring& text, double value);
    std::int32_t SetServiceMode(bool on);
    // The size in bytes of one data record of the configuration, 0 for none.
    std::uint32_t RecordSize() const;
    // Client kind: fills the exchange record behind the handle.
    std::int32_t ReadExchange(std::int32_t recordHandle);
    // Unit kind: floats into the buffer, the two ints as the configuration defines them.
    std::int32_t ReadFloats(std::int32_t* first, std::int32_t bufferHandle, std::int32_t* last);
    // The link to the acquisition broke: fires EVENT_KYN_UNIT_CONNECTION_LOST and forgets the configuration,
    // so the program sets the unit up again.
    void SimulateConnectionLoss();

    UnitKind Kind() const { return kind_; }
    const std::wstring& Configuration() const { return configuration_; }
    std::int32_t EntryCount() const { return entryCount_; }
    bool ServiceMode() const { return serviceMode_; }
    bool Producing() const { return producing_; }
    // The value last set for (entry, number); 0 when none was.
    double Param(std::int32_t entry, std::int32_t number) const;
    std::wstring Text(std::int32_t entry, std::int32_t number) const;

private:
    struct Record {
        std::int32_t entry = -1;
        std::int32_t type = 0;
        std::int32_t code = 0;
        std::vector<std::uint8_t> bytes;
        std::vector<float> floats;
    };

    void UpdateProduction();
    void ProduceRecord();

    UnitKind kind_;
    std::wstring configuration_;
    std::int32_t entryCount_ = 0;
    std::int32_t currentEntry_ = 0;
    std::int32_t nextEntry_ = 0;
    bool serviceMode_ = false;
    bool producing_ = false;
    std::map<std::pair<std::int32_t, std::int32_t>, double> params_;
    std::map<std::pair<std::int32_t, std::int32_t>, std::wstring> texts_;
    Record record_;
};

}  // namespace services
