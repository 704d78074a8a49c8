// The tree-list at 10,000 to 100,000 items: insert, expand all, paint one screen, scroll.
// Each row reports the time per pass; compare the rows to see how the cost grows with the tree.
// Painting needs a display (DISPLAY set, e.g. under Xvfb); without one it is skipped.
#include <benchmark/benchmark.h>

#include "treelist/TreeList.h"

#include <wx/app.h>
#include <wx/bitmap.h>
#include <wx/dcmemory.h>
#include <wx/init.h>

#include <cstdlib>
#include <memory>
#include <string>

namespace {

using namespace treelist;

// Fill works in groups of eleven, a parent and its ten children: 10,000 items are 910 parents and
// 9,090 children.
constexpr int kChildrenPerParent = 10;
constexpr int kWidth = 600;
constexpr int kHeight = 400;

// Answers every notification with 0 at once, so the rows measure the control and not a parent's
// handling.
class QuietParent : public win::MessageHandler {
public:
    LRESULT WindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) override {
        return msg == win::WM_NOTIFY ? 0 : win::DefWindowProc(hwnd, msg, wParam, lParam);
    }
};

// A control under a quiet parent with four columns.
class Control {
public:
    Control() {
        RegisterTreeListClass();
        parentWindow_ = win::CreateHandlerWindow(&parent_, HWND(), 0);
        hwnd_ = win::CreateWindowEx(0, kTreeListClassName, L"",
                                    win::WS_CHILD | win::WS_VISIBLE | TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT,
                                    0, 0, kWidth, kHeight, parentWindow_, 1);
        Send(win::WM_SIZE, 0, win::MAKELPARAM(kWidth, kHeight));
        // Four columns of 150 fill the width of 600 exactly.
        for (int i = 0; i < 4; ++i) {
            TreeListColumnInfo info;
            info.mask = LVCF_WIDTH;
            info.cx = 150;
            Send(TVM_INSERTCOLUMN, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&info));
        }
    }
    ~Control() {
        // The child goes first, while its parent window still exists. parent_ is a member and so
        // outlives both windows, whose messages it may still get.
        win::DestroyWindow(hwnd_);
        win::DestroyWindow(parentWindow_);
    }
    // Insert and Fill pass pointers to locals through lParam, which relies on SendMessage
    // returning only after the message is handled.
    LRESULT Send(UINT msg, WPARAM wParam = 0, LPARAM lParam = 0) { return win::SendMessage(hwnd_, msg, wParam, lParam); }
    HWND Handle() const { return hwnd_; }

    HTREEITEM Insert(const std::wstring& text, HTREEITEM parentItem) {
        TVINSERTSTRUCTW ins;
        ins.hParent = parentItem;
        ins.hInsertAfter = TVI_LAST;
        ins.item.mask = TVIF_TEXT;
        // The cast is needed because the field is not const; the same structure type also serves
        // for reading text back.
        ins.item.pszText = const_cast<wchar_t*>(text.c_str());
        return static_cast<HTREEITEM>(Send(TVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&ins)));
    }

    // Parents at the top level, each with its children; the parents are expanded while filling.
    void Fill(int count, bool expandWhileFilling) {
        HTREEITEM parentItem = 0;
        for (int i = 0; i < count; ++i) {
            // Item 0 is a parent, so parentItem is set before the first child needs it.
            if (i % (kChildrenPerParent + 1) == 0) {
                parentItem = Insert(L"parent " + std::to_wstring(i), TVI_ROOT);
                // Sent before the parent has any child, so its children are inserted under an item
                // already told to expand.
                if (expandWhileFilling) Send(TVM_EXPAND, TVE_EXPAND, static_cast<LPARAM>(parentItem));
            } else {
                const HTREEITEM child = Insert(L"child " + std::to_wstring(i), parentItem);
                TVITEMW tv;
                tv.mask = TVIF_TEXT | TVIF_CELL;
                tv.hItem = child;
                tv.cChildren = 1;
                tv.pszText = const_cast<wchar_t*>(L"value");
                // A child costs two messages and a parent one, or two with expanding: 10,000 items
                // take 19,090 messages collapsed and 20,000 expanded.
                Send(TVM_SETITEMW, 0, reinterpret_cast<LPARAM>(&tv));
            }
        }
    }

    void ExpandAll() {
        // Walking the top level is enough, since Fill nests only one level deep. Next returns 0
        // after the last sibling, which ends the loop.
        for (HTREEITEM h = Next(TVGN_ROOT, 0); h; h = Next(TVGN_NEXT, h)) Send(TVM_EXPAND, TVE_EXPAND, static_cast<LPARAM>(h));
    }
    HTREEITEM Next(UINT code, HTREEITEM h) { return static_cast<HTREEITEM>(Send(TVM_GETNEXTITEM, code, static_cast<LPARAM>(h))); }

