// CProjectWriter: writes the whole project held by the model into one project file (the main
// frame's SaveProject), and one Component element for the project file and the clipboard copy.
//
// What a file holds never depends on the selection: every component's whole property list is
// written. A per-property attribute never takes the place of a common attribute of that name.
#pragma once

#include <cstdint>
#include <string>

class CXmlDocument;
class ProjectHost;
class XmlNode;

class CProjectWriter {
public:
    explicit CProjectWriter(ProjectHost& host) : m_host(host) {}

    // True when the file was written; a failure is logged and leaves any earlier file as it was.
    bool SaveProject(const std::wstring& path);
    // Fills an empty Component element from the component record at the index.
    void WriteComponentElement(CXmlDocument& document, const XmlNode& element, const std::wstring& guidText,
                               int index);
    // Copies the settings of the instances of each page's current view to their twins.
    void SyncPageTwins();

private:
    bool BuildDocument(CXmlDocument& document);
    void WriteCompileParams(CXmlDocument& document, const XmlNode& root);
    void WritePages(CXmlDocument& document, const XmlNode& root);
    void WriteLinks(CXmlDocument& document, const XmlNode& root);
    void WriteProjectAttributes(CXmlDocument& document, const XmlNode& root);
    void WriteCommonAttributes(CXmlDocument& document, const XmlNode& element, int index);
    void WritePropertyAttributes(CXmlDocument& document, const XmlNode& element, int index);
    void EndSave(bool written, std::uint32_t failureText);

    ProjectHost& m_host;
};
