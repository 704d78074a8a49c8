// The main frame's hidden service controls: the log and the path service first, then the
// channel server and the eight unit controls, created as children of the frame's window; and
// the per-unit operations the close needs. None of it needs a wx window.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "platform/win/Win.h"

// Creation order of the unit controls.
extern const std::array<win::UINT, 8> kUnitCreationOrder;

// A log line through the log control; nothing when the control has no window.
void WriteLog(int level, std::uint32_t code, const std::wstring& text);
// The path service's folder of that name ("DirScada", "InstallLocation", "DirConfig").
std::wstring GetDirectoryByName(const std::wstring& name);

// Creates the log and the path service and reads the program's folders into the model. A
// missing path service is logged and leaves the folders empty. Component events that cannot
// be delivered are logged from here on.
void CreateLogAndPathService(win::HWND frame);
// Creates the channel server, opens it, and creates the units. The first control that cannot
// be made is logged and fails the whole creation.
bool CreateServerAndUnits(win::HWND frame);

// The unit's registry holds entries (the filter and formula units have none here).
bool HasUnitEntries(win::UINT unitId);
// The unit's stop (reset) method.
void StopUnit(win::UINT unitId);
