/*
 * Wraps one open62541 client per session and converts between the library's types and the
 * program's own. Calls that name a node parse its text id for the length of the call, and results
 * are copied out before the library's memory is cleared. Connect comes first; then a subscription
 * is created, items are added to it, and Publish is called repeatedly to take in their changes.
 * Those changes reach the session's single handler on the thread that runs the library. Without a
 * client, calls fail or do nothing.
 */
#include "opc/OpcUaAdapter.h"

#include <open62541/client.h>
#include <open62541/client_config_default.h>
#include <open62541/client_highlevel.h>
#include <open62541/client_subscriptions.h>
#include <open62541/plugin/log_stdout.h>

namespace {

// 63 sets the six lowest bits, one for each field a reference description can return.
constexpr UA_UInt32 kResultMaskAll = 63;
constexpr UA_UInt32 kServerCurrentTime = 2258;
constexpr UA_UInt32 kObjectsFolder = 85;

// Copies the bytes. The length is tested first because an empty library string may have a null
// data pointer.
std::string ToStdString(const UA_String& s) {
    return s.length ? std::string(reinterpret_cast<const char*>(s.data), s.length) : std::string();
}

// Borrows the string's bytes: the string must outlive the view, and the view must never be
// cleared, since the library would then free memory it does not own.
UA_String ViewOf(const std::string& s) {
    UA_String out;
    out.length = s.size();
    out.data = reinterpret_cast<UA_Byte*>(const_cast<char*>(s.data()));
    return out;
}

UaNodeId ToUaNodeId(const UA_NodeId& id) {
    // A null string makes the print call allocate the text, which is why it is cleared below on
    // success and failure alike. A failed print gives a null node id.
    UA_String text = UA_STRING_NULL;
    UaNodeId out;
    if (UA_NodeId_print(&id, &text) == UA_STATUSCODE_GOOD) out.text = ToStdString(text);
    UA_String_clear(&text);
    return out;
}

// Owns the parsed form of a node id for one call.
class ParsedNodeId {
public:
    explicit ParsedNodeId(const UaNodeId& node) {
        // Initialised before anything can fail, so the destructor always clears a valid id, even
        // when a null node skips the parse.
        UA_NodeId_init(&id_);
        ok_ = !node.IsNull() && UA_NodeId_parse(&id_, ViewOf(node.text)) == UA_STATUSCODE_GOOD;
    }
    ~ParsedNodeId() { UA_NodeId_clear(&id_); }
    ParsedNodeId(const ParsedNodeId&) = delete;
    ParsedNodeId& operator=(const ParsedNodeId&) = delete;
    bool ok() const { return ok_; }
    const UA_NodeId& id() const { return id_; }

private:
    UA_NodeId id_;
    bool ok_ = false;
};

struct TypeEntry {
    UaType type;
    int index;
};

// Serves both directions, so a type added here also needs a case in ToUaValue and in
// ToLibraryScalar.
constexpr TypeEntry kTypes[] = {
    {UaType::Boolean, UA_TYPES_BOOLEAN}, {UaType::SByte, UA_TYPES_SBYTE},   {UaType::Byte, UA_TYPES_BYTE},
    {UaType::Int16, UA_TYPES_INT16},     {UaType::UInt16, UA_TYPES_UINT16}, {UaType::Int32, UA_TYPES_INT32},
    {UaType::UInt32, UA_TYPES_UINT32},   {UaType::Int64, UA_TYPES_INT64},   {UaType::UInt64, UA_TYPES_UINT64},
    {UaType::Float, UA_TYPES_FLOAT},     {UaType::Double, UA_TYPES_DOUBLE}, {UaType::String, UA_TYPES_STRING},
    {UaType::DateTime, UA_TYPES_DATETIME},
};

const UA_DataType* LibraryType(UaType type) {
    for (const TypeEntry& e : kTypes)
        if (e.type == type) return &UA_TYPES[e.index];
    return nullptr;
}

// Compares addresses, since the library's built-in types are entries of one static array. Any type
// not in the table, such as a structure, becomes Other.
UaType OwnType(const UA_DataType* type) {
    for (const TypeEntry& e : kTypes)
        if (type == &UA_TYPES[e.index]) return e.type;
    return UaType::Other;
}

// An array stands for its first element; an empty one for no accepted type.
UaValue ToUaValue(const UA_Variant& v) {
    UaValue out;
    if (UA_Variant_isEmpty(&v)) return out;
    out.type = OwnType(v.type);
    // An empty array has no element to read, and its data pointer is only a marker. Setting Other
    // keeps the switch below from reading through it. For an Int32 array of 7 and 8 the pointer is
    // that of the first element, so the result is 7.
    if (!UA_Variant_isScalar(&v) && v.arrayLength == 0) out.type = UaType::Other;
    const void* p = v.data;
    switch (out.type) {
    case UaType::Boolean: out.i = *static_cast<const UA_Boolean*>(p) ? 1 : 0; break;
    case UaType::SByte: out.i = *static_cast<const UA_SByte*>(p); break;
    case UaType::Byte: out.u = *static_cast<const UA_Byte*>(p); break;
    case UaType::Int16: out.i = *static_cast<const UA_Int16*>(p); break;
    case UaType::UInt16: out.u = *static_cast<const UA_UInt16*>(p); break;
    case UaType::Int32: out.i = *static_cast<const UA_Int32*>(p); break;
    case UaType::UInt32: out.u = *static_cast<const UA_UInt32*>(p); break;
    case UaType::Int64: out.i = *static_cast<const UA_Int64*>(p); break;
    case UaType::UInt64: out.u = *static_cast<const UA_UInt64*>(p); break;
    case UaType::Float: out.d = *static_cast<const UA_Float*>(p); break;
    case UaType::Double: out.d = *static_cast<const UA_Double*>(p); break;
    case UaType::String: out.text = ToStdString(*static_cast<const UA_String*>(p)); break;
    case UaType::DateTime: out.i = *static_cast<const UA_DateTime*>(p); break;
    case UaType::None:
    case UaType::Other: break;
    }
    return out;
}

// The scalar storage a value is written from; the variant points into it.
union ScalarStorage {
    UA_Boolean b;
    UA_SByte i8;
    UA_Byte u8;
    UA_Int16 i16;
    UA_UInt16 u16;
    UA_Int32 i32;
    UA_UInt32 u32;
    UA_Int64 i64;
    UA_UInt64 u64;
    UA_Float f;
    UA_Double d;
    UA_String s;
};

// Integers are narrowed without a range check: 70000 as Int16 is stored as 4464, so callers must
// pass values that fit. For a string the storage only views the value's text, which must therefore
// live until the write is done.
bool ToLibraryScalar(const UaValue& value, ScalarStorage& storage) {
    switch (value.type) {
    case UaType::Boolean: storage.b = value.i != 0; return true;
    case UaType::SByte: storage.i8 = static_cast<UA_SByte>(value.i); return true;
    case UaType::Byte: storage.u8 = static_cast<UA_Byte>(value.u); return true;
    case UaType::Int16: storage.i16 = static_cast<UA_Int16>(value.i); return true;
    case UaType::UInt16: storage.u16 = static_cast<UA_UInt16>(value.u); return true;
    case UaType::Int32: storage.i32 = static_cast<UA_Int32>(value.i); return true;
    case UaType::UInt32: storage.u32 = static_cast<UA_UInt32>(value.u); return true;
    case UaType::Int64: storage.i64 = value.i; return true;
    case UaType::UInt64: storage.u64 = value.u; return true;
    case UaType::Float: storage.f = static_cast<UA_Float>(value.d); return true;
    case UaType::Double: storage.d = value.d; return true;
    case UaType::String: storage.s = ViewOf(value.text); return true;
    case UaType::DateTime: storage.i64 = value.i; return true;
    case UaType::None:
    case UaType::Other: return false;
    }
    return false;
}

// Appends, so the pages of one browse collect in the same vector.
void AppendReferences(const UA_BrowseResult& result, std::vector<UaReference>& out) {
    for (size_t i = 0; i < result.referencesSize; ++i) {
        const UA_ReferenceDescription& ref = result.references[i];
        if (ref.nodeId.serverIndex != 0) continue;   // on another server
        out.push_back({ToStdString(ref.browseName.name), ToUaNodeId(ref.nodeId.nodeId)});
    }
}

}  // namespace

