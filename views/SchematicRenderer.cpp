// The renderer's context, projection, frame, text and picking. The scene's drawing is in
// SchematicScene.cpp.
#include "views/SchematicRenderer.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include <GL/gl.h>
#include <GL/glu.h>
#include <FTGL/ftgl.h>
#include <fontconfig/fontconfig.h>

#include "model/CCommon.h"
#include "platform/win/WxBinding.h"
#include "views/CQuorvel2View.h"
#include "views/GlSurface.h"
#include "views/PickCodes.h"
#include "views/RenderRules.h"
#include "views/SchematicDrawing.h"

using namespace schematic_drawing;

namespace {

constexpr float kClearColour[4] = {1.0f, 0.984f, 0.941f, 1.0f};
constexpr unsigned kFaceSize = 32;
constexpr unsigned kFontResolution = 72;
constexpr wchar_t kLineHeightSample[] = L"Q";
constexpr float kLineSpacing = 1.15f;
// A pick draws only what lies near the point, so a small buffer nearly always holds its hits.
constexpr std::size_t kInitialSelectWords = 4096;
constexpr std::size_t kMaxSelectWords = std::size_t{1} << 26;

// The file behind the family "Arial", as fontconfig resolves it; empty when there is none.
std::string FindFontFile(const char* family) {
    std::string path;
    FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>(family));
    if (!pattern) return path;
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result;
    if (FcPattern* match = FcFontMatch(nullptr, pattern, &result)) {
        // The string belongs to the matched pattern, so it is copied into path before the pattern
        // is destroyed.
        FcChar8* file = nullptr;
        if (FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch && file)
            path = reinterpret_cast<const char*>(file);
        FcPatternDestroy(match);
    }
    FcPatternDestroy(pattern);
    return path;
}

}  // namespace

SchematicRenderer::SchematicRenderer() { m_Band.fill(0); }

SchematicRenderer::~SchematicRenderer() { Release(); }

// Keeps the view, origin and size even when it fails. Drawing state is not set up here but in
// MakeCurrent, because the surface may not be on the screen yet.
int SchematicRenderer::Create(CQuorvel2View* view, const win::RECT& client) {
    m_pView = view;
    m_ptClientOrigin = {client.left, client.top};
    m_viewport = {client.Width(), client.Height()};
    m_fZoom = 1.0f;
    wxWindow* window = view ? win::WindowFromHandle(view->GetSafeHwnd()) : nullptr;
    if (!window) return -1;
    // A client area without extent still gets a surface of at least 1 by 1.
    m_pSurface = GlSurface::Create(window, wxSize(std::max(client.Width(), 1), std::max(client.Height(), 1)));
    if (!m_pSurface) return -1;
    m_pContext = std::make_unique<wxGLContext>(m_pSurface);
    if (!m_pContext->IsOK()) {
        Release();
        return -1;
    }
    m_pSurface->SetPainter([this] {
        if (m_pView) m_pView->OnDrawSchematic();
    });
    // A surface that is not on the screen yet becomes current at its first paint.
    MakeCurrent();
    return 0;
}

// Can run repeatedly, since each pointer is cleared and the flag reset; the destructor relies on
// that after an explicit call. The quadric and the lists are deleted only while their context is
// current, and the font goes before the context that holds its textures.
void SchematicRenderer::Release() {
    if (m_pContext && m_pSurface && m_bInitialized && m_pSurface->SetCurrent(*m_pContext)) {
        gluDeleteQuadric(static_cast<GLUquadric*>(m_pQuadric));
        glDeleteLists(kDiamondList, 2);
    }
    m_pQuadric = nullptr;
    m_pFont.reset();
    m_pContext.reset();
    if (m_pSurface) m_pSurface->Destroy();
    m_pSurface = nullptr;
    m_bInitialized = false;
}

// The gate before GL work: Create, SetViewport, Render and Pick all come through here. The first
// success runs InitializeState, so the font, quadric and lists exist from then on.
bool SchematicRenderer::MakeCurrent() {
    if (!m_pContext || !m_pSurface || !m_pSurface->IsShownOnScreen()) return false;
    if (!m_pSurface->SetCurrent(*m_pContext)) return false;
    if (!m_bInitialized) InitializeState();
    return true;
}

