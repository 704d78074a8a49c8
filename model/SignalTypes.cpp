// The one table of signal types and the operations that read it.
#include "model/CCommon.h"

#include <array>
#include <charconv>
#include <optional>

namespace {

// COLORREF values read 0x00BBGGRR, so 0x000080 in the table below is a dark red and not a blue.
struct ContactMarks {
    win::COLORREF line;
    win::COLORREF fill;
};

// The marks colour the contact itself, while linkColor and typeFillColor answer colour queries
// about the type. They are separate because they can differ: OUT_POWER fills its contact with
// 0xC8C800 but has the type fill 0x959500.
struct SignalTypeInfo {
    const wchar_t* name;
    std::optional<ContactMarks> marks;   // none: a registered contact keeps its colours
    const wchar_t* glyph;
    win::COLORREF linkColor;
    win::COLORREF typeFillColor;
};

constexpr const wchar_t* kForbidden = L"FORBIDDEN";
// Stands in for numbers outside the table, so readers of a row need no null test. Rows 27 and 28
// share its name but have marks and colours of their own.
constexpr SignalTypeInfo kUnknownType{kForbidden, std::nullopt, L"", kDefaultLinkColor, 0xFFFFFF};

// Indexed by (type - 1); outputs and their inputs share marks and colours.
constexpr std::array<SignalTypeInfo, contact_type::LAST> kSignalTypes{{
    {L"OUT_SIGNAL", ContactMarks{0x008000, 0xA6FFA6}, L"F", 0x008000, 0xA6FFA6},
    {L"IN_SIGNAL", ContactMarks{0x008000, 0xA6FFA6}, L"F", 0x008000, 0xA6FFA6},
    {L"OUT_BOOL", ContactMarks{0x000080, 0xA6A6FF}, L"B", 0x000080, 0xA6A6FF},
    {L"IN_BOOL", ContactMarks{0x000080, 0xA6A6FF}, L"B", 0x000080, 0xA6A6FF},
    {L"OUT_POLYSIGNAL", ContactMarks{0xFF9623, 0xFFDCB4}, L"", 0xFF9623, 0xFFDCB4},
    {L"IN_POLYSIGNAL", ContactMarks{0xFF9623, 0xFFDCB4}, L"", 0xFF9623, 0xFFDCB4},
    {L"OUT_CONTROLS", ContactMarks{0x48B4AF, 0x9ED8D5}, L"", 0x00B0B0, 0x9ED8D5},
    {L"IN_CONTROLS", ContactMarks{0x48B4AF, 0x9ED8D5}, L"", 0x00B0B0, 0x9ED8D5},
    {L"OUT_POWER", ContactMarks{0x959500, 0xC8C800}, L"", 0x959500, 0x959500},
    {L"IN_POWER", ContactMarks{0x959500, 0xC8C800}, L"", 0x959500, 0x959500},
    {L"OUT_ALL", ContactMarks{0x00DC00, 0xE8FFE8}, L"...", 0x00DC00, 0xE8FFE8},
    {L"IN_ALL", ContactMarks{0x00DC00, 0xE8FFE8}, L"...", 0x00DC00, 0xE8FFE8},
    {L"OUT_STRING", ContactMarks{0x000000, 0xC0C0C0}, L"T", 0x000000, 0xC0C0C0},
    {L"IN_STRING", ContactMarks{0x000000, 0xC0C0C0}, L"T", 0x000000, 0xC0C0C0},
    {kForbidden, std::nullopt, L"", kDefaultLinkColor, 0xFFFFFF},
    {kForbidden, std::nullopt, L"", kDefaultLinkColor, 0xFFFFFF},
    {L"OUT_PARRAY", ContactMarks{0xFF6A6A, 0xFFDFDF}, L"A", 0xFF6A6A, 0xFFE9E9},
    {L"IN_PARRAY", ContactMarks{0xFF6A6A, 0xFFDFDF}, L"A", 0xFF6A6A, 0xFFE9E9},
    {L"OUT_MANAGE", ContactMarks{0x30C4F4, 0xCDFAFF}, L"i", kManageLinkColor, 0xCDFAFF},
    {L"IN_MANAGE", ContactMarks{0x30C4F4, 0xCDFAFF}, L"i", kManageLinkColor, 0xCDFAFF},
    {L"OUT_PARRAY_STRING", ContactMarks{0x777639, 0xBABB5E}, L"A", 0x777639, 0xBABB5E},
    {L"IN_PARRAY_STRING", ContactMarks{0x777639, 0xBABB5E}, L"A", 0x777639, 0xBABB5E},
    {L"OUT_EXCEL_INTERFACE", ContactMarks{0x1DE6B5, 0xA0E6B5}, L"E", 0x1DE6B5, 0xA0E6B5},
    {L"IN_EXCEL_INTERFACE", ContactMarks{0x1DE6B5, 0xA0E6B5}, L"E", 0x1DE6B5, 0xA0E6B5},
    {L"OUT_DOUBLE", std::nullopt, L"", 0x00A600, 0xC0FFC0},
    {L"IN_DOUBLE", std::nullopt, L"", 0x00A600, 0xC0FFC0},
    {kForbidden, ContactMarks{0x781478, 0xD278D2}, L"S", 0x781478, 0xFFFFFF},
    {kForbidden, ContactMarks{0x781478, 0xD278D2}, L"E", 0x781478, 0xFFFFFF},
}};

// Types count from 1 and the array from 0: type 28 reads index 27, while 0, 29 and negative
// numbers get kUnknownType.
const SignalTypeInfo& InfoOf(int type) {
    if (type < 1 || type > contact_type::LAST) return kUnknownType;
    return kSignalTypes[type - 1];
}

// The pairs (a, b) that may be linked besides the wildcards.
struct TypePair {
    int a, b;
};
// Order matters: {2, 1} is listed and {1, 2} is not, whereas 19 and 20 appear both ways round.
// Types 9 and 10 are in no pair, so they link only through a wildcard.
constexpr TypePair kCompatiblePairs[] = {
    {2, 1},   {4, 3},   {4, 7},   {6, 5},   {7, 2},   {8, 1},   {8, 3},
    {14, 13}, {16, 15}, {18, 17}, {19, 20}, {20, 19}, {21, 22}, {22, 21},
    {23, 24}, {24, 23}, {26, 25}, {27, 28}, {28, 27},
};

bool IsWildcard(int type) { return type == contact_type::OUT_ALL || type == contact_type::IN_ALL; }
bool IsManage(int type) { return type == contact_type::OUT_MANAGE || type == contact_type::IN_MANAGE; }

// "%f" as the C locale writes it, whatever locale the program runs in.
std::wstring FormatFloat(float value) {
    // The longest float needs a sign, 39 digits, the point and 6 decimals, 47 characters in all,
    // so the conversion cannot run out of room and its error code is not tested.
    char buffer[64];
    auto result = std::to_chars(buffer, buffer + sizeof buffer, static_cast<double>(value),
                                std::chars_format::fixed, 6);
    // to_chars writes no terminator, so the end comes from result.ptr; 1.5 gives "1.500000".
    return std::wstring(buffer, result.ptr);
}

// Only exactly 1 counts as set; 0, 2 and -1 all give the clear text.
std::wstring FormatFlag(int value, const wchar_t* set, const wchar_t* clear) {
    return value == 1 ? set : clear;
}

constexpr const wchar_t* kNoValueText = L"---";

// A wildcard type does not tell which value field is in use, so the kind of the last value
// decides. INT_FLOAT_PAIR has no case and shows the dashes.
std::wstring FormatWildcardValue(const ContactRecord& contact) {
    switch (contact.m_nValueKind) {
    case value_kind::INTEGER: return FormatFlag(contact.m_nValue, L"1", L"0");
    case value_kind::FLOAT: return FormatFloat(contact.m_fValue);
    case value_kind::STRING: return contact.m_strValue;
    default: return kNoValueText;
    }
}

}  // namespace

