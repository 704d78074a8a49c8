// The OPC DA client. A start builds a new host table from the OPC input components' settings
// and starts one worker thread per computer; each thread connects the servers of its host,
// subscribes to their items, reads them once, then ticks: every 50th tick, while the project
// runs, it checks the host (ping, server status, reconnection, refused items) and writes what
// components asked to write. Values reach the program through the environment's poster, as
// WM_OPC_DA_VALUE for the main frame.
//
// A start and a stop both end the previous host threads and wait for them (a bounded wait, with
// a log line for a thread that does not end; such a thread keeps its own table alive until it
// ends), so no thread outlives the records it uses.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "opc/OpcDaRecords.h"
#include "opc/OpcDaSettings.h"

// What the client needs of the program, all callable from any thread.
struct OpcDaEnvironment {
    // A line for the program log; the sink hands it to the user-interface thread.
    std::function<void(int level, std::uint32_t code, const std::wstring& text)> log;
    OpcValuePoster post;
    std::function<bool()> projectRunning;
    // 0 reachable, 1 not; by default one ICMP echo.
    std::function<int(const std::wstring& host)> ping;
};

struct OpcDaTiming {
    std::chrono::milliseconds tickPause{100};
    int ticksPerCheck = 50;
    std::chrono::milliseconds reconnectPause{200};
    std::chrono::milliseconds stopWait{std::chrono::seconds(3)};
};

// The work of the host threads on one table: connecting, items, checks, reads and writes. Host
// threads share it with the client, so a thread that outlives its client's wait still has it.
class OpcDaWork {
public:
    OpcDaWork(OpcDaEnvironment environment, OpcDaTiming timing);

    // Connection of one server of the table (also the tag browser's way in): 0 connected, 1 not.
    int ConnectOpcServer(const std::shared_ptr<OpcHostTable>& table, const std::wstring& host, const std::wstring& progId);
    void DisconnectOpcServer(OpcHostTable& table, OpcGroupRecord& group);

    // The host thread's steps, in the order it takes them.
    void ConnectOpcDaHost(const std::shared_ptr<OpcHostTable>& table, OpcHostRecord& host);
    void ReadOpcItems(OpcHostTable& table, const std::wstring& host);
    int CheckOpcDaHost(const std::shared_ptr<OpcHostTable>& table, const std::wstring& host);
    void WriteOpcItems(OpcHostTable& table, const std::wstring& host);
    // Runs the thread's loop until WM_QUIT, then disconnects the host's groups.
    void OpcDaHostThread(const std::shared_ptr<OpcHostTable>& table, std::size_t hostIndex);

    // The default reachability test: 0 when one echo came back with status 0.
    static int PingOpcHost(const std::wstring& host);
    static std::wstring FormatHResultText(com::HRESULT hr);

    void Log(int level, std::uint32_t code, const std::wstring& text) const;

private:
    struct Connection;

    opcda::CLSID FindOpcServerClsid(const std::wstring& host, const std::wstring& progId);
    bool OpenConnection(const std::wstring& host, const std::wstring& progId, const opcda::CLSID& clsid,
                        const std::shared_ptr<OpcHostTable>& table, Connection& connection);
    enum class Sent { Lost, Failed, Answered };
    // The status test, then the definitions sent; a lost server marks the group lost.
    Sent SendItems(OpcHostTable& table, OpcGroupRecord& group, const opcda::ComPtr<opcda::IOPCServer>& server,
                   const opcda::ComPtr<opcda::IOPCItemMgt>& manager, const std::vector<opcda::OPCITEMDEF>& defs,
                   std::vector<opcda::OPCITEMRESULT>& results, std::vector<com::HRESULT>& errors);
    void AddOpcItems(OpcHostTable& table, OpcGroupRecord& group);
    void AddPendingOpcItems(OpcHostTable& table, OpcGroupRecord& group);
    bool ServerAnswers(const opcda::ComPtr<opcda::IOPCServer>& server);
    void MarkLost(OpcHostTable& table, OpcGroupRecord& group);
    void PostItems(OpcHostTable& table, OpcGroupRecord& group);
    void WriteGroup(OpcHostTable& table, OpcGroupRecord& group, const std::wstring& host);
    void LogFailure(const std::wstring& what, const std::wstring& progId, const std::wstring& host,
                    com::HRESULT hr) const;

    OpcDaEnvironment env_;
    const OpcDaTiming timing_;
};

class OpcDaClient {
public:
    explicit OpcDaClient(OpcDaEnvironment environment, OpcDaTiming timing = {});
    ~OpcDaClient();
    OpcDaClient(const OpcDaClient&) = delete;
    OpcDaClient& operator=(const OpcDaClient&) = delete;

    // Starts the start thread with the settings the caller collected on the components' thread.
    void OpcDaStart(std::vector<OpcComponentSettings> components);
    // Ends every host thread (and a start still under way) and waits for them.
    void StopOpcDaThreads();

    // The current table; null before the first start.
    std::shared_ptr<OpcHostTable> Table() const;
    OpcDaWork& Work() { return *work_; }

private:
    struct HostThread;

    void StartThread(std::vector<OpcComponentSettings> components);
    void EndHostThreads();

    const std::shared_ptr<OpcDaWork> work_;
    const std::chrono::milliseconds stopWait_;

    mutable std::mutex mutex_;   // the table pointer and the threads
    std::shared_ptr<OpcHostTable> table_;
    std::uint64_t nextGeneration_ = 1;
    std::thread startThread_;
    std::vector<std::unique_ptr<HostThread>> hostThreads_;
};
