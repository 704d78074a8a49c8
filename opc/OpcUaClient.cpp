/*
 * Finds the server node behind each dotted tag name, subscribes to it and carries values both
 * ways. The worker thread calls Serve on one connection after another; a data change goes through
 * OnDataChange, and a status change through ReportAllTags, to ForwardValue and the callback. Other
 * threads queue writes under a lock and read status and resolved flags. The maps of connections
 * and tags have no lock, so nodes must be added before StartThread.
 */
#include "opc/OpcUaClient.h"

#include <sstream>

#include "opc/Cp1251.h"
#include "opc/OpcDebug.h"
#include "opc/OpcUaValues.h"
#include "platform/com/Utf8.h"

namespace {

const UaConnectionSettings kConnectionSettings;
const UaSubscriptionSettings kSubscriptionSettings;

}  // namespace

// ---- OpcUaTag ----

OpcUaTag::OpcUaTag(std::wstring name) : name_(std::move(name)), browsePath_(SplitBrowsePath(name_)) {}

// Split as a stream read up to each ".": no empty element after a trailing dot.
std::vector<std::wstring> OpcUaTag::SplitBrowsePath(const std::wstring& name) {
    // An empty path makes ResolveTag return at once, so such a tag stays unresolved.
    if (WideToCp1251(name).empty()) return {};
    std::vector<std::wstring> path;
    std::wistringstream in(name);
    // "a.b." gives {"a", "b"}, but "a..b" gives {"a", "", "b"}, and FindChild matches no child to
    // an empty element.
    std::wstring element;
    while (std::getline(in, element, L'.')) path.push_back(element);
    return path;
}

UaNodeId OpcUaTag::NodeId() const {
    std::lock_guard guard(lock_);
    return node_;
}

UaValue OpcUaTag::StoredValue() const {
    std::lock_guard guard(lock_);
    return stored_;
}

// The flag is set last, once node and value are in place; a null node leaves the tag unresolved.
void OpcUaTag::SetResolved(UaNodeId node, UaValue value) {
    std::lock_guard guard(lock_);
    node_ = std::move(node);
    stored_ = std::move(value);
    resolved_ = !node_.IsNull();
}

// The stored value is kept, so ReportAllTags still has something to send while the tag is
// unresolved.
void OpcUaTag::Unresolve() {
    std::lock_guard guard(lock_);
    node_ = {};
    resolved_ = false;
    monitoredItemId_ = 0;
}

// ---- OpcUaConnection ----

OpcUaConnection::OpcUaConnection(OpcUaConnectionKey key) : key_(std::move(key)) {}

// Runs while the session and the tags still exist, so the subscription can be removed first.
OpcUaConnection::~OpcUaConnection() { Disconnect(); }

std::string OpcUaConnection::EndpointUrl() const {
    return "opc.tcp://" + WideToCp1251(key_.first) + ":" + std::to_string(key_.second);
}

const OpcUaTag* OpcUaConnection::FindTag(const std::wstring& name) const {
    const auto it = tags_.find(name);
    return it == tags_.end() ? nullptr : it->second.get();
}

void OpcUaConnection::AddTag(const std::wstring& name) {
    if (!tags_.count(name)) tags_.emplace(name, std::make_unique<OpcUaTag>(name));
}

void OpcUaConnection::SetCallback(OpcUaValueCallback callback) {
    if (!callback_) callback_ = std::move(callback);
}

// Connect comes first because the other steps need a session. It does not set the connected status
// itself; the clock read in KeepAlive does.
void OpcUaConnection::Serve() {
    if (status_ != kUaStatusConnected) Connect();
    KeepAlive();
    FlushWrites();
    Publish();
}

void OpcUaConnection::Connect() {
    // After a loss the session can still be open, so it is closed before a new one is made.
    Disconnect();
    const std::wstring url = Cp1251ToWide(EndpointUrl());
    if (!session_.Connect(EndpointUrl(), kConnectionSettings)) {
        OpcDebugLine(L"Cannot connect to OPC UA server: " + url + L"\n");
        return;
    }
    // Node ids are looked up afresh for each session. A tag that is not found now stays unresolved
    // until the next Connect.
    for (auto& [name, tag] : tags_) {
        tag->Unresolve();
        ResolveTag(*tag);
    }
    browsed_.clear();
    // Must follow the resolving, because AddMonitoredItem skips unresolved tags.
    CreateSubscription();
    OpcDebugLine(L"Successful connect to OPC UA server: " + url + L"\n");
}

