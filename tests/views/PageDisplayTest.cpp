// A page on the display: an MDI child under a real MDI parent, its operate view with three
// stand-in components, two of them selected. The canvas is painted into a bitmap through
// WM_PAINT, and pixel colours are compared at the background, grid lines and the selection
// frames. (Reading the X screen back under Xvfb gave stale frames in about half the runs, so the
// colours are read from the canvas's own paint.)
#include "DisplayFixture.h"

#include <wx/dcmemory.h>
#include <wx/image.h>
#include <wx/uiaction.h>

#include "platform/win/DialogHook.h"
#include "platform/win/WxBinding.h"
#include "tests/support/WxTestSupport.h"
#include "views/CPageDeleteDlg.h"

namespace views_test {
namespace {

struct Rgb {
    int r, g, b;
};

// The colour a pen of this alpha gives over the page background.
Rgb Over(Rgb background, Rgb pen, int alpha) {
    auto mix = [alpha](int under, int over) { return (under * (255 - alpha) + over * alpha) / 255; };
    return {mix(background.r, pen.r), mix(background.g, pen.g), mix(background.b, pen.b)};
}

constexpr Rgb kBackground{0xFF, 0xFB, 0xF0};
const Rgb kGrid = Over(kBackground, {0xD3, 0xD3, 0xD3}, 150);
const Rgb kFirstFrame = Over(kBackground, {0xBF, 0xDB, 0xFF}, 0x96);
const Rgb kOtherFrame = Over(kBackground, {0xAC, 0xAC, 0xAC}, 0x96);

::testing::AssertionResult NearColour(const wxImage& image, win::POINT at, Rgb expected) {
    constexpr int kTolerance = 8;
    const Rgb got{image.GetRed(at.x, at.y), image.GetGreen(at.x, at.y), image.GetBlue(at.x, at.y)};
    if (std::abs(got.r - expected.r) <= kTolerance && std::abs(got.g - expected.g) <= kTolerance &&
        std::abs(got.b - expected.b) <= kTolerance)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "at " << at.x << "," << at.y << " got " << got.r << "," << got.g << ","
                                         << got.b << " expected " << expected.r << "," << expected.g << ","
                                         << expected.b;
}

class PageDisplayTest : public DisplayViewTest {
protected:
    void SetUp() override {
        DisplayViewTest::SetUp();
        if (HasFatalFailure()) return;
        ASSERT_NE(page->Shell(), nullptr);
        testsupport::PumpEvents();
        // Boxes off the 10-unit grid, so that the frames' left edges fall between grid lines.
        first = PlaceOperate(page, 103, 103);
        second = PlaceOperate(page, 203, 153);
        third = PlaceOperate(page, 303, 203);
        SwitchToOperate(page);
        Common().m_SelectedComponents = {unsigned(first), unsigned(second)};
        testsupport::PumpEvents();
    }
    wxImage PaintIntoBitmap() {
        wxBitmap bitmap(400, 300, 24);
        wxMemoryDC dc(bitmap);
        dc.SetBackground(*wxBLACK_BRUSH);
        dc.Clear();
        const win::HDC hdc = win::AttachDC(&dc);
        win::SendMessage(page->m_pOperateView->GetSafeHwnd(), win::WM_PAINT, hdc.ToWParam());
        win::DetachDC(hdc);
        dc.SelectObject(wxNullBitmap);
        return bitmap.ConvertToImage();
    }

