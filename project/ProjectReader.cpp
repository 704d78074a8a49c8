/*
 * Loads a project file into the program-wide tables of pages, components and links. Opening parses
 * the file and checks its root and version before any of those tables is touched; reading then
 * walks the root's children in document order between BeginRead and FinishRead, which switch the
 * loading state on and off. The host makes pages, the model or the page appends component records,
 * and the frame joins links; the code finds each new record at the end of its table. Links look up
 * their ends among the components loaded so far, so a page has to be read before the links that
 * join its components.
 */
#include "project/ProjectReader.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <optional>

#include "model/CCommon.h"
#include "model/ComponentDispids.h"
#include "model/ComponentInterface.h"
#include "model/ControlWindow.h"
#include "model/FrameInterface.h"
#include "model/HostView.h"
#include "model/ServiceControls.h"
#include "platform/com/ClassRegistry.h"
#include "platform/win/Messages.h"
#include "project/CComponentPropertyList.h"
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
using com::Guid;

// The file's record counts only size a reservation; a larger hint is not followed.
constexpr std::int64_t kMaxReservedRecords = 65536;

// Treats an empty attribute like an absent one, so callers keep their present value instead of
// parsing an empty text to 0 or false.
std::optional<std::wstring> NonEmpty(const CXmlDocument& document, const XmlNode& element, std::wstring_view name) {
    std::optional<std::wstring> value = document.GetAttribute(element, name);
    if (value && value->empty()) return std::nullopt;
    return value;
}

// An absent attribute is false, and so is every text other than "True", such as "true" or "1".
bool IsTrue(const CXmlDocument& document, const XmlNode& element, std::wstring_view name) {
    const std::optional<std::wstring> value = NonEmpty(document, element, name);
    return value && ParseBool(*value);
}

// An absent or empty attribute gives the fallback.
int IntOr(const CXmlDocument& document, const XmlNode& element, std::wstring_view name, int fallback) {
    const std::optional<std::wstring> value = NonEmpty(document, element, name);
    // The fallback does not cover unreadable text: "abc" parses to 0.
    return value ? ParseInt32(*value) : fallback;
}

// A GUID attribute: an absent or empty one names nothing, a malformed one makes the element invalid.
struct GuidAttribute {
    bool valid = true;
    std::optional<Guid> guid;
};

// Three outcomes: an absent attribute is valid without a GUID, a well-formed one is valid with it,
// and a malformed one is invalid.
GuidAttribute ReadGuid(const CXmlDocument& document, const XmlNode& element, std::wstring_view name) {
    const std::optional<std::wstring> text = NonEmpty(document, element, name);
    if (!text) return {};
    const std::optional<Guid> guid = Guid::Parse(*text);
    return {guid.has_value(), guid};
}

// Relies on NodeName giving texts, comments and other non-elements a name that begins with "#".
bool IsElement(const CXmlDocument& document, const XmlNode& node) { return !document.NodeName(node).starts_with(L'#'); }

// A file names a library component: its class id must be the class of its ProgID.
bool IsClassOf(const Guid& clsid, const std::wstring& progId) {
    try {
        // A ProgID whose lookup throws counts as a mismatch, so the caller skips one component and
        // the read goes on.
        return com::ClassRegistry::Instance().CLSIDFromProgID(progId) == clsid;
    } catch (const com::ComError&) {
        return false;
    }
}

// A property that a control refuses must not end the load, so a ComError becomes false. Exceptions
// of other types still reach the caller.
bool TrySet(ControlWindow& control, com::DISPID dispid, com::Variant value) {
    try {
        control.SetProperty(dispid, std::move(value));
        return true;
    } catch (const com::ComError&) {
        return false;
    }
}

// Each dot becomes an underscore: "Pump.1" is loaded as "Pump_1".
std::wstring CaptionText(std::wstring caption) {
    std::replace(caption.begin(), caption.end(), L'.', L'_');
    return caption;
}

void ShowMessage(const std::wstring& text) {
    // Without a frame the message is dropped and the read goes on.
    if (CFrameInterface* frame = Common().m_pFrame) frame->ShowMessageBox(text, L"");
}

void ShowRefusedProperty(const std::wstring& progId, const PropertyRecord& property) {
    ShowMessage(LoadResString(IDS_COMPONENT) + L": " + progId + L",\n " + LoadResString(IDS_PROPERTY_NOT_SUPPORTED) +
                L": \n\t" + property.m_strName + L"\n\t" + property.m_strDescription + L"\n\t" + property.m_strValue);
}

}  // namespace

// The instances of the two ends of a link, by view; -1 where there is none.
struct CProjectReader::LinkHosts {
    // The values are indices into the component table, so they hold only while no record is
    // removed or moved.
    int firstOperate = -1;
    int firstDesign = -1;
    int secondOperate = -1;
    int secondDesign = -1;
};

