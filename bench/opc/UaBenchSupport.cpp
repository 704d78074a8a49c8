/*
 * Gives the benchmarks their clocks and memory readings, a server process that can be killed and
 * started again, and a relay between client and server. The server is spawned with its standard
 * output on a pipe, and starting it blocks until the first line arrives. The relay runs one thread
 * that polls the listening socket and the connected pairs and copies bytes from one end of a pair
 * to the other. Cutting and reopening come from the caller's thread, so the listener and the pairs
 * are shared under one lock.
 */
#include "bench/opc/UaBenchSupport.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <stdexcept>

extern char** environ;

namespace ua_bench {

double MonotonicSeconds() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

double ProcessCpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) * 1e-6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// The second field of statm is the resident size in pages: 2560 pages of 4096 bytes give 10 MiB.
// If the file can't be read the result is 0.
std::size_t ResidentBytes() {
    std::ifstream statm("/proc/self/statm");
    std::size_t size = 0, resident = 0;
    statm >> size >> resident;
    return resident * static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
}

namespace {

std::string BesideThisProgram(const std::string& name) {
    char path[4096];
    // readlink adds no terminating zero, so the length comes from its return value.
    const ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
    std::string self(path, n > 0 ? static_cast<std::size_t>(n) : 0);
    // For /build/soak the last slash is at 6, so 7 characters, /build/, are kept. If readlink
    // failed, self is empty, npos + 1 wraps to 0 and the bare name is left.
    return self.substr(0, self.rfind('/') + 1) + name;
}

}  // namespace

ServerProcess::ServerProcess(std::uint16_t port, int count, int periodMs)
    : port_(port), count_(count), periodMs_(periodMs) {
    Start();
}

ServerProcess::~ServerProcess() { Kill(); }

void ServerProcess::Start() {
    // Does nothing while a server is running; Kill sets pid_ back to -1 and so allows the next
    // start.
    if (pid_ > 0) return;
    const std::string program = BesideThisProgram("quorvel_ua_bench_server");
    const std::string port = std::to_string(port_), count = std::to_string(count_), period = std::to_string(periodMs_);
    char* argv[] = {const_cast<char*>(program.c_str()), const_cast<char*>(port.c_str()),
                    const_cast<char*>(count.c_str()), const_cast<char*>(period.c_str()), nullptr};
    int out[2];
    if (pipe(out) != 0) throw std::runtime_error("pipe");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    if (posix_spawn(&pid_, program.c_str(), &actions, nullptr, argv, environ) != 0)
        throw std::runtime_error("cannot start " + program);
    posix_spawn_file_actions_destroy(&actions);
    // The parent must give up its write end, or fgets would wait forever for a server that exits
    // without printing.
    close(out[1]);
    char line[64] = {};
    FILE* from = fdopen(out[0], "r");
    if (!from || !std::fgets(line, sizeof line, from)) throw std::runtime_error("bench server did not start");
    // Only the first line is read. Anything the server prints after this goes to a pipe without a
    // reader.
    std::fclose(from);
}

void ServerProcess::Kill() {
    if (pid_ <= 0) return;
    kill(pid_, SIGKILL);
    // Waits until the process is really gone, which also leaves no zombie behind, so a following
    // Start doesn't meet the old server on the port.
    waitpid(pid_, nullptr, 0);
    pid_ = -1;
}

TcpRelay::TcpRelay(std::uint16_t target) : target_(target) {
    // Listening before the thread starts makes Port() valid as soon as the constructor returns.
    listener_ = Listen();
    thread_ = std::thread([this] { Run(); });
}

TcpRelay::~TcpRelay() {
    running_ = false;
    // The thread is joined before Cut closes the sockets it polls; the 20 ms poll timeout lets it
    // notice running_.
    thread_.join();
    Cut();
}

int TcpRelay::Listen() {
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    const int yes = 1;
    // Lets Reopen bind the same port while connections of the previous listener are still in
    // TIME_WAIT.
    setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(port_);
    socklen_t length = sizeof address;
    if (bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || listen(fd, 16) != 0)
        throw std::runtime_error("relay cannot listen");
    getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    // port_ is 0 on the first call, so the system picks a port, which is kept here and bound again
    // by later calls.
    port_ = ntohs(address.sin_port);
    return fd;
}

void TcpRelay::Cut() {
    std::lock_guard guard(lock_);
    for (const auto& [a, b] : pairs_) {
        close(a);
        close(b);
    }
    pairs_.clear();
    if (listener_ >= 0) close(listener_);
    listener_ = -1;
}

void TcpRelay::Reopen() {
    std::lock_guard guard(lock_);
    if (listener_ < 0) listener_ = Listen();
}

void TcpRelay::Run() {
    char buffer[65536];
    while (running_) {
        std::vector<pollfd> fds;
        {
            std::lock_guard guard(lock_);
            if (listener_ >= 0) fds.push_back({listener_, POLLIN, 0});
            for (const auto& [a, b] : pairs_) {
                fds.push_back({a, POLLIN, 0});
                fds.push_back({b, POLLIN, 0});
            }
        }
        // The lock is not held while waiting, so Cut and Reopen need not wait for traffic. After a
        // cut the list is empty and poll just sleeps for 20 ms.
        if (poll(fds.data(), fds.size(), 20) <= 0) continue;
        std::lock_guard guard(lock_);
        for (const pollfd& p : fds) {
            if (!(p.revents & (POLLIN | POLLHUP | POLLERR))) continue;
            if (p.fd == listener_) {
                const int client = accept(listener_, nullptr, nullptr);
                if (client < 0) continue;
                const int server = socket(AF_INET, SOCK_STREAM, 0);
                sockaddr_in address{};
                address.sin_family = AF_INET;
                address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
                address.sin_port = htons(target_);
                // With the server down the client's connection is accepted and then closed at
                // once.
                if (connect(server, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
                    close(client);
                    close(server);
                    continue;
                }
                pairs_.emplace_back(client, server);
                continue;
            }
            for (auto it = pairs_.begin(); it != pairs_.end(); ++it) {
                if (p.fd != it->first && p.fd != it->second) continue;
                const int to = p.fd == it->first ? it->second : it->first;
                const ssize_t n = read(p.fd, buffer, sizeof buffer);
                // End of stream or an error on one side ends both. So does a write that takes
                // fewer than n bytes, because the rest is not kept.
                if (n <= 0 || write(to, buffer, static_cast<std::size_t>(n)) != n) {
                    close(it->first);
                    close(it->second);
                    pairs_.erase(it);
                }
                // erase has invalidated the iterator, so the loop must be left here. The other
                // end's entry in fds then matches no pair and is passed over.
                break;
            }
        }
    }
}

}  // namespace ua_bench
