// The scene of the schematic: sheet, grid, group comments, links, components with their
// contacts, labels and icons, and the band; each object under its pick name.
#include <algorithm>
#include <cmath>
#include <numbers>
#include <optional>

#include <GL/gl.h>
#include <GL/glu.h>
#include <wx/bitmap.h>
#include <wx/image.h>

#include "model/CCommon.h"
#include "model/SignalTypes.h"
#include "views/CQuorvel2View.h"
#include "views/LinkCurves.h"
#include "views/PickCodes.h"
#include "views/RenderRules.h"
#include "views/SchematicDrawing.h"
#include "views/SchematicRenderer.h"

using namespace schematic_drawing;

// What DrawScene works out once per pass and hands to the drawing methods, so that each object is
// judged against the same rectangle and state.
struct SchematicRenderer::Frame {
    schematic::Bounds visible;
    bool running = false;
    bool picking = false;
};

namespace {

constexpr float kCaptionAbove = 9;
constexpr float kGroupCaptionY = 12;
constexpr float kGlyphRadius = 6;
constexpr int kGlyphSlices = 16;
constexpr int kDiamondSlices = 4;
constexpr float kLinkAlpha = 0.8f;
constexpr wchar_t kFlagAMark[] = L"\u01A9";

void Colour(const Rgba& c) { glColor4f(c.r, c.g, c.b, c.a); }

void Colour(win::COLORREF c, float alpha) {
    glColor4f(win::GetRValue(c) / 255.0f, win::GetGValue(c) / 255.0f, win::GetBValue(c) / 255.0f, alpha);
}

void Colour(render::Rgb c, float alpha) { glColor4f(c.r / 255.0f, c.g / 255.0f, c.b / 255.0f, alpha); }

// Counter-clockwise, so that back-face culling keeps it.
void Quad(float x1, float y1, float x2, float y2, float z) {
    // Callers may give the corners in either order. The mirrored group grips do: one at the right
    // edge runs from w + 5 to w - 10 and would be culled as a back face without the swap.
    if (x2 < x1) std::swap(x1, x2);
    if (y2 < y1) std::swap(y1, y2);
    glBegin(GL_QUADS);
    glVertex3f(x1, y1, z);
    glVertex3f(x2, y1, z);
    glVertex3f(x2, y2, z);
    glVertex3f(x1, y2, z);
    glEnd();
}

void Line(float x1, float y1, float z1, float x2, float y2, float z2) {
    glBegin(GL_LINES);
    glVertex3f(x1, y1, z1);
    glVertex3f(x2, y2, z2);
    glEnd();
}

// A name on the stack for the scope; none for an object that cannot be named.
class NameScope {
public:
    // The destructor takes the name off again, so the early continue and return statements in the
    // drawing code leave the name stack balanced. A scope must open and close outside glBegin and
    // glEnd, where GL does not accept name calls.
    explicit NameScope(std::optional<int> name) : pushed_(name.has_value()) {
        if (pushed_) glPushName(static_cast<GLuint>(*name));
    }
    ~NameScope() {
        if (pushed_) glPopName();
    }
    // A copy would pop the same name twice.
    NameScope(const NameScope&) = delete;
    NameScope& operator=(const NameScope&) = delete;

private:
    bool pushed_;
};


// A link's curve stays within the hull of its control points; the margin covers the line's
// width and the number's label.
constexpr float kLinkMargin = 16;
// A cross-page tag reaches 105 units to the left of an end point and 100 to the right.
constexpr float kTagReachLeft = 106;
// After its shift in DrawCrossPageTag a start tag spans about 6 to 98 units right of its point,
// and an end tag the same distance to the left.
constexpr float kTagReachRight = 100;
// The hexagon reaches 6 units up and down; the rest leaves room for its outline.
constexpr float kTagHalfHeight = 8;

schematic::Bounds HullOf(const std::vector<links::Point3>& points, float margin) {
    // Starts from the first point, so the list must not be empty.
    schematic::Bounds hull{points.front().x, points.front().y, points.front().x, points.front().y};
    for (const links::Point3& p : points) {
        hull.left = std::min(hull.left, p.x);
        hull.right = std::max(hull.right, p.x);
        hull.low = std::min(hull.low, p.y);
        hull.high = std::max(hull.high, p.y);
    }
    return {hull.left - margin, hull.low - margin, hull.right + margin, hull.high + margin};
}

// The box's top becomes the low edge: display boxes are held in schematic units with Y growing
// upward, so top is the smaller value.
schematic::Bounds BoundsOf(const win::RECT& box) {
    return {float(box.left), float(box.top), float(box.right), float(box.bottom)};
}

// A curve between contacts of two boxes detours at most 100 units beyond them, a tag at an end
// reaches 106; the margin covers both.
constexpr float kLinkReachMargin = 200;

schematic::Bounds LinkReach(const ComponentRecord& start, const ComponentRecord& end) {
    const schematic::Bounds a = BoundsOf(start.m_rcDisplayBox);
    const schematic::Bounds b = BoundsOf(end.m_rcDisplayBox);
    return {std::min(a.left, b.left) - kLinkReachMargin, std::min(a.low, b.low) - kLinkReachMargin,
            std::max(a.right, b.right) + kLinkReachMargin, std::max(a.high, b.high) + kLinkReachMargin};
}

// A contact's place in the box's local coordinates, as the body draws it.
std::optional<schematic::PointF> ContactSpot(const ContactRecord& contact, float w, float h) {
    // Side contacts sit at a fraction of the height, while top and bottom ones sit in the middle
    // of the width. A contact on another side has no spot, and callers then skip its glyph, name
    // and marker.
    switch (contact.m_nSide) {
    case contact_side::LEFT: return schematic::PointF{0, contact.m_fY * h};
    case contact_side::RIGHT: return schematic::PointF{w, contact.m_fY * h};
    case contact_side::TOP: return schematic::PointF{w / 2, h};
    case contact_side::BOTTOM: return schematic::PointF{w / 2, 0};
    default: return std::nullopt;
    }
}

// Where a link meets a contact, in schematic units.
schematic::PointF LinkEnd(const ComponentRecord& record, int contactNumber) {
    const win::RECT& box = record.m_rcDisplayBox;
    const ContactRecord* contact = record.Contact(contactNumber);
    // A link that names a contact the component lacks still gets an end point, the box's low left
    // corner.
    if (!contact) return {float(box.left), float(box.top)};
    return {box.left + box.Width() * contact->m_fX, box.top + box.Height() * contact->m_fY};
}

const ComponentRecord* RecordAt(const CCommon& common, int index) {
    return common.IsValidComponent(index) ? &common.m_Components[index] : nullptr;
}

bool IsFirstSelected(const CCommon& common, int index) {
    return !common.m_SelectedComponents.empty() && common.m_SelectedComponents.front() == unsigned(index);
}

std::optional<wxImage> LibraryIcon(const std::wstring& progId) {
    // An entry without a usable bitmap does not end the search, so a later entry with the same
    // ProgID can still supply the icon.
    for (const LibraryEntry& entry : Common().m_Library) {
        if (entry.m_strProgID != progId || !entry.m_hIcon) continue;
        const auto* bitmap = static_cast<const wxBitmap*>(entry.m_hIcon);
        if (bitmap->IsOk()) return bitmap->ConvertToImage();
    }
    return std::nullopt;
}

}  // namespace