void OpcUaConnection::Disconnect() {
    if (!session_.IsConnected()) return;
    if (subscriptionId_ != 0) session_.RemoveSubscription(subscriptionId_);
    subscriptionId_ = 0;
    session_.Disconnect();
    // The item ids belonged to the subscription just given up and must not match items of the next
    // one.
    for (auto& [name, tag] : tags_) tag->SetMonitoredItemId(0);
    OpcDebugLine(L"Disconnect from OPC UA server: " + Cp1251ToWide(EndpointUrl()) + L"\n");
}

// Walks down one level per element: "Line.Pump" looks for Line under the Objects folder, then for
// Pump under Line. Any failure leaves the tag unresolved, so it is neither monitored nor written.
void OpcUaConnection::ResolveTag(OpcUaTag& tag) {
    if (tag.BrowsePath().empty() || !session_.IsConnected()) return;
    UaNodeId current = UaSession::ObjectsFolder();
    for (const std::wstring& element : tag.BrowsePath()) {
        const auto child = FindChild(current, element);
        if (!child) return;
        current = *child;
    }
    // The type read here later decides what WriteValue converts to.
    const auto value = session_.ReadValue(current);
    if (!value || value->type == UaType::None || value->type == UaType::Other) return;
    tag.SetResolved(current, *value);
}

// The wire carries UTF-8; servers that put Windows-1251 bytes in their names still match.
std::optional<UaNodeId> OpcUaConnection::FindChild(const UaNodeId& parent, const std::wstring& element) {
    // Tags with a common prefix browse each shared parent once. A failed browse is not cached, so
    // the next tag tries it again.
    auto cached = browsed_.find(parent.text);
    if (cached == browsed_.end()) {
        auto children = session_.Browse(parent);
        if (!children) return std::nullopt;
        cached = browsed_.emplace(parent.text, std::move(*children)).first;
    }
    const std::vector<UaReference>& children = cached->second;
    // All children are compared with the UTF-8 form before any is compared with the Windows-1251
    // form.
    for (const std::string& name : {com::WideToUtf8(element), WideToCp1251(element)}) {
        for (const UaReference& child : children)
            if (!name.empty() && child.browseName == name) return child.node;
    }
    return std::nullopt;
}

void OpcUaConnection::CreateSubscription() {
    if (!session_.IsConnected()) return;
    const auto id = session_.CreateSubscription(
        kSubscriptionSettings, [this](std::uint32_t item, const UaValue& value) { OnDataChange(item, value); });
    if (!id) {
        MarkLost();
        return;
    }
    subscriptionId_ = *id;
    // OnDataChange finds a tag only by its item id, so the ids are stored before publishing.
    for (auto& [name, tag] : tags_) AddMonitoredItem(*tag);
    session_.Publish();
}

void OpcUaConnection::AddMonitoredItem(OpcUaTag& tag) {
    if (!tag.IsResolved()) return;
    if (const auto id = session_.AddMonitoredItem(subscriptionId_, tag.NodeId())) tag.SetMonitoredItemId(*id);
}

void OpcUaConnection::KeepAlive() {
    if (!session_.IsConnected()) return;
    if (session_.ReadServerTime()) SetStatus(kUaStatusConnected);
    else MarkLost();
}

// The status is stored before the report, because the receiver asks for it inside the callback to
// work out the quality.
void OpcUaConnection::MarkLost() {
    if (status_ == kUaStatusLost) return;
    status_ = kUaStatusLost;
    ReportAllTags();
}

// Going from -1 to 1 reports every tag; the next good clock read finds 1 already set and reports
// nothing.
void OpcUaConnection::SetStatus(std::int32_t status) {
    if (status_ == status) return;
    status_ = status;
    ReportAllTags();
}

// Sends the value kept from the last resolving, not a fresh read.
void OpcUaConnection::ReportAllTags() {
    if (!callback_) return;
    for (auto& [name, tag] : tags_) callback_({key_.first, key_.second, name}, tag->StoredValue());
}

void OpcUaConnection::Publish() { session_.Publish(); }

void OpcUaConnection::QueueWrite(const std::wstring& node, const com::Variant& value) {
    std::lock_guard guard(writeLock_);
    // Dereferenced on the caller's thread, because storage behind a by-reference value may be gone
    // when the worker converts it.
    writeQueue_[node] = value.Dereference();
}

