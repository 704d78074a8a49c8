// The OPC settings of the OPC input components, and the host table they make: each component's
// host, server and tag lists split into positions, each position one item of a chain that
// follows the component's list order.
#pragma once

#include <string>
#include <vector>

#include "opc/OpcDaRecords.h"
#include "platform/win/Win.h"

inline constexpr const wchar_t* kOpcInputProgId = L"KYN.OPCInput.1";

// Read on the components' own thread before the start thread runs.
struct OpcComponentSettings {
    win::HWND window;
    std::wstring hosts;
    std::wstring servers;
    std::wstring tags;
    bool alwaysWrite = false;
};

// Splits at ";" as a stream read up to a delimiter does: "a;b" two elements, a trailing ";" adds
// none, ";;" an empty one between. The wide text is split as it is, so no character is lost.
std::vector<std::wstring> SplitOpcList(const std::wstring& list);

// Appends the items of one component to the table; the caller holds no lock (the table is not
// shared yet).
void AddOpcComponent(OpcHostTable& table, const OpcComponentSettings& component);

// Empties the table and fills it from the components, in their order.
void GatherOpcDaSettings(OpcHostTable& table, const std::vector<OpcComponentSettings>& components);