// ---- Sheet and band ----

void SchematicRenderer::DrawSheet() {
    // Drawn before DrawScene pushes names, so the sheet and grid contribute no name to a pick.
    const float left = float(m_nSheetLeft), right = float(m_nSheetRight);
    const float low = float(m_nSheetLow), high = float(m_nSheetHigh);
    glDisable(GL_LINE_STIPPLE);
    glLineWidth(2);
    Colour(kSheetBorder);
    glBegin(GL_LINE_STRIP);
    glVertex2f(left, high);
    glVertex2f(right, high);
    glVertex2f(right, low);
    glVertex2f(left, low);
    glVertex2f(left, high);
    glEnd();
    Line(left, 0, 0, right, 0, 0);
    Line(0, high, 0, 0, low, 0);

    glLineWidth(1);
    const schematic::GridSpacing spacing = schematic::GridSpacingFor(m_fZoom);
    auto drawGrid = [&](float step) {
        glBegin(GL_LINES);
        // Starts one step out and mirrors each line, because the axes at 0 are drawn above. A
        // major step of 250 gives lines from 250 to 5750 on both sides and stops short of the
        // border at 6000.
        for (float x = step; x < right; x += step) {
            glVertex2f(x, low);
            glVertex2f(x, high);
            glVertex2f(-x, low);
            glVertex2f(-x, high);
        }
        for (float y = step; y < high; y += step) {
            glVertex2f(left, y);
            glVertex2f(right, y);
            glVertex2f(left, -y);
            glVertex2f(right, -y);
        }
        glEnd();
    };
    Colour(kGridMajor);
    drawGrid(spacing.major);
    Colour(kGridMinor);
    drawGrid(spacing.minor);
}

