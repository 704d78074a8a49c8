/*
 * Turns the open project, as held in the shared model behind Common(), into an XML document and
 * saves it to disk. SaveProject first syncs the page twins, then BuildDocument adds the compile
 * parameters, pages with their components, links and configuration under one root, and only then
 * is the file written. Components are found through the page whose frame hosts their view, and a
 * component and its twin go out side by side under one GUID. Property values are read from the
 * live controls during the save, so the controls must still exist at that point.
 */
#include "project/ProjectWriter.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "model/CCommon.h"
#include "model/ComponentDispids.h"
#include "model/ControlWindow.h"
#include "model/FrameInterface.h"
#include "model/HostView.h"
#include "model/ServiceControls.h"
#include "platform/com/ClassRegistry.h"
#include "project/CComponentPropertyList.h"
#include "project/CModeSyncStore.h"
#include "project/CXmlDocument.h"
#include "project/GroupBoxClass.h"
#include "project/ProjectFormat.h"
#include "project/ProjectHost.h"
#include "project/PropertyText.h"
#include "project/StartupSettings.h"
#include "res/StringIds.h"
#include "res/Strings.h"

namespace {

using namespace ProjectXml;

// What CX and CY hold when the ribbon has no edit fields.
constexpr std::wstring_view kDefaultCXText = L"498";
constexpr std::wstring_view kDefaultCYText = L"500";

// Names that WriteComponentElement and WriteCommonAttributes handle themselves.
// WritePropertyAttributes skips a property with one of these names, so it cannot set the same
// attribute again with the control's own value. An attribute newly added to either of those
// methods belongs here too.
constexpr std::wstring_view kCommonAttributes[] = {
    ComponentAttr::GUID,     ComponentAttr::ProgID,         ComponentAttr::CLSID,
    ComponentAttr::IsOperatorView, ComponentAttr::Caption,  ComponentAttr::IsVisibleLable,
    ComponentAttr::IsDebug,  ComponentAttr::IsVisibleAtRunTime, ComponentAttr::HelpString,
    ComponentAttr::Width,    ComponentAttr::Height,         ComponentAttr::Left,
    ComponentAttr::Top,      ComponentAttr::SortIndex,
};

bool IsCommonAttribute(std::wstring_view name) {
    return std::find(std::begin(kCommonAttributes), std::end(kCommonAttributes), name) != std::end(kCommonAttributes);
}

// A record goes into the page whose frame hosts its view.
bool IsOnPage(const ComponentRecord& record, const PageRecord& page) {
    // A group comment counts without a control; another record with no control is on no page.
    if (!record.m_pControl && !record.IsGroupComment()) return false;
    // The zero check matters: a view without a parent window would give handle 0 below and so
    // match a page that has no frame.
    if (!record.m_pHostView || page.m_hFrameWnd == 0) return false;
    return win::GetParent(record.m_pHostView->GetSafeHwnd()).ToI4() == page.m_hFrameWnd;
}

// The integer type reaches FormatInteger unchanged, so a cast at the call decides the sign. Page
// colours are passed as signed and link colours as unsigned: 0xFF000000 goes in as -16777216 for a
// page and as 4278190080 for a link.
template <typename Integer>
void SetInteger(CXmlDocument& document, const XmlNode& element, std::wstring_view name, Integer value) {
    document.SetAttribute(element, name, FormatInteger(value));
}

void SetBool(CXmlDocument& document, const XmlNode& element, std::wstring_view name, bool value) {
    document.SetAttribute(element, name, FormatBool(value));
}

// The bounds come from the caller, not from the page record, and are stored as four edges, whereas
// a component stores its width and height.
void WritePageAttributes(CXmlDocument& document, const XmlNode& element, const PageRecord& page,
                         const win::RECT& bounds) {
    document.SetAttribute(element, PageAttr::Name, page.m_strName);
    SetBool(document, element, PageAttr::StartVisibility, page.m_bVisibleAtStart != 0);
    SetInteger(document, element, PageAttr::BackColor, static_cast<std::int32_t>(page.m_crBackColor));
    SetInteger(document, element, PageAttr::ForeColor, static_cast<std::int32_t>(page.m_crGridColor));
    SetBool(document, element, PageAttr::CoordinateGrid, page.m_bGrid != 0);
    SetInteger(document, element, PageAttr::Top, bounds.top);
    SetInteger(document, element, PageAttr::Bottom, bounds.bottom);
    SetInteger(document, element, PageAttr::Left, bounds.left);
    SetInteger(document, element, PageAttr::Right, bounds.right);
}

// Each end is named by host GUID and contact number, not by an index into the component list. As
// an instance and its twin are written with the same GUID, one link entry stands for the pair.
void WriteLinkAttributes(CXmlDocument& document, const XmlNode& element, const LinkRecord& link) {
    document.SetAttribute(element, ConnectionLinkAttr::FirstHostGUID, link.m_FirstGuid.ToString());
    SetInteger(document, element, ConnectionLinkAttr::FirstContNum, link.m_nFirstContact);
    document.SetAttribute(element, ConnectionLinkAttr::SecondHostGUID, link.m_SecondGuid.ToString());
    SetInteger(document, element, ConnectionLinkAttr::SecondContNum, link.m_nSecondContact);
    SetInteger(document, element, ConnectionLinkAttr::LinkColor, static_cast<std::uint32_t>(link.m_crColor));
    SetBool(document, element, ConnectionLinkAttr::IsVertical, link.m_bManage != 0);
}

// Without a main frame the text is dropped silently.
void ShowMessage(const std::wstring& text) {
    if (CFrameInterface* frame = Common().m_pFrame) frame->ShowMessageBox(text, L"");
}

void ShowOutdatedComponent(const std::wstring& progId) {
    ShowMessage(LoadResString(IDS_COMPONENT_OUTDATED) + L": " + progId + L". " + LoadResString(IDS_PROPERTY_NOT_SUPPORTED));
}

}  // namespace

