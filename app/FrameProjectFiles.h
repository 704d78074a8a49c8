// The project reader and writer as the main frame uses them: the frame's side of ProjectHost
// (log, busy flag, progress, compile options, new pages to read into) and the page adapter the
// reader fills. Until the configuration dialog owns the Configuration element, the subtree read
// from the file is kept and written back unchanged.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "app/FrameParts.h"
#include "project/CComponentPropertyList.h"
#include "project/CXmlDocument.h"
#include "project/ProjectHost.h"
#include "project/ProjectReader.h"

class CChildFrame;
class CMainFrame;

class FrameProjectFiles : public ProjectFiles, public ProjectHost {
public:
    // The frame is given once it exists, before anything is read or written.
    void SetFrame(CMainFrame& frame) { m_pFrame = &frame; }

    // ProjectFiles
    bool Load(const std::wstring& path) override;
    bool Read(const std::wstring& path) override;
    // Overwriting the file that was read with components whose class is unknown asks first, as
    // the file would lose them.
    bool Write(const std::wstring& path) override;
    void Forget() override;

    // ProjectHost
    void WriteLog(int level, std::uint32_t code, const std::wstring& text) override;
    void SetBusy(bool busy) override;
    void ShowProgress(const std::wstring& text) override;
    void SetProgressText(const std::wstring& text) override;
    void SetProgressRange(int upper) override;
    void SetProgressPosition(int position) override;
    void HideProgress() override;
    CompileOptions& Options() override { return m_options; }
    CComponentPropertyList& PropertyList() override { return m_propertyList; }
    void SaveConfiguration(CXmlDocument& document, const XmlNode& element) override;
    void LoadConfiguration(CXmlDocument& document, const XmlNode& element) override;
    HostView* CurrentView(const PageRecord& page) override;
    win::RECT PageBounds(const PageRecord& page) override;
    ProjectPage* NewPage() override;
    void SetPageTabs(bool on) override {}
    win::HWND PropertiesPane() override { return win::kNoWindow; }
    void AddWatchComponent(int index) override;
    void InvokeStartPhases() override;
    void ProjectLoaded(bool watchedComponents) override;
    void ShowPages() override;

private:
    bool ConfirmDroppingComponents();

    CMainFrame* m_pFrame = nullptr;
    CompileOptions m_options;
    CComponentPropertyList m_propertyList;
    // The reader of the file Load accepted, until it is read.
    std::unique_ptr<CProjectReader> m_pLoaded;
    std::wstring m_strLoadedPath;
    // The file read last, and how many of its components could not be created.
    std::wstring m_strReadPath;
    int m_nSkippedComponents = 0;
    std::unique_ptr<CXmlDocument> m_pConfiguration;
    // The pages of the read in progress.
    std::vector<std::unique_ptr<ProjectPage>> m_pages;
};