void SchematicRenderer::DrawBand() {
    // Drawn on each pass from the four stored values. At height 1 with the depth test on, it is
    // hidden where it crosses a component's fill at height 2.
    glLineWidth(2);
    Colour(kBandColour);
    glBegin(GL_LINE_LOOP);
    glVertex3f(m_Band[0], m_Band[1], 1);
    glVertex3f(m_Band[2], m_Band[1], 1);
    glVertex3f(m_Band[2], m_Band[3], 1);
    glVertex3f(m_Band[0], m_Band[3], 1);
    glEnd();
}

// ---- Scene ----

void SchematicRenderer::DrawScene(bool drawSelection) {
    glInitNames();
    m_nComponentCount = 0;
    m_nLinkCount = 0;
    Frame frame;
    frame.visible = schematic::VisibleRect(m_ptPan, m_fZoom, m_viewport);
    frame.running = Common().m_bProjectRunning != 0;
    frame.picking = m_bPicking;
    // The order matters: links are drawn without the depth test, so they cover the group comments
    // drawn before them and are covered in turn by the components drawn after them.
    DrawGroupComments(frame);
    DrawLinks(frame);
    DrawComponents(frame, drawSelection);
}

void SchematicRenderer::DrawGroupComments(const Frame& frame) {
    CCommon& common = Common();
    for (std::size_t i = 0; i < common.m_Components.size(); ++i) {
        ComponentRecord& record = common.m_Components[i];
        if (record.m_bOperate || record.m_pHostView != m_pView || !record.IsGroupComment()) continue;
        // The caption height passed here must match the one DrawGroupComment draws at, or a
        // narrowed pick could leave out a comment whose caption was hit.
        DrawInBox(frame, record, kGroupCaptionY, [&] {
            // The selection is taken from the record and not from drawSelection, so a pick draws
            // the grips too and can answer with one of them.
            DrawGroupComment(record, int(i), record.m_bSelected != 0, float(record.m_rcDisplayBox.Width()),
                             float(record.m_rcDisplayBox.Height()));
        });
    }
}

