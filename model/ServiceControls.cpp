#include "model/ServiceControls.h"

#include "model/ServiceDispids.h"
#include "platform/com/Variant.h"

using com::Variant;

bool ServiceControl::Create(win::HWND parent, win::UINT id, bool visible) {
    return CreateControl(clsid_, parent, id, win::RECT{}, visible);
}

// ---- CDSRV ----

int CDSRV::Open() { return CallInt(srv_dispid::OPEN); }
int CDSRV::Close() { return CallInt(srv_dispid::CLOSE); }
int CDSRV::GetChannelCount() { return CallInt(srv_dispid::CHANNEL_COUNT); }
float CDSRV::GetChannelFloat1(int channel) {
    return static_cast<float>(CallReal(srv_dispid::CHANNEL_FLOAT1, channel));
}
float CDSRV::GetChannelFloat2(int channel) {
    return static_cast<float>(CallReal(srv_dispid::CHANNEL_FLOAT2, channel));
}
std::wstring CDSRV::GetChannelName(int channel) { return CallText(srv_dispid::CHANNEL_NAME, channel); }
std::wstring CDSRV::GetChannelText(int channel) { return CallText(srv_dispid::CHANNEL_TEXT, channel); }
int CDSRV::GetGroupKey1(int channel) { return CallInt(srv_dispid::GROUP_KEY1, channel); }
int CDSRV::GetGroupKey2(int channel) { return CallInt(srv_dispid::GROUP_KEY2, channel); }
int CDSRV::GetChannelInt(int channel) { return CallInt(srv_dispid::CHANNEL_INT, channel); }
int CDSRV::GetChannelId(int channel, std::int32_t* id) {
    return CallInt(srv_dispid::CHANNEL_ID, channel, Variant::ByRef(id));
}
std::wstring CDSRV::GetPropertiesText(int channel) { return CallText(srv_dispid::PROPERTIES_TEXT, channel); }
int CDSRV::Watchdog(int value) { return CallInt(srv_dispid::WATCHDOG, value); }
double CDSRV::GetChannelValue(int channel) { return CallReal(srv_dispid::CHANNEL_VALUE, channel); }
int CDSRV::ReadBlock(int channel, int count, double threshold, int mode, std::int32_t bufferHandle) {
    return CallInt(srv_dispid::READ_BLOCK, channel, count, threshold, mode, bufferHandle);
}
int CDSRV::GetComponentState() { return CallInt(srv_dispid::COMPONENT_STATE); }
int CDSRV::GetInstanceNumber() { return CallInt(srv_dispid::INSTANCE_NUMBER); }

// ---- CDUnit ----

int CDUnit::Reset() { return CallInt(unit_dispid::RESET); }
int CDUnit::ReadData(std::int32_t* first, std::int32_t bufferHandle, std::int32_t* last) {
    return CallInt(unit_dispid::READ_DATA, Variant::ByRef(first), bufferHandle, Variant::ByRef(last));
}
int CDUnit::SetConfiguration(const std::wstring& name) { return CallInt(unit_dispid::DISPID_KYN_UNIT_CONFIG, name); }
int CDUnit::SetParam(int number, double value) {
    return CallInt(unit_dispid::DISPID_KYN_UNIT_SET_PARAM, number, value);
}
int CDUnit::SetServiceMode(std::int16_t flag) { return CallInt(unit_dispid::DISPID_KYN_UNIT_SERVICE_MODE, flag); }
int CDUnit::SetNamedParam(int number, const std::wstring& text, double value) {
    return CallInt(unit_dispid::DISPID_KYN_UNIT_SET_NAMED, number, text, value);
}

// ---- CDUnitCln ----

int CDUnitCln::SetConfiguration(const std::wstring& name) { return CallInt(unitcln_dispid::CONFIG, name); }
int CDUnitCln::Reset() { return CallInt(unitcln_dispid::RESET); }
int CDUnitCln::SetServiceMode(std::int16_t flag) { return CallInt(unitcln_dispid::SERVICE_MODE, flag); }
int CDUnitCln::ReadData(std::int32_t exchangeBufferHandle) {
    return CallInt(unitcln_dispid::READ_DATA, exchangeBufferHandle);
}
int CDUnitCln::SetText(int number, const std::wstring& text) { return CallInt(unitcln_dispid::SET_TEXT, number, text); }
int CDUnitCln::SetParam(int number, int value) { return CallInt(unitcln_dispid::SET_PARAM, number, value); }
int CDUnitCln::ReadRecord(std::uint32_t* value) { return CallInt(unitcln_dispid::READ_RECORD, Variant::ByRef(value)); }

// ---- CDWindowslog ----

void CDWindowslog::Write(int level, std::uint32_t code, const std::wstring& text) {
    if (!GetSafeHwnd()) return;
    Invoke(log_dispid::WRITE, level, static_cast<std::int32_t>(code), text);
}

// ---- CDKynPath ----

std::wstring CDKynPath::GetDirectory(const std::wstring& name) {
    com::Bstr text = com::WideToBstr(name);
    return CallText(path_dispid::DIRECTORY, Variant::ByRef(&text));
}

std::wstring CDKynPath::SaveAs(std::wstring& first, std::wstring& second, std::wstring& third) {
    com::Bstr a = com::WideToBstr(first), b = com::WideToBstr(second), c = com::WideToBstr(third);
    std::wstring result = CallText(path_dispid::SAVE_AS, Variant::ByRef(&a), Variant::ByRef(&b), Variant::ByRef(&c));
    first = com::BstrToWide(a);
    second = com::BstrToWide(b);
    third = com::BstrToWide(c);
    return result;
}

CDWindowslog& WindowsLog() {
    static CDWindowslog log;
    return log;
}

CDKynPath& KynPath() {
    static CDKynPath path;
    return path;
}
