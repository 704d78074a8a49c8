/*
 * Carries one on/off flag to two kinds of receivers. The window messages are posted, so component
 * windows handle them later from their message queue, while the units are called directly before
 * SwitchServiceMode returns.
 */
#include "views/ServiceMode.h"

#include "model/CCommon.h"
#include "model/ServiceControls.h"
#include "platform/com/ComError.h"
#include "platform/win/Messages.h"

namespace {

// Each call is guarded on its own, so a COM error from one unit does not keep the next from being
// switched.
template <class Unit>
void SwitchUnit(Unit* unit, bool on) {
    // A unit that refuses the service mode goes on measuring as before.
    if (unit) com::IgnoringComErrors([&] { unit->SetServiceMode(on ? 1 : 0); });
}

}  // namespace

void SwitchServiceMode(bool on) {
    CCommon& common = Common();
    const win::WPARAM flag = on ? 1 : 0;
    for (const ComponentRecord& record : common.m_Components) {
        if (CCommon::IsControlAlive(record.m_pControl))
            win::PostMessage(record.m_pControl->GetSafeHwnd(), win::WM_KYN_SERVICE_MODE, flag, flag);
    }
    // Units 33993, 33995, 33994, 33998, 33997, 33992, 33991; the watt meter (33990) takes no part.
    SwitchUnit(common.m_pVoltmeterAC.get(), on);
    SwitchUnit(common.m_pVoltmeterDC.get(), on);
    SwitchUnit(common.m_pVibroUnit.get(), on);
    SwitchUnit(common.m_pFilterUnit.get(), on);
    SwitchUnit(common.m_pFormulaUnit.get(), on);
    SwitchUnit(common.m_pSyncUnit.get(), on);
    SwitchUnit(common.m_pSpectrUnit.get(), on);
}