void SchematicRenderer::DrawLinks(const Frame& frame) {
    CCommon& common = Common();
    glEnable(GL_LINE_SMOOTH);
    // With the test off, links neither read nor write depth, and among themselves the later one
    // wins. It is switched on again after the loop because the components depend on it.
    glDisable(GL_DEPTH_TEST);
    int selectedNumber = 0;
    for (std::size_t j = 0; j < common.m_Links.size(); ++j) {
        LinkRecord& link = common.m_Links[j];
        if (!link.m_hFirstWnd && !link.m_hSecondWnd) continue;
        NameScope name(pick::LinkName(int(j)));
        // Counted before the checks below, so the count includes links that are then not drawn,
        // such as those of a running project.
        ++m_nLinkCount;
        if (frame.running) continue;
        const ComponentRecord* start = RecordAt(common, link.m_nFirstComponent);
        // A link still being drawn has no end component yet: only its start counts.
        const ComponentRecord* end = link.m_bBegun ? nullptr : RecordAt(common, link.m_nSecondComponent);
        if (!start) continue;
        // A link attached to a selected component joins the selection here. The flag keeps its
        // index from being added again on the next pass, and doing this before the culling also
        // catches links out of sight.
        if (!link.m_bSelected && (start->m_bSelected || (end && end->m_bSelected))) {
            common.m_SelectedLinks.push_back(unsigned(j));
            link.m_bSelected = 1;
        }
        // Numbers follow the table's order and are given before culling, so scrolling does not
        // renumber the visible links. A value of 0 means unselected and gets no label.
        const int number = link.m_bSelected ? ++selectedNumber : 0;
        // Far from the view, judged by the two boxes alone: the contacts need not be read.
        if (end && !IsWorthDrawing(frame, LinkReach(*start, *end))) continue;
        const schematic::PointF from = LinkEnd(*start, link.m_nFirstContact);
        schematic::PointF to;
        if (link.m_bBegun) {
            // The loose end follows the cursor. With a client origin of 0 this equals
            // ClientToSchematicPoint for the cursor.
            to = {(m_ptCursor.x + m_ptPan.x - (m_viewport.width - m_ptClientOrigin.x) / 2.0f) / m_fZoom,
                  -(m_ptCursor.y + m_ptPan.y - (m_viewport.height - m_ptClientOrigin.y) / 2.0f) / m_fZoom};
        } else if (end) {
            to = LinkEnd(*end, link.m_nSecondContact);
        } else {
            continue;
        }
        const bool startHere = start->m_pHostView == m_pView;
        const bool endHere = end && end->m_pHostView == m_pView;
        if (link.m_bSameView) {
            // When the link is not begun, the branches above have made sure that end is set, so it
            // can be read here.
            if (startHere && (link.m_bBegun || end->m_pHostView)) {
                const ContactRecord* startContact = start->Contact(link.m_nFirstContact);
                // Only the start contact's side decides the curve's shape.
                const bool vertical = startContact && startContact->m_nSide == contact_side::BOTTOM;
                DrawLinkCurve(frame, from.x, from.y, to.x, to.y, vertical, number,
                              link.m_bSelected ? kSelectedLinkColour : link.m_crColor);
            }
            continue;
        }
        // Draws a short tag in place of the curve, labelled with the other component's caption.
        // The label is empty while the link has no end component, and the colours fall back to 0
        // when the contact is missing.
        auto tag = [&](const ComponentRecord& at, int contactNumber, const ComponentRecord* other, schematic::PointF p,
                       bool endSide) {
            const ContactRecord* contact = at.Contact(contactNumber);
            const win::COLORREF fill = link.m_bSelected ? kSelectedLinkColour : (contact ? contact->m_crFill : 0);
            const win::COLORREF outline = link.m_bSelected ? kSelectedTagOutline : (contact ? contact->m_crLine : 0);
            const schematic::Bounds reach{p.x - kTagReachLeft, p.y - kTagHalfHeight, p.x + kTagReachRight,
                                          p.y + kTagHalfHeight};
            if (!IsWorthDrawing(frame, reach)) return;
            DrawCrossPageTag(p.x, p.y, endSide, other ? other->m_strCaption : std::wstring(), fill, outline);
        };
        // Each end is judged by its own host view, so this view draws a tag for whichever end it
        // hosts.
        if (startHere) tag(*start, link.m_nFirstContact, end, from, false);
        if (endHere) tag(*end, link.m_nSecondContact, start, to, true);
    }
    glDisable(GL_LINE_SMOOTH);
    glEnable(GL_DEPTH_TEST);
}

void SchematicRenderer::DrawComponents(const Frame& frame, bool drawSelection) {
    CCommon& common = Common();
    for (std::size_t i = 0; i < common.m_Components.size(); ++i) {
        ComponentRecord& record = common.m_Components[i];
        if (record.m_bOperate || !record.m_pControl || record.m_pHostView != m_pView || record.IsGroupComment()) continue;
        // Counts the view's components whether visible or not; DrawInBox counts the visible ones.
        ++m_nComponentCount;
        DrawInBox(frame, record, float(record.m_rcDisplayBox.Height()) + kCaptionAbove, [&] {
            DrawComponent(record, int(i), drawSelection && record.m_bSelected, IsFirstSelected(common, int(i)));
        });
    }
}