namespace {

// Begins and joins one link through the frame; true when that made a new link record.
bool JoinLink(int first, int second, int firstContact, int secondContact) {
    CCommon& model = Common();
    CFrameInterface* frame = model.m_pFrame;
    // The contact numbers come straight from the file, so they are checked before the frame gets
    // them.
    if (!frame || !IsContactNumber(firstContact) || !IsContactNumber(secondContact)) return false;
    // The size before the join serves twice: to take back a record left by a failed join, and to
    // tell whether a record was added.
    const std::size_t before = model.m_Links.size();
    frame->BeginLink(first, firstContact);
    const bool joined = frame->JoinContacts(first, second, secondContact) >= 0;
    // BeginLink can have added a record before the join fails. Cutting the table back leaves no
    // half link, and the current link is reset so that it does not point at the removed record.
    if (!joined && model.m_Links.size() > before) {
        model.m_Links.resize(before);
        model.m_nCurrentLink = kNoLink;
    }
    // A join that adds no record gives false, because the caller writes its flag to the last link,
    // which would then be a different one.
    return joined && model.m_Links.size() == before + 1;
}

}  // namespace

// ---- The project ----

void CProjectReader::ReadProject(const std::wstring& path) {
    if (Open(path)) Read();
}

// Checks in turn that the file parses, that its root is a project and that the version is
// readable. Each failure tells the user and returns false, and Read is then not called.
bool CProjectReader::Open(const std::wstring& path) {
    if (!m_document.Load(path)) return Refuse(path, m_document.LastError());
    const XmlNode root = m_document.RootElement();
    if (m_document.NodeName(root) != Element::Project) return Refuse(path, LoadResString(IDS_NOT_A_PROJECT));
    // A missing version becomes an empty text. That sorts before every other text, so the file is
    // accepted, and its components are later all made visible at run time.
    m_strVersion = NonEmpty(m_document, root, ProjectAttr::ProjectXMLVersion).value_or(L"");
    if (!IsReadableVersion(m_strVersion)) {
        ShowMessage(LoadResString(IDS_PROJECT_NEWER) + L" (" + m_strVersion + L")\n " + LoadResString(IDS_THAN) +
                    L" QUORVEL (" + std::wstring(kProjectXMLVersion) + L").");
        return false;
    }
    // Kept for the log lines that name the project a component was missing from.
    m_strPath = path;
    return true;
}

// The user sees which file could not be read and why; the log keeps the program's own line.
bool CProjectReader::Refuse(const std::wstring& path, const std::wstring& reason) {
    WriteLog(LoadResString(IDS_PROJECT_OPEN_ERROR));
    ShowMessage(LoadResString(IDS_PROJECT_OPEN_ERROR) + L": " + path + L"\n" + reason);
    return false;
}

void CProjectReader::Read() {
    CXmlDocument& document = m_document;
    BeginRead();
    const XmlNode root = document.RootElement();
    // Comes first because the progress range below uses the component count it reads.
    ReserveComponents(document, root);
    ReadCompileParams(document, root);
    // Without the attribute the option keeps the value it had before the read.
    if (const std::optional<std::wstring> check = NonEmpty(document, root, ProjectAttr::CheckConfiguration))
        m_host.Options().checkConfiguration = ParseBool(*check);
    // The count is whatever the file says; a negative one becomes an empty range.
    m_host.SetProgressRange(std::max(m_nComponentCount, 0));
    m_nLoadedElements = 0;
    ReadRootChildren(document, root);
    FinishRead();
    // Reported after FinishRead, when the progress indicator is hidden, the busy flag is cleared
    // and the pages are shown.
    ReportUnknownClasses();
}

// Counts skipped elements, not classes: one class skipped twice and another skipped once give 3.
int CProjectReader::SkippedComponents() const {
    int count = 0;
    for (const auto& [progId, skipped] : m_UnknownClasses) count += skipped;
    return count;
}

// One message for the whole file, naming each class once.
void CProjectReader::ReportUnknownClasses() {
    if (m_UnknownClasses.empty()) return;
    std::wstring names;
    // The separator is put before each name except the first, which still finds the list empty.
    for (const auto& [progId, skipped] : m_UnknownClasses) names += (names.empty() ? L"" : L", ") + progId;
    ShowMessage(LoadResString(IDS_UNKNOWN_CLASSES) + L": " + names + L" (" + std::to_wstring(SkippedComponents()) + L")");
}

// FinishRead undoes the tabs, loading flag, busy flag and progress set here, so a new way out of
// the read between the two must still reach it.
void CProjectReader::BeginRead() {
    m_host.SetPageTabs(false);
    Common().m_bLoadingProject = 1;
    m_host.SetBusy(true);
    m_host.ShowProgress(LoadResString(IDS_LOADING_COMPONENTS));
    // Makes the first link element switch the progress indicator from components to links.
    m_bLinksStarted = false;
    m_nLoadedLinks = 0;
}

