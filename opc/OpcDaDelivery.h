// OPC DA values on their way to components, and components' write requests on their way to the
// items; both on the user-interface thread.
//
// A component with several alternatives (host, server or tag lists) has a chain of items in list
// order: the first item with a good value wins and blocks the later ones while it stays
// delivered; the last item is the fallback and is delivered with any quality.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "opc/OpcDaRecords.h"
#include "platform/com/Dispatch.h"

// The live component whose control window this is, or null.
using OpcComponentFinder = std::function<com::DispatchPtr(win::HWND window)>;

// WM_OPC_DA_VALUE: the item of the table of that generation. Nothing happens when the table is
// not the current one, or when no project runs.
void OnOpcItemValue(OpcHostTable* current, OpcItemRecord* item, std::uint64_t generation, bool projectRunning,
                    const OpcComponentFinder& findComponent);

// Stores a write request in the item of (host, server, tag); unknown ones are dropped.
void SetOpcItemWriteValue(OpcHostTable& table, const com::Variant& value, std::uint8_t quality,
                          const std::wstring& progId, const std::wstring& tag, const std::wstring& host);

// Event 130 of an OPC input: only the first alternative of each list is written.
void OnOpcDaWrite(OpcHostTable* table, const com::Variant& value, std::uint8_t quality, const std::wstring& servers,
                  const std::wstring& tags, const std::wstring& hosts);
