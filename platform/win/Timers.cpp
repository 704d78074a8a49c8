// Window timers on the layer's clock.
//
// The real clock posts WM_TIMER when a timer is due and schedules the next tick from now, so a busy
// program skips ticks instead of piling them up. The manual clock moves only through Advance, which
// walks through every due instant in order and handles each tick before the next, so that a test
// sees exactly the ticks that a steady clock would give.
#include "platform/win/Messages.h"
#include "platform/win/WindowTable.h"

#include <algorithm>
#include <chrono>
#include <tuple>

namespace win {
namespace {

// Periods below this are raised to it, as on the original platform.
constexpr UINT kShortestPeriodMs = 10;

struct Timer {
    HWND hwnd;
    UINT id = 0;
    std::uint64_t period = 0;
    std::uint64_t due = 0;
    std::uint64_t order = 0;   // ties of the same due time fire in the order they were set
};

std::vector<Timer> g_timers;
std::uint64_t g_nextOrder = 0;
bool g_manual = false;
std::uint64_t g_manualNow = 0;

std::uint64_t RealNowMs() {
    static const auto start = std::chrono::steady_clock::now();
    return static_cast<std::uint64_t>(
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count());
}

std::vector<Timer>::iterator FindTimer(HWND hwnd, UINT id) {
    return std::find_if(g_timers.begin(), g_timers.end(), [&](const Timer& t) { return t.hwnd == hwnd && t.id == id; });
}

// The earliest timer due by the given time, or end.
std::vector<Timer>::iterator NextDue(std::uint64_t by) {
    auto next = g_timers.end();
    for (auto it = g_timers.begin(); it != g_timers.end(); ++it) {
        if (it->due > by) continue;
        if (next == g_timers.end() || std::tie(it->due, it->order) < std::tie(next->due, next->order)) next = it;
    }
    return next;
}

long long MsUntilNextTimer() {
    if (g_timers.empty() || g_manual) return -1;
    const std::uint64_t now = RealNowMs();
    std::uint64_t earliest = g_timers.front().due;
    for (const Timer& t : g_timers) earliest = std::min(earliest, t.due);
    return earliest > now ? static_cast<long long>(earliest - now) : 0;
}

void ArmLoopTimer() {
    const long long delay = MsUntilNextTimer();
    if (delay >= 0 && detail::CurrentLoopHooks().armTimer) detail::CurrentLoopHooks().armTimer(delay);
}

void Rebase(std::uint64_t from, std::uint64_t to) {
    for (Timer& t : g_timers) t.due = t.due >= from ? to + (t.due - from) : to;
}

}  // namespace

namespace detail {

void KillWindowTimers(HWND hwnd) {
    g_timers.erase(std::remove_if(g_timers.begin(), g_timers.end(), [&](const Timer& t) { return t.hwnd == hwnd; }),
                   g_timers.end());
}

long long FireDueTimers() {
    if (g_manual) return -1;
    const std::uint64_t now = RealNowMs();
    std::vector<Timer> due;
    for (Timer& t : g_timers) {
        if (t.due > now) continue;
        due.push_back(t);
        t.due = now + t.period;
    }
    std::sort(due.begin(), due.end(), [](const Timer& a, const Timer& b) { return std::tie(a.due, a.order) < std::tie(b.due, b.order); });
    for (const Timer& t : due) PostMessage(t.hwnd, WM_TIMER, t.id, 0);
    return MsUntilNextTimer();
}

void OnLoopTimer() {
    PumpMessages();
    ArmLoopTimer();
}

}  // namespace detail

UINT SetTimer(HWND hwnd, UINT id, UINT elapseMs) {
    if (!IsWindow(hwnd)) return 0;
    detail::EnsureUserInterfaceThread();
    const std::uint64_t period = std::max(elapseMs, kShortestPeriodMs);
    auto it = FindTimer(hwnd, id);
    if (it == g_timers.end()) it = g_timers.insert(g_timers.end(), Timer{hwnd, id});
    it->period = period;
    it->due = TimerClock::NowMs() + period;
    it->order = g_nextOrder++;
    ArmLoopTimer();
    return id != 0 ? id : 1;   // timer 0 is a valid timer; the answer only has to be non-zero
}

BOOL KillTimer(HWND hwnd, UINT id) {
    auto it = FindTimer(hwnd, id);
    if (it == g_timers.end()) return FALSE;
    g_timers.erase(it);
    return TRUE;
}

void TimerClock::UseManualClock() {
    if (g_manual) return;
    g_manualNow = RealNowMs();
    g_manual = true;
}

void TimerClock::UseRealClock() {
    if (!g_manual) return;
    Rebase(g_manualNow, RealNowMs());
    g_manual = false;
    ArmLoopTimer();
}

void TimerClock::Advance(std::uint64_t ms) {
    if (!g_manual) return;
    const std::uint64_t target = g_manualNow + ms;
    for (auto it = NextDue(target); it != g_timers.end(); it = NextDue(target)) {
        g_manualNow = it->due;
        it->due += it->period;
        const HWND hwnd = it->hwnd;
        const UINT id = it->id;
        PostMessage(hwnd, WM_TIMER, id, 0);
        PumpMessages();
    }
    g_manualNow = target;
}

std::uint64_t TimerClock::NowMs() { return g_manual ? g_manualNow : RealNowMs(); }

}  // namespace win
