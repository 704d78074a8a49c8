/*
 * Runs one thread that alternates a poll with a timed wait, until Stop sets the shared flag and
 * joins it.
 */
#include "app/WatchdogThread.h"

#include "app/StartupSettings.h"
#include "platform/services/ServiceClasses.h"

// m_thread is the last member declared, so the mutex and condition variable exist before Run
// starts.
WatchdogThread::WatchdogThread(std::function<int()> poll, std::function<void()> onFailure)
    : m_poll(std::move(poll)), m_onFailure(std::move(onFailure)), m_thread([this] { Run(); })
{
}

WatchdogThread::~WatchdogThread()
{
    Stop();
}

void WatchdogThread::Stop()
{
    {
        // Under the mutex, the flag can't change between the wait's check and its sleep, where the
        // notification would be lost.
        std::lock_guard lock(m_mutex);
        g_bStopThreads = true;
    }
    m_wake.notify_all();
    if (m_thread.joinable())
        m_thread.join();
}

void WatchdogThread::Run()
{
    std::unique_lock lock(m_mutex);
    while (!g_bStopThreads) {
        if (g_bWatchdogArmed) {
            // Unlocked, a slow poll doesn't keep Stop from setting the flag.
            lock.unlock();
            const bool failed = m_poll() == services::kWatchdogFailed;
            if (failed && g_bWatchdogArmed.exchange(false))
                m_onFailure();
            lock.lock();
        }
        m_wake.wait_for(lock, kWatchdogPeriod, [] { return g_bStopThreads.load(); });
    }
}