// Lives on the heap behind the session's pointer, so its address can be given to the library as
// the context of every monitored item.
struct UaSession::Impl {
    UA_Client* client = nullptr;
    DataChangeHandler handler;
    // Only ever compared with an earlier reading, to tell whether a library round brought any
    // change; it is not reset on disconnect.
    std::uint64_t changes = 0;

    static void OnDataChange(UA_Client*, UA_UInt32, void*, UA_UInt32 monId, void* monContext, UA_DataValue* value) {
        auto* self = static_cast<Impl*>(monContext);
        // Counted before the checks, so Publish sees progress even when nobody is listening.
        ++self->changes;
        if (!self->handler || !value) return;
        // The value belongs to the library's publish response: read, never freed here.
        UaValue v;
        // A notification without a value still reaches the handler, as type None.
        if (value->hasValue) v = ToUaValue(value->value);
        self->handler(monId, v);
    }
};

UaSession::UaSession() : impl_(std::make_unique<Impl>()) {}

UaSession::~UaSession() { Disconnect(); }

UaNodeId UaSession::ObjectsFolder() { return ToUaNodeId(UA_NODEID_NUMERIC(0, kObjectsFolder)); }

bool UaSession::Connect(const std::string& url, const UaConnectionSettings& settings) {
    // Ends any earlier session first, so a failed attempt leaves the session unconnected rather
    // than on the old server.
    Disconnect();
    UA_ClientConfig config;
    // The default set-up keeps fields that are already filled in, so the rest must start at zero,
    // and the logger must be in place before that call or the library would make its own.
    memset(&config, 0, sizeof config);
    // Warnings and errors only: the library's information lines would drown the program's.
    config.logging = UA_Log_Stdout_new(UA_LOGLEVEL_WARNING);
    UA_ClientConfig_setDefault(&config);
    // Set after the defaults, so that these values stand.
    config.timeout = settings.timeoutMs;
    config.secureChannelLifeTime = settings.secureChannelLifetimeMs;
    config.localConnectionConfig.protocolVersion = 0;
    config.localConnectionConfig.sendBufferSize = settings.bufferSize;
    config.localConnectionConfig.recvBufferSize = settings.bufferSize;
    // Zero means no limit for the message sizes and chunk counts.
    config.localConnectionConfig.localMaxMessageSize = 0;
    config.localConnectionConfig.remoteMaxMessageSize = 0;
    config.localConnectionConfig.localMaxChunkCount = 0;
    config.localConnectionConfig.remoteMaxChunkCount = 0;
    // A lost connection is found by the keep-alive read and made anew by the caller.
    config.noReconnect = true;
    UA_Client* client = UA_Client_newWithConfig(&config);
    if (!client) return false;
    if (UA_Client_connect(client, url.c_str()) != UA_STATUSCODE_GOOD) {
        // A client that failed to connect still owns its configuration and must be deleted. The
        // session takes the pointer only after success.
        UA_Client_delete(client);
        return false;
    }
    impl_->client = client;
    return true;
}

