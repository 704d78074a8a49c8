/*
 * Reads and writes project files for the main frame, handing itself to the reader and the writer
 * as the side that supplies pages, progress display and configuration. Load opens a file and parks
 * its reader without filling the model; Read uses up that reader, or opens the file itself, and
 * fills the model. The path read and the number of components skipped are kept, so that a later
 * Write can ask before it overwrites that file without them. Forget drops this state when the
 * project closes.
 */
#include "app/FrameProjectFiles.h"

#include <wx/utils.h>

#include "app/AppIds.h"
#include "app/MainFrame.h"
#include "app/ServiceStartup.h"
#include "app/StartupSettings.h"
#include "model/CCommon.h"
#include "platform/win/DialogHook.h"
#include "platform/win/Messages.h"
#include "platform/win/WxBinding.h"
#include "project/ProjectFormat.h"
#include "project/ProjectWriter.h"
#include "res/StringIds.h"
#include "res/Strings.h"
#include "views/CBasic.h"
#include "views/CChildFrame.h"
#include "views/CQuorvel2View.h"
#include "views/CQuorvel2ViewOperate.h"

namespace {

constexpr win::UINT kPageCheckPeriodMs = 500;

// A view object whose window does not exist counts as no view, so callers have to handle null.
HostView* LiveView(CBasic* view)
{
    return view && view->GetSafeHwnd() ? view : nullptr;
}

// One page frame as the reader fills it.
class FramePage : public ProjectPage {
public:
    explicit FramePage(CChildFrame& frame) : m_frame(frame) {}

    HostView* DesignView() override { return LiveView(m_frame.m_pDesignView); }
    HostView* OperateView() override { return LiveView(m_frame.m_pOperateView); }
    int SetPageName(const std::wstring& name) override
    {
        return m_frame.m_pDesignView ? m_frame.m_pDesignView->SetPageName(name) : -1;
    }
    void ApplyPageLook(const PageRecord& record) override
    {
        CBasic* view = m_frame.m_pDesignView;
        if (!view)
            return;
        view->m_bShowGrid = record.m_bGrid;
        view->SetBackColor(record.m_crBackColor);
        view->SetGridColor(record.m_crGridColor);
    }
    void PlaceView(const win::RECT& bounds) override
    {
        // The layout pass comes first because it sizes the view to fill the frame; run after the
        // move, it would undo the given bounds.
        m_frame.RecalcLayout();
        if (m_frame.m_pCurrentView)
            win::MoveWindow(m_frame.m_pCurrentView->GetSafeHwnd(), bounds.left, bounds.top, bounds.Width(),
                            bounds.Height());
    }
    void CreateGroupComment() override
    {
        // The record gets no control here, just its class, a fresh identifier and the design view,
        // which is null when that view has no window.
        ComponentRecord record;
        record.m_strProgID = kGroupBoxProgId;
        record.m_Guid = com::Guid::Create();
        record.m_pHostView = DesignView();
        Common().m_Components.push_back(std::move(record));
    }

private:
    CChildFrame& m_frame;
};

} // namespace

bool FrameProjectFiles::Load(const std::wstring& path)
{
    auto reader = std::make_unique<CProjectReader>(*this);
    if (!reader->Open(path))
        return false;
    // Parked only after a successful open, so a failed one leaves the previously parked reader and
    // its path as they were.
    m_pLoaded = std::move(reader);
    m_strLoadedPath = path;
    return true;
}

bool FrameProjectFiles::Read(const std::wstring& path)
{
    // Load("a") followed by Read("a") opens the file once; Read("b") after Load("a") opens b.
    // After a Forget in between, the file is opened again.
    if ((!m_pLoaded || m_strLoadedPath != path) && !Load(path))
        return false;
    const std::unique_ptr<CProjectReader> reader = std::move(m_pLoaded);
    // Cleared before the read, so a project that brings no configuration does not inherit the one
    // kept from the previous project.
    m_pConfiguration.reset();
    reader->Read();
    // These wrappers serve the reader only while it fills the pages; the frames themselves are not
    // owned here and stay open.
    m_pages.clear();
    m_strReadPath = path;
    m_nSkippedComponents = reader->SkippedComponents();
    return true;
}

bool FrameProjectFiles::Write(const std::wstring& path)
{
    // With 3 components skipped, saving to the path that was read asks first, while saving under
    // another path does not and leaves the count at 3. The paths are compared as exact strings.
    if (m_nSkippedComponents > 0 && path == m_strReadPath && !ConfirmDroppingComponents())
        return false;
    if (!CProjectWriter(*this).SaveProject(path))
        return false;
    // The file no longer holds the skipped components, so the next save to it has nothing left to
    // ask about.
    if (path == m_strReadPath)
        m_nSkippedComponents = 0;
    return true;
}

