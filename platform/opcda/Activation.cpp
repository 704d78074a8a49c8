/*
 * Answers activation calls from a per-host table of server classes. CoCreateInstanceEx passes each
 * call to the one ActivationRegistry, whose CreateInstance copies the host's servers under the
 * mutex and then, with the mutex free, runs the matching factory or wraps the copy in a
 * ServerList. A client can walk that list through a GuidEnumerator to find class ids and come back
 * to activate one. The clock and message text helpers stand apart from the registry.
 */
#include "platform/opcda/Activation.h"

#include <algorithm>
#include <chrono>

namespace opcda {

namespace {

// The reading position lives in the object, so successive Next calls continue where the last one
// stopped, and there is no way back to the start.
class GuidEnumerator final : public ComObject<IEnumGUID> {
public:
    explicit GuidEnumerator(std::vector<com::Guid> guids) : guids_(std::move(guids)) {}

    HRESULT Next(ULONG count, com::Guid* out, ULONG* fetched) override {
        if (!out) return com::E_POINTER;
        // With three ids and count 2, the first call gives two and S_OK, the second gives one and
        // S_FALSE. Two ids read with count 2 still end in S_OK; the end shows on the next call,
        // which gives none.
        ULONG given = 0;
        while (given < count && next_ < guids_.size()) out[given++] = guids_[next_++];
        if (fetched) *fetched = given;
        return given == count ? com::S_OK : com::S_FALSE;
    }

private:
    std::vector<com::Guid> guids_;
    std::size_t next_ = 0;
};

// OpcEnum of one host: a snapshot of its registered servers, all of them data access servers.
class ServerList final : public ComObject<IOPCServerList> {
public:
    explicit ServerList(std::vector<ServerClass> servers) : servers_(std::move(servers)) {}

    HRESULT EnumClassesOfCategories(const std::vector<CATID>& implemented, const std::vector<CATID>& required,
                                    IEnumGUID** out) override {
        if (!out) return com::E_POINTER;
        std::vector<com::Guid> found;
        // A query that does not name this category, or that requires any other, gets an empty
        // enumerator and still S_OK.
        const bool dataAccess = std::find(implemented.begin(), implemented.end(), CATID_OPCDAServer20) != implemented.end();
        if (dataAccess && required.empty())
            for (const ServerClass& server : servers_) found.push_back(server.clsid);
        *out = new GuidEnumerator(std::move(found));
        (*out)->AddRef();
        // The enumerator started with a count of zero, so the AddRef above is the caller's
        // reference.
        return com::S_OK;
    }

    HRESULT GetClassDetails(const CLSID& clsid, Text* progId, Text* userType) override {
        const ServerClass* server = Find([&](const ServerClass& s) { return s.clsid == clsid; });
        // On a miss both texts keep what they held. Either pointer may be null when the caller
        // wants just the other text.
        if (!server) return com::REGDB_E_CLASSNOTREG;
        if (progId) *progId = com::WideToBstr(server->progId);
        if (userType) *userType = com::WideToBstr(server->userType);
        return com::S_OK;
    }

    HRESULT CLSIDFromProgID(const Text& progId, CLSID* clsid) override {
        const std::wstring wanted = com::BstrToWide(progId);
        // The match is exact, letter case included.
        const ServerClass* server = Find([&](const ServerClass& s) { return s.progId == wanted; });
        if (!server) return com::CO_E_CLASSSTRING;
        if (clsid) *clsid = server->clsid;
        return com::S_OK;
    }

private:
    template <class Pred>
    const ServerClass* Find(Pred pred) const {
        auto it = std::find_if(servers_.begin(), servers_.end(), pred);
        // The pointer leads into servers_, which stays unchanged after construction, so it holds
        // as long as the list object does.
        return it == servers_.end() ? nullptr : &*it;
    }

