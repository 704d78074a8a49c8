// Component instances: placement, creation from a stored record, updates, twins, contacts,
// boxes and the channel list.
#include <algorithm>
#include <utility>

#include "model/CCommon.h"
#include "model/ComponentInterface.h"
#include "platform/win/Messages.h"
#include "model/ControlWindow.h"
#include "model/FrameInterface.h"
#include "model/HostView.h"
#include "model/ProgIds.h"
#include "model/ServiceControls.h"
#include "model/TableIndexes.h"
#include "platform/com/ClassRegistry.h"
#include "res/StringIds.h"
#include "res/Strings.h"

namespace {

// A fresh instance's display box, and the design box before its contacts size it.
constexpr int kNewBoxHeight = 50;
// Equals the height for two contacts on one side, 16 * 2 + 20 = 52, so the contact count makes a
// box taller only from the third contact on a side.
constexpr int kMinBoxHeight = 52;
constexpr int kContactPitch = 16;
constexpr int kContactMargin = 20;
// Half the thickness and the depth of a contact's clickable area.
constexpr int kHotHalfWidth = 4;
constexpr int kHotDepth = 10;

// The id follows from the table index, so records at different indexes get different control ids.
win::UINT ComponentControlId(int index) { return IDC_KYN_FIRST_COMPONENT + static_cast<win::UINT>(index); }

// Gives the clickable area relative to the box's own corner; SetupContact moves it to the box's
// place. The area reaches 10 inwards from the contact's edge and 4 to either side of the contact.
// For a left contact at y = 0.5 in a box 52 high, hy is 26 and the result is {0, 22, 10, 30}.
win::RECT HotRectangle(int side, int width, int height, float x, float y, const win::RECT& previous) {
    const float wx = static_cast<float>(width) * x;
    const float hy = static_cast<float>(height) * y;
    auto t = [](float v) { return static_cast<int>(v); };
    switch (side) {
    case contact_side::LEFT: return {0, t(hy - kHotHalfWidth), kHotDepth, t(hy + kHotHalfWidth)};
    case contact_side::RIGHT: return {t(wx - kHotDepth), t(hy - kHotHalfWidth), t(wx), t(hy + kHotHalfWidth)};
    case contact_side::TOP: return {t(wx - kHotHalfWidth), 0, t(wx + kHotHalfWidth), kHotDepth};
    case contact_side::BOTTOM: return {t(wx - kHotHalfWidth), t(hy - kHotDepth), t(wx + kHotHalfWidth), t(hy)};
    default: return previous;
    }
}

// Serves only the text of the message in NotifyChannelGroup, so a control without a class id or a
// class without a ProgID gives an empty string instead of an error.
std::wstring ProgIdOfControl(const ControlWindow& control) {
    const com::Guid* clsid = control.GetClsid();
    if (!clsid) return {};
    try {
        return com::ClassRegistry::Instance().ProgIDFromCLSID(*clsid);
    } catch (const com::ComError&) {
        return {};
    }
}

}  // namespace

// The sign is tested before the cast, because a negative index such as kNoIndex would turn into a
// huge unsigned number.
bool CCommon::IsValidComponent(int index) const {
    return index >= 0 && static_cast<std::size_t>(index) < m_Components.size();
}

bool CCommon::IsComponentAlive(int index) const {
    return IsValidComponent(index) && IsControlAlive(m_Components[index].m_pControl);
}

ControlWindow* CCommon::GetComponentControl(int index) const {
    return IsComponentAlive(index) ? m_Components[index].m_pControl : nullptr;
}

// Appending may move the whole table, so references to records taken before this call must not be
// used after it. The ControlWindow is allocated separately and keeps its address; it has no window
// until CreateControlWindow succeeds.
int CCommon::AppendComponent(com::Guid guid, std::wstring progId) {
    ComponentRecord& record = m_Components.emplace_back();
    record.m_Guid = guid;
    record.m_strProgID = std::move(progId);
    record.m_pControl = new ControlWindow();
    return static_cast<int>(m_Components.size()) - 1;
}

