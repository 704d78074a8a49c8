// What the project writer and reader need of the main frame and of a page: the log, the progress
// indicator, the busy flag, the compile options of the ribbon, the Configuration element, the
// watch pane, the steps after a read, and new pages to read into. The main frame and the page
// frames implement these; tests use fakes, so that files are written and read without a display.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "model/TableRecords.h"
#include "platform/win/Win.h"

class CComponentPropertyList;
class CXmlDocument;
class HostView;
class XmlNode;

// The main frame's options that a project file carries.
struct CompileOptions {
    bool asDialog = false;
    bool asFullWindowMax = false;
    bool allowMoreProjects = false;
    bool checkConfiguration = false;
    // The texts of the ribbon's CX and CY edit fields as typed; none while the fields do not exist.
    std::optional<std::wstring> cxText;
    std::optional<std::wstring> cyText;
};

// One page frame as the reader fills it.
class ProjectPage {
public:
    virtual ~ProjectPage() = default;

    // Null when the view does not exist or has no window.
    virtual HostView* DesignView() = 0;
    virtual HostView* OperateView() = 0;
    // The design view takes the name; the page's index in the page table, negative on failure.
    virtual int SetPageName(const std::wstring& name) = 0;
    // The design view takes the grid, start-visibility and colours of the page record.
    virtual void ApplyPageLook(const PageRecord& record) = 0;
    // Lays the frame out and moves its current view window to the bounds.
    virtual void PlaceView(const win::RECT& bounds) = 0;
    // The design view's group-comment command: appends one "GroupBox" record with a new GUID.
    virtual void CreateGroupComment() = 0;
};

class ProjectHost {
public:
    virtual ~ProjectHost() = default;

    // A line of the program log; nothing happens while the log control has no window.
    virtual void WriteLog(int level, std::uint32_t code, const std::wstring& text) = 0;
    // The program-wide busy flag, with the wait cursor while it is set.
    virtual void SetBusy(bool busy) = 0;

    virtual void ShowProgress(const std::wstring& text) = 0;
    virtual void SetProgressText(const std::wstring& text) = 0;
    virtual void SetProgressRange(int upper) = 0;
    virtual void SetProgressPosition(int position) = 0;
    virtual void HideProgress() = 0;

    virtual CompileOptions& Options() = 0;
    // The main frame's own property list.
    virtual CComponentPropertyList& PropertyList() = 0;

    // The Configuration element of the project.
    virtual void SaveConfiguration(CXmlDocument& document, const XmlNode& element) = 0;
    virtual void LoadConfiguration(CXmlDocument& document, const XmlNode& element) = 0;

    // The view each page shows now, in page-table order; null where a page has none.
    virtual HostView* CurrentView(const PageRecord& page) = 0;
    // The page's bounds as its frame shows them now.
    virtual win::RECT PageBounds(const PageRecord& page) = 0;
    // A new hidden page with its record at the end of the page table; null when none was made.
    virtual ProjectPage* NewPage() = 0;

    // The page tabs are switched off while a project is read.
    virtual void SetPageTabs(bool on) = 0;
    virtual win::HWND PropertiesPane() = 0;
    virtual void AddWatchComponent(int index) = 0;
    // The start phases 3, 2 and 1 of the components read.
    virtual void InvokeStartPhases() = 0;
    // After a complete read: the frame title, the post-load calls, the z-order thread and the
    // debug pane when a component is watched.
    virtual void ProjectLoaded(bool watchedComponents) = 0;
    // Then, with the busy flag cleared: the hidden pages shown and timer 27 restarted.
    virtual void ShowPages() = 0;
};
