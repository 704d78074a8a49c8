// The components' requests to write a value to their OPC UA node (event 179), routed by both
// views' event maps to the handler the main frame puts here. Without a handler (no main frame)
// a request is dropped.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "platform/com/ControlHost.h"

using OpcUaWriteHandler = std::function<void(const com::Variant& value, std::uint8_t quality, const std::wstring& host,
                                             std::uint32_t port, const std::wstring& node)>;
void SetOpcUaWriteHandler(OpcUaWriteHandler handler);

// Adds the write events to a view's map; both views share them.
void AddOpcWriteEvents(com::EventMap& map);
