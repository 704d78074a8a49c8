/*
 * Runs the signal type functions of CCommon against tables of literal rows, one loop to a table.
 * The static functions take a type number, or a fresh ContactRecord whose fields the row fills
 * first. The link tests need an object instead: a link is added, both end types are set, and only
 * then is SetLinkColorFromTypes called. Rows are checked with EXPECT, so one bad row does not hide
 * those after it, and the type numbers are printed to identify it.
 */
#include <gtest/gtest.h>

#include "model/CCommon.h"

namespace {

// The order of a and b matters: {2, 1} is compatible while {1, 2} is not, so a reversed pair is a
// case of its own.
struct CompatibilityCase {
    int a, b;
    bool compatible;
};

// Every listed pair, each pair's reverse, and the wildcards in both places.
const CompatibilityCase kCompatibility[] = {
    {2, 1, true},   {1, 2, false},  {4, 3, true},   {3, 4, false},  {4, 7, true},   {7, 4, false},
    {6, 5, true},   {5, 6, false},  {7, 2, true},   {2, 7, false},  {8, 1, true},   {1, 8, false},
    {8, 3, true},   {3, 8, false},  {14, 13, true}, {13, 14, false}, {16, 15, true}, {15, 16, false},
    {18, 17, true}, {17, 18, false}, {19, 20, true}, {20, 19, true}, {21, 22, true}, {22, 21, true},
    {23, 24, true}, {24, 23, true}, {26, 25, true}, {25, 26, false}, {27, 28, true}, {28, 27, true},
    {12, 1, true},  {12, 12, true}, {12, 14, true}, {12, 0, true},  {4, 11, true},  {12, 11, true},
    {11, 11, true}, {11, 12, false}, {1, 12, false}, {10, 9, false}, {9, 10, false}, {2, 3, false},
    {0, 0, false},  {29, 30, false}, {8, 7, false},  {2, 2, false},
};

TEST(SignalTypes, CompatibilityFollowsTheRuleInArgumentOrder) {
    for (const CompatibilityCase& c : kCompatibility)
        EXPECT_EQ(CCommon::AreContactTypesCompatible(c.a, c.b), c.compatible) << c.a << ", " << c.b;
}

// The two colours are held apart because they may differ: type 17 has 0xFF6A6A for links and
// 0xFFE9E9 for fill. A COLORREF keeps red in its low byte, so 0x098AFF is an orange, not a blue.
struct TypeCase {
    int type;
    const wchar_t* name;
    win::COLORREF linkColor;
    win::COLORREF fillColor;
    const wchar_t* glyph;
};

// A few rows of the type table where its columns part ways, its ends and the catch-all.
const TypeCase kTypes[] = {
    {1, L"OUT_SIGNAL", 0x008000, 0xA6FFA6, L"F"},
    {10, L"IN_POWER", 0x959500, 0x959500, L""},
    {12, L"IN_ALL", 0x00DC00, 0xE8FFE8, L"..."},
    {16, L"FORBIDDEN", 0xFF8000, 0xFFFFFF, L""},
    {17, L"OUT_PARRAY", 0xFF6A6A, 0xFFE9E9, L"A"},
    {20, L"IN_MANAGE", 0x098AFF, 0xCDFAFF, L"i"},
    {22, L"IN_PARRAY_STRING", 0x777639, 0xBABB5E, L"A"},
    {27, L"FORBIDDEN", 0x781478, 0xFFFFFF, L"S"},
    {28, L"FORBIDDEN", 0x781478, 0xFFFFFF, L"E"},
    {0, L"FORBIDDEN", 0xFF8000, 0xFFFFFF, L""},
    {29, L"FORBIDDEN", 0xFF8000, 0xFFFFFF, L""},
};

TEST(SignalTypes, NameColoursAndGlyphOfAType) {
    for (const TypeCase& c : kTypes) {
        EXPECT_EQ(CCommon::GetContactTypeName(c.type), c.name) << c.type;
        EXPECT_EQ(CCommon::GetContactTypeColor(c.type), c.linkColor) << c.type;
        EXPECT_EQ(CCommon::GetContactTypeFillColor(c.type), c.fillColor) << c.type;
        // A new record for each row keeps a glyph set for one type from showing up in a later row
        // that expects an empty one.
        ContactRecord contact;
        contact.m_nType = c.type;
        CCommon::ApplyContactTypeMarks(contact);
        EXPECT_EQ(contact.m_strGlyph, c.glyph) << c.type;
    }
}

// These colours are not those of TypeCase. For type 17 the fill written into a contact is
// 0xFFDFDF, while GetContactTypeFillColor gives 0xFFE9E9; for type 20 the line is 0x30C4F4, while
// the link colour is 0x098AFF.
struct MarksCase {
    int type;
    win::COLORREF line, fill;
};

TEST(SignalTypes, ContactMarksAndTypesWithoutColoursKeepThePreviousOnes) {
    const MarksCase cases[] = {
        {1, 0x008000, 0xA6FFA6}, {7, 0x48B4AF, 0x9ED8D5}, {9, 0x959500, 0xC8C800}, {17, 0xFF6A6A, 0xFFDFDF},
        {20, 0x30C4F4, 0xCDFAFF}, {28, 0x781478, 0xD278D2},
        {15, 0x111111, 0x222222}, {25, 0x111111, 0x222222}, {40, 0x111111, 0x222222},
    };
    for (const MarksCase& c : cases) {
        ContactRecord contact;
        // The two starting values occur in no row that has colours, so finding them afterwards
        // proves that nothing was written.
        contact.m_crLine = 0x111111;
        contact.m_crFill = 0x222222;
        contact.m_nType = c.type;
        CCommon::ApplyContactTypeMarks(contact);
        EXPECT_EQ(contact.m_crLine, c.line) << c.type;
        EXPECT_EQ(contact.m_crFill, c.fill) << c.type;
        // The current colour follows the fill even when the type has no colours: type 15 must end
        // with 0x222222 here, although the test never sets this field.
        EXPECT_EQ(contact.m_crCurrent, c.fill) << c.type;
    }
}

struct LinkColorCase {
    int from, to;
    win::COLORREF color;
    bool manage;
};

TEST(SignalTypes, LinkColourFromBothEnds) {
    const LinkColorCase cases[] = {
        {11, 4, 0x000080, false},  // OUT_ALL takes the other end's colour
        {12, 1, 0x008000, false},
        {11, 12, 0x00DC00, false}, // both wildcards keep their own
        {3, 4, 0x000080, false},
        {7, 8, 0x00B0B0, false},
        {4, 11, 0x000080, false},
        {1, 20, 0x098AFF, true},   // MANAGE at either end
        {19, 2, 0x098AFF, true},
        {12, 19, 0x098AFF, true},
    };
    for (const LinkColorCase& c : cases) {
        // The link must exist before the colour is set, because the colour goes to the current
        // link. A new model for each row keeps the previous row's colour and flag out of the
        // result.
        CCommon model;
        model.AddLink(nullptr);
        model.m_nLinkTypeFrom = c.from;
        model.m_nLinkTypeTo = c.to;
        model.SetLinkColorFromTypes();
        EXPECT_EQ(model.m_Links[0].m_crColor, c.color) << c.from << " -> " << c.to;
        // The flag is compared as a number, so it must be exactly 1 and not merely nonzero.
        EXPECT_EQ(model.m_Links[0].m_bManage, c.manage ? 1 : 0) << c.from << " -> " << c.to;
    }
}

// The pair 1 and 20 would give 0x098AFF and a set flag if a link were current, as the table above
// shows. Finding 0xFF8000 and 0, the values of a new link, therefore proves the call left it
// alone.
TEST(SignalTypes, LinkColourWithoutACurrentLinkChangesNothing) {
    CCommon model;
    model.AddLink(nullptr);
    model.m_nCurrentLink = kNoLink;
    model.m_nLinkTypeFrom = 1;
    model.m_nLinkTypeTo = 20;
    model.SetLinkColorFromTypes();
    EXPECT_EQ(model.m_Links[0].m_crColor, 0xFF8000u);
    EXPECT_EQ(model.m_Links[0].m_bManage, 0);
}

// The value kind decides the format for types 11 and 12 only; type 26 with kind 1 still gives
// dashes.
struct FormatCase {
    int type;
    int valueKind;
    float floatValue;
    int intValue;
    const wchar_t* stringValue;
    const wchar_t* text;
};

// Types 3 and 4 print words, and 2 counts as FALSE. Types 11 and 12 with kind 0 print digits
// instead, and 7 becomes 0. The floats are exact in binary, so their six decimals can be compared
// as text. The rows expecting dashes carry nonzero values, which shows that none of them leaks
// into the text.
TEST(SignalTypes, ContactValueText) {
    const FormatCase cases[] = {
        {1, 0, 2.5f, 0, L"", L"2.500000"},
        {2, 0, -0.125f, 0, L"", L"-0.125000"},
        {3, 0, 0, 1, L"", L"TRUE"},
        {4, 0, 0, 2, L"", L"FALSE"},
        {5, 0, 0, 0, L"Ошибка", L"Ошибка"},
        {14, 0, 0, 0, L"text", L"text"},
        {11, 0, 0, 1, L"", L"1"},
        {12, 0, 0, 7, L"", L"0"},
        {12, 1, 3.0f, 0, L"", L"3.000000"},
        {11, 4, 0, 0, L"abc", L"abc"},
        {12, 101, 1.0f, 1, L"", L"---"},
        {15, 0, 1.0f, 1, L"x", L"---"},
        {26, 1, 1.0f, 1, L"x", L"---"},
    };
    for (const FormatCase& c : cases) {
        ContactRecord contact;
        contact.m_nType = c.type;
        contact.m_nValueKind = c.valueKind;
        contact.m_fValue = c.floatValue;
        contact.m_nValue = c.intValue;
        contact.m_strValue = c.stringValue;
        EXPECT_EQ(CCommon::FormatContactValue(contact), c.text) << c.type;
    }
}

}  // namespace
