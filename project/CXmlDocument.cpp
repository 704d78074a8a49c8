// CXmlDocument over libxml2. The document is a shared xmlDoc; node handles share it too, which is
// what keeps a handle valid after the document has moved on to a new tree.
#include "project/CXmlDocument.h"

#include <libxml/parser.h>
#include <libxml/tree.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "platform/com/Utf8.h"
#include "platform/exe/FileReplace.h"
#include "res/StringIds.h"
#include "res/Strings.h"

namespace {

static_assert(sizeof(wchar_t) == 4, "wide text is UTF-32 on this platform");

// Project files come from outside: no network, and blank text between elements is dropped as the
// program never stores text (that also lets Save re-indent a loaded file cleanly). Without
// XML_PARSE_NOENT and XML_PARSE_DTDLOAD no external entity or DTD is ever read.
constexpr int kParseOptions = XML_PARSE_NONET | XML_PARSE_NOBLANKS | XML_PARSE_NOERROR | XML_PARSE_NOWARNING;


// --- UTF-8 -------------------------------------------------------------------------------------

bool IsXmlChar(char32_t c)
{
    if (c < 0x20)
        return c == 0x09 || c == 0x0A || c == 0x0D;
    return c <= 0xD7FF || (c >= 0xE000 && c <= 0xFFFD) || (c >= 0x10000 && c <= 0x10FFFF);
}

// Characters that XML cannot carry become U+FFFD, so that the file still loads.
std::string ToXmlText(std::wstring_view text) { return com::WideToUtf8(text, IsXmlChar); }

std::wstring FromUtf8(const xmlChar* text)
{
    return text ? com::Utf8ToWide(reinterpret_cast<const char*>(text)) : std::wstring();
}

// A name that XML cannot carry would make the whole file unreadable, so it is refused.
std::optional<std::string> ToXmlName(std::wstring_view name)
{
    bool replaced = false;
    std::string utf8 = com::WideToUtf8(name, IsXmlChar, &replaced);
    if (replaced || utf8.empty() || xmlValidateName(BAD_CAST utf8.c_str(), 0) != 0)
        return std::nullopt;
    return utf8;
}

std::string ToFilePath(const std::wstring& path) { return com::WideToUtf8(path); }

// --- trees -------------------------------------------------------------------------------------

using Tree = std::shared_ptr<_xmlDoc>;

std::wstring ParseReason(const xmlError* error);

Tree AdoptTree(xmlDocPtr doc) { return doc ? Tree(doc, xmlFreeDoc) : Tree(); }

Tree ParseTree(const char* bytes, std::size_t size, std::wstring* reason = nullptr)
{
    if (size == 0) {
        if (reason)
            *reason = LoadResString(IDS_FILE_EMPTY);
        return {};
    }
    if (size > static_cast<std::size_t>(std::numeric_limits<int>::max()))
        return {};
    const std::unique_ptr<xmlParserCtxt, void (*)(xmlParserCtxtPtr)> context(xmlNewParserCtxt(), xmlFreeParserCtxt);
    if (!context)
        return {};
    Tree tree = AdoptTree(xmlCtxtReadMemory(context.get(), bytes, static_cast<int>(size), nullptr, nullptr, kParseOptions));
    if (!tree && reason)
        *reason = ParseReason(xmlCtxtGetLastError(context.get()));
    return tree;
}

std::wstring QualifiedName(const xmlChar* prefix, const xmlChar* name)
{
    std::wstring qualified = FromUtf8(prefix);
    if (!qualified.empty())
        qualified += L':';
    return qualified + FromUtf8(name);
}

bool HasQualifiedName(xmlAttrPtr attr, const std::string& name)
{
    const xmlChar* prefix = attr->ns ? attr->ns->prefix : nullptr;
    if (!prefix)
        return name == reinterpret_cast<const char*>(attr->name);
    return name == std::string(reinterpret_cast<const char*>(prefix)) + ':' +
                       reinterpret_cast<const char*>(attr->name);
}

xmlAttrPtr FindAttribute(xmlNodePtr element, std::wstring_view name)
{
    const std::string utf8 = com::WideToUtf8(name);
    for (xmlAttrPtr attr = element->properties; attr; attr = attr->next)
        if (HasQualifiedName(attr, utf8))
            return attr;
    return nullptr;
}

// What the re-indenting does to content: an element without child elements keeps only its
// attributes; an element with child elements keeps everything between them.
void DropLeafContent(xmlNodePtr element)
{
    bool hasElementChild = false;
    for (xmlNodePtr child = element->children; child; child = child->next) {
        if (child->type == XML_ELEMENT_NODE) {
            hasElementChild = true;
            DropLeafContent(child);
        }
    }
    while (!hasElementChild && element->children) {
        xmlNodePtr child = element->children;
        xmlUnlinkNode(child);
        xmlFreeNode(child);
    }
}

bool HasLeafContent(xmlNodePtr element)
{
    bool hasElementChild = false;
    for (xmlNodePtr child = element->children; child; child = child->next) {
        if (child->type != XML_ELEMENT_NODE)
            continue;
        hasElementChild = true;
        if (HasLeafContent(child))
            return true;
    }
    return !hasElementChild && element->children;
}

// What a save would drop: content inside an element without child elements.
bool HasLeafContent(xmlDocPtr doc)
{
    for (xmlNodePtr child = doc->children; child; child = child->next)
        if (child->type == XML_ELEMENT_NODE && HasLeafContent(child))
            return true;
    return false;
}

Tree ReindentedCopy(xmlDocPtr doc)
{
    Tree copy = AdoptTree(xmlCopyDoc(doc, 1));
    if (!copy)
        return {};
    for (xmlNodePtr child = copy->children; child; child = child->next)
        if (child->type == XML_ELEMENT_NODE)
            DropLeafContent(child);
    xmlFree(const_cast<xmlChar*>(copy->version));
    copy->version = xmlStrdup(BAD_CAST "1.0");
    return copy;
}

// --- files -------------------------------------------------------------------------------------

constexpr char kSaveTempPrefix[] = ".quorvel-save-";

std::wstring SystemReason(int code) { return com::Utf8ToWide(std::strerror(code)); }

class FileDescriptor {
public:
    explicit FileDescriptor(int fd) : m_fd(fd) {}
    ~FileDescriptor()
    {
        if (m_fd >= 0)
            close(m_fd);
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    int Get() const { return m_fd; }

private:
    int m_fd;
};

// The whole of a regular file, read in blocks as large as the file. Opened without blocking, so
// that a pipe or device under a project's name is refused at once instead of waiting for a writer
// or reading for ever. The reason when it cannot be read.
std::optional<std::wstring> ReadRegularFile(const std::string& path, std::vector<char>& bytes)
{
    const FileDescriptor file(open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (file.Get() < 0)
        return SystemReason(errno);
    struct stat info {};
    if (fstat(file.Get(), &info) != 0)
        return SystemReason(errno);
    if (!S_ISREG(info.st_mode))
        return LoadResString(IDS_NOT_A_REGULAR_FILE);
    if (static_cast<std::uint64_t>(info.st_size) > CXmlDocument::kMaxFileSize)
        return LoadResString(IDS_FILE_TOO_LARGE);
    // One byte more than the file, so that the first read already meets its end.
    const std::size_t block = static_cast<std::size_t>(info.st_size) + 1;
    bytes.clear();
    for (;;) {
        const std::size_t used = bytes.size();
        // The file may grow while it is read.
        if (used > CXmlDocument::kMaxFileSize)
            return LoadResString(IDS_FILE_TOO_LARGE);
        bytes.resize(used + block);
        const ssize_t got = read(file.Get(), bytes.data() + used, block);
        bytes.resize(used + static_cast<std::size_t>(std::max<ssize_t>(got, 0)));
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return SystemReason(errno);
        if (got == 0)
            return std::nullopt;
    }
}

// The parser's own reason and line.
std::wstring ParseReason(const xmlError* error)
{
    if (!error || !error->message)
        return LoadResString(IDS_NOT_WELL_FORMED);
    std::wstring reason = com::Utf8ToWide(error->message);
    while (!reason.empty() && (reason.back() == L'\n' || reason.back() == L' '))
        reason.pop_back();
    if (error->line > 0)
        reason += L" (" + LoadResString(IDS_LINE) + L" " + std::to_wstring(error->line) + L")";
    return reason;
}

}  // namespace

// --- CXmlDocument ------------------------------------------------------------------------------

// No handle can belong to a tree that is not parsed yet.
bool CXmlDocument::Owns(const XmlNode& node) const
{
    return m_savedText.empty() && m_tree && node.m_node && node.m_node->doc == m_tree.get();
}

XmlNode CXmlDocument::Wrap(xmlNodePtr node) const
{
    return node ? XmlNode(m_tree, node) : XmlNode();
}

xmlDocPtr CXmlDocument::CurrentTree() const
{
    if (!m_savedText.empty()) {
        m_tree = ParseTree(m_savedText.data(), m_savedText.size());
        m_savedText.clear();
    }
    return m_tree.get();
}

bool CXmlDocument::Create(std::wstring_view rootName)
{
    m_tree.reset();
    m_savedText.clear();
    const auto name = ToXmlName(rootName);
    Tree tree = AdoptTree(xmlNewDoc(BAD_CAST "1.0"));
    if (!name || !tree)
        return false;
    xmlNodePtr root = xmlNewDocNode(tree.get(), nullptr, BAD_CAST name->c_str(), nullptr);
    if (!root)
        return false;
    xmlDocSetRootElement(tree.get(), root);
    m_tree = std::move(tree);
    return true;
}

XmlNode CXmlDocument::AddElement(const XmlNode& parent, std::wstring_view name)
{
    if (!Owns(parent) || parent.m_node->type != XML_ELEMENT_NODE)
        return {};
    const auto utf8 = ToXmlName(name);
    if (!utf8)
        return {};
    xmlNodePtr element = xmlNewDocNode(m_tree.get(), nullptr, BAD_CAST utf8->c_str(), nullptr);
    if (!element)
        return {};
    if (!xmlAddChild(parent.m_node, element)) {
        xmlFreeNode(element);
        return {};
    }
    return Wrap(element);
}

bool CXmlDocument::SetAttribute(const XmlNode& element, std::wstring_view name, std::wstring_view value)
{
    if (!Owns(element) || element.m_node->type != XML_ELEMENT_NODE)
        return false;
    const auto utf8Name = ToXmlName(name);
    if (!utf8Name)
        return false;
    const std::string utf8Value = ToXmlText(value);
    return xmlSetProp(element.m_node, BAD_CAST utf8Name->c_str(), BAD_CAST utf8Value.c_str()) != nullptr;
}

std::optional<std::wstring> CXmlDocument::GetAttribute(const XmlNode& element, std::wstring_view name) const
{
    if (!Owns(element) || element.m_node->type != XML_ELEMENT_NODE)
        return std::nullopt;
    xmlAttrPtr attr = FindAttribute(element.m_node, name);
    if (!attr)
        return std::nullopt;
    // The usual attribute holds one text node: read it in place.
    if (!attr->children || (attr->children->type == XML_TEXT_NODE && !attr->children->next))
        return FromUtf8(attr->children ? attr->children->content : nullptr);
    xmlChar* value = xmlNodeGetContent(reinterpret_cast<xmlNodePtr>(attr));
    std::wstring text = FromUtf8(value);
    xmlFree(value);
    return text;
}

bool CXmlDocument::CopyContent(const XmlNode& element, const CXmlDocument& source, const XmlNode& sourceElement)
{
    if (!Owns(element) || element.m_node->type != XML_ELEMENT_NODE || !source.Owns(sourceElement) ||
        sourceElement.m_node->type != XML_ELEMENT_NODE)
        return false;
    for (xmlAttrPtr attr = sourceElement.m_node->properties; attr; attr = attr->next) {
        xmlChar* value = xmlNodeGetContent(reinterpret_cast<xmlNodePtr>(attr));
        const bool set = xmlSetProp(element.m_node, attr->name, value) != nullptr;
        xmlFree(value);
        if (!set)
            return false;
    }
    for (xmlNodePtr child = sourceElement.m_node->children; child; child = child->next) {
        xmlNodePtr copy = xmlDocCopyNode(child, m_tree.get(), 1);
        if (!copy || !xmlAddChild(element.m_node, copy)) {
            xmlFreeNode(copy);
            return false;
        }
    }
    return true;
}

XmlNode CXmlDocument::FirstChild(const XmlNode& node) const
{
    // An unresolved entity reference has no content of its own in this tree.
    if (!Owns(node) || node.m_node->type == XML_ENTITY_REF_NODE)
        return {};
    return Wrap(node.m_node->children);
}

XmlNode CXmlDocument::NextSibling(const XmlNode& node) const
{
    return Owns(node) ? Wrap(node.m_node->next) : XmlNode();
}

XmlNode CXmlDocument::LastChild() const
{
    xmlDocPtr tree = CurrentTree();
    return tree ? Wrap(tree->last) : XmlNode();
}

XmlNode CXmlDocument::RootElement() const
{
    xmlDocPtr tree = CurrentTree();
    return tree ? Wrap(xmlDocGetRootElement(tree)) : XmlNode();
}

std::wstring CXmlDocument::NodeName(const XmlNode& node) const
{
    if (!Owns(node))
        return {};
    const xmlNodePtr n = node.m_node;
    switch (n->type) {
    case XML_ELEMENT_NODE: return QualifiedName(n->ns ? n->ns->prefix : nullptr, n->name);
    case XML_TEXT_NODE: return L"#text";
    case XML_CDATA_SECTION_NODE: return L"#cdata-section";
    case XML_COMMENT_NODE: return L"#comment";
    case XML_PI_NODE: return L"#processing-instruction";
    case XML_ENTITY_REF_NODE: return L"#entity-reference";
    case XML_DOCUMENT_NODE: return L"#document";
    case XML_DTD_NODE: return L"#document-type";
    default: return L"#node";
    }
}

bool CXmlDocument::Load(const std::wstring& path)
{
    m_tree.reset();
    m_savedText.clear();
    m_strError.clear();
    std::vector<char> bytes;
    try {
        if (const auto reason = ReadRegularFile(ToFilePath(path), bytes)) {
            m_strError = *reason;
            return false;
        }
        m_tree = ParseTree(bytes.data(), bytes.size(), &m_strError);
    } catch (const std::bad_alloc&) {
        m_strError = SystemReason(ENOMEM);
    }
    return m_tree != nullptr;
}

// The document takes the written text as its tree; it is parsed only when the document is used
// again, and most documents are not used after their save.
bool CXmlDocument::Save(const std::wstring& path)
{
    m_strError.clear();
    xmlDocPtr tree = CurrentTree();
    if (!tree)
        return false;
    const Tree copy = HasLeafContent(tree) ? ReindentedCopy(tree) : Tree{};
    xmlDocPtr written = copy ? copy.get() : tree;
    if (!copy) {
        // The tree goes with the save, so its declaration may be set in place.
        xmlFree(const_cast<xmlChar*>(written->version));
        written->version = xmlStrdup(BAD_CAST "1.0");
    }
    xmlChar* text = nullptr;
    int size = 0;
    xmlDocDumpFormatMemoryEnc(written, &text, &size, "UTF-8", 1);
    const std::unique_ptr<xmlChar, void (*)(void*)> owned(text, xmlFree);
    if (!text || size <= 0)
        return false;
    const char* bytes = reinterpret_cast<const char*>(text);
    m_savedText.assign(bytes, static_cast<std::size_t>(size));
    m_tree.reset();
    std::string error;
    const bool replaced = exe::ReplaceFileContents(
        std::filesystem::path(ToFilePath(path)), kSaveTempPrefix,
        [&](int fd) { return exe::WriteAll(fd, bytes, static_cast<std::size_t>(size)); }, &error);
    if (!replaced)
        m_strError = com::Utf8ToWide(error);
    return replaced;
}
