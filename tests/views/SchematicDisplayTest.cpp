// The schematic on the display: a page with two stand-in components linked from an output to an
// input, drawn by the OpenGL renderer under Xvfb and read back from the GL framebuffer (the
// screen itself gave stale frames), and picked at a contact and on the link.
#include "DisplayFixture.h"

#include <GL/gl.h>

#include "model/SignalTypes.h"
#include "platform/win/WxBinding.h"
#include "tests/support/WxTestSupport.h"
#include "views/PickCodes.h"

namespace views_test {
namespace {

struct Pixel {
    int r, g, b;
};

class SchematicDisplayTest : public DisplayViewTest {
protected:
    void SetUp() override {
        DisplayViewTest::SetUp();
        if (HasFatalFailure()) return;
        Common().m_pActiveFrame = page;
        view = page->m_pDesignView;
        ASSERT_TRUE(testsupport::PumpUntil([this] { return view->Renderer() && view->Renderer()->MakeCurrent(); }))
            << "no OpenGL context on the display";
        source = PlaceDesign(page, -200, 0);
        target = PlaceDesign(page, 100, -60);
        AddContact(source, 1, contact_side::RIGHT, contact_type::OUT_SIGNAL, 1.0f, 0.5f);
        AddContact(target, 1, contact_side::LEFT, contact_type::IN_SIGNAL, 0.0f, 0.5f);
        Common().m_Components[source].m_strCaption = L"Генератор";
        Common().m_Components[target].m_strCaption = L"Фильтр";
        testsupport::PumpEvents();
    }
    // The client point of a component's contact at its side.
    win::POINT ContactPoint(int index, bool right) const {
        const win::RECT& box = Common().m_Components[index].m_rcBox;
        const float x = float(right ? box.right : box.left);
        const float y = float(box.top) + box.Height() * 0.5f;
        return ToClient({x, y});
    }
    win::POINT ToClient(schematic::PointF point) const {
        const schematic::PointF client = schematic::SchematicToClient(point, Viewport(), view->Pan(), 1.0f);
        return {int(std::lround(client.x)), int(std::lround(client.y))};
    }
    schematic::Viewport Viewport() const {
        win::RECT client;
        win::GetClientRect(view->GetSafeHwnd(), &client);
        return {client.Width(), client.Height()};
    }
    // The view's client origin on the screen, where wheel messages have their points.
    win::POINT Screen() const {
        win::POINT origin{0, 0};
        win::ClientToScreen(view->GetSafeHwnd(), &origin);
        return origin;
    }
    void Press(win::POINT at) {
        win::SendMessage(view->GetSafeHwnd(), win::WM_LBUTTONDOWN, win::MK_LBUTTON, win::MAKELPARAM(at.x, at.y));
        win::SendMessage(view->GetSafeHwnd(), win::WM_LBUTTONUP, 0, win::MAKELPARAM(at.x, at.y));
    }
    void LinkByMouse() {
        Press(ContactPoint(source, true));
        ASSERT_TRUE(Common().m_bDrawingLink);
        Press(ContactPoint(target, false));
        ASSERT_FALSE(Common().m_bDrawingLink);
        ASSERT_EQ(Common().m_Links.size(), 1u);
    }

    // The back buffer after a frame without the selection, top row first.
    std::vector<unsigned char> Frame() {
        SchematicRenderer& renderer = *view->Renderer();
        EXPECT_TRUE(renderer.MakeCurrent());
        renderer.Render(false);
        const schematic::Viewport size = Viewport();
        std::vector<unsigned char> pixels(std::size_t(size.width) * size.height * 4);
        glReadBuffer(GL_BACK);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, size.width, size.height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        return pixels;
    }
    Pixel At(const std::vector<unsigned char>& frame, int x, int y) const {
        const schematic::Viewport size = Viewport();
        const std::size_t at = (std::size_t(size.height - 1 - y) * size.width + x) * 4;
        return {frame[at], frame[at + 1], frame[at + 2]};
    }
    // Dark pixels in the band above a component, where its caption goes.
    int CaptionPixels(const std::vector<unsigned char>& frame, int index) const {
        const win::RECT& box = Common().m_Components[index].m_rcBox;
        const win::POINT low = ToClient({float(box.left) - 20, float(box.bottom) + 2});
        const win::POINT high = ToClient({float(box.right) + 20, float(box.bottom) + 30});
        int dark = 0;
        for (int y = high.y; y <= low.y; ++y)
            for (int x = low.x; x <= high.x; ++x) {
                const Pixel p = At(frame, x, y);
                if (p.r < 120 && p.g < 120 && p.b < 120) ++dark;
            }
        return dark;
    }

