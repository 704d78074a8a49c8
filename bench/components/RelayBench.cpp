// One value handed through a layered mesh of the component library's formula channels and
// filters, 20 a layer, each output feeding three inputs of the next layer, from 200 to 5,000
// components. The cost of one change should grow with the links: relays_per_link stays 1 and
// time_per_link stays flat from size to size.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "model/ComponentDispids.h"
#include "platform/com/ControlHost.h"
#include "platform/win/Win.h"

namespace {

using com::CallMethod;
using com::Variant;
using namespace dispid;

constexpr win::UINT kFirstComponentId = 34000;
constexpr int kWidth = 20;
constexpr int kFanOut = 3;

// A page that relays values from peer to peer as the views do, with its mesh of components.
class MeshPage {
public:
    // Builds whole layers, so the count is rounded up to a multiple of 20, and the source comes on
    // top. 200 components make 10 layers: 20 links from the source and 9 times 60 between layers,
    // 560 in all.
    explicit MeshPage(int components) {
        page_ = win::CreateHandlerWindow(&handler_, win::kNoWindow, 0);
        auto map = std::make_shared<com::EventMap>();
        // The range runs from 34000 to 133999 and so covers the ids of the largest mesh, 5,001
        // controls with the source.
        map->On(EVENT_KYN_RELAY_TO_PEER, kFirstComponentId, kFirstComponentId + 99999,
                {com::VT_I4, com::VT_I4, com::VT_R4, com::VT_BSTR}, [this](win::UINT, std::vector<Variant>& args) {
                    // Counted before the peer is looked up, so a relay to a window without a
                    // control counts too.
                    ++relays;
                    com::HostedControl* peer = com::HostedControl::FromHandle(win::HWND::FromI4(args[0].ToI4()));
                    if (peer) CallMethod(peer->Dispatch(), DISPID_KYN_RELAY_VALUE, args[1], args[2], args[3]);
                    return true;
                });
        com::BindEventMap(page_, map);
        source_ = &Place(L"KYN.KynConnLink.1");
        std::vector<com::HostedControl*> previous;
        for (int layer = 0; layer * kWidth < components; ++layer) {
            std::vector<com::HostedControl*> current;
            for (int j = 0; j < kWidth; ++j)
                current.push_back(&Place((layer + j) % 2 ? L"KYN.Filter.1" : L"KYN.FormulaChannel.1"));
            for (int j = 0; j < kWidth; ++j) {
                if (previous.empty()) {
                    Link(*source_, 2, *current[j], 1);
                    continue;
                }
                // The modulo closes the layer into a ring: output 19 feeds inputs 19, 0 and 1, so
                // each input has three sources.
                for (int f = 0; f < kFanOut; ++f) Link(*previous[j], 2, *current[(j + f) % kWidth], 1);
            }
            previous = std::move(current);
        }
    }
    ~MeshPage() {
        // The controls must go before the page window that hosts them; left to the member's own
        // destructor, they would go after it.
        hosted_.clear();
        win::DestroyWindow(page_);
    }

    void Push(float value) { CallMethod(source_->Dispatch(), DISPID_KYN_RELAY_VALUE, 1, value, L""); }

    long long relays = 0;
    long long links = 0;

private:
    static com::ClassRegistry& Registry() {
        // Loaded on first use, shared by all mesh sizes and never deleted, so no destructor runs
        // for it at exit.
        static com::ClassRegistry* registry = [] {
            auto* r = new com::ClassRegistry;
            r->LoadModules(QUORVEL_SCADA_DIR);
            return r;
        }();
        return *registry;
    }
    com::HostedControl& Place(const wchar_t* progId) {
        // The id follows from the number placed so far: the source gets 34000, the first mesh
        // component 34001.
        const win::UINT id = kFirstComponentId + static_cast<win::UINT>(hosted_.size());
        hosted_.push_back(
            com::HostedControl::Create(Registry().CLSIDFromProgID(progId), page_, id, {}, true, Registry()));
        // The reference stays valid while hosted_ grows, since only the owning pointers move.
        return *hosted_.back();
    }
    void Link(com::HostedControl& from, int fromContact, com::HostedControl& to, int toContact) {
        // Each end is told of the link with its own window and contact first; the pair counts as
        // one link.
        CallMethod(from.Dispatch(), DISPID_KYN_LINK, from.Window().ToI4(), fromContact, to.Window().ToI4(), toContact);
        CallMethod(to.Dispatch(), DISPID_KYN_LINK, to.Window().ToI4(), toContact, from.Window().ToI4(), fromContact);
        ++links;
    }

    struct Handler : win::MessageHandler {
        win::LRESULT WindowProc(win::HWND hwnd, win::UINT msg, win::WPARAM wParam, win::LPARAM lParam) override {
            return win::DefWindowProc(hwnd, msg, wParam, lParam);
        }
    } handler_;
    win::HWND page_;
    com::HostedControl* source_ = nullptr;
    std::vector<std::unique_ptr<com::HostedControl>> hosted_;
};

void BM_RelayThroughMesh(benchmark::State& state) {
    MeshPage mesh(static_cast<int>(state.range(0)));
    float value = 0;
    long long pushes = 0;
    for (auto _ : state) {
        mesh.Push(value += 1);
        ++pushes;
    }
    // With 560 links, 560 relays per push give 1. If every arrival were passed on, the arrivals
    // would triple from layer to layer and the figure would climb with the depth.
    const double perPush = static_cast<double>(mesh.relays) / static_cast<double>(pushes);
    state.counters["links"] = static_cast<double>(mesh.links);
    state.counters["relays_per_link"] = perPush / static_cast<double>(mesh.links);
    // The inverted rate is elapsed time divided by pushes times links: 10 pushes over 560 links in
    // 5.6 ms give 1 microsecond.
    state.counters["time_per_link"] = benchmark::Counter(static_cast<double>(pushes * mesh.links),
                                                       benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

}  // namespace

BENCHMARK(BM_RelayThroughMesh)->Arg(200)->Arg(2000)->Arg(5000)->Unit(benchmark::kMillisecond);
