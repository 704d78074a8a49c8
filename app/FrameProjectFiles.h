// The project reader and writer as the main frame uses them: the frame's side of ProjectHost
// (log, busy flag, progress, compile options, new pages to read into) and the page adapter the
// reader fills. The Configuration element is left to the configuration dialog, which is not part
// of the frame yet: it is neither read nor written here.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "app/FrameParts.h"
#include "project/CComponentPropertyList.h"
#include "project/ProjectHost.h"

class CChildFrame;
class CMainFrame;

class FrameProjectFiles : public ProjectFiles, public ProjectHost {
public:
    // The frame is given once it exists, before anything is read or written.
    void SetFrame(CMainFrame& frame) { m_pFrame = &frame; }

    // ProjectFiles
    void Read(const std::wstring& path) override;
    bool Write(const std::wstring& path) override;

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
    void SaveConfiguration(CXmlDocument& document, const XmlNode& element) override {}
    void LoadConfiguration(CXmlDocument& document, const XmlNode& element) override {}
    HostView* CurrentView(const PageRecord& page) override;
    ProjectPage* NewPage() override;
    void SetPageTabs(bool on) override {}
    win::HWND PropertiesPane() override { return win::kNoWindow; }
    void AddWatchComponent(int index) override;
    void InvokeStartPhases() override;
    void ProjectLoaded(bool watchedComponents) override;
    void ShowPages() override;

private:
    CMainFrame* m_pFrame = nullptr;
    CompileOptions m_options;
    CComponentPropertyList m_propertyList;
    // The pages of the read in progress.
    std::vector<std::unique_ptr<ProjectPage>> m_pages;
};
