// The value codecs and file-name rules of the project file format.
#include "project/ProjectFormat.h"

#include <locale.h>
#include <wchar.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <limits>

namespace ProjectXml {

namespace {

// FormatBool writes these texts and ParseBool compares with kTrue, so another spelling would turn
// the flags of existing files to false.
constexpr std::wstring_view kTrue = L"True";
constexpr std::wstring_view kFalse = L"False";

// An opening brace, 32 hex digits, 4 hyphens and a closing brace: 1 + 32 + 4 + 1.
constexpr std::size_t kGuidTextLength = 38;

// FindPropertyType hands out pointers into this table; they stay valid because the constant array
// lives as long as the program.
constexpr std::array kPropertyTypes{
    PropertyType{L"VARIANT_BOOL", PropertyCodec::Bool, true},
    PropertyType{L"OLE_COLOR", PropertyCodec::Int32, true},
    PropertyType{L"LPCOLESTR", PropertyCodec::Text, true},
    PropertyType{L"short", PropertyCodec::Int16, true},
    PropertyType{L"long", PropertyCodec::Int32, true},
    PropertyType{L"float", PropertyCodec::Float, true},
    PropertyType{L"double", PropertyCodec::Double, true},
    PropertyType{L"WORD", PropertyCodec::UInt16, true},
    // Never written: the VT_UI4 box properties would overwrite the common "Width", "Left", "Top".
    PropertyType{L"DWORD", PropertyCodec::UInt32, false},
    PropertyType{L"LONGLONG", PropertyCodec::Int64, true},
    PropertyType{L"ULONGLONG", PropertyCodec::UInt64, true},
    PropertyType{L"int", PropertyCodec::Int32, true},
    PropertyType{L"UINT", PropertyCodec::UInt32, true},
};

// A decimal number as the C library scans it, before it is fitted into a type.
struct DecimalText {
    bool negative = false;
    std::uint64_t magnitude = 0;  // saturated at the 64-bit limit
    bool overflow = false;
};

bool IsCSpace(wchar_t c) { return c == L' ' || (c >= L'\t' && c <= L'\r'); }

// Turns "-12abc" into negative with magnitude 12; text without digits leaves the magnitude at 0.
// The callers fit the result into their own type.
DecimalText ScanDecimal(std::wstring_view text)
{
    constexpr std::uint64_t kMax = std::numeric_limits<std::uint64_t>::max();
    DecimalText number;
    std::size_t i = 0;
    while (i < text.size() && IsCSpace(text[i]))
        ++i;
    // One sign at most is taken, so "+-5" stops at the second sign and gives 0.
    if (i < text.size() && (text[i] == L'+' || text[i] == L'-'))
        number.negative = text[i++] == L'-';
    for (; i < text.size() && text[i] >= L'0' && text[i] <= L'9'; ++i) {
        const auto digit = static_cast<std::uint64_t>(text[i] - L'0');
        // Tested before multiplying, so the product never wraps. After 1844674407370955161 a digit
        // 5 still fits, while 6 lowers the bound to 1844674407370955160 and sets the flag, which
        // then stays set.
        number.overflow = number.overflow || number.magnitude > (kMax - digit) / 10;
        number.magnitude = number.overflow ? kMax : number.magnitude * 10 + digit;
    }
    return number;
}

template <typename Signed>
Signed FitSigned(const DecimalText& number)
{
    using Limits = std::numeric_limits<Signed>;
    const auto maxMagnitude = static_cast<std::uint64_t>(Limits::max());
    if (!number.negative)
        return number.magnitude > maxMagnitude ? Limits::max() : static_cast<Signed>(number.magnitude);
    // The minimum's magnitude is one above the maximum's, so for 32 bits "-2147483648" takes the
    // saturating branch and still comes out exact. Whatever reaches the negation fits.
    return number.magnitude > maxMagnitude ? Limits::min() : static_cast<Signed>(-static_cast<std::int64_t>(number.magnitude));
}

locale_t CLocale()
{
    // Made on first use and kept until the program ends. The "C" locale keeps the decimal
    // separator a point whatever locale the program runs in.
    static const locale_t locale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    return locale;
}

template <typename Float>
std::wstring FormatShortest(Float value)
{
    std::array<char, 64> buffer{};
    // The shortest form of a float or double is far below 64 characters, so the error code needs
    // no test.
    const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value);
    return std::wstring(buffer.data(), result.ptr);
}

bool IsHexDigit(wchar_t c) { return (c >= L'0' && c <= L'9') || (c >= L'A' && c <= L'F') || (c >= L'a' && c <= L'f'); }

// Counted with the opening brace at 0: eight digits fill 1 to 8, the first hyphen stands at 9, and
// groups of four put the others at 14, 19 and 24.
bool IsGuidHyphenPosition(std::size_t i) { return i == 9 || i == 14 || i == 19 || i == 24; }

bool Contains(std::wstring_view text, std::wstring_view part) { return text.find(part) != std::wstring_view::npos; }

void ReplaceAll(std::wstring& text, std::wstring_view from, std::wstring_view to)
{
    // The search resumes behind the inserted text, so a replacement that contains the searched
    // text cannot loop.
    for (auto pos = text.find(from); pos != std::wstring::npos; pos = text.find(from, pos + to.size()))
        text.replace(pos, from.size(), to);
}

std::size_t LastSeparator(std::wstring_view path) { return path.find_last_of(L"/\\"); }

}  // namespace