void SchematicRenderer::InitializeState() {
    m_bInitialized = true;
    glShadeModel(GL_SMOOTH);
    glEnable(GL_POLYGON_SMOOTH);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glEnable(GL_CULL_FACE);
    glEnable(GL_DEPTH_TEST);
    // Within equal depths the later drawing wins, as the scene is drawn in its order.
    glDepthFunc(GL_LEQUAL);
    glClearColor(kClearColour[0], kClearColour[1], kClearColour[2], kClearColour[3]);
    LoadFont();
    GLUquadric* quadric = gluNewQuadric();
    m_pQuadric = quadric;
    glNewList(kDiamondList, GL_COMPILE);
    // Four slices put the rim's points on the axes, which makes a diamond. The two list numbers
    // must stay consecutive, as Release deletes two lists starting at kDiamondList.
    gluDisk(quadric, 0, kMarkerRadius, 4, 1);
    glEndList();
    glNewList(kDiskList, GL_COMPILE);
    gluDisk(quadric, 0, kMarkerRadius, 16, 1);
    glEndList();
    ResetProjection();
}

void SchematicRenderer::LoadFont() {
    const std::string path = FindFontFile("Arial");
    if (path.empty()) return;
    auto font = std::make_unique<FTTextureFont>(path.c_str());
    // A missing or broken file leaves the view without text, as a missing folder does.
    if (font->Error() != 0 || !font->FaceSize(kFaceSize, kFontResolution)) return;
    const FTBBox box = font->BBox(kLineHeightSample);
    // The height is in unscaled font units. It stays 0 when no font loads, and DrawText then
    // returns before using it.
    m_fLineHeight = (box.Upper().Yf() - box.Lower().Yf()) * kLineSpacing;
    m_pFont = std::move(font);
}

void SchematicRenderer::SetViewport(int, int width, int height) {
    // The size is stored even when the context cannot become current; the next Render resets the
    // projection from it.
    m_viewport = {width, height};
    if (m_pSurface) m_pSurface->SetSize(0, 0, width, height);
    if (MakeCurrent()) ResetProjection();
}

void SchematicRenderer::ResetProjection() {
    const double w = m_viewport.width;
    const double h = m_viewport.height;
    glViewport(0, 0, m_viewport.width, m_viewport.height);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    // One unit is one pixel here with the origin in the middle of the window; the zoom is applied
    // later, in DrawFrame. The eye shifts depths by -999, so the scene's heights of 0 to 5 land
    // between -999 and -994, inside the range.
    glOrtho(-w / 2, w / 2, -h / 2, h / 2, -kDepthRange, kDepthRange);
    gluLookAt(0, 0, kEyeDistance, 0, 0, 0, 0, 1, 0);
    glMatrixMode(GL_MODELVIEW);
}

// Without makeCurrent the caller must already have a context current. That path leaves the
// projection alone, omits the components' selection frames and does not swap.
void SchematicRenderer::Render(bool makeCurrent) {
    if (makeCurrent) {
        if (!MakeCurrent()) return;
        ResetProjection();
    } else if (!m_bInitialized) {
        return;
    }
    DrawFrame(makeCurrent);
    glFinish();
    if (makeCurrent) m_pSurface->SwapBuffers();
}

