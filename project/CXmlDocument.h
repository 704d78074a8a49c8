// CXmlDocument: the one class through which every XML file of the program is created, read and
// written (project files, saved configurations, the clipboard fragment, the library index).
//
// All data lives in attributes; callers walk a document from LastChild (the root) with FirstChild
// and NextSibling and recognise elements by NodeName. No operation throws or reports to the user:
// failures come back as false, an empty node or an empty text.
//
// An XmlNode keeps the tree it was taken from alive, so a handle stays safe to use after Save or
// Load have replaced the document's tree; it then no longer belongs to the document, and the
// document's operations refuse it rather than change a tree that will never be written.
#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

struct _xmlDoc;
struct _xmlNode;

class XmlNode {
public:
    XmlNode() = default;
    explicit operator bool() const { return m_node != nullptr; }

private:
    friend class CXmlDocument;
    XmlNode(std::shared_ptr<_xmlDoc> tree, _xmlNode* node) : m_tree(std::move(tree)), m_node(node) {}

    std::shared_ptr<_xmlDoc> m_tree;
    _xmlNode* m_node = nullptr;
};

class CXmlDocument {
public:
    // Replaces the document by a new one holding only a root element of that name.
    bool Create(std::wstring_view rootName);

    // Appends a new element as the last child of the parent.
    XmlNode AddElement(const XmlNode& parent, std::wstring_view name);

    // Adds the attribute at the end, or replaces its value in place. Characters that XML 1.0
    // cannot carry become U+FFFD so that the saved file always loads again.
    bool SetAttribute(const XmlNode& element, std::wstring_view name, std::wstring_view value);

    // nullopt when the attribute is absent; an empty text when it is present but empty.
    std::optional<std::wstring> GetAttribute(const XmlNode& element, std::wstring_view name) const;

    // Copies the attributes and the whole subtree below the source element into the element,
    // after what it holds already; false when either is no element.
    bool CopyContent(const XmlNode& element, const CXmlDocument& source, const XmlNode& sourceElement);

    XmlNode FirstChild(const XmlNode& node) const;
    XmlNode NextSibling(const XmlNode& node) const;
    // The document's last child: the root element unless something follows it in the file.
    XmlNode LastChild() const;
    // The root element, also when a comment or processing instruction follows it.
    XmlNode RootElement() const;

    // An element's tag name; for any other node a "#..." name that no element can have.
    std::wstring NodeName(const XmlNode& node) const;

    // Parses a local regular file of at most kMaxFileSize bytes; anything else (a folder, a pipe,
    // a device) is refused without reading from it. Never resolves external entities, loads a
    // DTD or touches the network.
    bool Load(const std::wstring& path);

    // Re-indents the document, takes the re-indented tree as its own and writes it as UTF-8.
    // Elements without child elements lose their text. The file is replaced only by a complete
    // new one, through a symbolic link to the file it names; the previous file survives any
    // failure and keeps its permissions. A read-only file is not replaced.
    bool Save(const std::wstring& path);

    // Why the last Load or Save failed, for the user: the system's or the parser's reason, with
    // the line of a parse error. Empty after a success.
    const std::wstring& LastError() const { return m_strError; }

    // Far beyond any project, small enough to be held in memory with its tree.
    static constexpr std::size_t kMaxFileSize = std::size_t{256} << 20;

private:
    bool Owns(const XmlNode& node) const;
    XmlNode Wrap(_xmlNode* node) const;
    // The tree, parsed from the saved text first when a save left it unparsed.
    _xmlDoc* CurrentTree() const;

    mutable std::shared_ptr<_xmlDoc> m_tree;
    // The text of the last save, parsed into the tree only when the document is used again.
    mutable std::string m_savedText;
    std::wstring m_strError;
};