// The order matters: the start phases and ProjectLoaded run while the loading flag is still set,
// and ShowPages expects the busy flag to be cleared already.
void CProjectReader::FinishRead() {
    CCommon& model = Common();
    m_host.InvokeStartPhases();
    model.m_SelectedComponents.clear();
    m_host.SetProgressText(LoadResString(IDS_STATUS_LINE));
    m_host.HideProgress();
    m_host.SetPageTabs(true);
    // Looks at the whole component table, so a watched component that was there before this read
    // counts too.
    const bool watched = std::any_of(model.m_Components.begin(), model.m_Components.end(),
                                     [](const ComponentRecord& record) { return record.m_bDebug != 0; });
    m_host.ProjectLoaded(watched);
    model.m_bLoadingProject = 0;
    m_host.SetBusy(false);
    m_host.ShowPages();
}

void CProjectReader::ReserveComponents(CXmlDocument& document, const XmlNode& root) {
    m_nComponentCount = IntOr(document, root, ProjectAttr::ComponentCount, 0);
    m_nLinkCount = IntOr(document, root, ProjectAttr::ConnLinkCount, 0);
    // Added in 64 bits, since two large 32-bit counts would overflow an int. A negative sum
    // reserves nothing, and a sum of 100000 is cut to 65536.
    const std::int64_t hint =
        std::clamp<std::int64_t>(std::int64_t{m_nComponentCount} + m_nLinkCount, 0, kMaxReservedRecords);
    std::vector<ComponentRecord>& components = Common().m_Components;
    try {
        // The hint is added to the present size because the table can already hold components from
        // before this read.
        components.reserve(components.size() + static_cast<std::size_t>(hint));
    } catch (const std::exception&) {
        // The counts are only a hint: the table grows as the read goes.
    }
}

// In the editor each file brings its own compile parameters; only a compiled project, which the
// embedded project shapes, keeps an AsDialog once read.
void CProjectReader::ReadCompileParams(CXmlDocument& document, const XmlNode& root) {
    // Both flags are needed: a compiled project whose AsDialog is still false reads the parameters
    // of the next file as well.
    if (g_bCompiledProject && g_bAsDialog) return;
    CompileOptions& options = m_host.Options();
    // Writes the flag only when the attribute has a text, so a file that omits it leaves the
    // earlier setting alone.
    auto readFlag = [&](const XmlNode& element, std::wstring_view name, bool& flag) {
        if (const std::optional<std::wstring> value = NonEmpty(document, element, name)) flag = ParseBool(*value);
    };
    // The number and the edit field are set separately: "800px" gives a size of 800, while the
    // field shows the text as it stands. A field that does not exist stays without a text.
    auto readSize = [&](const XmlNode& element, std::wstring_view name, int& size, std::optional<std::wstring>& text) {
        const std::optional<std::wstring> value = NonEmpty(document, element, name);
        if (!value) return;
        size = ParseInt32(*value);
        if (text) text = *value;
    };
    // If there are several CompileParams elements, each is applied in turn and a later attribute
    // replaces an earlier one.
    for (XmlNode child = document.FirstChild(root); child; child = document.NextSibling(child)) {
        if (document.NodeName(child) != Element::CompileParams) continue;
        readFlag(child, CompileParamsAttr::AsDialog, g_bAsDialog);
        readFlag(child, CompileParamsAttr::AsFullWindowMax, g_bAsFullWindowMax);
        readSize(child, CompileParamsAttr::CX, g_nWindowCX, options.cxText);
        readSize(child, CompileParamsAttr::CY, g_nWindowCY, options.cyText);
        readFlag(child, CompileParamsAttr::SaveConfigOnClose, g_bSaveConfigOnClose);
        readFlag(child, CompileParamsAttr::AllowMoreProjects, options.allowMoreProjects);
    }
    // Copied after the loop, so the options agree with the globals even when the file has no
    // CompileParams element.
    options.asDialog = g_bAsDialog;
    options.asFullWindowMax = g_bAsFullWindowMax;
}

// Links directly under the root run to the end of the root. Such a run is read again only when a
// page came in between, which is the only case where reading it again can join more.
void CProjectReader::ReadRootChildren(CXmlDocument& document, const XmlNode& root) {
    // In a file of exactly this version nothing after the first links is read, not even a
    // Configuration or a Page.
    const bool rootLinksVersion = m_strVersion == kRootLinksVersion;
    bool linkRunRead = false;
    bool pageSinceRun = false;
    for (XmlNode child = document.FirstChild(root); child; child = document.NextSibling(child)) {
        const std::wstring name = document.NodeName(child);
        if (name == Element::Page) {
            ReadPage(document, child);
            pageSinceRun = true;
        } else if (name == Element::Connections) {
            // The links inside a Connections element form a run of their own and do not touch the
            // two flags for links directly under the root.
            ReadLinkRun(document, document.FirstChild(child));
            if (rootLinksVersion) return;
        } else if (name == Element::ConnectionLink) {
            // For link A, link B, a page and link C, A reads the run through to C and B is passed
            // over. The page sets the flag, so C is read again, now that its ends may be loaded.
            if (!linkRunRead || pageSinceRun) ReadLinkRun(document, child);
            linkRunRead = true;
            pageSinceRun = false;
            if (rootLinksVersion) return;
        } else if (name == Element::Configuration) {
            // Loaded where it stands in the file, so only components from pages before it are
            // there by then.
            m_host.LoadConfiguration(document, child);
        }
    }
}

