// A project opened through the main frame, as the user opens it, is drawn by the design view of
// the page the frame activated, and only by that one: the bodies, the link and the grid are read
// back from the GL framebuffer where the records read from the file put them.
#include <gtest/gtest.h>

#include <GL/gl.h>
#include <wx/aui/aui.h>

#include <cmath>
#include <string>
#include <vector>

#include "app/CQuorvel2Doc.h"
#include "app/FrameProjectFiles.h"
#include "app/App.h"
#include "app/MainFrame.h"
#include "app/Profile.h"
#include "app/StartupSettings.h"
#include "app/TestFolders.h"
#include "model/CCommon.h"
#include "platform/com/ClassRegistry.h"
#include "platform/services/Services.h"
#include "platform/services/Folders.h"
#include "platform/win/DialogHook.h"
#include "tests/support/WxTestSupport.h"
#include "views/CChildFrame.h"
#include "views/CQuorvel2View.h"

namespace {

struct Pixel {
    int r, g, b;
    bool IsClearColour() const { return r > 250 && g > 246 && b > 235; }
    bool IsGreen() const { return g > r + 40 && g > b + 40; }
    bool IsBodyGrey() const { return r < 245 && std::abs(r - g) < 12 && std::abs(g - b) < 12 && r > 120; }
    bool IsDebugPink() const { return r > g + 40 && r > b + 40; }
};

// The real renderer, counting the frames that the view's paint renders to the screen.
class CountingRenderer : public SchematicRenderer {
public:
    void Render(bool makeCurrent) override {
        if (makeCurrent && MakeCurrent()) ++painted;
        SchematicRenderer::Render(makeCurrent);
    }
    int painted = 0;
};

int PaintsOf(CQuorvel2View& view) {
    view.OnDrawSchematic();
    return static_cast<CountingRenderer*>(view.Renderer())->painted;
}

// The back buffer after a frame of the view's renderer, top row first (the screen after a swap
// is not to be read back).
class PaintedFrame {
public:
    explicit PaintedFrame(CQuorvel2View& view) : m_view(view) {
        win::RECT client;
        win::GetClientRect(view.GetSafeHwnd(), &client);
        m_width = client.Width();
        m_height = client.Height();
        SchematicRenderer& renderer = *view.Renderer();
        EXPECT_TRUE(renderer.MakeCurrent());
        renderer.Render(false);
        m_pixels.resize(std::size_t(m_width) * m_height * 4);
        glReadBuffer(GL_BACK);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, m_width, m_height, GL_RGBA, GL_UNSIGNED_BYTE, m_pixels.data());
    }

    Pixel At(int x, int y) const {
        const std::size_t at = (std::size_t(m_height - 1 - y) * m_width + x) * 4;
        return {m_pixels[at], m_pixels[at + 1], m_pixels[at + 2]};
    }
    Pixel AtSchematic(float x, float y) const {
        const win::POINT client = ToClient(x, y);
        return At(client.x, client.y);
    }
    // Any pixel within a pixel of the schematic point that passes the test.
    template <typename Test>
    bool NearSchematic(float x, float y, Test test) const {
        const win::POINT client = ToClient(x, y);
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx)
                if (test(At(client.x + dx, client.y + dy))) return true;
        return false;
    }
    win::POINT ToClient(float x, float y) const {
        const schematic::PointF client = schematic::SchematicToClient(
            {x, y}, {m_width, m_height}, m_view.Pan(), schematic::kZoomLevels[m_view.ZoomIndex()]);
        return {int(std::lround(client.x)), int(std::lround(client.y))};
    }

private:
    CQuorvel2View& m_view;
    int m_width = 0;
    int m_height = 0;
    std::vector<unsigned char> m_pixels;
};

class ProjectDisplayTest : public testing::Test {
protected:
    static void SetUpTestSuite() {
        com::ClassRegistry& registry = com::ClassRegistry::Instance();
        services::RegisterServiceClasses(registry);
        const com::ModuleLoadReport report = registry.LoadModules(QUORVEL_SCADA_DIR);
        for (const std::wstring& error : report.errors) ADD_FAILURE() << services::WideToUtf8(error);
        OpenProfile();
        CQuorvel2View::SetRendererFactory([] { return std::make_unique<CountingRenderer>(); });
    }
    static void TearDownTestSuite() { CQuorvel2View::SetRendererFactory(nullptr); }

    void SetUp() override {
        ResetCommon();
        ResetStartupSettings();
        auto files = std::make_unique<FrameProjectFiles>();
        FrameProjectFiles& projectFiles = *files;
        m_frame = new CMainFrame(ProgramFrameParts(std::move(files)));
        projectFiles.SetFrame(*m_frame);
        ASSERT_TRUE(m_frame->LoadFrame());
        m_frame->SetSize(40, 40, 1000, 760);
        m_frame->Show();
        ASSERT_TRUE(testsupport::PumpUntil([this] { return m_frame->IsShownOnScreen(); }));
        CQuorvel2Doc::OnOpenDocument(services::Utf8ToWide(QUORVEL_TEST_DATA "/two_pages.kpx"));
        win::PumpMessages();
        ASSERT_EQ(Common().m_Pages.size(), 2u);
    }
    void TearDown() override {
        Common().SetModified(0);
        m_frame->Destroy();
        testsupport::PumpEvents();
        ResetCommon();
    }