bool CProjectWriter::SaveProject(const std::wstring& path) {
    m_host.SetBusy(true);
    m_host.ShowProgress(LoadResString(IDS_LOADING_COMPONENTS));
    SyncPageTwins();
    CXmlDocument document;
    // A failed build ends here, before the target path is touched.
    if (!BuildDocument(document)) {
        EndSave(false, IDS_CANNOT_SAVE_PROJECT);
        return false;
    }
    const std::wstring target = AdjustProjectPath(path);
    const bool written = document.Save(target);
    // Runs before the message below, so the busy state and the progress display are already
    // cleared when the box appears. The text ID is used only when the save failed.
    EndSave(written, IDS_CANNOT_SAVE_PROJECT_FILE);
    // A save the user counts on must not fail unseen.
    if (!written && !document.LastError().empty())
        ShowMessage(LoadResString(IDS_CANNOT_SAVE_PROJECT_FILE) + L": " + target + L"\n" + document.LastError());
    return written;
}

// Both exits of SaveProject pass through here, which undoes the SetBusy and ShowProgress made at
// its start.
void CProjectWriter::EndSave(bool written, std::uint32_t failureText) {
    if (!written) m_host.WriteLog(kLogError, kLogProgramError, LoadResString(failureText) + L"!");
    m_host.SetBusy(false);
    m_host.SetProgressText(LoadResString(IDS_STATUS_LINE));
    m_host.HideProgress();
}

// Must run before BuildDocument, so that whatever the sync changes in the model is what gets
// written. Collecting and syncing go page by page, because the store is shared and is given one
// view at a time.
void CProjectWriter::SyncPageTwins() {
    CModeSyncStore& store = TheModeSyncStore();
    for (const PageRecord& page : Common().m_Pages) {
        HostView* view = m_host.CurrentView(page);
        store.CollectTwinComponents(view);
        store.SyncTwins(view);
    }
}

bool CProjectWriter::BuildDocument(CXmlDocument& document) {
    if (!document.Create(Element::Project)) return false;
    // Taken right after Create, while the Project element is the last node of the document.
    const XmlNode root = document.LastChild();
    WriteCompileParams(document, root);
    WritePages(document, root);
    WriteLinks(document, root);
    m_host.SaveConfiguration(document, document.AddElement(root, Element::Configuration));
    WriteProjectAttributes(document, root);
    return true;
}

