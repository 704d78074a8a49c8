// Deleting the selected components and links. Records stay in the tables as empty entries, so
// that every index held elsewhere keeps pointing at the same record.
#include "model/CCommon.h"
#include "model/ControlWindow.h"
#include "platform/win/Messages.h"
#include "views/CBasic.h"
#include "views/LinkCompletion.h"

namespace {

win::HWND WindowOf(const ComponentRecord& record) {
    return record.m_pControl ? record.m_pControl->GetSafeHwnd() : win::kNoWindow;
}

void ClearLinkEnds(LinkRecord& link) {
    link.m_hFirstWnd = link.m_hSecondWnd = win::kNoWindow;
    link.m_FirstGuid = link.m_SecondGuid = com::Guid();
    link.m_nFirstContact = link.m_nSecondContact = 0;
    link.m_nFirstComponent = link.m_nSecondComponent = 0;
    link.m_nFirstSide = link.m_nSecondSide = 0;
}

// Both ends and their twins hear of the link's end, and the link is emptied.
void DissolveLink(LinkRecord& link) {
    if (!link.m_hFirstWnd || !link.m_hSecondWnd) return;
    Common().PostUnlink(link);
    ClearLinkEnds(link);
}

// Every complete link with an end at the window, while the window still lives.
void DissolveLinksOf(win::HWND window) {
    for (LinkRecord& link : Common().m_Links)
        if (link.m_hFirstWnd == window || link.m_hSecondWnd == window) DissolveLink(link);
}

void DeleteComponent(int index) {
    CCommon& common = Common();
    ComponentRecord& record = common.m_Components[index];
    if (!record.m_pControl) {
        if (record.m_strProgID == kGroupBoxProgId) {
            record.m_strProgID.clear();
            record.m_pHostView = nullptr;
        }
        return;
    }
    common.NotifyUnitRegistry(record, kRegistryRemove);
    const win::HWND window = WindowOf(record);
    // A link being drawn from the component has nothing left to start from.
    if (common.m_bDrawingLink && common.HasCurrentLink() && window &&
        common.m_Links[common.m_nCurrentLink].m_hFirstWnd == window)
        links::CancelDrawnLink(common);
    if (window) DissolveLinksOf(window);
    record.m_pControl->DestroyWindow();
    delete record.m_pControl;
    record.m_pControl = nullptr;
    record.m_pTwinControl = nullptr;
    record.m_Guid = com::Guid();
}

}  // namespace

void CBasic::DeleteSelection() {
    CCommon& common = Common();
    const std::vector<unsigned> selected = common.m_SelectedComponents;
    for (unsigned index : selected) {
        if (!common.IsValidComponent(int(index))) continue;
        // The twin goes right after its component.
        const int twin = common.FindTwinComponent(int(index));
        DeleteComponent(int(index));
        if (twin >= 0) DeleteComponent(twin);
    }
    for (unsigned index : common.m_SelectedLinks)
        if (index < common.m_Links.size()) DissolveLink(common.m_Links[index]);
    common.ClearSelection();
    Invalidate();
}
