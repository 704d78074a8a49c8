// Activation of OPC DA objects on a computer. In place of DCOM, a registry of server classes
// keyed by (host, class id): a class is reachable on exactly the hosts it was registered for,
// and anything else answers RPC_S_SERVER_UNAVAILABLE, as an absent or unreachable computer
// does. OpcEnum (CLSID_OpcServerList) exists on every host that has a registered server and
// lists the servers of that host, unless a class of its own is registered under that id.
#pragma once

#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "platform/opcda/OpcDa.h"

namespace opcda {

// Creates a new object of the class and answers QueryInterface(iid, out) on it.
using ClassFactory = std::function<HRESULT(const IID& iid, void** out)>;

struct ServerClass {
    CLSID clsid;
    std::wstring progId;
    std::wstring userType;
    ClassFactory factory;
};

class ActivationRegistry {
public:
    static ActivationRegistry& Instance();

    // Registering the same (host, class) again replaces the entry.
    void Register(const std::wstring& host, ServerClass serverClass);
    void Unregister(const std::wstring& host, const CLSID& clsid);
    // The server classes of a host, in the order they were registered.
    std::vector<ServerClass> ServersOf(const std::wstring& host) const;

    HRESULT CreateInstance(const CLSID& clsid, const std::wstring& host, const IID& iid, void** out) const;

private:
    mutable std::mutex mutex_;
    std::map<std::wstring, std::vector<ServerClass>> hosts_;
};

// The one activation call: clsctx is accepted as the client gives it (there is only in-process
// here), the host is the server-info name.
HRESULT CoCreateInstanceEx(const CLSID& clsid, DWORD clsctx, const std::wstring& host, const IID& iid, void** out);

// The system's message text for an HRESULT, empty when it has none.
std::wstring SystemMessageText(HRESULT hr);

}  // namespace opcda