// A pick square may reach past the visible rectangle, so a pick tests against the square alone.
bool SchematicRenderer::IsWorthDrawing(const Frame& frame, const schematic::Bounds& reach) const {
    // When narrowing is off, MayBeHit accepts everything, so such a pick draws all links.
    return frame.picking ? MayBeHit(reach) : schematic::Overlaps(frame.visible, reach);
}

template <class Draw>
void SchematicRenderer::DrawInBox(const Frame& frame, ComponentRecord& record, float captionY, Draw draw) {
    const win::RECT& box = record.m_rcDisplayBox;
    if (!schematic::IsBoxVisible(frame.visible, BoundsOf(box))) return;
    // The count and the expanded flag come before the pick test, so a narrowed pick leaves the
    // same count and flags as a full one. The flag must also be set before draw, since the body
    // reads it to decide on labels.
    ++m_nDrawnCount;
    if (box.Width() == kExpandedBoxWidth) record.m_bExpanded = 1;
    if (!MayBeHit(record, captionY)) return;
    glPushMatrix();
    // From here on the drawing uses local coordinates, with 0, 0 at the low left corner and Y
    // upward.
    glTranslatef(float(box.left), float(box.top), 0);
    draw();
    glPopMatrix();
}

void SchematicRenderer::DrawComponent(ComponentRecord& record, int index, bool selected, bool first) {
    const float w = float(record.m_rcDisplayBox.Width());
    const float h = float(record.m_rcDisplayBox.Height());
    DrawComponentBody(record, index, selected, first, w, h);
    // Below a zoom of 0.5 contacts are neither drawn nor pickable. They come after the body, whose
    // name is off the stack by then, so a hit on a contact carries the contact's name alone.
    if (m_fZoom >= 0.5f) DrawContacts(record, index, w, h);
}

void SchematicRenderer::DrawContacts(const ComponentRecord& record, int index, float w, float h) {
    for (std::size_t k = 0; k < record.m_Contacts.size(); ++k) {
        const ContactRecord& contact = record.m_Contacts[k];
        if (!contact.m_bActive) continue;
        const std::optional<schematic::PointF> spot = ContactSpot(contact, w, h);
        if (!spot) continue;
        NameScope name(pick::ContactName(index, int(k) + 1));
        DrawContactGlyph(contact.m_nType, spot->x, spot->y);
        if (contact.m_nSide == contact_side::LEFT && contact.m_bFlagA && m_fZoom > 1) {
            Colour(kSmallText);
            glPushMatrix();
            // Starts one glyph radius to the right of the contact, clear of its disk.
            glTranslatef(spot->x + 6, spot->y, 3);
            DrawText(kFlagAMark, false, 0.2f, w);
            glPopMatrix();
        }
    }
}

void SchematicRenderer::DrawContactGlyph(int type, float x, float y) {
    const std::optional<render::ContactGlyph> glyph = render::ContactGlyphFor(type);
    if (!glyph) return;
    auto* quadric = static_cast<GLUquadric*>(m_pQuadric);
    glPushMatrix();
    // Height 3 puts the glyph above the body's fill at 2, so its inner half shows as well.
    glTranslatef(x, y, 3);
    if (glyph->diamond) {
        Colour(glyph->dark, 1.0f);
        gluDisk(quadric, 0, kGlyphRadius, kDiamondSlices, 1);
    } else {
        Colour(glyph->light, 0.95f);
        gluDisk(quadric, 0, kGlyphRadius, kGlyphSlices, 1);
    }
    if (m_fZoom > 0.75f) {
        if (!glyph->diamond) {
            // The ring is painted straight over the disk without a depth comparison. The test has
            // to come back on afterwards, as the bodies of later components rely on it.
            glDisable(GL_DEPTH_TEST);
            glEnable(GL_LINE_SMOOTH);
            glLineWidth(2);
            Colour(glyph->dark, 0.7f);
            glBegin(GL_LINE_LOOP);
            for (int i = 0; i < kGlyphSlices; ++i) {
                // Sixteen steps of 22.5 degrees give the ring the same corners as the disk's
                // slices.
                const double a = 2 * std::numbers::pi * i / kGlyphSlices;
                glVertex2f(kGlyphRadius * float(std::cos(a)), kGlyphRadius * float(std::sin(a)));
            }
            glEnd();
            glDisable(GL_LINE_SMOOTH);
            glEnable(GL_DEPTH_TEST);
        }
        Colour(kSmallText);
        glTranslatef(-0.5f, 0.5f, 0);
        DrawText(glyph->letter, true, 0.3f, 2 * kGlyphRadius);
    }
    glPopMatrix();
}

