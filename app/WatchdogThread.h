// The server watchdog: a thread that, while armed, polls the channel server every 100 ms and
// asks the main frame to close once when the server reports failure (-1). It disarms itself
// then; the close's Cancel arms it again. It ends when g_bStopThreads is set and it is woken.
#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

inline constexpr std::chrono::milliseconds kWatchdogPeriod{100};

class WatchdogThread {
public:
    // poll answers the server's watchdog method; onFailure runs on the thread, so it may only
    // post.
    WatchdogThread(std::function<int()> poll, std::function<void()> onFailure);
    // Stops the thread if it still runs.
    ~WatchdogThread();
    WatchdogThread(const WatchdogThread&) = delete;
    WatchdogThread& operator=(const WatchdogThread&) = delete;

    // Sets g_bStopThreads, wakes the thread and waits for it to end.
    void Stop();

private:
    void Run();

    std::function<int()> m_poll;
    std::function<void()> m_onFailure;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::thread m_thread;
};