// ---- Pages ----

void CProjectReader::ReadPage(CXmlDocument& document, const XmlNode& element) {
    const std::wstring name = document.GetAttribute(element, PageAttr::Name).value_or(L"");
    // When the page fails, its components are skipped, but the pages and links after it are still
    // read.
    ProjectPage* page = ReadPageElement(document, element, name);
    if (!page) {
        ShowMessage(LoadResString(IDS_PROJECT_OPEN_ERROR) + L". " + LoadResString(IDS_PAGE_CREATE_ERROR) + L" " + name);
        return;
    }
    ReadPageComponents(document, element, *page);
}

// Operate instances first, so that each design instance finds its twin when it is created.
void CProjectReader::ReadPageComponents(CXmlDocument& document, const XmlNode& element, ProjectPage& page) {
    // Compares with the exact texts "True" and "False". A component whose IsOperatorView is
    // missing or spelled otherwise matches neither pass and is not loaded.
    auto isComponent = [&](const XmlNode& node, std::wstring_view operateText) {
        return document.NodeName(node) == Element::Component &&
               document.GetAttribute(node, ComponentAttr::IsOperatorView) == operateText;
    };
    for (XmlNode child = document.FirstChild(element); child; child = document.NextSibling(child)) {
        if (!isComponent(child, FormatBool(true))) continue;
        ReadComponentElement(document, child, page, m_strVersion);
        // Counts the element even if ReadComponentElement skipped it, so the progress still keeps
        // up with the file's count.
        ++m_nLoadedElements;
    }
    const CCommon& model = Common();
    for (XmlNode child = document.FirstChild(element); child; child = document.NextSibling(child)) {
        if (isComponent(child, FormatBool(false))) {
            // A malformed GUID drops the design component here, before its twin is looked for.
            const GuidAttribute guid = ReadGuid(document, child, ComponentAttr::GUID);
            // A compiled project has no design view: the operate twin read first is enough.
            const bool twinLoaded = g_bCompiledProject && guid.guid &&
                                    std::any_of(model.m_Components.begin(), model.m_Components.end(),
                                                [&](const ComponentRecord& record) { return record.HasGuid(*guid.guid); });
            // An element without a GUID can have no twin, so it is passed on even in a compiled
            // project.
            if (guid.valid && !twinLoaded) {
                ReadComponentElement(document, child, page, m_strVersion);
                ++m_nLoadedElements;
            }
        }
        // The position is sent only in this second pass; the operate components counted in the
        // first show up with its first step.
        m_host.SetProgressPosition(m_nLoadedElements);
    }
}

ProjectPage* CProjectReader::SetLastPageName(const std::wstring& name) {
    ProjectPage* page = m_host.NewPage();
    if (!page) return nullptr;
    std::vector<PageRecord>& pages = Common().m_Pages;
    // NewPage puts its record at the end of the table, so the last record is the new page's. It
    // has its name before the design view is asked to take it.
    if (!pages.empty()) pages.back().m_strName = name;
    return page;
}

ProjectPage* CProjectReader::ReadPageElement(CXmlDocument& document, const XmlNode& element,
                                             const std::wstring& name) {
    ProjectPage* page = SetLastPageName(name);
    // Naming the page and setting its look both go through the design view, so a page without one
    // is given up.
    if (!page || !page->DesignView()) return nullptr;
    const int index = page->SetPageName(name);
    std::vector<PageRecord>& pages = Common().m_Pages;
    // The index comes from the page and is tested on both sides before it is used on the table.
    if (index < 0 || static_cast<std::size_t>(index) >= pages.size()) return nullptr;
    // A reference into the page table: nothing that adds or removes a page may run while it is in
    // use.
    PageRecord& record = pages[index];
    record.m_strName = name;
    // Each of these settings keeps the new record's own value when the file gives none.
    if (const auto value = NonEmpty(document, element, PageAttr::StartVisibility)) record.m_bVisibleAtStart = ParseBool(*value);
    if (const auto value = NonEmpty(document, element, PageAttr::CoordinateGrid)) record.m_bGrid = ParseBool(*value);
    // Colours are read as signed numbers and cast, so the bit pattern of a negative one is kept:
    // "-1" becomes 0xFFFFFFFF.
    if (const auto value = NonEmpty(document, element, PageAttr::BackColor))
        record.m_crBackColor = static_cast<win::COLORREF>(ParseInt32(*value));
    if (const auto value = NonEmpty(document, element, PageAttr::ForeColor))
        record.m_crGridColor = static_cast<win::COLORREF>(ParseInt32(*value));
    // Hands over the finished record, so it has to follow the assignments above.
    page->ApplyPageLook(record);
    // Missing edges count as 0. With Left 100 and no Right, the right edge is raised to 100 and
    // the page gets a width of 0 instead of a negative one.
    const int left = BoundedCoordinate(IntOr(document, element, PageAttr::Left, 0));
    const int top = BoundedCoordinate(IntOr(document, element, PageAttr::Top, 0));
    // A page is never turned inside out.
    record.m_rcBounds = {left, top, std::max(left, BoundedCoordinate(IntOr(document, element, PageAttr::Right, 0))),
                         std::max(top, BoundedCoordinate(IntOr(document, element, PageAttr::Bottom, 0)))};
    page->PlaceView(record.m_rcBounds);
    // Posted, not sent, so the pane handles the change when messages are next dispatched and does
    // not run in the middle of the read.
    win::PostMessage(m_host.PropertiesPane(), win::WM_APP_PROPERTY_CHANGED, 0, 0);
    return page;
}