bool CCommon::CreateControlWindow(int index, const com::Guid& clsid, HostView* view) {
    ControlWindow& control = *m_Components[index].m_pControl;
    // The window starts with an empty rectangle; for a newly placed operate instance
    // ApplyNewInstance gives it its place and size later.
    if (!control.CreateControl(clsid, view->GetSafeHwnd(), ComponentControlId(index), win::RECT{}, true))
        return false;
    // A disabled window receives no mouse or keyboard input from the user.
    win::EnableWindow(control.GetSafeHwnd(), win::FALSE);
    m_Components[index].m_pHostView = view;
    return true;
}

// The registry is told the window handle, read from the control at the time of the call, so a
// removal has to be reported while the control still has its window. The hook is tested first
// because calling an empty std::function throws.
void CCommon::NotifyUnitRegistry(const ComponentRecord& record, int mode) const {
    if (!m_UnitRegistryHook || !record.m_pControl) return;
    const win::HWND window = record.m_pControl->GetSafeHwnd();
    if (record.m_strProgID == kFilterProgId) m_UnitRegistryHook(UnitRegistry::Filter, window, mode);
    else if (record.m_strProgID == kFormulaProgId) m_UnitRegistryHook(UnitRegistry::Formula, window, mode);
}

// Places one instance of m_PendingEntry. A component with both an operate and a design side takes
// two calls, the operate one first: it leaves its index in m_nPlacedOperateIndex, and the design
// call right after it picks that up, shares its GUID and exchanges window handles with it.
// FindTwinComponent later finds the pair again through that GUID.
void CCommon::CreateComponentInstance(bool skipUpdate, HostView* view, int x, int y, bool design,
                                      int originX, int originY) {
    // Only the operate instance this placement made may become the design instance's twin.
    const int placedOperate = std::exchange(m_nPlacedOperateIndex, -1);
    if (!view || !view->GetSafeHwnd()) return;
    std::wstring progId;
    com::Guid guid;
    try {
        // Both values are obtained before anything is appended, so a failure here leaves the table
        // as it was.
        progId = com::ClassRegistry::Instance().ProgIDFromCLSID(m_PendingEntry.m_Clsid);
        guid = com::Guid::Create();
    } catch (const com::ComError&) {
        return;
    }
    ControlWindow* twin = nullptr;
    // The operate instance must still be the last record. If it went in at index 4, the table must
    // hold exactly 5 records now; otherwise something was added or removed in between and the
    // design instance keeps its own new GUID.
    if (m_PendingEntry.m_bOperate == 1 && design && placedOperate >= 0 &&
        placedOperate == static_cast<int>(m_Components.size()) - 1) {
        twin = m_Components[placedOperate].m_pControl;
        guid = m_Components[placedOperate].m_Guid;
    }
    const int index = AppendComponent(guid, std::move(progId));
    if (!design) m_nPlacedOperateIndex = index;
    // On failure the record stays in the table with a control that has no window. IsComponentAlive
    // is false for it, so methods that test this pass over it.
    if (!CreateControlWindow(index, m_PendingEntry.m_Clsid, view)) return;

    ComponentRecord& record = m_Components[index];
    const win::HWND window = record.m_pControl->GetSafeHwnd();
    view->AddComponentWindow(window);
    record.m_bOperate = design ? 0 : 1;
    // The operate instance may have been appended without getting a window, so its handle is
    // tested before the two are introduced to each other.
    if (twin && twin->GetSafeHwnd()) {
        try {
            component::SetTwin(*record.m_pControl, twin->GetSafeHwnd());
            component::SetTwin(*twin, window);
        } catch (const com::ComError&) {
            // A component that keeps no twin still works on its own.
        }
    }
    // The instance's own window handle serves as its key. With skipUpdate the caption, place,
    // colour and key are not set here.
    if (!skipUpdate)
        UpdateComponentInstance(design, UpdateMode::IsNew, index, x, y, window.ToI4(),
                                static_cast<int>(view->GetPageBackColor()), originX, originY);
    // The record is looked up by index again, since a reference into the table holds only as long
    // as nothing is appended.
    NotifyUnitRegistry(m_Components[index], kRegistryAdd);
}