// Does nothing when there is no client, so Connect and the destructor can call it at any time. The
// handler is dropped with the client, together with whatever it captured.
void UaSession::Disconnect() {
    if (!impl_->client) return;
    UA_Client_disconnect(impl_->client);
    UA_Client_delete(impl_->client);
    impl_->client = nullptr;
    impl_->handler = nullptr;
}

// Tells only that a client is held, not that the server still answers; ReadServerTime asks the
// server.
bool UaSession::IsConnected() const { return impl_->client != nullptr; }

std::optional<std::vector<UaReference>> UaSession::Browse(const UaNodeId& node) {
    ParsedNodeId id(node);
    if (!impl_->client || !id.ok()) return std::nullopt;
    UA_BrowseDescription description;
    UA_BrowseDescription_init(&description);
    // A shallow copy: the id stays owned by the parsed node, and the request points at this local
    // description. Neither is cleared here, as that would free borrowed memory.
    description.nodeId = id.id();
    description.browseDirection = UA_BROWSEDIRECTION_FORWARD;
    description.includeSubtypes = false;
    // Zero lets nodes of every class through. The reference type is left null, which asks for
    // references of all types.
    description.nodeClassMask = 0;
    description.resultMask = kResultMaskAll;
    UA_BrowseRequest request;
    UA_BrowseRequest_init(&request);
    request.nodesToBrowse = &description;
    request.nodesToBrowseSize = 1;

    UA_BrowseResponse response = UA_Client_Service_browse(impl_->client, request);
    std::vector<UaReference> out;
    UA_ByteString continuation = UA_BYTESTRING_NULL;
    bool ok = response.responseHeader.serviceResult == UA_STATUSCODE_GOOD && response.resultsSize == 1 &&
              response.results[0].statusCode == UA_STATUSCODE_GOOD;
    if (ok) {
        AppendReferences(response.results[0], out);
        // Copied because clearing the response frees the original. An empty point means the server
        // has sent everything.
        UA_ByteString_copy(&response.results[0].continuationPoint, &continuation);
    }
    UA_BrowseResponse_clear(&response);
    while (ok && continuation.length > 0) {
        UA_BrowseNextRequest next;
        UA_BrowseNextRequest_init(&next);
        next.continuationPoints = &continuation;
        next.continuationPointsSize = 1;
        UA_BrowseNextResponse more = UA_Client_Service_browseNext(impl_->client, next);
        // The point has been used, and the next answer brings its own. Freeing it here also makes
        // room for the copy below and ends the loop if this answer failed.
        UA_ByteString_clear(&continuation);
        ok = more.responseHeader.serviceResult == UA_STATUSCODE_GOOD && more.resultsSize == 1 &&
             more.results[0].statusCode == UA_STATUSCODE_GOOD;
        if (ok) {
            AppendReferences(more.results[0], out);
            UA_ByteString_copy(&more.results[0].continuationPoint, &continuation);
        }
        UA_BrowseNextResponse_clear(&more);
    }
    UA_ByteString_clear(&continuation);
    // A failure on a later page discards the pages already read, so a caller never takes a partial
    // list for a complete one.
    if (!ok) return std::nullopt;
    return out;
}

