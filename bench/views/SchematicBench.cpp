// Rendering and picking the schematic of a design view on the display (Xvfb with Mesa), for pages
// of 500 to 20,000 components with twice as many links, all in view at the zoom that fits them
// ("fit") and at 1.0, where the view shows only a part ("detail"); a pick on a component's body
// and a pick that misses. Compare the rows of 500 and 5,000 for the growth. Needs DISPLAY.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>

#include <wx/app.h>
#include <wx/aui/aui.h>
#include <wx/evtloop.h>
#include <wx/init.h>
#include <wx/utils.h>

#include "model/CCommon.h"
#include "model/ControlWindow.h"
#include "model/SignalTypes.h"
#include "platform/win/Win.h"
#include "views/CChildFrame.h"
#include "views/CQuorvel2View.h"
#include "views/PageHost.h"

namespace {

class BenchApp : public wxApp {
public:
    bool OnInit() override { return true; }
};

class BenchHost : public PageHost {
public:
    wxAuiMDIParentFrame* GetMdiParent() override { return parent; }
    void ClearPropertiesPane() override {}
    wxAuiMDIParentFrame* parent = nullptr;
};

BenchHost g_host;
CChildFrame* g_page = nullptr;

void Pump() {
    for (int i = 0; i < 20; ++i) {
        if (wxEventLoopBase* loop = wxEventLoopBase::GetActive()) {
            while (loop->Pending()) loop->Dispatch();
            loop->YieldFor(wxEVT_CATEGORY_ALL);
        }
        win::PumpMessages();
    }
}

constexpr int kColumnPitch = 120;
constexpr int kRowPitch = 100;

// n components on a grid, each with two inputs and two outputs; each output linked to an input
// of a component further on. The controls have no windows: the renderer draws every record
// that has one.
void FillPage(CQuorvel2View* view, int count) {
    CCommon& common = Common();
    common.DestroyAllComponents();
    common.m_Components.clear();
    common.m_Links.clear();
    common.m_SelectedComponents.clear();
    common.m_SelectedLinks.clear();
    const int columns = static_cast<int>(std::ceil(std::sqrt(count * 1.4)));
    for (int i = 0; i < count; ++i) {
        ComponentRecord& record = common.m_Components.emplace_back();
        record.m_pControl = new ControlWindow();
        record.m_pHostView = view;
        const int x = (i % columns - columns / 2) * kColumnPitch;
        const int y = (i / columns) * -kRowPitch;
        record.m_rcBox = record.m_rcDisplayBox = {x, y, x + 62, y + 52};
        record.m_strCaption = L"Компонент " + std::to_wstring(i);
        for (int k = 0; k < 2; ++k) {
            common.SetupContact(record, k + 1, L"in", L"", 0, 0.3f + 0.4f * k, contact_side::LEFT,
                                contact_type::IN_SIGNAL, 1, false, false);
            common.SetupContact(record, k + 3, L"out", L"", 1, 0.3f + 0.4f * k, contact_side::RIGHT,
                                contact_type::OUT_SIGNAL, 1, false, false);
        }
    }
    for (int i = 0; i < count; ++i) {
        for (int k = 0; k < 2; ++k) {
            LinkRecord& link = common.m_Links.emplace_back();
            link.m_hFirstWnd = win::HWND(1);
            link.m_hSecondWnd = win::HWND(2);
            link.m_nFirstComponent = i;
            link.m_nFirstContact = k + 3;
            link.m_nSecondComponent = (i + 1 + k * 7) % count;
            link.m_nSecondContact = k + 1;
            link.m_crColor = 0x008000;
        }
    }
}

int ViewWidth() {
    win::RECT client;
    win::GetClientRect(g_page->m_pDesignView->GetSafeHwnd(), &client);
    return client.Width();
}

enum class Zoom { Fit, Detail };

SchematicRenderer& Prepare(int count, Zoom zoom) {
    CQuorvel2View* view = g_page->m_pDesignView;
    FillPage(view, count);
    SchematicRenderer& renderer = *view->Renderer();
    if (zoom == Zoom::Fit) {
        win::RECT client;
        win::GetClientRect(view->GetSafeHwnd(), &client);
        schematic::Bounds bounds{0, 0, 0, 0};
        for (const ComponentRecord& record : Common().m_Components) {
            bounds.left = std::min(bounds.left, float(record.m_rcBox.left));
            bounds.low = std::min(bounds.low, float(record.m_rcBox.top));
            bounds.right = std::max(bounds.right, float(record.m_rcBox.right));
            bounds.high = std::max(bounds.high, float(record.m_rcBox.bottom));
        }
        const auto fit = schematic::ZoomToFit(bounds, {client.Width(), client.Height()});
        renderer.m_fZoom = schematic::kZoomLevels[fit->zoomIndex];
        renderer.m_ptPan = fit->pan;
    } else {
        renderer.m_fZoom = 1.0f;
        renderer.m_ptPan = {0, 0};
    }
    return renderer;
}

void BM_Render(benchmark::State& state) {
    SchematicRenderer& renderer = Prepare(static_cast<int>(state.range(0)), Zoom(state.range(1)));
    for (auto _ : state) renderer.Render(true);
    state.counters["drawn"] = renderer.DrawnCount();
}

// The body of the component at the origin, which every zoom shows, or a point of the sheet above
// every component.
void PickAt(benchmark::State& state, schematic::PointF point) {
    SchematicRenderer& renderer = Prepare(static_cast<int>(state.range(0)), Zoom(state.range(1)));
    win::RECT client;
    win::GetClientRect(g_page->m_pDesignView->GetSafeHwnd(), &client);
    const schematic::PointF at =
        schematic::SchematicToClient(point, {client.Width(), client.Height()}, renderer.m_ptPan, renderer.m_fZoom);
    int hits = 0;
    for (auto _ : state) hits += renderer.Pick(int(at.x), int(at.y), 3) >= 0 ? 1 : 0;
    state.counters["drawn"] = renderer.DrawnCount();
    state.counters["hit"] = hits > 0 ? 1 : 0;
}

void BM_Pick(benchmark::State& state) { PickAt(state, {31, 10}); }
void BM_PickMiss(benchmark::State& state) { PickAt(state, {31, 90}); }

void Sizes(benchmark::internal::Benchmark* bench) {
    for (int zoom : {int(Zoom::Fit), int(Zoom::Detail)})
        for (int count : {500, 2000, 5000, 20000}) bench->Args({count, zoom});
    bench->ArgNames({"components", "detail"})->Unit(benchmark::kMillisecond);
}

BENCHMARK(BM_Render)->Apply(Sizes);
BENCHMARK(BM_Pick)->Apply(Sizes);
BENCHMARK(BM_PickMiss)->Apply(Sizes);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    wxApp::SetInstance(new BenchApp);
    if (!wxEntryStart(argc, argv) || !wxTheApp->CallOnInit()) {
        std::fprintf(stderr, "wx could not start (is DISPLAY set?)\n");
        return 1;
    }
    {
        wxEventLoop loop;
        wxEventLoopActivator active(&loop);
        win::SetUserInterfaceThread();
        g_host.parent = new wxAuiMDIParentFrame(nullptr, wxID_ANY, "bench", wxPoint(0, 0), wxSize(1000, 800));
        g_host.parent->Show();
        Pump();
        g_page = CChildFrame::CreatePage(g_host);
        // A loaded machine may take a while to lay the page out and show it.
        for (int i = 0; i < 1000 && g_page && !(ViewWidth() > 0 && g_page->m_pDesignView->Renderer() &&
                                                 g_page->m_pDesignView->Renderer()->MakeCurrent());
             ++i) {
            Pump();
            wxMilliSleep(10);
        }
        if (!g_page || !g_page->m_pDesignView->Renderer() || !g_page->m_pDesignView->Renderer()->MakeCurrent()) {
            std::fprintf(stderr, "no OpenGL context on the display\n");
            return 1;
        }
        benchmark::RunSpecifiedBenchmarks();
        Common().DestroyAllComponents();
        Common().m_Components.clear();
        Common().m_Links.clear();
        Common().m_bClosingProject = 1;
        win::SendMessage(g_page->GetSafeHwnd(), win::WM_CLOSE);
        g_host.parent->Destroy();
        Pump();
    }
    wxTheApp->OnExit();
    wxEntryCleanup();
    return 0;
}
