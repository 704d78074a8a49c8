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

void PostUnlink(win::HWND receiver, win::HWND other, int receiverContact) {
    win::PostMessage(receiver, win::WM_KYN_UNLINK, static_cast<win::WPARAM>(other.value), receiverContact);
}

// Every complete link with an end at the window: the far end is told, the link emptied.
void DissolveLinksOf(win::HWND window) {
    for (LinkRecord& link : Common().m_Links) {
        if (!link.m_hFirstWnd || !link.m_hSecondWnd) continue;
        if (link.m_hFirstWnd == window)
            PostUnlink(link.m_hSecondWnd, window, link.m_nSecondContact);
        else if (link.m_hSecondWnd == window)
            PostUnlink(link.m_hFirstWnd, window, link.m_nFirstContact);
        else
            continue;
        ClearLinkEnds(link);
    }
}

void NotifyRegistryRemoval(const ComponentRecord& record) {
    const UnitRegistryHook& hook = Common().m_UnitRegistryHook;
    if (!hook) return;
    if (record.m_strProgID == L"KYN.Filter.1") hook(UnitRegistry::Filter, WindowOf(record), kRegistryRemove);
    if (record.m_strProgID == L"KYN.FormulaChannel.1") hook(UnitRegistry::Formula, WindowOf(record), kRegistryRemove);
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
    NotifyRegistryRemoval(record);
    const win::HWND window = WindowOf(record);
    // A link being drawn from the component has nothing left to start from.
    if (common.m_bDrawingLink && common.HasCurrentLink() && window &&
        common.m_Links[common.m_nCurrentLink].m_hFirstWnd == window)
        links::CancelDrawnLink(common);
    record.m_pControl->DestroyWindow();
    delete record.m_pControl;
    record.m_pControl = nullptr;
    record.m_pTwinControl = nullptr;
    record.m_Guid = com::Guid();
    if (window) DissolveLinksOf(window);
}

// Both ends of a selected link and their twins hear of every opposite end.
void DissolveSelectedLink(LinkRecord& link) {
    if (!link.m_hFirstWnd || !link.m_hSecondWnd) return;
    const CCommon& common = Common();
    auto endWindows = [&common](const com::Guid& guid) {
        std::vector<win::HWND> windows;
        for (const ComponentRecord& record : common.m_Components)
            if (record.HasGuid(guid) && CCommon::IsControlAlive(record.m_pControl))
                windows.push_back(record.m_pControl->GetSafeHwnd());
        return windows;
    };
    const std::vector<win::HWND> first = endWindows(link.m_FirstGuid);
    const std::vector<win::HWND> second = endWindows(link.m_SecondGuid);
    for (win::HWND a : first) {
        for (win::HWND b : second) {
            PostUnlink(a, b, link.m_nFirstContact);
            PostUnlink(b, a, link.m_nSecondContact);
        }
    }
    ClearLinkEnds(link);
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
        if (index < common.m_Links.size()) DissolveSelectedLink(common.m_Links[index]);
    common.ClearSelection();
    Invalidate();
}