std::optional<UaValue> UaSession::ReadValue(const UaNodeId& node) {
    ParsedNodeId id(node);
    if (!impl_->client || !id.ok()) return std::nullopt;
    UA_Variant value;
    UA_Variant_init(&value);
    std::optional<UaValue> out;
    // A good read of an empty variant gives a value of type None, which differs from no result at
    // all.
    if (UA_Client_readValueAttribute(impl_->client, id.id(), &value) == UA_STATUSCODE_GOOD) out = ToUaValue(value);
    UA_Variant_clear(&value);
    return out;
}

bool UaSession::ReadServerTime() {
    if (!impl_->client) return false;
    UA_Variant value;
    UA_Variant_init(&value);
    // The type is checked as well as the status, so a good answer holding anything but a single
    // DateTime counts as not alive.
    const bool alive =
        UA_Client_readValueAttribute(impl_->client, UA_NODEID_NUMERIC(0, kServerCurrentTime), &value) ==
            UA_STATUSCODE_GOOD &&
        UA_Variant_hasScalarType(&value, &UA_TYPES[UA_TYPES_DATETIME]);
    UA_Variant_clear(&value);
    return alive;
}

bool UaSession::Write(const UaNodeId& node, const UaValue& value) {
    ParsedNodeId id(node);
    const UA_DataType* type = LibraryType(value.type);
    ScalarStorage storage;
    // Types None and Other have no library type, so they are refused before anything is sent.
    if (!impl_->client || !id.ok() || !type || !ToLibraryScalar(value, storage)) return false;
    UA_Variant variant;
    UA_Variant_init(&variant);
    // The variant only points at the local storage, so it must not be cleared: the library would
    // try to free stack memory.
    UA_Variant_setScalar(&variant, &storage, type);
    return UA_Client_writeValueAttribute(impl_->client, id.id(), &variant) == UA_STATUSCODE_GOOD;
}

