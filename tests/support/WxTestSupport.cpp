// The wx start-up, event pumping and frame helper of the display tests.
#include "tests/support/WxTestSupport.h"

#include "platform/win/Win.h"

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/evtloop.h>
#include <wx/frame.h>
#include <wx/init.h>
#include <wx/utils.h>

#include <chrono>
#include <thread>

namespace testsupport {
namespace {

class TestApp : public wxApp {
public:
    bool OnInit() override { return true; }
};

}  // namespace

// Three rounds let work queued while handling one round be picked up in the next. With no active
// event loop, only wx's pending events and the posted messages are handled.
void PumpEvents() {
    wxEventLoopBase* loop = wxEventLoopBase::GetActive();
    for (int round = 0; round < 3; ++round) {
        if (loop) {
            while (loop->Pending()) loop->Dispatch();
            loop->YieldFor(wxEVT_CATEGORY_ALL);
        }
        if (wxTheApp) wxTheApp->ProcessPendingEvents();
        win::PumpMessages();
    }
}

// The condition is tested before the clock, so one that already holds returns true without
// pumping, even with maxMs at 0.
bool PumpUntil(const std::function<bool()>& condition, int maxMs) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(maxMs);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > until) return false;
        PumpEvents();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

// The wait's result is dropped: a frame still not on screen after the default 5000 ms is returned
// all the same.
wxFrame* ShowTestFrame(int x, int y, int width, int height) {
    auto* frame = new wxFrame(nullptr, wxID_ANY, "test", wxPoint(x, y), wxSize(width, height));
    frame->Show();
    frame->Raise();
    PumpUntil([frame] { return frame->IsShownOnScreen(); });
    PumpEvents();
    return frame;
}

}  // namespace testsupport

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    if (GTEST_FLAG_GET(list_tests)) return RUN_ALL_TESTS();   // test discovery runs without a display
    wxApp::SetInstance(new testsupport::TestApp);
    if (!wxEntryStart(argc, argv) || !wxTheApp->CallOnInit()) {
        fprintf(stderr, "wx could not start (is DISPLAY set?)\n");
        return 1;
    }
    int result = 0;
    {
        // PumpEvents dispatches through the active loop, so the loop is activated before the tests
        // run. The inner block ends that activation before OnExit and wxEntryCleanup take wx down.
        wxEventLoop loop;
        wxEventLoopActivator active(&loop);
        win::SetUserInterfaceThread();
        result = RUN_ALL_TESTS();
        testsupport::PumpEvents();
    }
    wxTheApp->OnExit();
    wxEntryCleanup();
    return result;
}