private:
    QuietParent parent_;
    HWND parentWindow_;
    HWND hwnd_;
};

// The time includes creating the windows and columns and destroying them, as the control lives
// inside the timed pass.
void BM_InsertCollapsed(benchmark::State& state) {
    for (auto _ : state) {
        Control control;
        control.Fill(static_cast<int>(state.range(0)), false);
    }
    state.SetComplexityN(state.range(0));
}

void BM_InsertExpanded(benchmark::State& state) {
    for (auto _ : state) {
        Control control;
        control.Fill(static_cast<int>(state.range(0)), true);
    }
    state.SetComplexityN(state.range(0));
}

void BM_ExpandAll(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        // Held by pointer so that it can be destroyed while the clock is paused; only ExpandAll is
        // timed. Each pass needs a new tree, because the last one is already expanded.
        auto control = std::make_unique<Control>();
        control->Fill(static_cast<int>(state.range(0)), false);
        state.ResumeTiming();
        control->ExpandAll();
        state.PauseTiming();
        control.reset();
        state.ResumeTiming();
    }
    state.SetComplexityN(state.range(0));
}

// One screen painted after scrolling a page further, from the top to the bottom of the tree.
void BM_ScrollAndPaint(benchmark::State& state) {
    // main creates the app only if DISPLAY is set, so a null pointer here means there is nothing
    // to paint with.
    if (!wxTheApp) {
        state.SkipWithError("no display: painting skipped");
        return;
    }
    Control control;
    control.Fill(static_cast<int>(state.range(0)), true);
    wxBitmap bitmap(kWidth, kHeight);
    wxMemoryDC dc(bitmap);
    // Read once, outside the timing, as the loop only scrolls and never changes the tree.
    const int rows = static_cast<int>(control.Send(TVM_GETROWCOUNT));
    for (auto _ : state) {
        control.Send(win::WM_VSCROLL, win::SB_PAGEDOWN);
        if (control.Send(TVM_GETNEXTITEM, TVGN_FIRSTVISIBLE) == control.Send(TVM_GETNEXTITEM, TVGN_LASTVISIBLE))
            control.Send(win::WM_VSCROLL, win::SB_TOP);
        TreeListPaint(control.Handle(), dc, nullptr);
    }
    state.counters["rows"] = rows;
    state.SetComplexityN(state.range(0));
}

void Sizes(benchmark::internal::Benchmark* b) {
    // Range takes both ends and the powers of two between them, so the sizes are 10,000, 16,384,
    // 32,768, 65,536, 80,000 and then 100,000. Complexity fits a growth curve over them from the N
    // each benchmark sets.
    b->RangeMultiplier(2)->Range(10000, 80000)->Arg(100000)->Unit(benchmark::kMillisecond)->Complexity();
}

BENCHMARK(BM_InsertCollapsed)->Apply(Sizes);
BENCHMARK(BM_InsertExpanded)->Apply(Sizes);
BENCHMARK(BM_ExpandAll)->Apply(Sizes);
BENCHMARK(BM_ScrollAndPaint)->Apply(Sizes);

// wx needs an app object before bitmaps and DCs can be used; its event loop is never run.
class BenchApp : public wxApp {
public:
    bool OnInit() override { return true; }
};

}  // namespace

int main(int argc, char** argv) {
    // Comes before wx starts, so that the benchmark flags are already taken out of argv.
    benchmark::Initialize(&argc, argv);
    bool wx = false;
    if (std::getenv("DISPLAY")) {
        wxApp::SetInstance(new BenchApp);
        wx = wxEntryStart(argc, argv) && wxTheApp->CallOnInit();
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // Undoes wxEntryStart and deletes the app object, so it must come after the last benchmark and
    // only if wx started.
    if (wx) wxEntryCleanup();
    return 0;
}