std::optional<std::uint32_t> UaSession::CreateSubscription(const UaSubscriptionSettings& settings,
                                                           DataChangeHandler handler) {
    if (!impl_->client) return std::nullopt;
    UA_CreateSubscriptionRequest request = UA_CreateSubscriptionRequest_default();
    // With the default settings the server is asked to publish every 500 ms, to send a keep-alive
    // after one interval without changes, and to drop the subscription after 10000 intervals
    // without a publish request, about 83 minutes.
    request.requestedPublishingInterval = settings.publishingIntervalMs;
    request.requestedLifetimeCount = settings.lifetimeCount;
    request.requestedMaxKeepAliveCount = settings.maxKeepAliveCount;
    request.maxNotificationsPerPublish = settings.maxNotificationsPerPublish;
    request.publishingEnabled = true;
    request.priority = 0;
    UA_CreateSubscriptionResponse response =
        UA_Client_Subscriptions_create(impl_->client, request, nullptr, nullptr, nullptr);
    std::optional<std::uint32_t> id;
    if (response.responseHeader.serviceResult == UA_STATUSCODE_GOOD) {
        id = response.subscriptionId;
        // Stored only on success. The session has one handler, so a later subscription's handler
        // replaces this one for all items.
        impl_->handler = std::move(handler);
    }
    UA_CreateSubscriptionResponse_clear(&response);
    return id;
}

// The id returned is the one the handler later receives, so the caller can match a change to its
// node. The subscription must already exist.
std::optional<std::uint32_t> UaSession::AddMonitoredItem(std::uint32_t subscriptionId, const UaNodeId& node) {
    ParsedNodeId id(node);
    if (!impl_->client || !id.ok()) return std::nullopt;
    UA_MonitoredItemCreateRequest request = UA_MonitoredItemCreateRequest_default(id.id());
    UA_MonitoredItemCreateResult result = UA_Client_MonitoredItems_createDataChange(
        impl_->client, subscriptionId, UA_TIMESTAMPSTORETURN_BOTH, request, impl_.get(), &Impl::OnDataChange, nullptr);
    std::optional<std::uint32_t> out;
    if (result.statusCode == UA_STATUSCODE_GOOD) out = result.monitoredItemId;
    UA_MonitoredItemCreateResult_clear(&result);
    return out;
}

void UaSession::RemoveSubscription(std::uint32_t subscriptionId) {
    if (impl_->client) UA_Client_Subscriptions_deleteSingle(impl_->client, subscriptionId);
}

// The library keeps publish requests outstanding and sends a new one for each answer; every
// answer that has arrived is taken, so that a server with more notifications than one answer
// holds is not left behind by the pass interval.
void UaSession::Publish() {
    // Bounds one call, so a server that always has more changes ready cannot hold the thread here.
    constexpr int kMostRounds = 200;
    for (int round = 0; impl_->client && round < kMostRounds; ++round) {
        const std::uint64_t before = impl_->changes;
        // A timeout of 0 handles what is ready without waiting; the handler runs inside this call.
        UA_Client_run_iterate(impl_->client, 0);
        // If the count was 12 before the round and is still 12, no data change came in and the
        // loop ends.
        if (impl_->changes == before) break;
    }
}