void CProjectWriter::WriteCompileParams(CXmlDocument& document, const XmlNode& root) {
    const CompileOptions& options = m_host.Options();
    const XmlNode element = document.AddElement(root, Element::CompileParams);
    SetBool(document, element, CompileParamsAttr::AsDialog, options.asDialog);
    SetBool(document, element, CompileParamsAttr::AsFullWindowMax, options.asFullWindowMax);
    if (g_bCompiledProject) {
        SetInteger(document, element, CompileParamsAttr::CX, g_nWindowCX);
        SetInteger(document, element, CompileParamsAttr::CY, g_nWindowCY);
    } else {
        // The editor's texts are written as they stand, without being parsed. The default replaces
        // only a missing value: with no field CX becomes 498, while an empty field stays empty.
        document.SetAttribute(element, CompileParamsAttr::CX, options.cxText.value_or(std::wstring(kDefaultCXText)));
        document.SetAttribute(element, CompileParamsAttr::CY, options.cyText.value_or(std::wstring(kDefaultCYText)));
    }
    SetBool(document, element, CompileParamsAttr::SaveConfigOnClose, g_bSaveConfigOnClose);
    SetBool(document, element, CompileParamsAttr::AllowMoreProjects, options.allowMoreProjects);
    // In the editor every save is a new project identity, which a built executable's saved
    // configuration is matched against.
    document.SetAttribute(element, CompileParamsAttr::ProjectGUID,
                          g_bCompiledProject ? g_strProjectGUID : com::Guid::Create().ToString());
}

// Each instance is followed at once by its twin, and none is written twice.
void CProjectWriter::WritePages(CXmlDocument& document, const XmlNode& root) {
    const CCommon& model = Common();
    // Runs parallel to m_Components by index, so the list must not change size while the pages are
    // written.
    std::vector<bool> written(model.m_Components.size(), false);
    auto write = [&](const XmlNode& pageElement, int index, const std::wstring& guidText) {
        WriteComponentElement(document, document.AddElement(pageElement, Element::Component), guidText, index);
        // Set even when WriteComponentElement stopped early, so such a record is not tried again
        // on a later page.
        written[index] = true;
    };
    for (const PageRecord& page : model.m_Pages) {
        const XmlNode pageElement = document.AddElement(root, Element::Page);
        WritePageAttributes(document, pageElement, page, m_host.PageBounds(page));
        for (std::size_t i = 0; i < model.m_Components.size(); ++i) {
            const ComponentRecord& record = model.m_Components[i];
            if (written[i] || !IsOnPage(record, page)) continue;
            const std::wstring guidText = record.m_Guid.ToString();
            write(pageElement, static_cast<int>(i), guidText);
            // The twin goes into the same page element without a check of its own host window, and
            // takes the first one's GUID text. With twins at 0 and 3, index 0 writes both, and the
            // loop later passes over 3.
            const int twin = model.FindTwinComponent(static_cast<int>(i));
            if (twin >= 0 && !written[twin]) write(pageElement, twin, guidText);
        }
    }
}

void CProjectWriter::WriteLinks(CXmlDocument& document, const XmlNode& root) {
    const XmlNode connections = document.AddElement(root, Element::Connections);
    m_host.SetProgressText(LoadResString(IDS_LOADING_LINKS));
    for (const LinkRecord& link : Common().m_Links)
        WriteLinkAttributes(document, document.AddElement(connections, Element::ConnectionLink), link);
}

void CProjectWriter::WriteProjectAttributes(CXmlDocument& document, const XmlNode& root) {
    const CCommon& model = Common();
    document.SetAttribute(root, ProjectAttr::ProjectXMLVersion, kProjectXMLVersion);
    // Taken from the size of the model's list, in which an instance and its twin are separate
    // records: one such pair counts as 2.
    SetInteger(document, root, ProjectAttr::ComponentCount, static_cast<std::uint32_t>(model.m_Components.size()));
    SetInteger(document, root, ProjectAttr::ConnLinkCount, static_cast<std::uint32_t>(model.m_Links.size()));
    SetBool(document, root, ProjectAttr::CheckConfiguration, m_host.Options().checkConfiguration);
}

