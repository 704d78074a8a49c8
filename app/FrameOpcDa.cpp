/*
 * Carries OPC DA settings out of the component table into the client and brings item values back
 * to the components. A start reads the settings on the calling thread and hands the finished list
 * to the client. Values return as posted window messages holding an item pointer and a generation
 * number, which the message handler passes on together with the client's current table, the
 * running flag and a lookup for the target component.
 */
#include "app/FrameOpcDa.h"

#include <atomic>

#include <wx/app.h>

#include "app/ServiceStartup.h"
#include "model/CCommon.h"
#include "model/ComponentDispids.h"
#include "model/ControlWindow.h"
#include "opc/OpcDaDelivery.h"
#include "platform/com/ControlHost.h"
#include "platform/win/Messages.h"

namespace {

// Read atomically because the client is handed this function and may call it outside the
// user-interface thread.
bool IsRunning() { return std::atomic_ref<std::uint8_t>(Common().m_bProjectRunning).load() != 0; }

OpcComponentSettings ReadSettings(ControlWindow& control) {
    using namespace dispid;
    OpcComponentSettings settings;
    settings.window = control.GetSafeHwnd();
    settings.hosts = control.GetProperty(DISPID_KYN_OPC_HOST).ToWString();
    settings.servers = control.GetProperty(DISPID_KYN_OPC_SERVER).ToWString();
    settings.tags = control.GetProperty(DISPID_KYN_OPC_TAG).ToWString();
    settings.alwaysWrite = control.GetProperty(DISPID_KYN_OPC_ALWAYS_WRITE).ToBool();
    return settings;
}

OpcDaEnvironment ProgramEnvironment() {
    OpcDaEnvironment env;
    // The log control lives on the user-interface thread.
    env.log = [](int level, std::uint32_t code, const std::wstring& text) {
        // The lambda captures the text by value, since it runs later, when the caller's string may
        // be gone. Without an application object the entry is dropped.
        if (wxTheApp) wxTheApp->CallAfter([level, code, text] { WriteLog(level, code, text); });
    };
    env.post = [](OpcItemRecord* item, std::uint64_t generation) {
        win::PostMessage(Common().m_hMainWnd, win::WM_OPC_DA_VALUE, reinterpret_cast<win::WPARAM>(item),
                         static_cast<win::LPARAM>(generation));
    };
    env.projectRunning = &IsRunning;
    return env;
}

// A window can be destroyed while a value for it is still queued, so the handle is checked before
// the control is looked up; null means there is no component to deliver to.
com::DispatchPtr LiveComponent(win::HWND window) {
    if (!win::IsWindow(window)) return nullptr;
    com::HostedControl* hosted = com::HostedControl::FromHandle(window);
    return hosted ? hosted->Dispatch() : nullptr;
}

}  // namespace

std::vector<OpcComponentSettings> CollectOpcDaSettings() {
    std::vector<OpcComponentSettings> settings;
    for (const ComponentRecord& record : Common().m_Components) {
        if (record.m_strProgID != kOpcInputProgId || !CCommon::IsControlAlive(record.m_pControl)) continue;
        // With a live twin, the record without m_bOperate is skipped, so a pair yields one entry;
        // a record whose twin is not alive is still taken.
        if (!record.m_bOperate && CCommon::IsControlAlive(record.m_pTwinControl)) continue;
        try {
            settings.push_back(ReadSettings(*record.m_pControl));
        } catch (const com::ComError&) {
            // A component that does not answer takes no part in the exchange.
        }
    }
    return settings;
}

FrameRunControl::FrameRunControl() : m_client(std::make_unique<OpcDaClient>(ProgramEnvironment())) {}

FrameRunControl::~FrameRunControl() = default;

void FrameRunControl::StopOpcDaThreads() { m_client->StopOpcDaThreads(); }

void FrameRunControl::StartOpcDa() { m_client->OpcDaStart(CollectOpcDaSettings()); }

void FrameRunControl::WriteOpcDaValue(const com::Variant& value, std::uint8_t quality, const std::wstring& servers,
                                      const std::wstring& tags, const std::wstring& hosts) {
    OnOpcDaWrite(m_client->Table().get(), value, quality, servers, tags, hosts);
}

win::LRESULT FrameMessageHandlers::OnMessage(win::UINT msg, win::WPARAM wParam, win::LPARAM lParam) {
    if (msg == win::WM_OPC_DA_VALUE)
        OnOpcItemValue(m_run.Client().Table().get(), reinterpret_cast<OpcItemRecord*>(wParam),
                       static_cast<std::uint64_t>(lParam), IsRunning(), &LiveComponent);
    return 0;
}