void CCommon::CreateComponentFromRecord(HostView* view, bool operate, std::wstring progId, com::Guid guid,
                                        com::Guid clsid) {
    // A record created this way must not be taken for the operate half of a placement, so the
    // design placement that follows starts without a twin.
    m_nPlacedOperateIndex = -1;
    if (!view || !view->GetSafeHwnd()) return;
    const int index = AppendComponent(guid, std::move(progId));
    if (!CreateControlWindow(index, clsid, view)) return;
    ComponentRecord& record = m_Components[index];
    // Unlike placement, which adds the window in both cases, only operate instances are added to
    // the view here.
    if (operate) view->AddComponentWindow(record.m_pControl->GetSafeHwnd());
    record.m_bOperate = operate ? 1 : 0;
    NotifyUnitRegistry(record, kRegistryAdd);
}

// Reads the caption afresh in both modes, while place, key and colour are applied only for IsNew.
// The component is told to refresh last, when the record is already up to date.
void CCommon::UpdateComponentInstance(bool design, UpdateMode mode, int index, int x, int y, int key,
                                      int colour, int originX, int originY) {
    if (!IsComponentAlive(index)) return;
    ComponentRecord& record = m_Components[index];
    record.m_strCaption = component::GetCaption(*record.m_pControl);
    record.m_bLabelVisible = record.m_bOperate ? 0 : 1;
    if (mode == UpdateMode::IsNew) ApplyNewInstance(record, design, x, y, key, colour, originX, originY);
    win::SendMessage(record.m_pControl->GetSafeHwnd(), win::WM_KYN_REFRESH, win::kRefreshAfterUpdate, win::kRefreshRedraw);
}

// Whether this is a design instance is decided by the host view, not by the design argument, which
// only chooses at the end whether m_rcBox takes the display box. The operate flag set by the
// caller is therefore overwritten here.
void CCommon::ApplyNewInstance(ComponentRecord& record, bool design, int x, int y, int key, int colour,
                               int originX, int originY) {
    const bool designInstance = record.m_pHostView && record.m_pHostView->IsDesignView();
    record.m_bOperate = designInstance ? 0 : 1;
    record.m_bLabelVisible = record.m_bOperate ? 0 : 1;
    if (designInstance) {
        // Design coordinates include the scroll origin and have the vertical sign turned. With
        // origin (100, 200), the point (10, 20) becomes (110, -220).
        x += originX;
        y = -(originY + y);
    }
    m_bModified = 1;
    ControlWindow& control = *record.m_pControl;
    const win::HWND window = control.GetSafeHwnd();
    // A colour of -1 means none was given.
    if (colour != -1 && !designInstance) {
        record.m_crColor = static_cast<win::COLORREF>(colour);
        win::SendMessage(window, win::WM_KYN_SET_BKCOLOR, static_cast<win::WPARAM>(colour), 0);
    }
    if (IsControlAlive(&control)) {
        try {
            if (!designInstance) {
                win::MoveWindow(window, x, y, component::GetWidth(control), component::GetHeight(control));
                win::RECT client;
                win::GetClientRect(window, &client);
                // The window is moved in client coordinates of the view, but the record's box adds
                // the origin. The size comes from the client area after the move, so MoveWindow
                // has to run first.
                record.m_rcBox = {originX + x, originY + y, originX + x + client.right, originY + y + client.bottom};
                component::SetLeft(control, x);
                component::SetTop(control, y);
            }
            component::SetKey(control, win::HWND::FromI4(key));
            // Reached only when SetKey did not throw, so the record never holds a key that the
            // component refused.
            record.m_nKey = key;
        } catch (const com::ComError&) {
            // A component that refuses its place or key keeps its own; the record keeps the box.
        }
        // If this window has already subscribed to the channels, it gets the channel list now;
        // otherwise nothing is sent.
        ServeChannelSubscriber(window);
    }
    record.m_rcDisplayBox = {x, y, x + kCollapsedBoxWidth, y + kNewBoxHeight};
    if (design) record.m_rcBox = record.m_rcDisplayBox;
}

