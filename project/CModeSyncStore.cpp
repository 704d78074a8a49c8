/*
 * Carries settings from the components of one view to their twins in two steps.
 * CollectTwinComponents rebuilds m_Pairs from the component table, noting caption, help string and
 * visibility; SyncTwins then checks each pair again, writes the common settings and copies the
 * properties listed by CComponentPropertyList one by one. The pairs are the only state between the
 * steps and stay until the next collection, so SyncTwins works on whatever was collected last,
 * whichever view it is given.
 */
#include "project/CModeSyncStore.h"

#include "model/CCommon.h"
#include "model/ComponentDispids.h"
#include "model/ComponentInterface.h"
#include "model/ControlWindow.h"
#include "model/FrameInterface.h"
#include "model/HostView.h"
#include "platform/win/Messages.h"
#include "project/CComponentPropertyList.h"
#include "project/PropertyText.h"

namespace {

bool IsViewInFrame(const HostView* view) {
    return view && view->GetSafeHwnd() && win::IsWindow(win::GetParent(view->GetSafeHwnd()));
}

// A control that cannot answer counts as visible, so a failed read does not hide its twin.
int ReadVisibleAtRunTime(const ControlWindow& control) {
    try {
        return control.GetProperty(dispid::DISPID_KYN_VISIBLE_AT_RUNTIME).ToBool() ? com::VARIANT_TRUE
                                                                                   : com::VARIANT_FALSE;
    } catch (const com::ComError&) {
        return com::VARIANT_TRUE;
    }
}

// The file's types are the ones a twin takes over; "DWORD" is read from files but never copied.
bool IsCopied(const PropertyRecord& record) {
    const ProjectXml::PropertyType* type = FileTypeOf(record);
    return type && type->written;
}

void ShowRefusedProperty(const std::wstring& caption, const PropertyRecord& record) {
    if (CFrameInterface* frame = Common().m_pFrame)
        frame->ShowMessageBox(caption + L", Свойство не поддерживается: \n\t " + record.m_strName + L", " +
                                  record.m_strDescription,
                              L"");
}

// The table may have changed since the pairs were collected, so an index in range is not enough:
// both records must still share GUID and ProgID. The range checks come before the table is
// indexed.
bool IsSyncable(const CCommon& model, const TwinRecord& pair) {
    if (!CCommon::IsControlAlive(pair.m_pControl) || !CCommon::IsControlAlive(pair.m_pTwinControl)) return false;
    if (!model.IsValidComponent(pair.m_nIndex) || !model.IsValidComponent(pair.m_nTwinIndex)) return false;
    const ComponentRecord& source = model.m_Components[pair.m_nIndex];
    const ComponentRecord& twin = model.m_Components[pair.m_nTwinIndex];
    return source.m_Guid == twin.m_Guid && source.m_strProgID == twin.m_strProgID;
}

void CopyCommonSettings(const TwinRecord& pair, const ComponentRecord& source) {
    ControlWindow& twin = *pair.m_pTwinControl;
    // The first put that throws ends the group: if the help string is refused, the caption is
    // already set and the visibility is skipped.
    try {
        twin.SetProperty(dispid::DISPID_KYN_CAPTION, com::Variant(source.m_strCaption));
        twin.SetProperty(dispid::DISPID_KYN_HELP_STRING, com::Variant(pair.m_strHelpString));
        // The stored VARIANT_BOOL becomes a bool here: -1 gives true, 0 gives false.
        twin.SetProperty(dispid::DISPID_KYN_VISIBLE_AT_RUNTIME, com::Variant(pair.m_nVisibleAtRunTime != 0));
    } catch (const com::ComError&) {
        // The twin keeps its own caption, help text and visibility; its properties follow.
    }
}

}  // namespace

void CModeSyncStore::CollectTwinComponents(const HostView* view) {
    // Cleared before the view is checked, so a view without a frame leaves no old pairs for
    // SyncTwins.
    m_Pairs.clear();
    if (!IsViewInFrame(view)) return;
    CCommon& model = Common();
    for (std::size_t j = 0; j < model.m_Components.size(); ++j) {
        ComponentRecord& record = model.m_Components[j];
        // The view first: a save collects page by page, and most records are another page's.
        if (record.m_pHostView != view || !CCommon::IsControlAlive(record.m_pControl)) continue;
        // Reset first, so that a record whose twin is gone does not keep the old pointer.
        record.m_pTwinControl = nullptr;
        const int twin = model.FindTwinComponent(static_cast<int>(j));
        if (twin >= 0) record.m_pTwinControl = model.m_Components[twin].m_pControl;
        TwinRecord pair{record.m_pControl, record.m_pTwinControl, static_cast<int>(j), twin, record.m_strCaption,
                        component::GetHelpString(*record.m_pControl), ReadVisibleAtRunTime(*record.m_pControl)};
        // Components without a twin are dropped here, after their record's twin pointer has been
        // updated.
        if (pair.m_pControl && pair.m_pTwinControl) m_Pairs.push_back(std::move(pair));
    }
}

void CModeSyncStore::SyncTwins(const HostView* view) {
    CCommon& model = Common();
    CComponentPropertyList list;
    for (const TwinRecord& pair : m_Pairs) {
        if (!IsSyncable(model, pair)) continue;
        const ComponentRecord& source = model.m_Components[pair.m_nIndex];
        const bool twinOperate = model.m_Components[pair.m_nTwinIndex].m_bOperate != 0;
        const win::HWND twinWindow = pair.m_pTwinControl->GetSafeHwnd();
        CopyCommonSettings(pair, source);
        // Kept apart from the record: the message boxes below may change the table.
        const std::wstring caption = source.m_strCaption;
        // Whole scope, so that the properties from DISPID 200 on are copied whatever is selected.
        list.ReadFromControl(pair.m_nIndex, pair.m_pControl, source.m_strProgID, PropertyScope::Whole);
        for (const PropertyRecord& record : list.Records()) {
            if (twinOperate) win::PostMessage(twinWindow, win::WM_KYN_REFRESH, win::kRefreshAfterUpdate, win::kRefreshRedraw);
            if (!IsCopied(record)) continue;
            // Caught per property, so that a refused one does not stop those after it.
            try {
                pair.m_pTwinControl->SetProperty(record.m_dispid, SlotValue(record));
            } catch (const com::ComError&) {
                // If a control is gone afterwards, the break leaves only this pair; the next one
                // goes through IsSyncable again.
                ShowRefusedProperty(caption, record);
                // The message box runs its own loop, in which either control may go.
                if (!CCommon::IsControlAlive(pair.m_pControl) || !CCommon::IsControlAlive(pair.m_pTwinControl)) break;
            }
        }
    }
}

CModeSyncStore& TheModeSyncStore() {
    // Created on the first call; collecting and copying must both go through this instance to see
    // the same pairs.
    static CModeSyncStore store;
    return store;
}
