/*
 * Moves values from the OPC UA worker thread to the component windows and write requests the other
 * way. onNodeChange stores a value in its entry and posts a message; OnOpcUaNodeValue then reads
 * the entry, so after several quick changes each message delivers the newest value. The entries
 * and their generation are shared under lock_. The client pointer has no lock, so it is set before
 * the thread starts and cleared only after the thread is joined.
 */
#include "opc/OpcUaFrameClient.h"

#include <algorithm>
#include <optional>

#include "model/CCommon.h"
#include "model/ComponentDispids.h"
#include "model/ControlWindow.h"
#include "opc/OpcDebug.h"
#include "opc/OpcUaValues.h"
#include "platform/com/ControlHost.h"

namespace {

struct NodeSettings {
    std::wstring host;
    // Signed, so that zero and negative ports can be refused before the cast to unsigned.
    std::int32_t port = 0;
    std::wstring node;
};

// One property that fails with a COM error is enough to leave the whole component out.
std::optional<NodeSettings> ReadNodeSettings(const ControlWindow& control) {
    try {
        return NodeSettings{control.GetProperty(dispid::DISPID_KYN_UA_HOST).ToWString(),
                            control.GetProperty(dispid::DISPID_KYN_UA_PORT).ToI4(),
                            control.GetProperty(dispid::DISPID_KYN_UA_NODE).ToWString()};
    } catch (const com::ComError&) {
        return std::nullopt;
    }
}

}  // namespace

OpcUaFrameClient::OpcUaFrameClient(win::HWND mainWindow) : mainWindow_(mainWindow) {}

// Members declared after client_ are destroyed before it, so the worker must be stopped here,
// while the entries and the lock it uses still exist.
OpcUaFrameClient::~OpcUaFrameClient() { DeleteOpcUaClient(); }

void OpcUaFrameClient::StartOpcUaClient(const CCommon& common) {
    // The old worker has to end before the entries are rebuilt, or it could fill the new table.
    DeleteOpcUaClient();
    const std::vector<OpcUaNodeKey> nodes = CollectOpcUaNodes(common);
    client_ = std::make_unique<COPCUAWork>(nodes);
    // Set before the thread starts, since the worker reads the callback without a lock.
    client_->SetCallback([this](const OpcUaNodeKey& node, const UaValue& value) { onNodeChange(node, value); });
    client_->StartThread();
}

void OpcUaFrameClient::DeleteOpcUaClient() {
    if (!client_) return;
    client_->StopThread();
    client_.reset();
}

// The table is built outside the lock and swapped in at the end. Two components on one node give
// two entries and two equal keys, which the client merges into one tag.
std::vector<OpcUaNodeKey> OpcUaFrameClient::CollectOpcUaNodes(const CCommon& common) {
    std::vector<OpcUaNodeKey> nodes;
    std::vector<OpcUaNodeValue> entries;
    for (const ComponentRecord& record : common.m_Components) {
        const ControlWindow* control = record.m_pControl;
        if (!control || !win::IsWindow(control->GetSafeHwnd()) || record.m_strProgID != kOpcUaNodeProgId) continue;
        // Of two twins the operate instance, the one a running project shows, is served.
        if (!record.m_bOperate && record.m_pTwinControl) continue;
        const auto settings = ReadNodeSettings(*control);
        if (!settings || settings->host.empty() || settings->port <= 0 || settings->node.empty()) continue;
        const OpcUaNodeKey key{settings->host, static_cast<std::uint32_t>(settings->port), settings->node};
        nodes.push_back(key);
        entries.push_back({key, control->GetSafeHwnd(), com::Variant(), kUaQualityBad});
    }
    std::lock_guard guard(lock_);
    entries_ = std::move(entries);
    // Raised under the same lock as the swap: a message for index 2 of generation 4 is ignored
    // once the generation is 5, even if index 2 exists again.
    ++generation_;
    return nodes;
}

void OpcUaFrameClient::onNodeChange(const OpcUaNodeKey& node, const UaValue& value) {
    bool known = false;
    com::Variant converted = UaToVariant(value, known);
    OpcDebugLine(L"onNodeChange: opc.tcp://" + node.host + L":" + std::to_wstring(node.port) + L" - " + node.node +
                 L" to " + UaValueText(value) + L"\n");
    if (!client_) return;
    const OpcUaConnectionKey connection = ConnectionKeyOf(node);
    // Good needs a connection not marked lost, a resolved tag and a convertible type. A Double
    // reported for a lost connection is still stored, but with quality 0.
    const bool good = client_->GetConnectionStatus(connection) != kUaStatusLost &&
                      client_->IsTagResolved(connection, node.node) && known;
    std::uint32_t generation = 0;
    std::size_t index = 0;
    {
        std::lock_guard guard(lock_);
        // Of several components on one node, the first is served.
        auto it = std::find_if(entries_.begin(), entries_.end(), [&](const OpcUaNodeValue& e) { return e.key == node; });
        if (it == entries_.end()) return;
        it->value = std::move(converted);
        it->quality = good ? kUaQualityGood : kUaQualityBad;
        index = static_cast<std::size_t>(it - entries_.begin());
        generation = generation_;
    }
    // Posted rather than sent, so the worker never waits for the window's thread, which may itself
    // be waiting in StopThread for the worker to end.
    win::PostMessage(mainWindow_, win::WM_OPC_UA_VALUE, index, generation);
}

void OpcUaFrameClient::OnOpcUaNodeValue(win::WPARAM wParam, win::LPARAM lParam) {
    win::HWND window;
    com::Variant value;
    std::uint8_t quality = 0;
    {
        std::lock_guard guard(lock_);
        if (static_cast<std::uint32_t>(lParam) != generation_ || wParam >= entries_.size()) return;
        const OpcUaNodeValue& entry = entries_[wParam];
        window = entry.window;
        value = entry.value;
        // Both qualities in use, 192 and 0, fit in one byte.
        quality = static_cast<std::uint8_t>(entry.quality);
    }
    // The component may have gone since the entries were collected, so its window is looked up
    // again.
    com::HostedControl* control = com::HostedControl::FromHandle(window);
    if (!control || !win::IsWindow(window)) return;
    // Passed by reference to the local copy, which outlives the call. With the lock free, the
    // component may call back into this class, for example Entries, without a deadlock.
    std::vector<com::Variant> args{com::Variant::ByRef(&value), com::Variant(quality)};
    try {
        com::CallMethodArgs(control->Dispatch(), dispid::DISPID_KYN_DATA, args);
    } catch (const com::ComError&) {
        // The component's answer is not used.
    }
}

void OpcUaFrameClient::WriteOpcUaValue(const com::Variant& value, std::uint8_t, const std::wstring& host,
                                       std::uint32_t port, const std::wstring& node) {
    if (!client_) {
        OpcDebugLine(L"OPC UA write to " + node + L" dropped: no project runs\n");
        return;
    }
    // Returns before anything is sent; the caller gets no result of the write.
    client_->QueueWrite({host, port}, node, value);
}

std::vector<OpcUaNodeValue> OpcUaFrameClient::Entries() const {
    std::lock_guard guard(lock_);
    return entries_;
}