// ---- Links ----

void CProjectReader::ReadLinkRun(CXmlDocument& document, XmlNode first) {
    // Collected anew for each run, because pages read since the last one have added components.
    CollectLinkHosts();
    // The run goes to the last sibling whatever the element names are. An element without host
    // GUIDs finds no ends and joins nothing.
    for (XmlNode node = first; node; node = document.NextSibling(node))
        if (IsElement(document, node)) ReadLinkElement(document, node);
}

// The live instances by GUID, the last of each view in table order; links create no component.
void CProjectReader::CollectLinkHosts() {
    const CCommon& model = Common();
    m_LinkHosts.clear();
    for (std::size_t i = 0; i < model.m_Components.size(); ++i) {
        const ComponentRecord& record = model.m_Components[i];
        // A record whose control is gone cannot be joined, and it must not hide a live one with
        // the same GUID.
        if (!CCommon::IsControlAlive(record.m_pControl)) continue;
        // Twins share a GUID and therefore one entry: an operate instance at 3 and a design
        // instance at 7 give the pair 3, 7. An entry that exists is returned unchanged, so the
        // half already set is kept.
        auto& hosts = m_LinkHosts.try_emplace(record.m_Guid, -1, -1).first->second;
        (record.m_bOperate ? hosts.first : hosts.second) = static_cast<int>(i);
    }
}

void CProjectReader::ReadLinkElement(CXmlDocument& document, const XmlNode& element) {
    // The range is set on the first link only; setting it again would restart the indicator within
    // the same read.
    if (!m_bLinksStarted) {
        m_bLinksStarted = true;
        m_host.SetProgressRange(std::max(m_nLinkCount, 0));
        m_host.SetProgressText(LoadResString(IDS_LOADING_LINKS));
    }
    // The link's own GUID is only checked: a malformed one rejects the link, and a good one is not
    // used any further.
    if (!ReadGuid(document, element, ConnectionLinkAttr::OwnGUID).valid) return;
    const int firstContact = IntOr(document, element, ConnectionLinkAttr::FirstContNum, 0);
    const int secondContact = IntOr(document, element, ConnectionLinkAttr::SecondContNum, 0);
    const GuidAttribute first = ReadGuid(document, element, ConnectionLinkAttr::FirstHostGUID);
    const GuidAttribute second = ReadGuid(document, element, ConnectionLinkAttr::SecondHostGUID);
    // Only a malformed host GUID ends the link here. An absent one goes on and leaves its end at
    // -1.
    if (!first.valid || !second.valid) return;

    CCommon& model = Common();
    LinkHosts hosts;
    // Fills in both halves of an end, or leaves them at -1 when the GUID is absent or no live
    // component has it.
    auto find = [&](const std::optional<Guid>& guid, int& operate, int& design) {
        const auto found = guid ? m_LinkHosts.find(*guid) : m_LinkHosts.end();
        if (found == m_LinkHosts.end()) return;
        operate = found->second.first;
        design = found->second.second;
    };
    find(first.guid, hosts.firstOperate, hosts.firstDesign);
    find(second.guid, hosts.secondOperate, hosts.secondDesign);
    // When both ends have a design instance, the link is joined between those two and the operate
    // instances are left out of it.
    if (hosts.firstDesign >= 0 && hosts.secondDesign >= 0) {
        if (JoinLink(hosts.firstDesign, hosts.secondDesign, firstContact, secondContact)) {
            // Reached only when JoinLink added a record, so the last link is the one just read.
            // Without the attribute the frame's own setting stays.
            if (const auto manage = NonEmpty(document, element, ConnectionLinkAttr::IsVertical))
                model.m_Links.back().m_bManage = ParseBool(*manage);
        }
        // Advances for a refused join as well, since it counts the links handled and not the links
        // made.
        m_host.SetProgressPosition(++m_nLoadedLinks);
    } else if (g_bCompiledProject) {
        JoinCompiledTwins(hosts, firstContact, secondContact);
    }
}

