/*
 * Creates the hidden service controls on the frame's window and ties unit ids to the model's
 * controls and entry lists. CreateLogAndPathService has to run first, because CreateServerAndUnits
 * reports its failures through the log made there. A missing path service only costs the folders,
 * whereas a missing server or unit makes the creation fail. The per-unit functions work on the
 * controls held by the model.
 */
#include "app/ServiceStartup.h"

#include "model/CCommon.h"
#include "model/ServiceControls.h"
#include "platform/com/ComError.h"
#include "platform/com/ControlHost.h"
#include "platform/services/ServiceClasses.h"
#include "res/StringIds.h"
#include "res/Strings.h"

const std::array<win::UINT, 8> kUnitCreationOrder = {
    IDC_KYN_FILTER_UNIT, IDC_KYN_FORMULA_UNIT, IDC_KYN_WATTMETER, IDC_KYN_VOLTMETER_DC,
    IDC_KYN_VIBRO_UNIT,  IDC_KYN_VOLTMETER_AC, IDC_KYN_SYNC_UNIT, IDC_KYN_SPECTR_UNIT,
};

namespace {

constexpr win::UINT kNoControlId = 0;
// The module names start with a space because CreationError appends them directly to the message
// text.
constexpr wchar_t kPathServiceModule[] = L" KynPath.ocx";
constexpr wchar_t kServerModule[] = L" SRV.ocx";
constexpr wchar_t kUnitModule[] = L" Unit.ocx";

// The model's pointers are dereferenced unchecked, so they must be set before the call. The
// default branch stands for the sync unit: a new unit id without its own case would end up there.
ServiceControl& UnitControl(win::UINT unitId)
{
    CCommon& common = Common();
    switch (unitId) {
    case IDC_KYN_FILTER_UNIT: return *common.m_pFilterUnit;
    case IDC_KYN_FORMULA_UNIT: return *common.m_pFormulaUnit;
    case IDC_KYN_SPECTR_UNIT: return *common.m_pSpectrUnit;
    case IDC_KYN_VIBRO_UNIT: return *common.m_pVibroUnit;
    case IDC_KYN_VOLTMETER_AC: return *common.m_pVoltmeterAC;
    case IDC_KYN_VOLTMETER_DC: return *common.m_pVoltmeterDC;
    case IDC_KYN_WATTMETER: return *common.m_pWattMeter;
    default: return *common.m_pSyncUnit;
    }
}

std::wstring CreationError(const wchar_t* module)
{
    return LoadResString(IDS_CANNOT_CREATE_ACTIVEX) + module;
}

// Asks the path service, so it runs only after that control has been created.
void ReadFolders()
{
    CCommon& common = Common();
    common.m_strScadaDir = GetDirectoryByName(services::kDirScada);
    common.m_strInstallDir = GetDirectoryByName(services::kInstallLocation);
    common.m_strScadaDir2 = GetDirectoryByName(services::kDirScada);
    common.m_strConfigDir = GetDirectoryByName(services::kDirConfig);
}

} // namespace

void WriteLog(int level, std::uint32_t code, const std::wstring& text)
{
    // Only COM errors are swallowed, which lets error paths log without a second failure of that
    // kind; other exceptions still reach the caller.
    try {
        WindowsLog().Write(level, code, text);
    } catch (const com::ComError&) {
        // A log that refuses a line has nowhere to report it.
    }
}

std::wstring GetDirectoryByName(const std::wstring& name)
{
    return KynPath().GetDirectory(name);
}

void CreateLogAndPathService(win::HWND frame)
{
    // The result is not checked: the start goes on without a log.
    WindowsLog().Create(frame, kNoControlId);
    // Installed once the log has been created, since the reporter writes to it. A failure of event
    // 5 is logged as "event 5: " and the reason.
    com::SetEventFailureReporter([](com::DISPID dispid, const std::wstring& reason) {
        WriteLog(kLogError, kLogProgramError, L"event " + std::to_wstring(dispid) + L": " + reason);
    });
    if (KynPath().Create(frame, kNoControlId, true))
        ReadFolders();
    else
        WriteLog(kLogWarning, kLogProgramError, CreationError(kPathServiceModule));
}

bool CreateServerAndUnits(win::HWND frame)
{
    CDSRV& server = *Common().m_pServer;
    if (!server.Create(frame, IDC_KYN_SERVER)) {
        WriteLog(kLogError, kLogProgramError, CreationError(kServerModule));
        return false;
    }
    // The server is opened before the first unit is created.
    server.Open();
    for (const win::UINT unitId : kUnitCreationOrder) {
        if (!UnitControl(unitId).Create(frame, unitId)) {
            WriteLog(kLogError, kLogProgramError, CreationError(kUnitModule));
            // Nothing is rolled back here. If the wattmeter fails, the server and the filter and
            // formula units remain, and the five units after it are not tried.
            return false;
        }
    }
    return true;
}

// Unknown ids answer false just as the filter and formula units do, so a loop guarded by this
// function passes them over.
bool HasUnitEntries(win::UINT unitId)
{
    const CCommon& common = Common();
    switch (unitId) {
    case IDC_KYN_VOLTMETER_DC: return !common.m_VoltmeterDCEntries.empty();
    case IDC_KYN_VOLTMETER_AC: return !common.m_VoltmeterACEntries.empty();
    case IDC_KYN_WATTMETER: return !common.m_WattMeterEntries.empty();
    case IDC_KYN_VIBRO_UNIT: return !common.m_VibrometerEntries.empty();
    case IDC_KYN_SYNC_UNIT: return !common.m_SyncEntries.empty();
    case IDC_KYN_SPECTR_UNIT: return !common.m_SpectrumEntries.empty();
    default: return false;
    }
}

// Does not look at the unit's entries itself. Ids without a case are ignored, the filter and
// formula units among them.
void StopUnit(win::UINT unitId)
{
    CCommon& common = Common();
    switch (unitId) {
    case IDC_KYN_VOLTMETER_DC: common.m_pVoltmeterDC->Reset(); break;
    case IDC_KYN_VOLTMETER_AC: common.m_pVoltmeterAC->Reset(); break;
    case IDC_KYN_WATTMETER: common.m_pWattMeter->Reset(); break;
    case IDC_KYN_VIBRO_UNIT: common.m_pVibroUnit->Reset(); break;
    case IDC_KYN_SYNC_UNIT: common.m_pSyncUnit->Reset(); break;
    case IDC_KYN_SPECTR_UNIT: common.m_pSpectrUnit->Reset(); break;
    default: break;
    }
}