void SchematicRenderer::DrawComponentBody(ComponentRecord& record, int index, bool selected, bool first, float w,
                                          float h) {
    NameScope name(pick::BodyName(index));
    if (selected) {
        Colour(first ? kSelectedFirst : kSelected);
        // This quad is 3 units larger on each side. The frame drawn next has the same height and
        // wins as the later one, which leaves a coloured rim of 3 units.
        Quad(-3, -3, w + 3, h + 3, 1);
        if (m_fZoom >= 0.5f) {
            for (const ContactRecord& contact : record.m_Contacts) {
                if (!contact.m_bActive) continue;
                const std::optional<schematic::PointF> spot = ContactSpot(contact, w, h);
                if (!spot) continue;
                glPushMatrix();
                glTranslatef(spot->x, spot->y, 1);
                const bool manage = contact.m_nType == contact_type::OUT_MANAGE || contact.m_nType == contact_type::IN_MANAGE;
                // The markers have radius 10 against the glyph's 6, so 4 units show around each
                // contact. They lie at height 1, and the body covers the part inside the box.
                glCallList(manage ? kDiamondList : kDiskList);
                glPopMatrix();
            }
        }
    }
    Colour(kBodyFrame);
    Quad(0, 0, w, h, 1);
    Colour(record.m_bDebug ? kBodyFillDebug : kBodyFill);
    // Inset by 1 and one step higher, so the frame colour remains as a thin border.
    Quad(1, 1, w - 1, h - 1, 2);
    if (m_fZoom >= 0.5f) {
        if (m_fZoom > 0.75f) {
            glLineWidth(2);
            Colour(kDivider);
            // The dividers stand 19 units either side of the middle, which leaves room for an icon
            // reaching 16 units each way. Their lower ends share the fill's height of 2 and still
            // show, since equal depth passes.
            Line(w / 2 - 19, h - 1, 3, w / 2 - 19, 1, 2);
            Line(w / 2 + 19, h - 1, 3, w / 2 + 19, 1, 2);
        }
        Colour(m_fZoom < 0.75f ? kCaptionFaint : kCaption);
        glPushMatrix();
        // Must agree with the caption height that DrawComponents gives to DrawInBox, which the
        // pick test uses.
        glTranslatef(w / 2, h + kCaptionAbove, 4);
        DrawText(record.m_strCaption, true, kCaptionScale, HUGE_VALF);
        glPopMatrix();
    }
    if (record.m_bExpanded) DrawContactLabels(record, w, h);
    DrawIcon(record, w, h);
}

void SchematicRenderer::DrawContactLabels(const ComponentRecord& record, float w, float h) {
    // Widens the bars by 1 unit up to zoom 1, by 0.5 at 1.5 to 3, and by nothing at 4 and 5.
    const float widen = m_fZoom <= 1 ? 1.0f : (m_fZoom >= 1.5f && m_fZoom <= 3 ? 0.5f : 0.0f);
    for (const ContactRecord& contact : record.m_Contacts) {
        if (!contact.m_bActive) continue;
        const bool left = contact.m_nSide == contact_side::LEFT;
        if (!left && contact.m_nSide != contact_side::RIGHT) continue;
        // In a box 180 wide at zoom 1 the left bar runs from 9.8 to 69.4 and the right one from
        // 110.6 to 170.2, so both stay clear of the dividers at 71 and 109.
        const float x1 = (left ? 0.06f : 0.62f) * w - widen;
        const float x2 = (left ? 0.38f : 0.94f) * w + widen;
        const float y = contact.m_fY * h;
        Colour(m_fZoom <= 0.75f ? kLabelFaint : kBodyFrame);
        Quad(x1, y - 8 - widen, x2, y + 8 + widen, 3);
        // Below zoom 1 a label is just a plain bar, without border or text.
        if (m_fZoom < 1) continue;
        glLineWidth(1);
        Colour(kDivider);
        glBegin(GL_LINE_LOOP);
        glVertex3f(x1, y - 8 - widen, 3);
        glVertex3f(x2, y - 8 - widen, 3);
        glVertex3f(x2, y + 8 + widen, 3);
        glVertex3f(x1, y + 8 + widen, 3);
        glEnd();
        Colour(kLabelText);
        glPushMatrix();
        glTranslatef((x1 + x2) / 2, y, 3.5f);
        const bool detailed = m_fZoom >= 3;
        // From zoom 3 the description replaces the name at half the text scale. In a box 180 wide
        // its lines may take 53.6 units.
        DrawText(detailed ? contact.m_strDescription : contact.m_strName, true, detailed ? 0.15f : 0.3f, 0.32f * w - 4);
        glPopMatrix();
    }
}

