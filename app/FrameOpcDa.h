// The OPC DA client as the main frame uses it: the run control's OPC DA start and stop, the
// handler of WM_OPC_DA_VALUE and the components' write requests. The settings of the OPC input
// components are read here, on the user-interface thread that owns the components, before the
// client's start thread runs.
#pragma once

#include <memory>

#include "app/FrameParts.h"
#include "app/PartsNotBuilt.h"
#include "opc/OpcDaClient.h"

// Collects the OPC settings of the placed OPC input components, in component-table order. Of
// two twins only the operate instance is taken: it is the one that shows and hands on values.
std::vector<OpcComponentSettings> CollectOpcDaSettings();

// What the frame asks of the OPC DA client; the OPC UA side, the parameters, the unit registry
// and the executable builder are not built here and answer as their stand-in does.
class FrameRunControl : public RunControlNotBuilt {
public:
    FrameRunControl();
    ~FrameRunControl() override;

    void StopOpcDaThreads() override;
    void StartOpcDa() override;
    void WriteOpcDaValue(const com::Variant& value, std::uint8_t quality, const std::wstring& servers,
                         const std::wstring& tags, const std::wstring& hosts) override;

    OpcDaClient& Client() { return *m_client; }

private:
    std::unique_ptr<OpcDaClient> m_client;
};

// The frame's messages that belong to the OPC DA client.
class FrameMessageHandlers : public HandlersNotBuilt {
public:
    explicit FrameMessageHandlers(FrameRunControl& run) : m_run(run) {}
    win::LRESULT OnMessage(win::UINT msg, win::WPARAM wParam, win::LPARAM lParam) override;

private:
    FrameRunControl& m_run;
};