    static CChildFrame* PageNamed(const std::wstring& name) {
        for (const PageRecord& page : Common().m_Pages)
            if (page.m_strName == name) return page.m_pFrame;
        ADD_FAILURE() << "no page " << services::WideToUtf8(name);
        return nullptr;
    }
    // Waits until the view's surface is on the screen, with what the X server sent for it handled.
    static bool SurfaceShown(CQuorvel2View& view) {
        const bool shown =
            testsupport::PumpUntil([&view] { return view.Renderer() && view.Renderer()->MakeCurrent(); });
        testsupport::PumpEvents();
        return shown;
    }
    // The design instance captioned so on the view: its box.
    static win::RECT BoxOf(const CQuorvel2View& view, const std::wstring& caption) {
        for (const ComponentRecord& record : Common().m_Components)
            if (!record.m_bOperate && record.m_pHostView == &view && record.m_strCaption == caption)
                return record.m_rcDisplayBox;
        ADD_FAILURE() << "no design instance " << services::WideToUtf8(caption);
        return {};
    }
    static schematic::PointF Centre(const win::RECT& box) {
        return {(box.left + box.right) / 2.0f, (box.top + box.bottom) / 2.0f};
    }

    // Both bodies where their records' boxes are, the link between them in its colour.
    static void ExpectPageDrawn(const PaintedFrame& frame, const CQuorvel2View& view, const std::wstring& generator,
                                const std::wstring& filter, bool generatorDebug) {
        const win::RECT source = BoxOf(view, generator);
        const win::RECT target = BoxOf(view, filter);
        const schematic::PointF from = Centre(source);
        const schematic::PointF to = Centre(target);
        const Pixel body = frame.AtSchematic(from.x, from.y);
        EXPECT_TRUE(generatorDebug ? body.IsDebugPink() : body.IsBodyGrey())
            << services::WideToUtf8(generator) << ": " << body.r << "," << body.g << "," << body.b;
        const Pixel other = frame.AtSchematic(to.x, to.y);
        EXPECT_TRUE(other.IsBodyGrey()) << services::WideToUtf8(filter) << ": " << other.r << "," << other.g << ","
                                        << other.b;
        // The link runs between the output and the input at the boxes' middle height.
        const float middleX = (float(source.right) + float(target.left)) / 2;
        EXPECT_TRUE(frame.NearSchematic(middleX, from.y, [](Pixel p) { return p.IsGreen(); })) << "the link";
    }

    // Lines every 25 units in the empty upper right: on a line the sheet is darker, halfway
    // between two it is not.
    static void ExpectGrid(const PaintedFrame& frame) {
        const auto line = [](Pixel p) { return !p.IsClearColour(); };
        EXPECT_TRUE(frame.NearSchematic(250, 140, line)) << "a major grid line";
        EXPECT_TRUE(frame.NearSchematic(140, 275, line)) << "a minor grid line";
        EXPECT_TRUE(frame.AtSchematic(262, 262).IsClearColour()) << "between the lines";
    }

    ProgramFolders m_folders;
    // Opening asks nothing.
    win::DialogScript m_script;
    CMainFrame* m_frame = nullptr;
};

TEST_F(ProjectDisplayTest, TheStartPageIsActiveAndItsDesignViewShowsItsComponentsLinkAndGrid) {
    CChildFrame* page = PageNamed(L"Генератор");
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(Common().m_pActiveFrame, page) << "the page marked to show at the start";
    CQuorvel2View& view = *page->m_pDesignView;
    ASSERT_TRUE(SurfaceShown(view)) << "no OpenGL context on the display";
    const int before = static_cast<CountingRenderer*>(view.Renderer())->painted;
    EXPECT_EQ(PaintsOf(view), before + 1) << "the active page's paint renders";
    const PaintedFrame frame(view);
    EXPECT_EQ(view.Renderer()->ComponentCount(), 2);
    ExpectPageDrawn(frame, view, L"Генератор_1", L"Фильтр_1", true);
    ExpectGrid(frame);
    EXPECT_TRUE(m_script.Asked().empty());
}

TEST_F(ProjectDisplayTest, ActivatingTheOtherPagesTabShowsThatPagesSchematic) {
    CChildFrame* page = PageNamed(L"Фильтр");
    ASSERT_NE(page, nullptr);
    page->Shell()->Activate();
    testsupport::PumpEvents();
    ASSERT_EQ(Common().m_pActiveFrame, page);
    CQuorvel2View& view = *page->m_pDesignView;
    ASSERT_TRUE(SurfaceShown(view)) << "no OpenGL context on the display";
    const int before = static_cast<CountingRenderer*>(view.Renderer())->painted;
    EXPECT_EQ(PaintsOf(view), before + 1) << "the active page's paint renders";
    CQuorvel2View& hidden = *PageNamed(L"Генератор")->m_pDesignView;
    const int hiddenBefore = static_cast<CountingRenderer*>(hidden.Renderer())->painted;
    EXPECT_EQ(PaintsOf(hidden), hiddenBefore) << "no other page's view renders";
    const PaintedFrame frame(view);
    ExpectPageDrawn(frame, view, L"Генератор_2", L"Фильтр_2", false);
    ExpectGrid(frame);
}

}  // namespace