void SchematicRenderer::DrawIcon(ComponentRecord& record, float w, float h) {
    // The pixels are made at the first drawing and kept on the record. A component without an icon
    // keeps an empty buffer, so the library is not searched again on each frame, and a later
    // change of the library's bitmap does not show while the buffer is kept.
    if (!record.m_pIconPixels) {
        const std::optional<wxImage> image = LibraryIcon(record.m_strProgID);
        record.m_pIconPixels = new IconPixels(image ? render::IconToPixelBuffer(*image) : IconPixels{});
    }
    const IconPixels& icon = *record.m_pIconPixels;
    if (icon.pixels.empty()) return;
    glRasterPos3f(w / 2 - kIconHalf, h / 2 - kIconHalf, 4);
    // The modelview scale moves the raster position but does not resize pixel images, so the zoom
    // is set separately.
    glPixelZoom(m_fZoom, m_fZoom);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glDrawPixels(icon.width, icon.height, GL_RGBA, GL_UNSIGNED_BYTE, icon.pixels.data());
}

// ---- Group comments ----

void SchematicRenderer::DrawGroupComment(const ComponentRecord& record, int index, bool selected, float w, float h) {
    // Drawn before the body's name is pushed, so each grip is picked under its own name and not
    // nested in the body's.
    if (selected) DrawGroupGrips(index, w, h);
    NameScope name(pick::BodyName(index));
    const win::COLORREF c = record.m_crColor;
    // Mixes 30 percent of the colour with white: a channel of 0 becomes 0.7 and one of 255 stays
    // 1.
    auto tint = [](int channel) { return 1 - (1 - channel / 255.0f) * 0.3f; };
    glColor4f(tint(win::GetRValue(c)), tint(win::GetGValue(c)), tint(win::GetBValue(c)), 0.9f);
    // The comment's layers stay below height 1, where component bodies begin, so a component
    // inside a group is drawn on top of it.
    Quad(0, 0, w, h, 0.8f);
    Colour(c, 0.5f);
    Quad(1, 1, w - 1, 24, 0.9f);
    Colour(kCaption);
    glPushMatrix();
    glTranslatef(w / 2, kGroupCaptionY, 0.99f);
    DrawText(record.m_strCaption, true, kCaptionScale, HUGE_VALF);
    glPopMatrix();
}

void SchematicRenderer::DrawGroupGrips(int index, float w, float h) {
    // An L of 15 by 5 at each corner, opening inward; the mirror signs say which way.
    struct Corner {
        int grip;
        float x, y, sx, sy;
    };
    const Corner corners[] = {{6, 0, 0, 1, 1}, {9, w, 0, -1, 1}, {7, 0, h, 1, -1}, {8, w, h, -1, -1}};
    Colour(kCornerGrip);
    for (const Corner& c : corners) {
        NameScope name(pick::GripName(index, c.grip));
        // The first corner gives one bar from (-5, -5) to (10, 0) and a second from (-5, 0) to (0,
        // 10). They meet without overlapping, so the translucent colour is not doubled.
        Quad(c.x - 5 * c.sx, c.y - 5 * c.sy, c.x + 10 * c.sx, c.y, 1);
        Quad(c.x - 5 * c.sx, c.y, c.x, c.y + 10 * c.sy, 1);
    }
    struct Edge {
        int grip;
        float x1, y1, x2, y2;
    };
    // The edge grips run between the corner grips, 10 units in from each end. In a box less than
    // 20 units wide or high the ends change places, and Quad puts them in order.
    const Edge edges[] = {{4, 10, -5, w - 10, 0}, {5, 10, h, w - 10, h + 5}, {3, -5, 10, 0, h - 10}, {2, w, 10, w + 5, h - 10}};
    Colour(kEdgeGrip);
    for (const Edge& e : edges) {
        NameScope name(pick::GripName(index, e.grip));
        Quad(e.x1, e.y1, e.x2, e.y2, 1);
    }
}

