// The main frame's side of the OPC UA client: the node value entries of the placed
// "KYN.OpcUaNode.1" components, the client made from them at each start of a run, the value
// callback that fills an entry on the client's thread and posts WM_OPC_UA_VALUE, the delivery of
// that message to the component on the user-interface thread, and the write requests of the
// components.
//
// A posted message carries the entry's index and the table's generation; a message from before
// the last rebuild is ignored. An entry's value is copied under the lock and handed to the
// component without it.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "opc/OpcUaClient.h"
#include "platform/com/Variant.h"
#include "platform/win/Messages.h"
#include "platform/win/Win.h"

class CCommon;

inline constexpr const wchar_t* kOpcUaNodeProgId = L"KYN.OpcUaNode.1";
inline constexpr std::uint16_t kUaQualityGood = 192;
inline constexpr std::uint16_t kUaQualityBad = 0;

struct OpcUaNodeValue {
    OpcUaNodeKey key;
    win::HWND window;
    com::Variant value;
    std::uint16_t quality = kUaQualityBad;
};

class OpcUaFrameClient {
public:
    // Messages go to the main window.
    explicit OpcUaFrameClient(win::HWND mainWindow);
    ~OpcUaFrameClient();

    // Replaces the client with one for the components of the table and starts it.
    void StartOpcUaClient(const CCommon& common);
    // Stops the client's thread and deletes it.
    void DeleteOpcUaClient();
    bool HasClient() const { return client_ != nullptr; }

    // Refills the entries from the table; the keys of the nodes to serve.
    std::vector<OpcUaNodeKey> CollectOpcUaNodes(const CCommon& common);
    // The client's value callback, on its thread.
    void onNodeChange(const OpcUaNodeKey& node, const UaValue& value);
    // WM_OPC_UA_VALUE.
    void OnOpcUaNodeValue(win::WPARAM wParam, win::LPARAM lParam);
    // Queued on the client; dropped without one. The quality is not used.
    void WriteOpcUaValue(const com::Variant& value, std::uint8_t quality, const std::wstring& host, std::uint32_t port,
                         const std::wstring& node);

    // A copy of the entries, for whoever shows or checks them.
    std::vector<OpcUaNodeValue> Entries() const;

private:
    win::HWND mainWindow_;
    std::unique_ptr<COPCUAWork> client_;
    mutable std::mutex lock_;
    std::vector<OpcUaNodeValue> entries_;
    std::uint32_t generation_ = 0;
};
