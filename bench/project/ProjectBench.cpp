// Saving and reading a project of N components (twin pairs, 100 a page) and 2N links, for N from
// 500 to 5,000, each beside its anchor measured in the same run: a bare libxml2 parse of the same
// file (xmlReadFile) for the read, a bare libxml2 write of the parsed file (xmlSaveFormatFileEnc)
// for the save. vs_anchor is the step's time over the anchor's. peak_rss_kB is the process's
// peak resident size after the size's runs; sizes run in ascending order, so its growth from one
// size to the next is what that size added.
#include <benchmark/benchmark.h>

#include <libxml/parser.h>
#include <libxml/tree.h>
#include <sys/resource.h>

#include <chrono>
#include <filesystem>

#include "model/ComponentInterface.h"
#include "model/ControlWindow.h"
#include "project/ProjectReader.h"
#include "project/ProjectWriter.h"
#include "tests/project/ProjectFakes.h"

namespace {

using namespace project_test;

constexpr int kComponentsPerPage = 100;
constexpr int kLinksPerDesignInstance = 4;

double PeakResidentKb() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss);
}

std::filesystem::path BenchFile(int components) {
    return std::filesystem::temp_directory_path() / ("quorvel-bench-" + std::to_string(components) + ".kpx");
}

void ResetProject(FakeHost& host) {
    ResetCommon();
    Common().m_hMainWnd = host.hwnd;
    Common().m_pFrame = &host;
    host.pages.clear();
}

// Pairs of an operate and a design instance; each design instance links four contacts to the next.
void BuildProject(FakeHost& host, int components) {
    ResetProject(host);
    CCommon& model = Common();
    std::vector<int> designs;
    for (int placed = 0; placed < components; placed += 2) {
        if (placed % kComponentsPerPage == 0) host.NewPage();
        FakePage& page = *host.pages.back();
        const com::Guid guid = com::Guid::Create();
        for (const bool operate : {true, false}) {
            model.CreateComponentFromRecord(operate ? page.OperateView() : page.DesignView(), operate, kFakeProgId, guid,
                                            ClassOf(kFakeProgId));
            ComponentRecord& record = model.m_Components.back();
            record.m_rcBox = {placed, operate ? 10 : -10, placed + 62, operate ? 62 : 42};
            record.m_strCaption = L"K" + std::to_wstring(placed);
            record.m_pControl->SetProperty(project_test::kGain, com::Variant(0.5f * static_cast<float>(placed)));
        }
        designs.push_back(static_cast<int>(model.m_Components.size()) - 1);
    }
    for (std::size_t i = 0; i < designs.size(); ++i) {
        for (int contact = 1; contact <= kLinksPerDesignInstance; ++contact) {
            host.BeginLink(designs[i], contact);
            host.JoinContacts(designs[i], designs[(i + 1) % designs.size()], contact + kLinksPerDesignInstance);
        }
    }
}

using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point from) { return std::chrono::duration<double>(Clock::now() - from).count(); }

// The anchors, each run as often as the step was and timed the same way.
double AnchorRead(const std::filesystem::path& file, std::int64_t runs) {
    double total = 0;
    for (std::int64_t i = 0; i < runs; ++i) {
        const Clock::time_point start = Clock::now();
        xmlDocPtr doc = xmlReadFile(file.c_str(), nullptr, XML_PARSE_NONET | XML_PARSE_NOBLANKS);
        total += Seconds(start);
        xmlFreeDoc(doc);
    }
    return total;
}

double AnchorWrite(const std::filesystem::path& file, std::int64_t runs) {
    xmlDocPtr doc = xmlReadFile(file.c_str(), nullptr, XML_PARSE_NONET | XML_PARSE_NOBLANKS);
    const std::filesystem::path copy = file.string() + ".anchor";
    double total = 0;
    for (std::int64_t i = 0; i < runs; ++i) {
        const Clock::time_point start = Clock::now();
        xmlSaveFormatFileEnc(copy.c_str(), doc, "UTF-8", 1);
        total += Seconds(start);
    }
    xmlFreeDoc(doc);
    std::filesystem::remove(copy);
    return total;
}

void SetCounters(benchmark::State& state) {
    state.counters["components"] = static_cast<double>(Common().m_Components.size());
    state.counters["links"] = static_cast<double>(Common().m_Links.size());
    state.counters["peak_rss_kB"] = PeakResidentKb();
}

void BM_SaveProject(benchmark::State& state) {
    RegisterFakeClasses();
    FakeHost host;
    const int components = static_cast<int>(state.range(0));
    BuildProject(host, components);
    const std::filesystem::path file = BenchFile(components);
    double total = 0;
    for (auto _ : state) {
        const Clock::time_point start = Clock::now();
        benchmark::DoNotOptimize(CProjectWriter(host).SaveProject(file.wstring()));
        total += Seconds(start);
    }
    state.counters["vs_anchor"] = total / AnchorWrite(file, state.iterations());
    SetCounters(state);
    ResetProject(host);
    std::filesystem::remove(file);
}

void BM_ReadProject(benchmark::State& state) {
    RegisterFakeClasses();
    FakeHost host;
    const int components = static_cast<int>(state.range(0));
    BuildProject(host, components);
    const std::filesystem::path file = BenchFile(components);
    CProjectWriter(host).SaveProject(file.wstring());
    double total = 0;
    for (auto _ : state) {
        state.PauseTiming();
        ResetProject(host);
        state.ResumeTiming();
        const Clock::time_point start = Clock::now();
        CProjectReader(host).ReadProject(file.wstring());
        total += Seconds(start);
    }
    SetCounters(state);
    state.counters["vs_anchor"] = total / AnchorRead(file, state.iterations());
    ResetProject(host);
    std::filesystem::remove(file);
}

}  // namespace

BENCHMARK(BM_SaveProject)->Arg(500)->Arg(2000)->Arg(5000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadProject)->Arg(500)->Arg(2000)->Arg(5000)->Unit(benchmark::kMillisecond);