// A text sorts after its own beginning, so "1.2.1" is refused.
bool IsReadableVersion(std::wstring_view version) { return version <= kProjectXMLVersion; }

std::wstring FormatBool(bool value) { return std::wstring(value ? kTrue : kFalse); }

bool ParseBool(std::wstring_view text) { return text == kTrue; }

std::int32_t ParseInt32(std::wstring_view text) { return FitSigned<std::int32_t>(ScanDecimal(text)); }

std::int64_t ParseInt64(std::wstring_view text) { return FitSigned<std::int64_t>(ScanDecimal(text)); }

std::uint64_t ParseUInt64(std::wstring_view text)
{
    const DecimalText number = ScanDecimal(text);
    // On overflow the sign is ignored and the 64-bit maximum is returned.
    if (number.overflow)
        return number.magnitude;
    // "-1" becomes 0 - 1, which wraps to 18446744073709551615.
    return number.negative ? 0 - number.magnitude : number.magnitude;
}

std::uint32_t ParseUInt32(std::wstring_view text)
{
    const DecimalText number = ScanDecimal(text);
    // "4294967296" is held at 4294967295, and "-5" gives 5.
    return static_cast<std::uint32_t>(std::min<std::uint64_t>(number.magnitude, std::numeric_limits<std::uint32_t>::max()));
}

// Narrowing keeps the low 16 bits instead of saturating: "40000" gives -25536.
std::int16_t ParseInt16(std::wstring_view text) { return static_cast<std::int16_t>(ParseInt32(text)); }

// "70000" gives 70000 - 65536 = 4464.
std::uint16_t ParseUInt16(std::wstring_view text) { return static_cast<std::uint16_t>(ParseUInt32(text)); }

std::wstring FormatFloat(float value) { return FormatShortest(value); }

std::wstring FormatDouble(double value) { return FormatShortest(value); }

// The copy supplies the terminating zero that a string view does not promise.
float ParseFloat(std::wstring_view text) { return wcstof_l(std::wstring(text).c_str(), nullptr, CLocale()); }

double ParseDouble(std::wstring_view text) { return wcstod_l(std::wstring(text).c_str(), nullptr, CLocale()); }

bool IsGuidText(std::wstring_view text)
{
    // The length is tested first because front and back must not be called on an empty text.
    if (text.size() != kGuidTextLength || text.front() != L'{' || text.back() != L'}')
        return false;
    for (std::size_t i = 1; i + 1 < text.size(); ++i)
        if (IsGuidHyphenPosition(i) ? text[i] != L'-' : !IsHexDigit(text[i]))
            return false;
    return true;
}

std::optional<std::wstring> CanonicalGuidText(std::wstring_view text)
{
    if (!IsGuidText(text))
        return std::nullopt;
    std::wstring canonical(text);
    for (wchar_t& c : canonical)
        if (c >= L'a' && c <= L'f')
            c = static_cast<wchar_t>(c - L'a' + L'A');
    return canonical;
}

const PropertyType* FindPropertyType(std::wstring_view typeName)
{
    const auto* found = std::find_if(kPropertyTypes.begin(), kPropertyTypes.end(),
                                     [typeName](const PropertyType& type) { return type.name == typeName; });
    return found == kPropertyTypes.end() ? nullptr : found;
}

std::wstring AdjustProjectPath(std::wstring path)
{
    if (!Contains(path, kProjectExtension))
        ReplaceAll(path, kOldProjectExtension, kProjectExtension);
    // This test sees the result of the replacement: "plan.kpi" is already "plan.kpx" and gets
    // nothing appended, "plan" becomes "plan.kpx" and "plan.kcfg" stays.
    if (!Contains(path, kConfigurationExtension) && !Contains(path, kProjectExtension))
        path += kProjectExtension;
    return path;
}

bool IsReadableProjectPath(std::wstring_view path)
{
    return Contains(path, kProjectExtension) || Contains(path, kTemporaryExtension) ||
           Contains(path, kConfigurationExtension);
}

std::wstring PathFileName(std::wstring_view path)
{
    // A path that ends in a separator gives an empty file name.
    const auto separator = LastSeparator(path);
    return std::wstring(separator == std::wstring_view::npos ? path : path.substr(separator + 1));
}

std::wstring PathFolder(std::wstring_view path)
{
    const auto separator = LastSeparator(path);
    // A file directly below the root, such as "/a.kpx", gives the same empty folder as a bare file
    // name.
    return std::wstring(separator == std::wstring_view::npos ? std::wstring_view() : path.substr(0, separator));
}

std::wstring AutosaveFileName(std::wstring_view projectPath)
{
    return PathFileName(projectPath) + std::wstring(kAutosaveSuffix);
}

int BoundedCoordinate(int value)
{
    // The range is symmetric, so a bounded coordinate can change its sign and still be within
    // bounds.
    return std::clamp(value, -kCoordinateLimit, kCoordinateLimit);
}

int BoundedSize(int value, int fallback)
{
    return value <= 0 ? fallback : std::min(value, kCoordinateLimit);
}

}  // namespace ProjectXml