// ---- Links ----

void SchematicRenderer::DrawLinkCurve(const Frame& frame, float x1, float y1, float x2, float y2, bool vertical,
                                      int number, win::COLORREF color) {
    const std::vector<links::Point3> points = links::LinkControlPoints(x1, y1, x2, y2, vertical);
    const schematic::Bounds hull = HullOf(points, kLinkMargin);
    // A tighter test than the one on the two boxes: the curve cannot leave the hull of its control
    // points, so a hull out of reach means nothing to draw.
    if (!IsWorthDrawing(frame, hull)) return;
    std::vector<GLfloat> controls;
    for (const links::Point3& p : points) controls.insert(controls.end(), {p.x, p.y, p.z});
    // The number of control points is the curve's order, which must not exceed GL_MAX_EVAL_ORDER.
    // GL copies the points, so the local vector need not outlive the call.
    glMap1f(GL_MAP1_VERTEX_3, 0, 1, 3, GLint(points.size()), controls.data());
    glEnable(GL_MAP1_VERTEX_3);
    Colour(color, kLinkAlpha);
    // Line widths are in pixels and ignore the matrix, so the zoom is multiplied in.
    glLineWidth(3 * m_fZoom);
    glBegin(GL_LINE_STRIP);
    for (int i = 0; i <= links::kCurveSegments; ++i) glEvalCoord1f(float(i) / links::kCurveSegments);
    glEnd();
    glDisable(GL_MAP1_VERTEX_3);
    if (m_fZoom < 1 || number <= 0) return;
    const links::Point3 label = links::LinkLabelPoint(points);
    glPushMatrix();
    glTranslatef(label.x, label.y, 5);
    Colour(color, kLinkAlpha);
    // The plate is drawn before the number because the depth test is off during links and only the
    // order puts the text on top.
    Quad(-12, -5.5f, 12, 4.5f, -0.1f);
    glColor4f(0, 0, 0, 0.8f);
    DrawText(std::to_wstring(number), true, 0.3f, HUGE_VALF);
    glPopMatrix();
}

void SchematicRenderer::DrawCrossPageTag(float x, float y, bool endSide, const std::wstring& text, win::COLORREF fill,
                                         win::COLORREF outline) {
    // The corners run counter-clockwise, as face culling requires. The tips lie at 7 and 99 on the
    // middle line.
    static constexpr float kHexagon[][2] = {{10.01f, -6}, {96.01f, -6}, {99, 0}, {96.01f, 6}, {10.01f, 6}, {7, 0}};
    glPushMatrix();
    // Puts the near tip about 6 units from the link's end, to its right for a start and to its
    // left for an end. This leaves the contact's glyph of radius 6 uncovered.
    glTranslatef(endSide ? -105.005f : -1.015f, 0, 0);
    glTranslatef(x, y, 2);
    Colour(fill, 0.8f);
    glBegin(GL_POLYGON);
    for (const auto& p : kHexagon) glVertex2f(p[0], p[1]);
    glEnd();
    if (m_fZoom > 0.75f) {
        glLineWidth(2);
        Colour(outline, 0.95f);
        glBegin(GL_LINE_LOOP);
        for (const auto& p : kHexagon) glVertex2f(p[0], p[1]);
        glEnd();
        Colour(kSmallText);
        glTranslatef(10.5f, 1, 0);
        // The width of 86 is that of the hexagon's straight edges, from 10.01 to 96.01.
        DrawText(text, false, 0.2f, 86);
    }
    glPopMatrix();
}