    CQuorvel2View* view = nullptr;
    int source = -1, target = -1;
};

TEST_F(SchematicDisplayTest, TheLinkIsDrawnInItsColourAndTheCaptionsAreDrawn) {
    LinkByMouse();
    ASSERT_TRUE(view->Renderer()->HasFont()) << "no font for the captions";
    const LinkRecord& link = Common().m_Links[0];
    ASSERT_EQ(link.m_crColor, 0x008000u) << "a signal link is green";
    const std::vector<unsigned char> frame = Frame();
    // The middle of the S-curve lies halfway between its ends.
    const win::POINT from = ContactPoint(source, true);
    const win::POINT to = ContactPoint(target, false);
    const win::POINT middle{(from.x + to.x) / 2, (from.y + to.y) / 2};
    bool green = false;
    for (int dy = -2; dy <= 2; ++dy) {
        const Pixel p = At(frame, middle.x, middle.y + dy);
        green = green || (p.g > p.r + 40 && p.g > p.b + 40);
    }
    EXPECT_TRUE(green) << "the link's colour on the curve";
    EXPECT_GT(CaptionPixels(frame, source), 20);
    EXPECT_GT(CaptionPixels(frame, target), 20);

    Common().m_Components[source].m_strCaption.clear();
    EXPECT_EQ(CaptionPixels(Frame(), source), 0) << "nothing but the caption is drawn there";
}

TEST_F(SchematicDisplayTest, PickingFindsTheContactAndTheLink) {
    LinkByMouse();
    SchematicRenderer& renderer = *view->Renderer();
    const win::POINT input = ContactPoint(target, false);
    EXPECT_EQ(renderer.Pick(input.x, input.y, 3), *pick::ContactName(target, 1));
    const win::POINT from = ContactPoint(source, true);
    const win::POINT to = ContactPoint(target, false);
    EXPECT_EQ(renderer.Pick((from.x + to.x) / 2, (from.y + to.y) / 2, 3), pick::LinkName(0));
    const win::RECT& box = Common().m_Components[source].m_rcBox;
    const win::POINT body = ToClient({float(box.left) + 12, float(box.top) + 8});
    EXPECT_EQ(renderer.Pick(body.x, body.y, 3), *pick::BodyName(source));
    EXPECT_EQ(renderer.Pick(5, 5, 3), pick::kNoHit) << "the empty sheet";
    const win::POINT output = ContactPoint(source, true);
    EXPECT_EQ(renderer.Pick(output.x, output.y, 3), *pick::ContactName(0, 1)) << "component 0's contact 1";
}

// Zoomed in on the middle of the link, both components lie outside the view.
TEST_F(SchematicDisplayTest, WithNoComponentInViewALinkCannotBePicked) {
    LinkByMouse();
    const win::POINT from = ContactPoint(source, true);
    const win::POINT to = ContactPoint(target, false);
    const win::POINT middle{(from.x + to.x) / 2, (from.y + to.y) / 2};
    for (int i = 0; i < 5; ++i)
        win::SendMessage(view->GetSafeHwnd(), win::WM_MOUSEWHEEL, win::MAKEWPARAM(0, 120),
                         win::MAKELPARAM(middle.x + Screen().x, middle.y + Screen().y));
    ASSERT_EQ(view->ZoomIndex(), schematic::kMaxZoomIndex);
    EXPECT_EQ(view->Renderer()->Pick(middle.x, middle.y, 3), pick::kNoHit);
    EXPECT_EQ(view->Renderer()->DrawnCount(), 0);
    // Once a component is in view, the same point picks the link.
    const schematic::PointF centre = view->ClientToSchematicPoint(middle.x, middle.y);
    PlaceDesign(page, int(centre.x) + 30, int(centre.y) + 20);
    EXPECT_EQ(view->Renderer()->Pick(middle.x, middle.y, 3), pick::LinkName(0));
    EXPECT_EQ(view->Renderer()->DrawnCount(), 1);
}

// A pick draws only what lies near its point; it must answer what drawing everything answers,
// point for point, over scenes with long captions, an expanded box, a selected group comment and
// a numbered link, at the zooms where the details change.
TEST_F(SchematicDisplayTest, NarrowPickingAnswersAsPickingEverything) {
    constexpr int kStep = 11;
    LinkByMouse();
    CCommon& common = Common();
    common.m_Components[source].m_strCaption = L"Генератор с очень длинным именем над блоком";
    common.m_Components[target].m_rcDisplayBox.right = common.m_Components[target].m_rcDisplayBox.left + 180;
    ComponentRecord& group = common.m_Components.emplace_back();
    group.m_strProgID = L"GroupBox";
    group.m_pHostView = view;
    group.m_rcBox = group.m_rcDisplayBox = {-260, -140, -20, -40};
    group.m_strCaption = L"Группа";
    group.m_bSelected = 1;
    common.m_SelectedComponents = {unsigned(source)};
    SchematicRenderer& renderer = *view->Renderer();
    const struct {
        float zoom;
        schematic::PointF pan;
    } scenes[] = {{1.0f, {0, 0}}, {0.5f, {-40, 10}}, {0.75f, {0, 0}}, {3.0f, {-120, -20}},
                  {0.0625f, {0, 0}}, {1.5f, {300, 0}}};
    const schematic::Viewport size = Viewport();
    int offset = 0;
    for (const auto& scene : scenes) {
        // Each scene samples other pixels of the grid.
        offset = (offset + 4) % kStep;
        renderer.m_fZoom = scene.zoom;
        renderer.m_ptPan = scene.pan;
        Frame();
        int hits = 0;
        for (int y = offset; y < size.height; y += kStep) {
            for (int x = offset; x < size.width; x += kStep) {
                // A miss of size 3 is tried again with size 1.
                renderer.SetNarrowPicking(false);
                const int everything = renderer.Pick(x, y, 3);
                renderer.SetNarrowPicking(true);
                ASSERT_EQ(renderer.Pick(x, y, 3), everything) << "zoom " << scene.zoom << " at " << x << ", " << y;
                hits += everything != pick::kNoHit;
            }
        }
        EXPECT_GT(hits, 0) << "zoom " << scene.zoom;
    }
}

TEST_F(SchematicDisplayTest, SelectingAComponentSelectsItsLinksOnTheNextFrame) {
    LinkByMouse();
    Press(ToClient({float(Common().m_Components[target].m_rcBox.left) + 30,
                    float(Common().m_Components[target].m_rcBox.top) + 10}));
    ASSERT_EQ(Common().m_SelectedComponents, std::vector<unsigned>{unsigned(target)});
    Frame();
    EXPECT_EQ(Common().m_SelectedLinks, std::vector<unsigned>{0});
    EXPECT_EQ(Common().m_Links[0].m_bSelected, 1);
}

}  // namespace
}  // namespace views_test