void CProjectWriter::WriteComponentElement(CXmlDocument& document, const XmlNode& element,
                                           const std::wstring& guidText, int index) {
    const CCommon& model = Common();
    // The caller has already added the element, so an invalid index leaves it without attributes.
    if (!model.IsValidComponent(index)) return;
    const ComponentRecord& record = model.m_Components[index];
    // Comes before the class lookup below, since a ProgID that is not registered by then ends the
    // element early.
    RegisterGroupBoxClass();
    document.SetAttribute(element, ComponentAttr::GUID, guidText);
    document.SetAttribute(element, ComponentAttr::ProgID, record.m_strProgID);
    // A ProgID without a registered class keeps only these two: the reader skips such an element.
    try {
        document.SetAttribute(element, ComponentAttr::CLSID,
                              com::ClassRegistry::Instance().CLSIDFromProgID(record.m_strProgID).ToString());
    } catch (const com::ComError&) {
        return;
    }
    // A COM error in either call leaves the attributes set so far in place, tells the user which
    // ProgID failed, and lets the save go on with the next component. An error in the common
    // attributes also skips the properties.
    try {
        WriteCommonAttributes(document, element, index);
        WritePropertyAttributes(document, element, index);
    } catch (const com::ComError&) {
        ShowOutdatedComponent(record.m_strProgID);
    }
}

void CProjectWriter::WriteCommonAttributes(CXmlDocument& document, const XmlNode& element, int index) {
    const ComponentRecord& record = Common().m_Components[index];
    const bool operate = record.m_bOperate != 0;
    // Guards the two property reads below; a group comment or a dead control is not asked for
    // anything.
    const bool liveControl = !record.IsGroupComment() && CCommon::IsControlAlive(record.m_pControl);
    SetBool(document, element, ComponentAttr::IsOperatorView, operate);
    document.SetAttribute(element, ComponentAttr::Caption, record.m_strCaption);
    SetBool(document, element, ComponentAttr::IsVisibleLable, !operate);
    SetBool(document, element, ComponentAttr::IsDebug, record.m_bDebug != 0);
    // Without a live control to ask, the component counts as visible at run time.
    const bool visible =
        !liveControl || record.m_pControl->GetProperty(dispid::DISPID_KYN_VISIBLE_AT_RUNTIME).ToBool();
    SetBool(document, element, ComponentAttr::IsVisibleAtRunTime, visible);
    // Otherwise the attribute is left out, not written empty.
    if (liveControl)
        document.SetAttribute(element, ComponentAttr::HelpString,
                              record.m_pControl->GetProperty(dispid::DISPID_KYN_HELP_STRING).ToWString());
    const win::RECT& box = record.m_rcBox;
    SetInteger(document, element, ComponentAttr::Width, box.right - box.left);
    SetInteger(document, element, ComponentAttr::Height, box.bottom - box.top);
    SetInteger(document, element, ComponentAttr::Left, box.left);
    // Design records hold the top with the opposite sign, so it is negated for the file: an
    // operate top of 120 and a design top of -120 are both written as 120.
    SetInteger(document, element, ComponentAttr::Top, operate ? box.top : -box.top);
    SetInteger(document, element, ComponentAttr::SortIndex, record.m_nSortIndex);
}

void CProjectWriter::WritePropertyAttributes(CXmlDocument& document, const XmlNode& element, int index) {
    const ComponentRecord& record = Common().m_Components[index];
    CComponentPropertyList& list = m_host.PropertyList();
    // Both branches fill the host's one property list for this record, which the loop below reads
    // before the next component refills it. A record that is neither a group comment nor has a
    // live control keeps just its common attributes.
    if (record.IsGroupComment()) list.GetGroupBoxProperties(index);
    else if (CCommon::IsControlAlive(record.m_pControl))
        list.ReadFromControl(index, record.m_pControl, record.m_strProgID, PropertyScope::Whole);
    else return;
    for (const PropertyRecord& property : list.Records()) {
        const PropertyType* type = FileTypeOf(property);
        // Left out are properties without a file type, those whose type is marked as not written,
        // and names already covered by the common attributes.
        if (!type || !type->written || IsCommonAttribute(property.m_strName)) continue;
        document.SetAttribute(element, property.m_strName, FormatPropertyText(property, type->codec));
    }
}
