// The display tests' fixture: a real MDI parent on the screen, with one page under it.
#pragma once

#include <wx/aui/aui.h>

#include "ViewFixture.h"
#include "tests/support/WxTestSupport.h"

namespace views_test {

class DisplayViewTest : public ViewTest {
protected:
    void SetUp() override {
        ViewTest::SetUp();
        win::TimerClock::UseRealClock();
        parent = new wxAuiMDIParentFrame(nullptr, wxID_ANY, "pages", wxPoint(40, 40), wxSize(800, 600));
        parent->Show();
        ASSERT_TRUE(testsupport::PumpUntil([this] { return parent->IsShownOnScreen(); }));
        host.mdiParent = parent;
        page = NewPage();
        ASSERT_NE(page, nullptr);
    }
    void TearDown() override {
        ViewTest::TearDown();
        parent->Destroy();
        testsupport::PumpEvents();
    }

    wxAuiMDIParentFrame* parent = nullptr;
    CChildFrame* page = nullptr;
};

}  // namespace views_test