// A compiled project loads no design twins, so links are joined between what was loaded.
void CProjectReader::JoinCompiledTwins(const LinkHosts& hosts, int firstContact, int secondContact) {
    const bool firstOnlyOperate = hosts.firstOperate >= 0 && hosts.firstDesign < 0;
    const bool firstOnlyDesign = hosts.firstDesign >= 0 && hosts.firstOperate < 0;
    // On two bools the inequality is an exclusive or: one instance is there and the other is not.
    const bool secondExactlyOne = (hosts.secondOperate >= 0) != (hosts.secondDesign >= 0);
    const bool secondOnlyOperate = hosts.secondOperate >= 0 && hosts.secondDesign < 0;
    // Exactly one of the second end's indices is set and the other is -1, so the larger is the one
    // loaded: the maximum of -1 and 5 is 5.
    if (firstOnlyOperate && secondExactlyOne)
        JoinLink(hosts.firstOperate, std::max(hosts.secondOperate, hosts.secondDesign), firstContact, secondContact);
    else if (firstOnlyDesign && secondOnlyOperate)
        JoinLink(hosts.firstDesign, hosts.secondOperate, firstContact, secondContact);
}

// ---- Components ----

void CProjectReader::ReadComponentElement(CXmlDocument& document, const XmlNode& element, ProjectPage& page,
                                          const std::wstring& version) {
    const GuidAttribute guid = ReadGuid(document, element, ComponentAttr::GUID);
    const std::optional<std::wstring> progId = NonEmpty(document, element, ComponentAttr::ProgID);
    const std::optional<std::wstring> clsidText = NonEmpty(document, element, ComponentAttr::CLSID);
    // ProgID and CLSID are required, while a missing GUID is allowed and replaced further down.
    if (!guid.valid || !progId || !clsidText) return;
    const bool operate = IsTrue(document, element, ComponentAttr::IsOperatorView);
    const bool debug = IsTrue(document, element, ComponentAttr::IsDebug);
    HostView* view = operate ? page.OperateView() : page.DesignView();
    const std::optional<Guid> clsid = Guid::Parse(*clsidText);
    // The control is created in the view, so a view without a window cannot take the component.
    if (!clsid || !view || !view->GetSafeHwnd()) return;
    // Has to come before the class check below, which would otherwise refuse group comments when
    // nothing else has registered their class.
    RegisterGroupBoxClass();

    bool ignored = false;
    for (const IgnoreEntry& entry : Common().m_IgnoreList) {
        if (entry.m_strProgID != *progId) continue;
        WriteLog(LoadResString(IDS_COMPONENT) + L" " + *progId + L" " + LoadResString(IDS_NOT_LOADED_IGNORED));
        ignored = true;
    }
    if (ignored) return;
    // Comes after the ignore list, so an ignored component is logged as such and is not counted
    // among the unknown classes.
    if (!IsClassOf(*clsid, *progId)) {
        WriteLog(LoadResString(IDS_COMPONENT) + L" " + *progId + L" " + LoadResString(IDS_NOT_LOADED_FROM_PROJECT) +
                 L" " + m_strPath);
        // The entry starts at 0 when the class is first met and grows by one for each element
        // skipped.
        ++m_UnknownClasses[*progId];
        return;
    }
    // Also the index of the record about to be appended: with 12 components the new one is at 12,
    // and a size of 13 shows that exactly one was added.
    const std::size_t before = Common().m_Components.size();
    if (*progId == kGroupBoxProgId && !g_bCompiledProject) {
        page.CreateGroupComment();
        // ReadCommonAttributes fills in the last record, so without this test a failed command
        // would overwrite another component.
        if (Common().m_Components.size() != before + 1) return;
        ReadCommonAttributes(document, element, view, version);
        ReadPropertyAttributes(document, element, static_cast<int>(before));
        return;
    }
    // A GUID is made only for an element that gives none.
    const Guid instanceGuid = guid.guid ? *guid.guid : Guid::Create();
    Common().CreateComponentFromRecord(view, operate, *progId, instanceGuid, *clsid);
    // The debug flag is tested after CreateInstance, so the instance is set up whether it is
    // watched or not. Only a design element starts the watch, which then takes in its operate
    // twin.
    if (Common().m_Components.size() == before + 1 &&
        CreateInstance(document, element, view, *progId, instanceGuid, version) && debug && !operate)
        WatchComponent(static_cast<int>(before));
}

