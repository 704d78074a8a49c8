// The debug output of the OPC clients: one line at a time on the standard error stream, or to
// the sink a test puts there.
#pragma once

#include <functional>
#include <string>

void OpcDebugLine(const std::wstring& line);
// Null restores the standard error stream.
void SetOpcDebugSink(std::function<void(const std::wstring&)> sink);
