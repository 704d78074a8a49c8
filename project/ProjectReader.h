// CProjectReader: reads a project file into whatever project is open (the main frame's
// ReadProject): one page per Page element, one component instance per Component element, the
// links, the compile parameters and the Configuration element. The component element reader is
// shared with the clipboard paste.
//
// A file that cannot be loaded, is no project or is of a newer version creates nothing. Inside a
// file, an element that names no valid GUID, a class that is not its ProgID's, or contacts outside
// a component is skipped whole, so no half-made record or link is left behind.
#pragma once

#include <map>
#include <string>
#include <unordered_map>
#include <utility>

#include "platform/com/Guid.h"
#include "project/CXmlDocument.h"

class HostView;
class ProjectHost;
class ProjectPage;

class CProjectReader {
public:
    explicit CProjectReader(ProjectHost& host) : m_host(host) {}

    // Open, then Read when the file is a readable project.
    void ReadProject(const std::wstring& path);
    // Loads the file and checks that it is a project of a version this program reads. A file that
    // is not is refused with a message naming it and the reason; nothing in the model changes.
    bool Open(const std::wstring& path);
    // Reads the opened project into the model and its pages.
    void Read();
    // The components of the last read whose class could not be created.
    int SkippedComponents() const;
    // Creates one page and applies the page attributes; null when no page could be made.
    ProjectPage* ReadPageElement(CXmlDocument& document, const XmlNode& element, const std::wstring& name);
    ProjectPage* SetLastPageName(const std::wstring& name);
    // Creates one component instance on the page, or skips the element. An empty version text
    // makes the instance visible at run time.
    void ReadComponentElement(CXmlDocument& document, const XmlNode& element, ProjectPage& page,
                              const std::wstring& version);
    // Both apply to the newest component record, right after it was created.
    void ReadCommonAttributes(CXmlDocument& document, const XmlNode& element, HostView* view,
                              const std::wstring& version);
    void ReadPropertyAttributes(CXmlDocument& document, const XmlNode& element, int index);

private:
    struct LinkHosts;

    bool Refuse(const std::wstring& path, const std::wstring& reason);
    void ReportUnknownClasses();
    void BeginRead();
    void FinishRead();
    void ReserveComponents(CXmlDocument& document, const XmlNode& root);
    void ReadCompileParams(CXmlDocument& document, const XmlNode& root);
    void ReadRootChildren(CXmlDocument& document, const XmlNode& root);
    void ReadPage(CXmlDocument& document, const XmlNode& element);
    void ReadPageComponents(CXmlDocument& document, const XmlNode& element, ProjectPage& page);
    void ReadLinkRun(CXmlDocument& document, XmlNode first);
    void CollectLinkHosts();
    void ReadLinkElement(CXmlDocument& document, const XmlNode& element);
    void JoinCompiledTwins(const LinkHosts& hosts, int firstContact, int secondContact);
    bool CreateInstance(CXmlDocument& document, const XmlNode& element, HostView* view, const std::wstring& progId,
                        const com::Guid& guid, const std::wstring& version);
    void PairWithTwin(int index);
    void WatchComponent(int index);
    void ReadControlProperties(CXmlDocument& document, const XmlNode& element, int index);
    void ReadGroupCommentProperties(CXmlDocument& document, const XmlNode& element, int index);
    void WriteLog(const std::wstring& text);

    ProjectHost& m_host;
    CXmlDocument m_document;
    std::wstring m_strPath;          // the file being read, for the log
    std::wstring m_strVersion;
    int m_nComponentCount = 0;
    int m_nLinkCount = 0;
    int m_nLoadedElements = 0;
    int m_nLoadedLinks = 0;
    bool m_bLinksStarted = false;
    // Operate and design instance by GUID, for the links of one run.
    std::unordered_map<com::Guid, std::pair<int, int>> m_LinkHosts;
    // Components skipped because their class could not be created, by ProgID.
    std::map<std::wstring, int> m_UnknownClasses;
};