bool FrameProjectFiles::ConfirmDroppingComponents()
{
    const std::wstring text = LoadResString(IDS_UNKNOWN_CLASSES) + L" (" + std::to_wstring(m_nSkippedComponents) +
                              L").\n" + LoadResString(IDS_SAVE_WITHOUT_COMPONENTS);
    return win::MessageBox(m_pFrame->GetSafeHwnd(), text, LoadResString(IDS_ATTENTION),
                           win::MB_YESNO | win::MB_ICONQUESTION) == win::IDYES;
}

void FrameProjectFiles::Forget()
{
    m_pLoaded.reset();
    m_strLoadedPath.clear();
    m_strReadPath.clear();
    m_nSkippedComponents = 0;
    m_pConfiguration.reset();
}

void FrameProjectFiles::LoadConfiguration(CXmlDocument& document, const XmlNode& element)
{
    // The content is copied into a document of its own because it has to last until a later save.
    // If either step fails, the member keeps its present value.
    auto kept = std::make_unique<CXmlDocument>();
    if (kept->Create(ProjectXml::Element::Configuration) && kept->CopyContent(kept->RootElement(), document, element))
        m_pConfiguration = std::move(kept);
}

void FrameProjectFiles::SaveConfiguration(CXmlDocument& document, const XmlNode& element)
{
    if (m_pConfiguration)
        document.CopyContent(element, *m_pConfiguration, m_pConfiguration->RootElement());
}

void FrameProjectFiles::WriteLog(int level, std::uint32_t code, const std::wstring& text)
{
    ::WriteLog(level, code, text);
}

void FrameProjectFiles::SetBusy(bool busy)
{
    g_bBusy = busy;
    // Busy cursors nest in wxWidgets, so each call with true needs one with false; the wxIsBusy
    // check below tolerates a surplus false.
    if (busy)
        wxBeginBusyCursor();
    else if (wxIsBusy())
        wxEndBusyCursor();
}

void FrameProjectFiles::ShowProgress(const std::wstring& text)
{
    m_pFrame->Parts().progress->Show(text);
}

void FrameProjectFiles::SetProgressText(const std::wstring& text)
{
    m_pFrame->Parts().progress->SetText(text);
}

void FrameProjectFiles::SetProgressRange(int upper)
{
    m_pFrame->Parts().progress->SetRange(upper);
}

void FrameProjectFiles::SetProgressPosition(int position)
{
    m_pFrame->Parts().progress->SetPosition(position);
}

void FrameProjectFiles::HideProgress()
{
    m_pFrame->Parts().progress->Hide();
}

HostView* FrameProjectFiles::CurrentView(const PageRecord& page)
{
    return page.m_pView;
}

// Where the page's current view lies in its frame; a page without one keeps what was read.
win::RECT FrameProjectFiles::PageBounds(const PageRecord& page)
{
    const CBasic* view = page.m_pFrame ? page.m_pFrame->m_pCurrentView : nullptr;
    const wxWindow* window = view ? win::WindowFromHandle(view->GetSafeHwnd()) : nullptr;
    if (!window)
        return page.m_rcBounds;
    const wxRect rect = window->GetRect();
    // Right and bottom are exclusive: a window at left 10 with width 200 gives 210, whereas
    // wxRect::GetRight would give 209.
    return {rect.GetLeft(), rect.GetTop(), rect.GetLeft() + rect.GetWidth(), rect.GetTop() + rect.GetHeight()};
}

ProjectPage* FrameProjectFiles::NewPage()
{
    CChildFrame* frame = CChildFrame::CreatePage(*m_pFrame);
    if (!frame)
        return nullptr;
    // Held by pointer, so the page returned keeps its address as the vector grows; it stays valid
    // until Read clears the list.
    m_pages.push_back(std::make_unique<FramePage>(*frame));
    return m_pages.back().get();
}

void FrameProjectFiles::AddWatchComponent(int index)
{
    m_pFrame->Parts().panes->AddWatchComponent(index);
}

void FrameProjectFiles::InvokeStartPhases()
{
    m_pFrame->Sequencer().InvokeStartPhases();
}

void FrameProjectFiles::ProjectLoaded(bool)
{
    m_pFrame->SetMainTitle(g_bCompiledProject ? g_strExePath : Common().m_strProjectPath);
    m_pFrame->Sequencer().AfterProjectLoaded();
    // The operate views stack their components by "SortIndex" once the read is over.
    win::PostMessage(m_pFrame->GetSafeHwnd(), win::WM_APP_SORT_ZORDER);
    // Creating the pages and components marks the model changed; a project just read is not.
    Common().SetModified(0);
}

void FrameProjectFiles::ShowPages()
{
    for (const PageRecord& page : Common().m_Pages) {
        if (page.m_pFrame && page.m_pFrame->Shell()) {
            page.m_pFrame->Shell()->Show();
            // The reader placed the view at the page's stored bounds; the view fills its page.
            page.m_pFrame->RecalcLayout();
        }
    }
    win::SetTimer(m_pFrame->GetSafeHwnd(), IDT_PAGE_CHECK, kPageCheckPeriodMs);
}
