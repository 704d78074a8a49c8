/*
 * Runs the watchdog thread with a fake poll function and a fake failure callback. The thread is
 * steered through two global flags, one to stop and one to arm it, which the fixture restores
 * around each test. Failures carries the reports from the watchdog's thread to the test's thread.
 */
#include "app/WatchdogThread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>

#include "app/StartupSettings.h"
#include "platform/services/ServiceClasses.h"

namespace {

using namespace std::chrono_literals;

// Counts the failures the watchdog reports; waits are bounded, never measured.
class Failures {
public:
    void Report()
    {
        std::lock_guard lock(m_mutex);
        ++m_count;
        m_changed.notify_all();
    }
    // The count is checked before waiting, so a report that came earlier is not missed. Returns
    // false if the count is not reached within 30 seconds.
    bool WaitFor(int count)
    {
        std::unique_lock lock(m_mutex);
        return m_changed.wait_for(lock, 30s, [&] { return m_count >= count; });
    }
    int Count()
    {
        std::lock_guard lock(m_mutex);
        return m_count;
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    int m_count = 0;
};

class Watchdog : public testing::Test {
protected:
    void SetUp() override
    {
        g_bStopThreads = false;
        g_bWatchdogArmed = true;
    }
    // Stopping a watchdog leaves the stop flag set, and a later thread would then end at once.
    void TearDown() override
    {
        g_bStopThreads = false;
        g_bWatchdogArmed = true;
    }
};

TEST_F(Watchdog, ReportsAServerFailureOnceUntilItIsArmedAgain)
{
    Failures failures;
    std::atomic<int> polls{0};
    // The first two polls return 0 and each one from the third on reports a failure. The thread is
    // declared last so that it is destroyed before the counters its lambdas refer to.
    WatchdogThread thread([&] { return ++polls > 2 ? services::kWatchdogFailed : 0; }, [&] { failures.Report(); });

    ASSERT_TRUE(failures.WaitFor(1));
    // The watchdog must have disarmed itself by the time its report is seen; otherwise the same
    // failure would be reported again.
    EXPECT_FALSE(g_bWatchdogArmed);
    const int pollsWhenDisarmed = polls;
    g_bWatchdogArmed = true;
    ASSERT_TRUE(failures.WaitFor(2));
    EXPECT_GT(polls, pollsWhenDisarmed);

    thread.Stop();
    EXPECT_TRUE(g_bStopThreads);
    // WaitFor accepts more than it asks for, so the exact count is checked here to catch an extra
    // report.
    EXPECT_EQ(failures.Count(), 2);
}

TEST_F(Watchdog, AnUnarmedWatchdogDoesNotPoll)
{
    g_bWatchdogArmed = false;
    std::atomic<int> polls{0};
    {
        WatchdogThread thread([&] { return ++polls; }, [] {});
        thread.Stop();
    }
    EXPECT_EQ(polls, 0);
}

TEST_F(Watchdog, AThreadAskedToStopBeforeItStartsEndsAtOnce)
{
    g_bStopThreads = true;
    std::atomic<int> polls{0};
    WatchdogThread thread([&] { return ++polls; }, [] {});
    thread.Stop();
    EXPECT_EQ(polls, 0);
}

} // namespace
