// Placing components, joining links and looking components up by key, at growing table sizes.
// Each benchmark reports the time per operation; compare the rows of 500 and 5,000 components.
#include <benchmark/benchmark.h>

#include "model/CCommon.h"
#include "model/HostView.h"
#include "platform/com/ClassRegistry.h"
#include "platform/com/ControlHost.h"
#include "platform/win/Win.h"

namespace {

// A component that takes every put and answers every call with 0.
class QuietControl : public com::Control {
public:
    com::Variant Invoke(com::DISPID, com::InvokeKind kind, std::vector<com::Variant>&) override {
        if (kind == com::InvokeKind::PropertyGet) return com::Variant(std::int32_t{50});
        return {};
    }
};

const com::Guid kQuietClass = com::Guid::FromString(L"{5E1D3C2B-0A9F-4E8D-8C7B-6A5948372615}");

class BenchView : public HostView, public win::MessageHandler {
public:
    explicit BenchView(bool design) : design_(design), hwnd_(win::CreateHandlerWindow(this, win::kNoWindow, 0)) {}
    ~BenchView() override { win::DestroyWindow(hwnd_); }
    win::HWND GetSafeHwnd() const override { return hwnd_; }
    bool IsDesignView() const override { return design_; }
    win::COLORREF GetPageBackColor() const override { return 0xF0FBFF; }
    win::POINT GetScrollPosition() const override { return {}; }
    void AddComponentWindow(win::HWND) override {}
    win::LRESULT WindowProc(win::HWND hwnd, win::UINT msg, win::WPARAM wParam, win::LPARAM lParam) override {
        return win::DefWindowProc(hwnd, msg, wParam, lParam);
    }

private:
    bool design_;
    win::HWND hwnd_;
};

void RegisterQuietClass() {
    com::ClassRegistry& registry = com::ClassRegistry::Instance();
    if (!registry.IsRegistered(kQuietClass))
        registry.Register({kQuietClass, L"Bench.Component.1", L"", L"", [] { return com::DispatchPtr(new QuietControl()); }});
}

// n components placed in both views as twins (n / 2 placements), each design instance with an
// output contact 1 and inputs 2 to 5.
void PlaceComponents(BenchView& operate, BenchView& design, int n) {
    CCommon& model = Common();
    model.m_PendingEntry.m_Clsid = kQuietClass;
    model.m_PendingEntry.m_bOperate = 1;
    model.m_PendingEntry.m_bDesign = 1;
    for (int i = 0; i < n / 2; ++i) {
        model.CreateComponentInstance(false, &operate, 0, 25, false, 0, 0);
        model.CreateComponentInstance(false, &design, 10 * i, 20, true, 0, 0);
        ComponentRecord& record = model.m_Components.back();
        model.SetupContact(record, 1, L"out", L"", 1.0f, 0.5f, 2, 1, 0, false, false);
        for (int contact = 2; contact <= 5; ++contact)
            model.SetupContact(record, contact, L"in", L"", 0.0f, 0.2f * (contact - 1), 1, 2, 0, false, false);
    }
}

// Four links from every design instance to the next ones, each into another input: 2 n links
// for n components, every end with a twin (eight notifications per link).
void JoinLinks(int designInstances) {
    CCommon& model = Common();
    for (int i = 0; i < designInstances; ++i) {
        const int first = 2 * i + 1;
        for (int step = 1; step <= 4; ++step) {
            const int second = 2 * ((i + step) % designInstances) + 1;
            model.BeginLink(first, 1);
            model.JoinContacts(first, second, 1, 1 + step);
        }
    }
}

void BM_PlaceComponents(benchmark::State& state) {
    RegisterQuietClass();
    const int n = static_cast<int>(state.range(0));
    for (auto _ : state) {
        ResetCommon();
        BenchView operate(false), design(true);
        PlaceComponents(operate, design, n);
        state.PauseTiming();
        ResetCommon();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * n);
}

void BM_JoinLinks(benchmark::State& state) {
    RegisterQuietClass();
    const int n = static_cast<int>(state.range(0));
    BenchView operate(false), design(true);
    for (auto _ : state) {
        state.PauseTiming();
        ResetCommon();
        PlaceComponents(operate, design, n);
        state.ResumeTiming();
        JoinLinks(n / 2);
    }
    state.SetItemsProcessed(state.iterations() * 2 * n);   // 2 n links for n components
    ResetCommon();
}

void BM_FindComponentByKey(benchmark::State& state) {
    RegisterQuietClass();
    const int n = static_cast<int>(state.range(0));
    BenchView operate(false), design(true);
    ResetCommon();
    PlaceComponents(operate, design, n);
    const CCommon& model = Common();
    std::size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(model.FindComponentByKey(model.m_Components[i].m_nKey));
        i = (i + 7919) % model.m_Components.size();
    }
    state.SetItemsProcessed(state.iterations());
    ResetCommon();
}

}  // namespace

BENCHMARK(BM_PlaceComponents)->Arg(500)->Arg(1000)->Arg(2000)->Arg(5000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_JoinLinks)->Arg(500)->Arg(1000)->Arg(2000)->Arg(5000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FindComponentByKey)->Arg(500)->Arg(1000)->Arg(2000)->Arg(5000);
