// Sending and posting: the user-interface queue, the worker threads' queues and the loop hooks.
//
// Every window belongs to the user-interface thread, so every message for a window goes through
// the one user-interface queue. A SendMessage from another thread is queued there too, as a call
// that the sender waits for; it is handled in the same order as the posts around it. The sender
// waits without limit: a user-interface thread that itself waits for that worker without pumping
// deadlocks, exactly as it would on the original platform.
#include "platform/win/Messages.h"
#include "platform/win/WindowTable.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <unordered_map>

namespace win {
namespace detail {
namespace {

// A SendMessage from a worker thread, waiting for the user-interface thread.
struct SentCall {
    LRESULT result = 0;
    bool done = false;
};

struct Item {
    MSG msg;
    std::shared_ptr<SentCall> call;
};

class Queue {
public:
    void Push(Item item) {
        {
            std::lock_guard guard(lock_);
            items_.push_back(std::move(item));
        }
        ready_.notify_one();
    }

    bool TryPop(Item* item, bool remove) {
        std::lock_guard guard(lock_);
        if (items_.empty()) return false;
        // A waiting sender is never left queued, even by a peek.
        if (!remove && !items_.front().call) {
            *item = items_.front();
            return true;
        }
        *item = std::move(items_.front());
        items_.pop_front();
        return true;
    }

    // Waits up to timeoutMs (forever when negative) for an item.
    bool WaitPop(Item* item, long long timeoutMs) {
        std::unique_lock guard(lock_);
        auto ready = [this] { return !items_.empty(); };
        if (timeoutMs < 0) ready_.wait(guard, ready);
        else if (!ready_.wait_for(guard, std::chrono::milliseconds(timeoutMs), ready)) return false;
        *item = std::move(items_.front());
        items_.pop_front();
        return true;
    }

    std::size_t Size() {
        std::lock_guard guard(lock_);
        return items_.size();
    }

private:
    std::mutex lock_;
    std::condition_variable ready_;
    std::deque<Item> items_;
};

std::mutex g_callLock;
std::condition_variable g_callDone;

Queue& UserInterfaceQueue() {
    static Queue* queue = new Queue;
    return *queue;
}

std::atomic<ThreadId> g_nextThreadId{1};
std::atomic<ThreadId> g_userInterfaceThread{0};

struct ThreadQueues {
    std::mutex lock;
    std::unordered_map<ThreadId, std::shared_ptr<Queue>> queues;
};
ThreadQueues& Registry() {
    static ThreadQueues* registry = new ThreadQueues;
    return *registry;
}

// This thread's number and queue; the queue leaves the registry when the thread ends, so that a
// post to a finished thread fails instead of piling up.
struct OwnQueue {
    ThreadId id = 0;
    std::shared_ptr<Queue> queue;
    ~OwnQueue() {
        if (!id) return;
        std::lock_guard guard(Registry().lock);
        Registry().queues.erase(id);
    }
};
thread_local OwnQueue t_own;

OwnQueue& Own() {
    if (!t_own.id) {
        t_own.id = g_nextThreadId++;
        t_own.queue = std::make_shared<Queue>();
        std::lock_guard guard(Registry().lock);
        Registry().queues.emplace(t_own.id, t_own.queue);
    }
    return t_own;
}

std::shared_ptr<Queue> QueueOf(ThreadId thread) {
    if (thread == g_userInterfaceThread) return std::shared_ptr<Queue>(&UserInterfaceQueue(), [](Queue*) {});
    std::lock_guard guard(Registry().lock);
    auto it = Registry().queues.find(thread);
    return it == Registry().queues.end() ? nullptr : it->second;
}

Queue& CurrentQueue() { return IsUserInterfaceThread() ? UserInterfaceQueue() : *Own().queue; }

LoopHooks g_hooks;
std::atomic<bool> g_wakePending{false};

void Finish(SentCall& call, LRESULT result) {
    {
        std::lock_guard guard(g_callLock);
        call.result = result;
        call.done = true;
    }
    g_callDone.notify_all();
}

// Runs a waiting sender's call; true when the item was one.
bool RunIfCall(const Item& item) {
    if (!item.call) return false;
    Finish(*item.call, CallProcedure(item.msg.hwnd, item.msg.message, item.msg.wParam, item.msg.lParam));
    return true;
}

LRESULT SendFromWorker(const MSG& msg) {
    auto call = std::make_shared<SentCall>();
    UserInterfaceQueue().Push(Item{msg, call});
    WakeUserInterface();
    std::unique_lock guard(g_callLock);
    g_callDone.wait(guard, [&] { return call->done; });
    return call->result;
}

// The next posted message of this thread's queue, running waiting senders' calls on the way.
bool NextMessage(MSG* msg, bool wait, bool remove) {
    Queue& queue = CurrentQueue();
    const bool userInterface = IsUserInterfaceThread();
    Item item;
    for (;;) {
        const long long untilTimer = userInterface ? FireDueTimers() : -1;
        const bool got = wait ? queue.WaitPop(&item, untilTimer) : queue.TryPop(&item, remove);
        if (!got) {
            if (wait) continue;
            return false;
        }
        if (!RunIfCall(item)) break;
    }
    *msg = item.msg;
    return true;
}

}  // namespace

void EnsureUserInterfaceThread() {
    ThreadId none = 0;
    g_userInterfaceThread.compare_exchange_strong(none, Own().id);
}

void WakeUserInterface() {
    if (g_hooks.wake && !g_wakePending.exchange(true)) g_hooks.wake();
}

void SetLoopHooks(const LoopHooks& hooks) { g_hooks = hooks; }

const LoopHooks& CurrentLoopHooks() { return g_hooks; }

void OnLoopWake() {
    g_wakePending = false;
    PumpMessages();
    if (UserInterfaceQueue().Size() > 0) WakeUserInterface();
}

}  // namespace detail

ThreadId GetCurrentThreadId() { return detail::Own().id; }

void SetUserInterfaceThread() { detail::g_userInterfaceThread = GetCurrentThreadId(); }

bool IsUserInterfaceThread() { return detail::g_userInterfaceThread == GetCurrentThreadId(); }

LRESULT SendMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (!IsWindow(hwnd)) return 0;
    detail::EnsureUserInterfaceThread();
    if (IsUserInterfaceThread()) return detail::CallProcedure(hwnd, msg, wParam, lParam);
    return detail::SendFromWorker(MSG{hwnd, msg, wParam, lParam});
}

