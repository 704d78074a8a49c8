// What the OPC DA client tests share: an environment that records log lines and posted values,
// and a fake OPC input component that records what it was handed.
#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "model/ComponentDispids.h"
#include "opc/OpcDaClient.h"
#include "opc/OpcDaDelivery.h"
#include "platform/com/Dispatch.h"

// Collects what a client reports and lets the test thread pass posted values on to fake
// components. Recorder's environment callbacks append log lines and posts under one mutex and wake
// whoever waits. DeliverUntil takes the posts in batches and runs each through OnOpcItemValue,
// which finds the target by window among the components given to Place. The callbacks keep a plain
// pointer to the recorder, so it must outlive every client that uses its environment.
struct LogLine {
    int level;
    std::uint32_t code;
    std::wstring text;
};

class FakeOpcInput final : public com::TableDispatchObject {
public:
    struct Delivery {
        com::Variant value;
        std::uint8_t quality;
    };

    FakeOpcInput(std::wstring tags, std::wstring servers) : TableDispatch(Members()), tags_(std::move(tags)), servers_(std::move(servers)) {}

    std::vector<Delivery> deliveries;

private:
    static std::shared_ptr<const com::MemberTable> Members() {
        using namespace com;
        // Built once and shared by all instances; this works because each handler receives its
        // object as an argument and captures nothing.
        static const auto table = [] {
            auto t = std::make_shared<MemberTable>(L"FakeOpcInput");
            t->Property<FakeOpcInput>(dispid::DISPID_KYN_OPC_TAG, L"Tag", VT_BSTR, L"", [](FakeOpcInput& c) { return Variant(c.tags_); });
            t->Property<FakeOpcInput>(dispid::DISPID_KYN_OPC_SERVER, L"Server", VT_BSTR, L"", [](FakeOpcInput& c) { return Variant(c.servers_); });
            t->Method<FakeOpcInput>(dispid::DISPID_KYN_OPC_VALUE, L"OnValue", VT_EMPTY, {VT_VARIANT, VT_UI1}, L"",
                                    [](FakeOpcInput& c, std::vector<Variant>& a) {
                                        // Dereferenced first, so that a by-reference argument is
                                        // recorded as the value it refers to.
                                        c.deliveries.push_back({a[0].Dereference(), a[1].ToUI1()});
                                        return Variant();
                                    });
            return t;
        }();
        return table;
    }

    std::wstring tags_, servers_;
};

// Records what the client reports, from any thread; the test thread plays the user-interface
// thread and delivers the posted values.
class Recorder {
public:
    OpcDaEnvironment Environment() {
        OpcDaEnvironment env;
        env.log = [this](int level, std::uint32_t code, const std::wstring& text) {
            std::lock_guard lock(mutex_);
            log_.push_back({level, code, text});
            changed_.notify_all();
        };
        env.post = [this](OpcItemRecord* item, std::uint64_t generation) {
            std::lock_guard lock(mutex_);
            posts_.push_back({item, generation});
            changed_.notify_all();
        };
        // Both this and ping read their atomic at each call, so a test can change the answer while
        // the client is running.
        env.projectRunning = [this] { return running.load(); };
        env.ping = [this](const std::wstring&) { return reach.load(); };
        return env;
    }

    std::vector<LogLine> Log() {
        std::lock_guard lock(mutex_);
        return log_;
    }
    bool Logged(const std::wstring& part) {
        std::lock_guard lock(mutex_);
        return HasLine(part);
    }
    // The predicate searches the whole log, so a line written before the call satisfies it at
    // once.
    bool WaitForLog(const std::wstring& part, std::chrono::milliseconds limit = std::chrono::seconds(10)) {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, limit, [&] { return HasLine(part); });
    }

    // Delivers posted values to the components until the condition holds or the time is up.
    bool DeliverUntil(OpcDaClient& client, const std::function<bool()>& done,
                      std::chrono::milliseconds limit = std::chrono::seconds(10)) {
        const auto deadline = std::chrono::steady_clock::now() + limit;
        while (!done()) {
            std::vector<std::pair<OpcItemRecord*, std::uint64_t>> posts;
            {
                std::unique_lock lock(mutex_);
                // The condition is looked at again only after a batch or at the deadline, so it
                // should depend on what deliveries change.
                if (!changed_.wait_until(lock, deadline, [&] { return !posts_.empty(); })) return done();
                // Swapped out under the lock and delivered after its release, so client threads
                // can go on posting while components are being called.
                posts.swap(posts_);
            }
            // Fetched anew for each batch and held until the batch is done, which keeps the table
            // alive meanwhile. The generation sent with each post lets OnOpcItemValue ignore posts
            // made for an older table.
            const std::shared_ptr<OpcHostTable> table = client.Table();
            for (auto& [item, generation] : posts)
                OnOpcItemValue(table.get(), item, generation, running, [&](win::HWND w) { return Find(w); });
        }
        return true;
    }

    void Place(win::HWND window, com::RefPtr<FakeOpcInput> component) { components_[window.value] = std::move(component); }

    std::atomic<bool> running{true};
    std::atomic<int> reach{0};

private:
    // Takes no lock itself: callers must already hold mutex_.
    bool HasLine(const std::wstring& part) const {
        for (const LogLine& line : log_)
            if (line.text.find(part) != std::wstring::npos) return true;
        return false;
    }
    // An unknown window gives a null pointer, the same answer as for a component that is gone.
    com::DispatchPtr Find(win::HWND window) {
        auto it = components_.find(window.value);
        return it == components_.end() ? nullptr : com::DispatchPtr(it->second);
    }

    // Guards log_ and posts_. The component map is outside it, so Place and DeliverUntil belong on
    // the same thread.
    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<LogLine> log_;
    std::vector<std::pair<OpcItemRecord*, std::uint64_t>> posts_;
    std::map<std::uint32_t, com::RefPtr<FakeOpcInput>> components_;
};

// Ticks quickly, checks every fifth tick.
inline OpcDaTiming FastTiming() {
    using namespace std::chrono_literals;
    // With a 2 ms pause and a check every fifth tick, checks come about every 10 ms.
    OpcDaTiming timing;
    timing.tickPause = 2ms;
    timing.ticksPerCheck = 5;
    timing.reconnectPause = 1ms;
    timing.stopWait = 3s;
    return timing;
}
