/*
 * Runs an open62541 server on the loopback address, with an address space rebuilt from variables_
 * at every start. Start configures the server, creates the nodes and only then hands it to a
 * thread that iterates until running_ is cleared. Stop joins that thread, reads the current values
 * back into variables_ and deletes the server, which is how values survive a restart. Variables
 * added while the server is stopped are just recorded; while it runs, their nodes are created at
 * once. Reading and writing go straight to the server, so they need a started one.
 */
#include "opc/UaTestServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <open62541/plugin/log_stdout.h>
#include <open62541/server.h>
#include <open62541/server_config_default.h>

#include <stdexcept>

namespace {

// The id holds its own copy of the path, so the caller has to release it with UA_NodeId_clear.
UA_NodeId NodeIdOf(const std::string& path) {
    return UA_NODEID_STRING_ALLOC(1, path.c_str());
}

// "A.B.C" gives "A.B". A path without a dot gives an empty string, which ends the recursion in
// EnsureFolder and stands for the Objects folder in ParentNode.
std::string ParentOf(const std::string& path) {
    const auto dot = path.rfind('.');
    return dot == std::string::npos ? std::string() : path.substr(0, dot);
}

std::string LeafOf(const std::string& path) {
    const auto dot = path.rfind('.');
    return dot == std::string::npos ? path : path.substr(dot + 1);
}

// The numeric id owns no memory and the string id does, but callers may clear either in the same
// way.
UA_NodeId ParentNode(const std::string& path) {
    const std::string parent = ParentOf(path);
    return parent.empty() ? UA_NODEID_NUMERIC(0, UA_NS0ID_OBJECTSFOLDER) : NodeIdOf(parent);
}

}  // namespace

UaTestServer::UaTestServer(std::uint16_t port) : port_(port) {}

// Stop comes first because it stores freshly read values in variables_, and those have to be
// released too.
UaTestServer::~UaTestServer() {
    Stop();
    for (Variable& v : variables_) UA_Variant_clear(&v.value);
}