BOOL PostMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (!hwnd) return PostThreadMessage(GetCurrentThreadId(), msg, wParam, lParam);
    if (!IsWindow(hwnd)) return FALSE;
    detail::UserInterfaceQueue().Push(detail::Item{MSG{hwnd, msg, wParam, lParam}, nullptr});
    detail::WakeUserInterface();
    return TRUE;
}

BOOL PostThreadMessage(ThreadId thread, UINT msg, WPARAM wParam, LPARAM lParam) {
    std::shared_ptr<detail::Queue> queue = detail::QueueOf(thread);
    if (!queue) return FALSE;
    queue->Push(detail::Item{MSG{kNoWindow, msg, wParam, lParam}, nullptr});
    if (thread == detail::g_userInterfaceThread) detail::WakeUserInterface();
    return TRUE;
}

LRESULT DispatchMessage(const MSG* msg) {
    if (!msg || !msg->hwnd) return 0;
    return detail::CallProcedure(msg->hwnd, msg->message, msg->wParam, msg->lParam);
}

int PumpMessages() {
    detail::EnsureUserInterfaceThread();
    if (!IsUserInterfaceThread()) return 0;
    detail::FireDueTimers();
    detail::Queue& queue = detail::UserInterfaceQueue();
    int handled = 0;
    for (std::size_t waiting = queue.Size(); waiting > 0; --waiting) {
        detail::Item item;
        if (!queue.TryPop(&item, true)) break;   // a nested pump took the rest
        if (!detail::RunIfCall(item)) DispatchMessage(&item.msg);
        ++handled;
    }
    return handled;
}

BOOL GetMessage(MSG* msg) {
    detail::NextMessage(msg, true, true);
    return msg->message == WM_QUIT ? FALSE : TRUE;
}

BOOL PeekMessage(MSG* msg, UINT removeFlags) {
    return detail::NextMessage(msg, false, removeFlags & PM_REMOVE) ? TRUE : FALSE;
}

void PostQuitMessage(int exitCode) {
    detail::CurrentQueue().Push(detail::Item{MSG{kNoWindow, WM_QUIT, static_cast<WPARAM>(exitCode), 0}, nullptr});
}

}  // namespace win