void OpcUaConnection::FlushWrites() {
    std::map<std::wstring, com::Variant> writes;
    {
        std::lock_guard guard(writeLock_);
        // Swapping keeps the lock short, so callers never wait for the network. The writes go out
        // in order of node name, not in the order queued.
        writes.swap(writeQueue_);
    }
    for (const auto& [node, value] : writes) WriteValue(node, value);
}

// A write that cannot be sent is dropped, not kept for the next connection.
void OpcUaConnection::WriteValue(const std::wstring& node, const com::Variant& value) {
    if (status_ == kUaStatusLost || !session_.IsConnected()) {
        OpcDebugLine(L"OPC UA write to " + node + L" dropped: not connected to " + Cp1251ToWide(EndpointUrl()) + L"\n");
        return;
    }
    const auto it = tags_.find(node);
    if (it == tags_.end() || !it->second->IsResolved()) return;
    const OpcUaTag& tag = *it->second;
    std::wstring whyNot;
    const auto converted = VariantToUa(value, tag.StoredValue().type, whyNot);
    if (!converted) {
        OpcDebugLine(L"OPC UA write to " + node + L" not sent: " + whyNot + L"\n");
        return;
    }
    session_.Write(tag.NodeId(), *converted);
}

void OpcUaConnection::OnDataChange(std::uint32_t monitoredItemId, const UaValue& value) {
    for (auto& [name, tag] : tags_) {
        if (tag->MonitoredItemId() != monitoredItemId) continue;
        if (callback_) callback_({key_.first, key_.second, name}, value);
        return;
    }
}

// ---- COPCUAWork ----

COPCUAWork::COPCUAWork(const std::vector<OpcUaNodeKey>& nodes) { AddNodes(nodes); }

COPCUAWork::~COPCUAWork() {
    // The worker walks the connections, so it must have ended before they are destroyed.
    StopThread();
    connections_.clear();
}

void COPCUAWork::AddNodes(const std::vector<OpcUaNodeKey>& nodes) {
    for (const OpcUaNodeKey& node : nodes) {
        // The lookup creates an empty pointer for a new server, filled just below; nodes with the
        // same host and port share one connection.
        auto& connection = connections_[ConnectionKeyOf(node)];
        if (!connection) {
            connection = std::make_unique<OpcUaConnection>(ConnectionKeyOf(node));
            // Goes through ForwardValue, which reads callback_ at each call, so the owner may set
            // it after construction.
            connection->SetCallback([this](const OpcUaNodeKey& key, const UaValue& value) { ForwardValue(key, value); });
        }
        connection->AddTag(node.node);
    }
}

void COPCUAWork::SetCallback(OpcUaValueCallback callback) {
    if (!callback_) callback_ = std::move(callback);
}

void COPCUAWork::StartThread() {
    // Assigning to a thread that is still joinable would end the program.
    if (running_ || thread_.joinable()) return;
    running_ = true;
    thread_ = std::thread([this] { Run(); });
}

void COPCUAWork::StopThread() {
    {
        // Without the lock, the flag could change between the worker's check and its sleep, and
        // the wake-up would be lost.
        std::lock_guard guard(waitLock_);
        running_ = false;
    }
    wake_.notify_all();
    // Must not be reached from the value callback, where the worker would be joining itself.
    if (thread_.joinable()) thread_.join();
}

void COPCUAWork::Run() {
    while (running_) {
        for (auto& [key, connection] : connections_) {
            if (!running_) break;
            connection->Serve();
        }
        // The wait starts after the pass, so a pass of 300 ms makes the period about 400 ms.
        std::unique_lock lock(waitLock_);
        wake_.wait_for(lock, kPassInterval, [this] { return !running_; });
    }
}

void COPCUAWork::QueueWrite(const OpcUaConnectionKey& key, const std::wstring& node, const com::Variant& value) {
    const auto it = connections_.find(key);
    if (it != connections_.end()) it->second->QueueWrite(node, value);
}

bool COPCUAWork::IsTagResolved(const OpcUaConnectionKey& key, const std::wstring& node) const {
    const auto it = connections_.find(key);
    if (it == connections_.end()) return false;
    const OpcUaTag* tag = it->second->FindTag(node);
    return tag && tag->IsResolved();
}

std::int32_t COPCUAWork::GetConnectionStatus(const OpcUaConnectionKey& key) const {
    const auto it = connections_.find(key);
    return it == connections_.end() ? kUaStatusLost : it->second->Status();
}

void COPCUAWork::ForwardValue(const OpcUaNodeKey& node, const UaValue& value) {
    if (callback_) callback_(node, value);
}