void CCommon::RefreshComponent(int index, const HostView* view) {
    if (!IsComponentAlive(index) || m_Components[index].m_pHostView != view) return;
    // The zeros are placeholders, because IsUpdate reads neither the place, key, colour nor
    // origin.
    UpdateComponentInstance(true, UpdateMode::IsUpdate, index, 0, 0, 0, 0, 0, 0);
}

// Twins are the operate and design instances of one component, which share GUID and ProgID. The
// index only narrows the search by GUID: it may be older than the table, so each candidate's
// position, GUID, ProgID and window are checked again before it is accepted.
int CCommon::FindTwinComponent(int index) const {
    if (!IsComponentAlive(index)) return -1;
    const ComponentRecord& record = m_Components[index];
    const std::vector<int>* candidates = m_pIndexes->components.Candidates(m_Components, record.m_Guid);
    if (!candidates) return -1;
    // The last record with the same GUID and ProgID and a live window.
    for (auto it = candidates->rbegin(); it != candidates->rend(); ++it) {
        const int i = *it;
        if (i == index || !IsValidComponent(i)) continue;
        const ComponentRecord& other = m_Components[i];
        if (other.m_Guid == record.m_Guid && other.m_strProgID == record.m_strProgID && IsControlAlive(other.m_pControl))
            return i;
    }
    return -1;
}

// Describes a contact from scratch: its link slot and linked flag are cleared, so calling this for
// a contact that is already joined drops that state from the record. A number for which the record
// has no contact changes nothing.
void CCommon::SetupContact(ComponentRecord& record, int number, const std::wstring& name,
                           const std::wstring& description, float x, float y, int side, int type,
                           int valueKind, bool flagA, bool flagB) {
    ContactRecord* contact = record.Contact(number);
    if (!contact) return;
    contact->m_nNumber = number;
    contact->m_strName = name;
    contact->m_strDescription = description;
    contact->m_bFlagA = flagA ? 1 : 0;
    contact->m_bFlagB = flagB ? 1 : 0;
    contact->m_nType = type;
    contact->m_fX = x;
    contact->m_fY = 1.0f - y;
    contact->m_nSide = side;
    contact->m_nLinkSlot = kNoIndex;
    contact->m_nValueKind = valueKind;
    contact->m_bLinked = 0;
    // The result is relative to the box, so the offset that follows is needed to bring it into the
    // same coordinates as m_rcBox.
    contact->m_rcHot = HotRectangle(side, record.m_rcBox.Width(), record.m_rcBox.Height(), x, y, contact->m_rcHot);
    win::OffsetRect(&contact->m_rcHot, record.m_rcBox.left, record.m_rcBox.top);
    ApplyContactTypeMarks(*contact);
    // Side 0 together with type 0 marks an unused contact. RecomputeComponentBox stops counting at
    // the first such contact.
    contact->m_bActive = side == 0 && type == 0 ? 0 : 1;
    // While a project loads, the box is left as it is, and the pass over all links that the
    // recomputation makes is spared for each contact.
    if (!m_bLoadingProject) RecomputeComponentBox(record);
}

// The fuller of the left and right sides sets the height; top and bottom contacts do not count.
// Three contacts on the left and one on the right give 16 * 3 + 20 = 68. The upper left corner
// stays where it is, and the width depends only on whether the box is expanded.
void CCommon::RecomputeComponentBox(ComponentRecord& record) {
    int left = 0, right = 0;
    for (const ContactRecord& contact : record.m_Contacts) {
        // Contacts are expected without gaps: those after the first inactive one are not counted.
        if (!contact.m_bActive) break;
        if (contact.m_nSide == contact_side::LEFT) ++left;
        if (contact.m_nSide == contact_side::RIGHT) ++right;
    }
    win::RECT& box = record.m_rcBox;
    box.bottom = box.top + std::max(kContactPitch * std::max(left, right) + kContactMargin, kMinBoxHeight);
    box.right = box.left + (record.m_bExpanded ? kExpandedBoxWidth : kCollapsedBoxWidth);
    // Must follow the changes to the box, because the link ends are computed from m_rcBox.
    MoveSecondLinkEnds(record);
    record.m_rcDisplayBox = box;
}

