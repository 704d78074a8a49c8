/*
 * Turns typed C++ calls into late-bound calls on the hidden controls: a method picks one DISPID,
 * packs its arguments and converts the answer through CallInt, CallReal or CallText. Those helpers
 * test for a window first, so Create has to succeed before a call reaches its control. The texts a
 * control may write to travel as temporary BSTRs. The log and path wrappers are shared objects,
 * built at first use.
 */
#include "model/ServiceControls.h"

#include "platform/com/Variant.h"

using com::Variant;
using namespace services;

bool ServiceControl::Create(win::HWND parent, win::UINT id, bool visible) {
    return CreateControl(clsid_, parent, id, win::RECT{}, visible);
}

// ---- CDSRV ----

int CDSRV::Open() { return CallInt(DISPID_KYN_SRV_OPEN); }
int CDSRV::Close() { return CallInt(DISPID_KYN_SRV_CLOSE); }
int CDSRV::GetChannelCount() { return CallInt(DISPID_KYN_SRV_CHANNEL_COUNT); }
// The control answers a double that is narrowed here; kNoAnswer passes through the same cast, so
// compare it as a float.
float CDSRV::GetChannelFloat1(int channel) {
    return static_cast<float>(CallReal(DISPID_KYN_SRV_CHANNEL_FLOAT1, channel));
}
float CDSRV::GetChannelFloat2(int channel) {
    return static_cast<float>(CallReal(DISPID_KYN_SRV_CHANNEL_FLOAT2, channel));
}
std::wstring CDSRV::GetChannelName(int channel) { return CallText(DISPID_KYN_SRV_CHANNEL_NAME, channel); }
std::wstring CDSRV::GetChannelText(int channel) { return CallText(DISPID_KYN_SRV_CHANNEL_TEXT, channel); }
int CDSRV::GetGroupKey1(int channel) { return CallInt(DISPID_KYN_SRV_GROUP1, channel); }
int CDSRV::GetGroupKey2(int channel) { return CallInt(DISPID_KYN_SRV_GROUP2, channel); }
int CDSRV::GetChannelInt(int channel) { return CallInt(DISPID_KYN_SRV_CHANNEL_INT, channel); }
// Without a window nothing is invoked and *id keeps its old value, so set it beforehand or test
// the result.
int CDSRV::GetChannelId(int channel, std::int32_t* id) {
    return CallInt(DISPID_KYN_SRV_CHANNEL_ID, channel, Variant::ByRef(id));
}
std::wstring CDSRV::GetInputName(int channel) { return CallText(DISPID_KYN_SRV_INPUT_NAME, channel); }
int CDSRV::Watchdog(int value) { return CallInt(DISPID_KYN_SRV_WATCHDOG, value); }
double CDSRV::GetChannelValue(int channel) { return CallReal(DISPID_KYN_SRV_CHANNEL_VALUE, channel); }
int CDSRV::ReadBlock(int channel, int count, double threshold, int mode, std::int32_t bufferHandle) {
    return CallInt(DISPID_KYN_SRV_READ_BLOCK, channel, count, threshold, mode, bufferHandle);
}
int CDSRV::GetComponentState() { return CallInt(DISPID_KYN_SRV_COMPONENT_STATE); }
int CDSRV::GetInstanceNumber() { return CallInt(DISPID_KYN_SRV_INSTANCE_NUMBER); }

// ---- CDUnit ----

int CDUnit::Reset() { return CallInt(DISPID_KYN_UNIT_RESET); }
// Both pointers must stay valid during the call, and neither target is written when there is no
// window.
int CDUnit::ReadData(std::int32_t* first, std::int32_t bufferHandle, std::int32_t* last) {
    return CallInt(DISPID_KYN_UNIT_READ_DATA, Variant::ByRef(first), bufferHandle, Variant::ByRef(last));
}
int CDUnit::SetConfiguration(const std::wstring& name) { return CallInt(DISPID_KYN_UNIT_CONFIG, name); }
int CDUnit::SetParam(int number, double value) {
    return CallInt(DISPID_KYN_UNIT_SET_PARAM, number, value);
}
int CDUnit::SetServiceMode(std::int16_t flag) { return CallInt(DISPID_KYN_UNIT_SERVICE_MODE, flag); }
int CDUnit::SetNamedParam(int number, const std::wstring& text, double value) {
    return CallInt(DISPID_KYN_UNIT_SET_NAMED, number, text, value);
}

// ---- CDUnitCln ----

int CDUnitCln::SetConfiguration(const std::wstring& name) { return CallInt(DISPID_KYN_UNITCLN_CONFIG, name); }
int CDUnitCln::Reset() { return CallInt(DISPID_KYN_UNITCLN_RESET); }
int CDUnitCln::SetServiceMode(std::int16_t flag) { return CallInt(DISPID_KYN_UNITCLN_SERVICE_MODE, flag); }
int CDUnitCln::ReadData(std::int32_t exchangeBufferHandle) {
    return CallInt(DISPID_KYN_UNITCLN_READ_DATA, exchangeBufferHandle);
}
int CDUnitCln::SetText(int number, const std::wstring& text) {
    return CallInt(DISPID_KYN_UNITCLN_SET_TEXT, number, text);
}
// The value travels as an integer here, whereas CDUnit::SetParam sends a double; the argument type
// is part of each call.
int CDUnitCln::SetParam(int number, int value) { return CallInt(DISPID_KYN_UNITCLN_SET_PARAM, number, value); }
int CDUnitCln::GetRecordSize(std::uint32_t* size) {
    return CallInt(DISPID_KYN_UNITCLN_RECORD_SIZE, Variant::ByRef(size));
}

// ---- CDWindowslog ----

void CDWindowslog::Write(int level, std::uint32_t code, const std::wstring& text) {
    // Invoke is called directly because no answer is wanted, so the window test of the Call
    // helpers has to be made here.
    if (!GetSafeHwnd()) return;
    // The cast keeps the 32 bits and changes only the sign: kLogProgramError, 0xC0020008, travels
    // as -1073610744.
    Invoke(DISPID_KYN_LOG_WRITE, level, static_cast<std::int32_t>(code), text);
}

// ---- CDKynPath ----

std::wstring CDKynPath::GetDirectory(const std::wstring& name) {
    // The argument goes by reference, so it needs a BSTR variable of its own; whatever the control
    // writes there is dropped and name stays unchanged.
    com::Bstr text = com::WideToBstr(name);
    return CallText(DISPID_KYN_PATH_DIRECTORY, Variant::ByRef(&text));
}

std::wstring CDKynPath::SaveAs(std::wstring& first, std::wstring& second, std::wstring& third) {
    com::Bstr a = com::WideToBstr(first), b = com::WideToBstr(second), c = com::WideToBstr(third);
    std::wstring result = CallText(DISPID_KYN_PATH_SAVE_AS, Variant::ByRef(&a), Variant::ByRef(&b), Variant::ByRef(&c));
    // The texts are copied back only after the call has returned. If it throws, the caller's three
    // strings keep their old contents.
    first = com::BstrToWide(a);
    second = com::BstrToWide(b);
    third = com::BstrToWide(c);
    return result;
}

// The object exists from the first call on but has no window until Create is called on it; until
// then Write drops its messages silently.
CDWindowslog& WindowsLog() {
    static CDWindowslog log;
    return log;
}

// Built at first use like the log; before Create, GetDirectory answers an empty text.
CDKynPath& KynPath() {
    static CDKynPath path;
    return path;
}