    int first = -1, second = -1, third = -1;
};

void ExpectPage(const wxImage& image) {
    EXPECT_TRUE(NearColour(image, {15, 15}, kBackground));
    EXPECT_TRUE(NearColour(image, {20, 15}, kGrid));   // a vertical grid line
    EXPECT_TRUE(NearColour(image, {15, 30}, kGrid));   // a horizontal one
    // The wide frame's left edge, halfway down each box.
    EXPECT_TRUE(NearColour(image, {98, 123}, kFirstFrame));
    EXPECT_TRUE(NearColour(image, {198, 173}, kOtherFrame));
    EXPECT_TRUE(NearColour(image, {298, 223}, kBackground)) << "the third is not selected";
}

TEST_F(PageDisplayTest, TheCanvasPaintsBackgroundGridAndSelectionFrames) {
    ExpectPage(PaintIntoBitmap());
}

// The off-screen buffer covers only the clip rectangle; an empty clip paints nothing.
TEST_F(PageDisplayTest, OnlyTheClipRectangleIsPainted) {
    struct Case {
        win::RECT clip;
        win::POINT inside, outside;
    } cases[] = {
        {{10, 10, 50, 40}, {15, 15}, {60, 15}},
        {{300, 200, 305, 206}, {301, 201}, {306, 201}},
        {{40, 40, 40, 90}, {-1, -1}, {40, 45}},   // empty
    };
    for (const Case& c : cases) {
        wxBitmap bitmap(400, 300, 24);
        wxMemoryDC dc(bitmap);
        dc.SetBackground(*wxBLACK_BRUSH);
        dc.Clear();
        page->m_pOperateView->PaintClip(dc, c.clip);
        dc.SelectObject(wxNullBitmap);
        const wxImage image = bitmap.ConvertToImage();
        if (c.inside.x >= 0) {
            EXPECT_TRUE(NearColour(image, c.inside, kBackground));
        }
        EXPECT_TRUE(NearColour(image, c.outside, {0, 0, 0}));
    }
}

// The components are wx children of the shown operate view, at their boxes, on screen.
TEST_F(PageDisplayTest, TheComponentWindowsSitOnTheShownOperateView) {
    wxWindow* view = win::WindowFromHandle(page->m_pOperateView->GetSafeHwnd());
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(testsupport::PumpUntil([view] { return view->IsShownOnScreen(); }));
    EXPECT_FALSE(win::WindowFromHandle(page->m_pDesignView->GetSafeHwnd())->IsShown());
    for (int index : {first, second, third}) {
        wxWindow* component = win::WindowFromHandle(WindowOf(index));
        ASSERT_NE(component, nullptr);
        EXPECT_EQ(component->GetParent(), view);
        EXPECT_TRUE(component->IsShownOnScreen());
        const win::RECT& box = Common().m_Components[index].m_rcBox;
        EXPECT_EQ(component->GetRect(), wxRect(box.left, box.top, box.Width(), box.Height()));
    }
}

// As the user does it: a click on a (disabled) component selects it through the view, and
// Shift+Left on the keyboard narrows it by 5, its window following when the key is released.
TEST_F(PageDisplayTest, AClickSelectsAComponentAndShiftLeftNarrowsIt) {
    Common().m_SelectedComponents.clear();
    const win::HWND third = WindowOf(this->third);
    ASSERT_TRUE(testsupport::PumpUntil([third] { return win::WindowFromHandle(third)->IsShownOnScreen(); }));
    win::POINT point{20, 20};
    win::ClientToScreen(third, &point);
    wxUIActionSimulator simulator;
    simulator.MouseMove(point.x, point.y);
    testsupport::PumpEvents();
    simulator.MouseClick();
    ASSERT_TRUE(testsupport::PumpUntil([this] { return Common().m_SelectedComponents.size() == 1; }));
    EXPECT_EQ(Common().m_SelectedComponents.front(), unsigned(this->third));
    simulator.KeyDown(WXK_LEFT, wxMOD_SHIFT);
    const win::RECT& box = Common().m_Components[this->third].m_rcBox;
    ASSERT_TRUE(testsupport::PumpUntil([&box] { return box.Width() == 55; }));
    EXPECT_EQ(win::WindowFromHandle(third)->GetSize().x, 60) << "the window waits for the key-up";
    simulator.KeyUp(WXK_LEFT, wxMOD_SHIFT);
    EXPECT_TRUE(testsupport::PumpUntil([third] { return win::WindowFromHandle(third)->GetSize().x == 55; }));
    EXPECT_EQ(box.left, 303);
}

TEST_F(PageDisplayTest, TheDeleteQuestionIsAskedOverADimmedDesktop) {
    CChildFrame* empty = NewPage();
    std::vector<win::DialogRequest> asked;
    bool layered = false;
    bool coversDesktop = false;
    const win::DialogHandler previous = win::SetDialogHandler([&](const win::DialogRequest& request) {
        asked.push_back(request);
        layered = (win::GetWindowLongPtr(request.owner, win::GWL_EXSTYLE) & win::WS_EX_LAYERED) != 0;
        const wxWindow* shadow = win::WindowFromHandle(request.owner);
        coversDesktop = shadow && shadow->IsShown() && shadow->GetSize() == wxGetDisplaySize();
        win::DialogAnswer answer;
        answer.code = win::IDOK;
        return answer;
    });
    win::SendMessage(empty->GetSafeHwnd(), win::WM_CLOSE);
    win::SetDialogHandler(previous);
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_TRUE(layered);
    EXPECT_TRUE(coversDesktop);
    EXPECT_EQ(Common().m_Pages.size(), 1u) << "OK deletes the empty page";
}

TEST_F(PageDisplayTest, TheFrameCloseBoxAsksThePage) {
    CChildFrame* empty = NewPage();
    const win::HWND frame = empty->GetSafeHwnd();
    win::DialogScript script;
    script.Answer(win::IDCANCEL);
    empty->Shell()->Close();
    testsupport::PumpEvents();
    EXPECT_EQ(script.Asked().size(), 1u);
    EXPECT_TRUE(win::IsWindow(frame)) << "Cancel keeps the page";
}

}  // namespace
}  // namespace views_test