// Binding to port 0 lets the system choose a port, which getsockname then reports. The socket is
// closed again so that the server can bind the port itself.
std::uint16_t UaTestServer::FreePort() {
    const int s = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (bind(s, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        getsockname(s, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        close(s);
        throw std::runtime_error("no free port");
    }
    close(s);
    return ntohs(address.sin_port);
}

void UaTestServer::Start() {
    if (server_) return;
    server_ = UA_Server_new();
    UA_ServerConfig* config = UA_Server_getConfig(server_);
    config->logging = UA_Log_Stdout_new(UA_LOGLEVEL_ERROR);
    UA_ServerConfig_setMinimal(config, port_, nullptr);
    // The minimal configuration may have filled in its own URLs, which are freed before the array
    // is replaced by the single loopback URL. Array and string are allocated because the
    // configuration owns and frees them.
    UA_Array_delete(config->serverUrls, config->serverUrlsSize, &UA_TYPES[UA_TYPES_STRING]);
    const std::string url = "opc.tcp://127.0.0.1:" + std::to_string(port_);
    config->serverUrls = static_cast<UA_String*>(UA_Array_new(1, &UA_TYPES[UA_TYPES_STRING]));
    config->serverUrls[0] = UA_STRING_ALLOC(url.c_str());
    config->serverUrlsSize = 1;
    config->maxReferencesPerNode = 50;   // browsing large folders takes continuation points
    // The record describes the previous server. If it were kept, EnsureFolder would skip folders
    // that the new server does not have yet.
    folders_.clear();
    Build();
    if (UA_Server_run_startup(server_) != UA_STATUSCODE_GOOD) {
        UA_Server_delete(server_);
        // With server_ null again, Stop returns early and does not join a thread that was never
        // started.
        server_ = nullptr;
        throw std::runtime_error("test server did not start");
    }
    // Set before the thread starts, since Loop would otherwise find it false and end at once.
    running_ = true;
    thread_ = std::thread([this] { Loop(); });
}

void UaTestServer::Stop() {
    if (!server_) return;
    running_ = false;
    thread_.join();
    // The last values come back at the next start.
    for (Variable& v : variables_) {
        // Read returns a value of its own, so the old one is cleared and the new one taken over by
        // plain assignment.
        UA_Variant now = Read(v.path);
        UA_Variant_clear(&v.value);
        v.value = now;
    }
    UA_Server_run_shutdown(server_);
    UA_Server_delete(server_);
    server_ = nullptr;
}

void UaTestServer::Loop() {
    while (running_) UA_Server_run_iterate(server_, true);
}

void UaTestServer::Build() {
    for (const Variable& v : variables_) AddNode(v);
}

// Works from the top down: for "A.B.C" it makes "A", then "A.B", then the folder itself, because a
// node can only be added below an existing parent.
void UaTestServer::EnsureFolder(const std::string& path) {
    if (path.empty() || folders_.count(path)) return;
    EnsureFolder(ParentOf(path));
    UA_ObjectAttributes attributes = UA_ObjectAttributes_default;
    const std::string leaf = LeafOf(path);
    // The display name only points into leaf, which therefore has to live until the node has been
    // added.
    attributes.displayName = UA_LOCALIZEDTEXT(const_cast<char*>("en"), const_cast<char*>(leaf.c_str()));
    UA_NodeId id = NodeIdOf(path);
    UA_QualifiedName name = UA_QUALIFIEDNAME_ALLOC(1, leaf.c_str());
    UA_NodeId parent = ParentNode(path);
    UA_Server_addObjectNode(server_, id, parent, UA_NODEID_NUMERIC(0, UA_NS0ID_ORGANIZES), name,
                            UA_NODEID_NUMERIC(0, UA_NS0ID_FOLDERTYPE), attributes, nullptr, nullptr);
    UA_NodeId_clear(&id);
    UA_NodeId_clear(&parent);
    UA_QualifiedName_clear(&name);
    folders_[path] = true;
}

void UaTestServer::AddNode(const Variable& variable) {
    EnsureFolder(ParentOf(variable.path));
    UA_VariableAttributes attributes = UA_VariableAttributes_default;
    const std::string leaf = LeafOf(variable.path);
    attributes.displayName = UA_LOCALIZEDTEXT(const_cast<char*>("en"), const_cast<char*>(leaf.c_str()));
    attributes.value = variable.value;
    // An empty variant has no type to name, so the default data type stays.
    if (variable.value.type) attributes.dataType = variable.value.type->typeId;
    attributes.accessLevel = UA_ACCESSLEVELMASK_READ | UA_ACCESSLEVELMASK_WRITE;
    UA_NodeId id = NodeIdOf(variable.path);
    UA_NodeId parent = ParentNode(variable.path);
    UA_QualifiedName name = UA_QUALIFIEDNAME_ALLOC(1, leaf.c_str());
    UA_Server_addVariableNode(server_, id, parent, UA_NODEID_NUMERIC(0, UA_NS0ID_ORGANIZES), name,
                              UA_NODEID_NUMERIC(0, UA_NS0ID_BASEDATAVARIABLETYPE), attributes, nullptr, nullptr);
    UA_NodeId_clear(&id);
    UA_NodeId_clear(&parent);
    UA_QualifiedName_clear(&name);
}

// The value is copied deeply and stays the caller's. The vector then holds plain copies of the
// struct, and the contents are released just once, by Stop or the destructor.
void UaTestServer::AddVariable(const std::string& path, const UA_Variant& value) {
    Variable v{path, {}};
    UA_Variant_copy(&value, &v.value);
    variables_.push_back(v);
    if (server_) AddNode(variables_.back());
}

// The variant only borrows the caller's value and must not be cleared; AddVariable makes the
// lasting copy.
void UaTestServer::AddScalar(const std::string& path, const void* value, int typeIndex) {
    UA_Variant v;
    UA_Variant_setScalar(&v, const_cast<void*>(value), &UA_TYPES[typeIndex]);
    AddVariable(path, v);
}

void UaTestServer::AddDouble(const std::string& path, double value) { AddScalar(path, &value, UA_TYPES_DOUBLE); }

void UaTestServer::AddString(const std::string& path, const std::string& value) {
    UA_String s = UA_STRING(const_cast<char*>(value.c_str()));
    AddScalar(path, &s, UA_TYPES_STRING);
}

// AddFolderEntries("F", 3) makes F.V0, F.V1 and F.V2 with the values 0, 1 and 2.
void UaTestServer::AddFolderEntries(const std::string& folder, int count) {
    for (int i = 0; i < count; ++i) AddDouble(folder + ".V" + std::to_string(i), i);
}

void UaTestServer::Write(const std::string& path, const UA_Variant& value) {
    UA_NodeId id = NodeIdOf(path);
    UA_Server_writeValue(server_, id, value);
    UA_NodeId_clear(&id);
}

void UaTestServer::WriteDouble(const std::string& path, double value) {
    UA_Variant v;
    UA_Variant_setScalar(&v, &value, &UA_TYPES[UA_TYPES_DOUBLE]);
    Write(path, v);
}

UA_Variant UaTestServer::Read(const std::string& path) {
    UA_Variant out;
    // Initialised first so that a read that delivers nothing returns an empty variant the caller
    // can still clear.
    UA_Variant_init(&out);
    UA_NodeId id = NodeIdOf(path);
    UA_Server_readValue(server_, id, &out);
    UA_NodeId_clear(&id);
    return out;
}