std::wstring CCommon::GetContactTypeName(int type) { return InfoOf(type).name; }

// The test is directional: (2, 1) passes and (1, 2) fails, just as IN_ALL counts only as a and
// OUT_ALL only as b. The wildcard test comes first and checks no range, so it accepts any number
// at the other end.
bool CCommon::AreContactTypesCompatible(int a, int b) {
    if (a == contact_type::IN_ALL || b == contact_type::OUT_ALL) return true;
    for (const TypePair& pair : kCompatiblePairs)
        if (pair.a == a && pair.b == b) return true;
    return false;
}

win::COLORREF CCommon::GetContactTypeColor(int type) { return InfoOf(type).linkColor; }

win::COLORREF CCommon::GetContactTypeFillColor(int type) { return InfoOf(type).typeFillColor; }

// Reads m_nType, which must be set before the call.
void CCommon::ApplyContactTypeMarks(ContactRecord& contact) {
    const SignalTypeInfo& info = InfoOf(contact.m_nType);
    // Types 15, 16, 25, 26 and unknown numbers have no marks; their line and fill colours stay,
    // but the glyph below is still replaced by an empty one.
    if (info.marks) {
        contact.m_crLine = info.marks->line;
        contact.m_crFill = info.marks->fill;
    }
    contact.m_strGlyph = info.glyph;
    // Must follow the fill assignment, or the contact would go on showing its previous fill.
    contact.m_crCurrent = contact.m_crFill;
}

// Works on the current link and the two end types held in the members, so these must be set first.
void CCommon::SetLinkColorFromTypes() {
    if (!HasCurrentLink()) return;
    LinkRecord& link = m_Links[m_nCurrentLink];
    const int a = m_nLinkTypeFrom;
    const int b = m_nLinkTypeTo;
    // A wildcard end yields to a concrete one: from 11 to 4 gives the colour of type 4, 0x000080.
    // With two wildcards or two concrete types the from end decides.
    link.m_crColor = GetContactTypeColor(IsWildcard(a) && !IsWildcard(b) ? b : a);
    // Comes last so that a MANAGE end overrides the colour chosen above, even opposite a wildcard.
    // The flag is only set here, never cleared.
    if (IsManage(a) || IsManage(b)) {
        link.m_bManage = 1;
        link.m_crColor = kManageLinkColor;
    }
}

// The type selects which value field is read; types without a case, such as OUT_POWER or
// OUT_DOUBLE, show the dashes whatever the record holds.
std::wstring CCommon::FormatContactValue(const ContactRecord& contact) {
    switch (contact.m_nType) {
    case contact_type::OUT_SIGNAL:
    case contact_type::IN_SIGNAL: return FormatFloat(contact.m_fValue);
    case contact_type::OUT_BOOL:
    case contact_type::IN_BOOL: return FormatFlag(contact.m_nValue, L"TRUE", L"FALSE");
    case contact_type::OUT_POLYSIGNAL:
    case contact_type::IN_POLYSIGNAL:
    case contact_type::OUT_STRING:
    case contact_type::IN_STRING: return contact.m_strValue;
    case contact_type::OUT_ALL:
    case contact_type::IN_ALL: return FormatWildcardValue(contact);
    default: return kNoValueText;
    }
}
