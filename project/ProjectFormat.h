// The project file format: element and attribute names, the value codecs, the version and the
// file-name rules shared by the project writer and reader, the saved configuration, the autosave
// copy, the clipboard fragment and the merge file.
//
// Names keep their exact spelling and case ("height" beside "Width", "IsVisibleLable", "name" on
// Page but "Name" on Tab). The element name Component means a placed instance under Page and a
// binding under Configuration/Tab/Property: readers tell them apart by the parent.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>

#include "model/Records.h"

namespace ProjectXml {

namespace Element {
inline constexpr std::wstring_view Project = L"Project";
inline constexpr std::wstring_view CompileParams = L"CompileParams";
inline constexpr std::wstring_view Page = L"Page";
inline constexpr std::wstring_view Component = L"Component";
inline constexpr std::wstring_view Connections = L"Connections";
inline constexpr std::wstring_view ConnectionLink = L"ConnectionLink";
inline constexpr std::wstring_view Configuration = L"Configuration";
inline constexpr std::wstring_view Tab = L"Tab";
inline constexpr std::wstring_view Property = L"Property";
inline constexpr std::wstring_view CopyObjects = L"CopyObjects";  // root of the clipboard fragment
}  // namespace Element

namespace ProjectAttr {
inline constexpr std::wstring_view ProjectXMLVersion = L"ProjectXMLVersion";
inline constexpr std::wstring_view ComponentCount = L"ComponentCount";
inline constexpr std::wstring_view ConnLinkCount = L"ConnLinkCount";
inline constexpr std::wstring_view CheckConfiguration = L"CheckConfiguration";
}  // namespace ProjectAttr

namespace CompileParamsAttr {
inline constexpr std::wstring_view AsDialog = L"AsDialog";
inline constexpr std::wstring_view AsFullWindowMax = L"AsFullWindowMax";
inline constexpr std::wstring_view CX = L"CX";
inline constexpr std::wstring_view CY = L"CY";
inline constexpr std::wstring_view SaveConfigOnClose = L"SaveConfigOnClose";
inline constexpr std::wstring_view AllowMoreProjects = L"AllowMoreProjects";
inline constexpr std::wstring_view ProjectGUID = L"ProjectGUID";
}  // namespace CompileParamsAttr

namespace PageAttr {
inline constexpr std::wstring_view Name = L"name";
inline constexpr std::wstring_view StartVisibility = L"StartVisibility";
inline constexpr std::wstring_view BackColor = L"BackColor";
inline constexpr std::wstring_view ForeColor = L"ForeColor";
inline constexpr std::wstring_view CoordinateGrid = L"CoordinateGrid";
inline constexpr std::wstring_view Top = L"Top";
inline constexpr std::wstring_view Bottom = L"Bottom";
inline constexpr std::wstring_view Left = L"Left";
inline constexpr std::wstring_view Right = L"Right";
}  // namespace PageAttr

// A placed component instance (under Page or CopyObjects).
namespace ComponentAttr {
inline constexpr std::wstring_view GUID = L"GUID";
inline constexpr std::wstring_view ProgID = L"ProgID";
inline constexpr std::wstring_view CLSID = L"CLSID";
inline constexpr std::wstring_view IsOperatorView = L"IsOperatorView";
inline constexpr std::wstring_view Caption = L"Caption";
inline constexpr std::wstring_view IsVisibleLable = L"IsVisibleLable";
inline constexpr std::wstring_view IsDebug = L"IsDebug";
inline constexpr std::wstring_view IsVisibleAtRunTime = L"IsVisibleAtRunTime";
inline constexpr std::wstring_view HelpString = L"m_sHelpString";
inline constexpr std::wstring_view Width = L"Width";
inline constexpr std::wstring_view Height = L"height";
inline constexpr std::wstring_view Left = L"Left";
inline constexpr std::wstring_view Top = L"Top";  // a design-view instance stores its top negated
inline constexpr std::wstring_view SortIndex = L"SortIndex";
// The property list of a group comment.
inline constexpr std::wstring_view GroupName = L"GroupName";
inline constexpr std::wstring_view GroupColor = L"GroupColor";
}  // namespace ComponentAttr

namespace ConnectionLinkAttr {
inline constexpr std::wstring_view FirstHostGUID = L"firstCont_hostGUID";
inline constexpr std::wstring_view FirstContNum = L"firstContNum";
inline constexpr std::wstring_view SecondHostGUID = L"secondCont_hostGUID";
inline constexpr std::wstring_view SecondContNum = L"secondContNum";
inline constexpr std::wstring_view LinkColor = L"linkColor";
inline constexpr std::wstring_view IsVertical = L"isVertical";  // the link's manage flag
inline constexpr std::wstring_view OwnGUID = L"ownGUID";        // accepted on read, never written
}  // namespace ConnectionLinkAttr

namespace TabAttr {
inline constexpr std::wstring_view Name = L"Name";
}  // namespace TabAttr

namespace PropertyAttr {
inline constexpr std::wstring_view Name = L"Name";
inline constexpr std::wstring_view Value = L"Value";
}  // namespace PropertyAttr

// A component binding under Configuration/Tab/Property.
namespace BindingAttr {
inline constexpr std::wstring_view GUID = L"GUID";
inline constexpr std::wstring_view ProgID = L"ProgID";
inline constexpr std::wstring_view Caption = L"Caption";
inline constexpr std::wstring_view Property = L"Property";
}  // namespace BindingAttr

// What the reader takes when "Width" or "height" is absent, empty, 0 or negative.
inline constexpr int kDefaultComponentWidth = kCollapsedBoxWidth;
inline constexpr int kDefaultComponentHeight = 52;

// Coordinates and sizes read from a file are held within this bound: far beyond any page, and
// small enough that the sum or difference of two of them never overflows.
inline constexpr int kCoordinateLimit = 1 << 24;
int BoundedCoordinate(int value);
// A size of 0 or less gives the fallback.
int BoundedSize(int value, int fallback);

// --- Version ----------------------------------------------------------------------------------

inline constexpr std::wstring_view kProjectXMLVersion = L"1.2";
// The layout with ConnectionLink elements directly under Project; reading stops after them.
inline constexpr std::wstring_view kRootLinksVersion = L"1.1";

// Versions compare as text, so "1.10" and "" are read and "1.3" or "2" are refused.
bool IsReadableVersion(std::wstring_view version);

// --- Values -----------------------------------------------------------------------------------

std::wstring FormatBool(bool value);
// Only the exact text "True" is true.
bool ParseBool(std::wstring_view text);

// The C library's decimal conversions: leading blanks and a sign are allowed, conversion stops
// at the first non-digit, text without digits gives 0, and values saturate at the type's limits.
std::int32_t ParseInt32(std::wstring_view text);
std::int64_t ParseInt64(std::wstring_view text);
// Wraps a negative value into the unsigned range, as the C library does.
std::uint64_t ParseUInt64(std::wstring_view text);
// Takes the magnitude of a negative value.
std::uint32_t ParseUInt32(std::wstring_view text);
// The 32-bit conversions kept to 16 bits.
std::int16_t ParseInt16(std::wstring_view text);
std::uint16_t ParseUInt16(std::wstring_view text);

template <typename Integer>
std::wstring FormatInteger(Integer value)
{
    static_assert(std::is_integral_v<Integer> && !std::is_same_v<Integer, bool>);
    return std::to_wstring(value);
}

// Shortest decimal text with a point that reads back to the same value.
std::wstring FormatFloat(float value);
std::wstring FormatDouble(double value);
// The C library's decimal conversion, independent of the locale.
float ParseFloat(std::wstring_view text);
double ParseDouble(std::wstring_view text);

// Registry form: 38 characters, braces, hyphens after 8, 12, 16 and 20 digits. Readers accept
// lower-case digits; the canonical text is upper case.
bool IsGuidText(std::wstring_view text);
std::optional<std::wstring> CanonicalGuidText(std::wstring_view text);

// --- Per-property attributes ------------------------------------------------------------------

enum class PropertyCodec { Bool, Int16, UInt16, Int32, UInt32, Int64, UInt64, Float, Double, Text };

struct PropertyType {
    std::wstring_view name;  // the property record's type name
    PropertyCodec codec;
    bool written;            // "DWORD" is read but never written
};

// The entry for a type name, or nullptr for a type that is neither written nor read.
const PropertyType* FindPropertyType(std::wstring_view typeName);

// --- File names -------------------------------------------------------------------------------

inline constexpr std::wstring_view kProjectExtension = L".kpx";
inline constexpr std::wstring_view kOldProjectExtension = L".kpi";
inline constexpr std::wstring_view kConfigurationExtension = L".kcfg";
inline constexpr std::wstring_view kTemporaryExtension = L".tmp";
inline constexpr std::wstring_view kAutosaveSuffix = L"_autosave";

// The writer's substring rules: with no ".kpx" anywhere every ".kpi" becomes ".kpx"; then ".kpx"
// is appended unless ".kcfg" or ".kpx" occurs.
std::wstring AdjustProjectPath(std::wstring path);
// The reader opens only paths containing ".kpx", ".tmp" or ".kcfg".
bool IsReadableProjectPath(std::wstring_view path);

// Paths split at "/" and "\": the file name follows the last separator (the whole path when
// there is none), the folder precedes it.
std::wstring PathFileName(std::wstring_view path);
std::wstring PathFolder(std::wstring_view path);
// The autosave copy's file name: the project's file name followed by "_autosave".
std::wstring AutosaveFileName(std::wstring_view projectPath);

}  // namespace ProjectXml