// Sets up the record just appended; false when it is not the element's live instance.
bool CProjectReader::CreateInstance(CXmlDocument& document, const XmlNode& element, HostView* view,
                                    const std::wstring& progId, const Guid& guid, const std::wstring& version) {
    CCommon& model = Common();
    const int index = static_cast<int>(model.m_Components.size()) - 1;
    ControlWindow* control = model.m_Components[index].m_pControl;
    // The GUID confirms that the last record is the one made for this element before anything is
    // written to it.
    if (!control || !model.m_Components[index].HasGuid(guid)) return false;
    const win::HWND window = control->GetSafeHwnd();
    if (!window) {
        WriteLog(LoadResString(IDS_COMPONENT) + L" " + progId + L" " + LoadResString(IDS_NOT_LOADED_FROM_PROJECT) + L" " +
                 m_strPath);
        return false;
    }
    const bool operate = IsTrue(document, element, ComponentAttr::IsOperatorView);
    // Set before the steps below, because ReadCommonAttributes decides by it on the label, the
    // sign of the top and whether the window is moved.
    model.m_Components[index].m_bOperate = operate ? 1 : 0;
    // Operate components are read first, so only the design instance can find a finished twin.
    if (!operate) PairWithTwin(index);
    ReadCommonAttributes(document, element, view, version);
    ReadPropertyAttributes(document, element, index);
    // Posted, so the window takes the page's colour once it handles its messages, after the
    // properties have been set.
    if (operate) win::PostMessage(window, win::WM_KYN_SET_BKCOLOR, static_cast<win::WPARAM>(view->GetPageBackColor()), 0);
    model.ServeChannelSubscriber(window);
    // Sent last and not posted, so the control has refreshed itself with all the values read above
    // by the time this returns.
    win::SendMessage(window, win::WM_KYN_REFRESH, win::kRefreshAfterUpdate, win::kRefreshRedraw);
    return true;
}

// Gives each control the other's window handle as a number. A component without a twin stays as it
// is, and a control that refuses the property does not undo the pairing.
void CProjectReader::PairWithTwin(int index) {
    CCommon& model = Common();
    const int twin = model.FindTwinComponent(index);
    if (twin < 0) return;
    ControlWindow* own = model.m_Components[index].m_pControl;
    ControlWindow* other = model.m_Components[twin].m_pControl;
    model.m_Components[index].m_pTwinControl = other;
    TrySet(*own, dispid::DISPID_KYN_TWIN, other->GetSafeHwnd().ToI4());
    TrySet(*other, dispid::DISPID_KYN_TWIN, own->GetSafeHwnd().ToI4());
}

// Called only after CreateInstance has succeeded, so the component has a control with a window.
void CProjectReader::WatchComponent(int index) {
    CCommon& model = Common();
    auto watch = [&](int i) {
        model.m_Components[i].m_bDebug = 1;
        win::PostMessage(model.m_Components[i].m_pControl->GetSafeHwnd(), win::WM_KYN_WATCH, win::kStateOn, win::kStateOn);
    };
    // The twin is looked up once and serves both the marking and the watch pane, where each
    // instance gets an entry of its own.
    const int twin = model.FindTwinComponent(index);
    watch(index);
    if (twin >= 0) watch(twin);
    m_host.AddWatchComponent(index);
    if (twin >= 0) m_host.AddWatchComponent(twin);
}

void CProjectReader::ReadCommonAttributes(CXmlDocument& document, const XmlNode& element, HostView* view,
                                          const std::wstring& version) {
    CCommon& model = Common();
    if (model.m_Components.empty()) return;
    // Works on the last record, so it must be called right after the record was appended and
    // before another one is.
    ComponentRecord& record = model.m_Components.back();
    const bool groupComment = record.IsGroupComment();
    if (!record.m_pControl && !groupComment) return;
    // For a group comment the control is null and the window none, so every step that needs a
    // control is skipped and only the record is filled in.
    ControlWindow* control = groupComment ? nullptr : record.m_pControl;
    const win::HWND window = control ? control->GetSafeHwnd() : win::kNoWindow;
    const bool operate = record.m_bOperate != 0;

    // Reads the raw attribute, so an empty caption in the file clears the caption, while an absent
    // one keeps what the new component has.
    if (const std::optional<std::wstring> caption = document.GetAttribute(element, ComponentAttr::Caption)) {
        record.m_strCaption = CaptionText(*caption);
        if (window) {
            TrySet(*control, dispid::DISPID_KYN_CAPTION, record.m_strCaption);
            // Read back after setting, so that the record holds the caption the control really
            // has, even if it refused or changed the text.
            record.m_strCaption = component::GetCaption(*control);
        }
    }
    // Follows from the kind of instance alone: design instances show their label and operate
    // instances do not.
    record.m_bLabelVisible = operate ? 0 : 1;
    // A file without a version, and a pasted fragment, show everything at run time.
    const bool visible = version.empty() || !NonEmpty(document, element, ComponentAttr::IsVisibleAtRunTime) ||
                         IsTrue(document, element, ComponentAttr::IsVisibleAtRunTime);
    // With a version, an absent or empty attribute also means visible; any given text other than
    // "True" hides the component.
    if (window) TrySet(*control, dispid::DISPID_KYN_VISIBLE_AT_RUNTIME, visible);
    if (const std::optional<std::wstring> help = document.GetAttribute(element, ComponentAttr::HelpString); help && window)
        TrySet(*control, dispid::DISPID_KYN_HELP_STRING, *help);

    // An absent size is passed on as 0 and so gets the default. A height of "-3" gives 52, and a
    // width of 20000000 is cut to 16777216.
    const int width = BoundedSize(IntOr(document, element, ComponentAttr::Width, 0), kDefaultComponentWidth);
    const int height = BoundedSize(IntOr(document, element, ComponentAttr::Height, 0), kDefaultComponentHeight);
    const int left = BoundedCoordinate(IntOr(document, element, ComponentAttr::Left, 0));
    const int fileTop = BoundedCoordinate(IntOr(document, element, ComponentAttr::Top, 0));
    // Undoes the negated top of a design element: a Top of -40 in the file gives 40, and with a
    // height of 52 the box ends at 92.
    const int top = operate ? fileTop : -fileTop;
    record.m_pHostView = view;
    record.m_nSortIndex = IntOr(document, element, ComponentAttr::SortIndex, 0);
    // The window is placed relative to the scrolled view: a left of 300 with the view scrolled by
    // 100 goes to 200. The record and the saved position below keep the unscrolled 300.
    if (operate && window && view) {
        const win::POINT scroll = view->GetScrollPosition();
        win::MoveWindow(window, left - scroll.x, top - scroll.y, width, height, win::TRUE);
    }
    // Both terms are bounded to 16777216, so the sums for the right and bottom edges cannot
    // overflow.
    record.m_rcBox = {left, top, left + width, top + height};
    record.m_rcDisplayBox = record.m_rcBox;
    if (operate && window) {
        TrySet(*control, dispid::DISPID_KYN_SAVED_LEFT, left);
        TrySet(*control, dispid::DISPID_KYN_SAVED_TOP, top);
        TrySet(*control, dispid::DISPID_KYN_SAVED_WIDTH, width);
        TrySet(*control, dispid::DISPID_KYN_SAVED_HEIGHT, height);
    }
    if (control) {
        // The key is the window handle of this run and is not taken from the file, so it differs
        // from load to load.
        record.m_nKey = window.ToI4();
        if (window) TrySet(*control, dispid::DISPID_KYN_KEY, window.ToI4());
    }
}

