/*
 * Gives the tests ways to wait for asynchronous results and a server in a process of its own.
 * ReportLog stores what a client's callback delivers and wakes waiting tests through changed_,
 * while WaitUntil polls and keeps the message queue moving. NodePeer starts its server in the
 * constructor, learns the port from the server's output and ends the process in the destructor.
 */
#include "opc/UaTestSupport.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <thread>

#include "platform/win/Win.h"

namespace ua_test {

bool WaitUntil(const std::function<bool()>& condition, std::chrono::milliseconds limit) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < end) {
        win::PumpMessages();
        if (condition()) return true;
        std::this_thread::sleep_for(10ms);
    }
    // A last look after the deadline catches a condition that came true during the final sleep,
    // and gives a limit of zero one try.
    win::PumpMessages();
    return condition();
}

OpcUaValueCallback ReportLog::CallbackFor(const COPCUAWork& client) {
    // The callback keeps references to the log and the client, so both must outlive it. The client
    // is asked for its status before lock_ is taken, so its own code never runs under the log's
    // lock.
    return [this, &client](const OpcUaNodeKey& node, const UaValue& value) {
        const OpcUaConnectionKey key = ConnectionKeyOf(node);
        Report report{node, value, client.GetConnectionStatus(key), client.IsTagResolved(key, node.node)};
        std::lock_guard guard(lock_);
        reports_.push_back(std::move(report));
        changed_.notify_all();
    };
}

std::vector<Report> ReportLog::Reports() const {
    std::lock_guard guard(lock_);
    return reports_;
}

bool ReportLog::WaitFor(const std::wstring& node, const std::function<bool(const Report&)>& test,
                        std::chrono::milliseconds limit) {
    std::unique_lock lock(lock_);
    // Kept between wake-ups so that a report is tested once. Counting starts at 0, so reports that
    // came before the call also count.
    std::size_t seen = 0;
    return changed_.wait_for(lock, limit, [&] {
        for (; seen < reports_.size(); ++seen)
            if (reports_[seen].node.node == node && test(reports_[seen])) return true;
        return false;
    });
}

void ReportLog::Clear() {
    std::lock_guard guard(lock_);
    reports_.clear();
}

bool NodePeer::Available() { return std::system("command -v node >/dev/null 2>&1") == 0; }

NodePeer::NodePeer() {
    int in[2], out[2];
    if (pipe(in) != 0 || pipe(out) != 0) return;
    pid_ = fork();
    if (pid_ == 0) {
        dup2(in[0], 0);
        dup2(out[1], 1);
        close(in[1]);
        close(out[0]);
        execlp("node", "node", QUORVEL_PEERS_DIR "/ua-server.js", "0", static_cast<char*>(nullptr));
        // Reached only when node could not be started. The child's end of the pipe closes with it,
        // the read loop below ends and port_ stays 0.
        _exit(127);
    }
    close(in[0]);
    // The parent gives up its copy of the write end; otherwise it would never see the end of the
    // output if the peer died.
    close(out[1]);
    stdinFd_ = in[1];
    output_ = fdopen(out[0], "r");
    char line[256];
    while (output_ && std::fgets(line, sizeof line, output_)) {
        unsigned port = 0;
        if (std::sscanf(line, "READY %u", &port) == 1) {
            port_ = static_cast<std::uint16_t>(port);
            break;
        }
    }
}

NodePeer::~NodePeer() {
    if (pid_ <= 0) return;
    if (stdinFd_ >= 0) close(stdinFd_);
    kill(pid_, SIGTERM);
    int status = 0;
    // Collects the ended child so that it does not remain as a zombie.
    waitpid(pid_, &status, 0);
    if (output_) std::fclose(output_);
}

}  // namespace ua_test