    std::vector<ServerClass> servers_;
};

}  // namespace

FILETIME CurrentFileTime() {
    // Seconds between 1601 and 1970.
    constexpr std::uint64_t kEpochDifference = 11644473600ull;
    const auto since1970 = std::chrono::system_clock::now().time_since_epoch();
    // The cast to nanoseconds makes the division right whatever unit the clock counts in. One
    // second after 1970 gives 10,000,000 ticks here and 116444736010000000 once the epoch
    // difference is added.
    const auto ticks = std::chrono::duration_cast<std::chrono::nanoseconds>(since1970).count() / 100;
    return FILETIME{static_cast<std::uint64_t>(ticks) + kEpochDifference * 10'000'000ull};
}

ActivationRegistry& ActivationRegistry::Instance() {
    static ActivationRegistry registry;
    return registry;
}

void ActivationRegistry::Register(const std::wstring& host, ServerClass serverClass) {
    std::lock_guard lock(mutex_);
    std::vector<ServerClass>& servers = hosts_[host];
    // A replaced class keeps its old place in the host's order; a new one goes to the end.
    auto same = std::find_if(servers.begin(), servers.end(),
                             [&](const ServerClass& s) { return s.clsid == serverClass.clsid; });
    if (same != servers.end()) *same = std::move(serverClass);
    else servers.push_back(std::move(serverClass));
}

void ActivationRegistry::Unregister(const std::wstring& host, const CLSID& clsid) {
    std::lock_guard lock(mutex_);
    auto it = hosts_.find(host);
    if (it == hosts_.end()) return;
    std::erase_if(it->second, [&](const ServerClass& s) { return s.clsid == clsid; });
    // A host that lost its last server leaves the map and looks just like one that was never
    // registered.
    if (it->second.empty()) hosts_.erase(it);
}

std::vector<ServerClass> ActivationRegistry::ServersOf(const std::wstring& host) const {
    std::lock_guard lock(mutex_);
    auto it = hosts_.find(host);
    return it == hosts_.end() ? std::vector<ServerClass>{} : it->second;
}

HRESULT ActivationRegistry::CreateInstance(const CLSID& clsid, const std::wstring& host, const IID& iid,
                                           void** out) const {
    if (!out) return com::E_POINTER;
    *out = nullptr;
    const std::vector<ServerClass> servers = ServersOf(host);
    // No servers at all reads as an unreachable computer, while a known host without this class
    // ends in REGDB_E_CLASSNOTREG below.
    if (servers.empty()) return RPC_S_SERVER_UNAVAILABLE;
    for (const ServerClass& server : servers)
        if (server.clsid == clsid) return server.factory(iid, out);   // outside the lock: it may start a server
    if (clsid == CLSID_OpcServerList) {
        ComPtr<IOPCServerList> list(new ServerList(servers));
        // The list holds one reference through the ComPtr and gains one for the caller here. When
        // the interface is missing, the ComPtr's release deletes the list.
        return list->QueryInterface(iid, out);
    }
    return com::REGDB_E_CLASSNOTREG;
}

HRESULT CoCreateInstanceEx(const CLSID& clsid, DWORD, const std::wstring& host, const IID& iid, void** out) {
    return ActivationRegistry::Instance().CreateInstance(clsid, host, iid, out);
}

std::wstring SystemMessageText(HRESULT hr) {
    struct Entry {
        HRESULT hr;
        const wchar_t* text;
    };
    static const Entry kTexts[] = {
        {com::S_OK, L"Операция успешно завершена."},
        {com::S_FALSE, L"Неверная функция."},
        {com::E_NOTIMPL, L"Не реализовано"},
        {com::E_NOINTERFACE, L"Интерфейс не поддерживается"},
        {com::E_POINTER, L"Недопустимый указатель"},
        {com::E_FAIL, L"Неопознанная ошибка"},
        {com::E_ACCESSDENIED, L"Отказано в доступе."},
        {com::E_OUTOFMEMORY, L"Недостаточно памяти для завершения операции."},
        {com::E_INVALIDARG, L"Параметр задан неверно."},
        {com::REGDB_E_CLASSNOTREG, L"Класс не зарегистрирован"},
        {com::CO_E_CLASSSTRING, L"Недопустимая строка класса"},
        {RPC_S_SERVER_UNAVAILABLE, L"Сервер RPC недоступен."},
        {CONNECT_E_NOCONNECTION, L"Соединение не найдено"},
    };
    for (const Entry& entry : kTexts)
        if (entry.hr == hr) return entry.text;
    return {};
}

}  // namespace opcda