// Matches by GUID, so a link ending at this component is found without knowing its table index.
// The contact's fractions are scaled to the box: with left 100, width 200 and m_fX 0.5 the end
// lies at x = 200.
void CCommon::MoveSecondLinkEnds(const ComponentRecord& record) {
    const win::RECT& box = record.m_rcBox;
    for (LinkRecord& link : m_Links) {
        if (link.m_SecondGuid != record.m_Guid) continue;
        const ContactRecord* contact = record.Contact(link.m_nSecondContact);
        if (!contact) continue;
        link.m_fSecondX = static_cast<float>(box.left) + static_cast<float>(box.Width()) * contact->m_fX;
        link.m_fSecondY = static_cast<float>(box.top) + static_cast<float>(box.Height()) * contact->m_fY;
    }
}

// Sends the whole channel list between BeginChannels and EndChannels and returns 1 only when it
// went through to the end. If the server has no window, the component still gets both calls, which
// makes an empty list.
int CCommon::RegisterServerChannels(ControlWindow* control) {
    if (!IsControlAlive(control) || !control->HasControlSite()) return 0;
    try {
        component::BeginChannels(*control);
        CDSRV& server = *m_pServer;
        if (server.GetSafeHwnd()) {
            const int count = server.GetChannelCount();
            int previous[3] = {-1, -1, -1};
            for (int i = 0; i < count; ++i) {
                component::ServerChannel channel;
                server.GetChannelId(i, &channel.id);
                channel.name = server.GetChannelName(i);
                channel.first = server.GetChannelFloat1(i);
                channel.text = server.GetChannelText(i);
                channel.second = server.GetChannelFloat2(i);
                channel.value = server.GetChannelInt(i);
                component::AddChannel(*control, channel);
                // The third group key is the upper half of the channel id: 0x00030005 gives 3. A
                // group is announced right after its first channel and again whenever any key
                // differs from the previous channel's, so channels of one group should lie next to
                // each other in the server's order.
                const int group[3] = {server.GetGroupKey1(i), server.GetGroupKey2(i), channel.id >> 16};
                if (!std::equal(group, group + 3, previous)) {
                    // A refusal leaves at once, so EndChannels is not sent to such a component.
                    if (!NotifyChannelGroup(*control, group[0], group[1], group[2])) return 0;
                    std::copy(group, group + 3, previous);
                }
            }
        }
        component::EndChannels(*control);
    } catch (const com::ComError&) {
        return 0;
    }
    return 1;
}

// Catches the error itself, so that the caller can tell this refusal, which is shown to the user,
// from other failures, which end the list silently.
bool CCommon::NotifyChannelGroup(ControlWindow& control, int group1, int group2, int group3) {
    try {
        component::NotifyChannelGroup(control, group1, group2, group3);
        return true;
    } catch (const com::ComError&) {
        // Components that predate channel groups refuse the call.
        if (m_pFrame)
            m_pFrame->ShowMessageBox(LoadResString(IDS_OUTDATED_COMPONENT_VERSION) + L" " + ProgIdOfControl(control),
                                     LoadResString(IDS_ATTENTION) + L"!");
        return false;
    }
}

// The result says whether the window is a subscriber, not whether the list reached it: a listed
// window that is gone or belongs to no record still gives true.
bool CCommon::ServeChannelSubscriber(win::HWND window) {
    const bool listed = std::any_of(m_ChannelSubscribers.begin(), m_ChannelSubscribers.end(),
                                    [window](const ChannelSubscriber& s) { return s.m_hWnd == window; });
    if (!listed || !win::IsWindow(window)) return listed;
    const int index = FindComponentByWindow(window);
    if (index != kNoIndex) RegisterServerChannels(m_Components[index].m_pControl);
    return listed;
}