void SchematicRenderer::DrawFrame(bool drawSelection) {
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    // The pan is applied outside the scale, so it counts pixels whatever the zoom. Its Y is added
    // because the client's Y runs down while GL's runs up.
    glTranslatef(-m_ptPan.x, m_ptPan.y, 0);
    glScalef(m_fZoom, m_fZoom, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    DrawSheet();
    m_nDrawnCount = 0;
    DrawScene(drawSelection);
    DrawBand();
    glPopMatrix();
}

// Draws the scene in selection mode through a matrix that enlarges the pick square to the whole
// view, then lets ParseHitRecords choose a name. A miss with a larger square is tried once more
// with size 1, where the recursion ends.
int SchematicRenderer::Pick(int x, int y, int size) {
    if (!MakeCurrent()) return pick::kNoHit;
    if (m_bNarrowPicking) {
        // Grown by a pixel on each side for the rounding of the pick matrix.
        const float half = size / 2.0f + 1;
        const schematic::PointF a = schematic::ClientToSchematicPoint(x - half, y - half, m_viewport, m_ptPan, m_fZoom);
        const schematic::PointF b = schematic::ClientToSchematicPoint(x + half, y + half, m_viewport, m_ptPan, m_fZoom);
        // The conversion flips Y, so the corners are put in order again before they serve as
        // bounds.
        m_pickArea = schematic::Bounds{std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
    }
    if (m_selectBuffer.empty()) m_selectBuffer.resize(kInitialSelectWords);
    GLint hits = -1;
    // An overflow answers -1: then the buffer is grown and the pass drawn again.
    while (true) {
        // GL refuses a new selection buffer while in selection mode and keeps the pointer it was
        // given. The buffer is therefore set before the mode starts and resized only after the
        // mode has ended.
        glSelectBuffer(static_cast<GLsizei>(m_selectBuffer.size()), m_selectBuffer.data());
        glRenderMode(GL_SELECT);
        glInitNames();
        GLint viewport[4];
        glGetIntegerv(GL_VIEWPORT, viewport);
        glMatrixMode(GL_PROJECTION);
        glPushMatrix();
        glLoadIdentity();
        // GL counts window rows from the bottom, hence the height minus y. The pick matrix must
        // come before glOrtho so that it acts on the projected result.
        gluPickMatrix(x, m_viewport.height - y, size, size, viewport);
        const double w = m_viewport.width;
        const double h = m_viewport.height;
        glOrtho(-w / 2, w / 2, -h / 2, h / 2, -kDepthRange, kDepthRange);
        m_bPicking = true;
        DrawFrame(false);
        m_bPicking = false;
        glMatrixMode(GL_PROJECTION);
        glPopMatrix();
        glMatrixMode(GL_MODELVIEW);
        hits = glRenderMode(GL_RENDER);
        // Doubling from 4096 words reaches the limit after 14 steps, which ends the loop even if
        // the pass still overflows. The grown buffer is kept for later picks.
        if (hits >= 0 || m_selectBuffer.size() >= kMaxSelectWords) break;
        m_selectBuffer.resize(m_selectBuffer.size() * 2);
    }
    // Cleared so that a later frame or an unnarrowed pick does not cull by an old square.
    m_pickArea.reset();
    const int name = pick::ParseHitRecords(m_selectBuffer, hits, m_nDrawnCount);
    if (name == pick::kNoHit && size > 1) return Pick(x, y, 1);
    return name;
}

bool SchematicRenderer::MayBeHit(const schematic::Bounds& reach) const {
    return !m_pickArea || schematic::Overlaps(reach, *m_pickArea);
}

// The body, its contacts and marks lie within the box grown by the margin; the caption is
// centred on the box at captionY (local) and may be wider than the box; the icon is centred.
bool SchematicRenderer::MayBeHit(const ComponentRecord& record, float captionY) const {
    // The tests run from cheap to costly: box, icon, the caption's height band, and only then the
    // measured caption width. Answering true too often costs drawing time, while a wrong false
    // would lose a hit.
    if (!m_pickArea) return true;
    const win::RECT& box = record.m_rcDisplayBox;
    const float left = float(box.left), low = float(box.top), right = float(box.right), high = float(box.bottom);
    if (MayBeHit({left - kBodyMargin, low - kBodyMargin, right + kBodyMargin, high + kBodyMargin})) return true;
    const float centreX = (left + right) / 2;
    if (const IconPixels* icon = record.m_pIconPixels) {
        const float iconLeft = centreX - kIconHalf, iconLow = (low + high) / 2 - kIconHalf;
        if (MayBeHit({iconLeft, iconLow, iconLeft + float(icon->width), iconLow + float(icon->height)})) return true;
    } else {
        return true;   // not drawn yet: its size is not known
    }
    const float captionBase = low + captionY;
    const float lineReach = 2 * m_fLineHeight * kCaptionScale;
    // Infinite sides test the height alone, which spares measuring captions that lie too far above
    // or below.
    if (!MayBeHit({-HUGE_VALF, captionBase - lineReach, HUGE_VALF, captionBase + lineReach})) return false;
    const float halfWidth = TextWidth(record.m_strCaption) * kCaptionScale / 2 + kBodyMargin;
    return MayBeHit({centreX - halfWidth, captionBase - lineReach, centreX + halfWidth, captionBase + lineReach});
}

// ---- Text ----

float SchematicRenderer::TextWidth(const std::wstring& text) const {
    if (!m_pFont || text.empty()) return 0;
    const FTBBox box = m_pFont->BBox(text.c_str(), static_cast<int>(text.size()));
    return box.Upper().Xf() - box.Lower().Xf();
}

void SchematicRenderer::DrawText(const std::wstring& text, bool centred, float scale, float maxWidth) {
    if (!m_pFont || text.empty()) return;
    // Breaking and measuring use unscaled widths. The scale is then applied once by the matrix, so
    // the shift and the line offset below are unscaled too. The colour and origin are the
    // caller's, and a maxWidth of HUGE_VALF prevents breaking.
    const std::vector<std::wstring> lines =
        render::BreakLines(text, scale, maxWidth, [this](const std::wstring& line) { return TextWidth(line); });
    glPushMatrix();
    glScalef(scale, scale, 1);
    const int count = static_cast<int>(lines.size());
    for (int n = 0; n < count; ++n) {
        const float shift = centred ? TextWidth(lines[n]) / 2 : 0;
        glPushMatrix();
        glTranslatef(-shift, -render::LineOffset(n, count, m_fLineHeight), 0);
        m_pFont->Render(lines[n].c_str(), static_cast<int>(lines[n].size()));
        glPopMatrix();
    }
    glPopMatrix();
}