void CProjectReader::ReadPropertyAttributes(CXmlDocument& document, const XmlNode& element, int index) {
    const CCommon& model = Common();
    // Checked first because the index is used on the table directly below and in both helpers.
    if (!model.IsValidComponent(index)) return;
    const ComponentRecord& record = model.m_Components[index];
    if (record.m_pControl && record.m_pControl->GetSafeHwnd()) ReadControlProperties(document, element, index);
    if (record.IsGroupComment()) ReadGroupCommentProperties(document, element, index);
}

// A value the control refuses is shown, and the next property is still read.
void CProjectReader::ReadControlProperties(CXmlDocument& document, const XmlNode& element, int index) {
    const ComponentRecord& record = Common().m_Components[index];
    ControlWindow& control = *record.m_pControl;
    CComponentPropertyList& list = m_host.PropertyList();
    // Filling the list from the live control gives each property its type, its id and its current
    // value, which the loop then overlays with the file's.
    list.ReadFromControl(index, &control, record.m_strProgID, PropertyScope::Whole);
    for (PropertyRecord& property : list.Records()) {
        const PropertyType* type = FileTypeOf(property);
        // A property whose type has no entry in the file format keeps the control's value.
        if (!type) continue;
        const std::optional<std::wstring> value = document.GetAttribute(element, property.m_strName);
        const bool text = property.m_vt == com::VT_BSTR;
        // An empty attribute is a proper value for a text but no number or flag, so for other
        // types the control keeps its own value.
        if (!text && (!value || value->empty())) continue;
        try {
            // A text property is always put back, with the control's own text when the file has none.
            if (value) ParsePropertyText(property, type->codec, *value);
            // Inside the loop's own try block, so one refused value does not keep the properties
            // after it from being set.
            control.SetProperty(property.m_dispid, SlotValue(property));
        } catch (const com::ComError&) {
            ShowRefusedProperty(record.m_strProgID, property);
        }
    }
}

void CProjectReader::ReadGroupCommentProperties(CXmlDocument& document, const XmlNode& element, int index) {
    CComponentPropertyList& list = m_host.PropertyList();
    // Refills the shared property list for this component, so the loop below does not work on
    // records left from another one.
    list.GetGroupBoxProperties(index);
    if (const std::optional<std::wstring> colour = NonEmpty(document, element, ComponentAttr::GroupColor))
        Common().m_Components[index].m_crColor = static_cast<win::COLORREF>(ParseInt32(*colour));
    // The colour goes to the component's record, but the name goes into the list's record, which
    // keeps its present text when the file has no GroupName.
    for (PropertyRecord& property : list.Records())
        if (property.m_strName == ComponentAttr::GroupName)
            property.m_strValue = document.GetAttribute(element, ComponentAttr::GroupName).value_or(property.m_strValue);
}

// Gives every log line of the reader the same level and code, so only the text tells the cases
// apart.
void CProjectReader::WriteLog(const std::wstring& text) { m_host.WriteLog(kLogError, kLogProgramError, text); }
