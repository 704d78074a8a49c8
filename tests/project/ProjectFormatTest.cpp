/*
 * Pins down the text rules of the project format: how numbers, booleans, GUIDs, versions, paths
 * and property type names are turned into values and back. Most tests walk a table of texts with
 * their expected results, and the trace or message on a failure names the text at fault. The
 * conversions report no errors, so the tables also fix what damaged text reads as. The reader and
 * writer depend on these results, and a changed row means that existing files read differently.
 */
#include "project/ProjectFormat.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

using namespace ProjectXml;

namespace {

constexpr std::int32_t kI32Max = std::numeric_limits<std::int32_t>::max();
constexpr std::int32_t kI32Min = std::numeric_limits<std::int32_t>::min();
constexpr std::int64_t kI64Max = std::numeric_limits<std::int64_t>::max();
constexpr std::int64_t kI64Min = std::numeric_limits<std::int64_t>::min();
constexpr std::uint32_t kU32Max = std::numeric_limits<std::uint32_t>::max();
constexpr std::uint64_t kU64Max = std::numeric_limits<std::uint64_t>::max();

// Every conversion of one text, so that the widths can be compared row by row: inside the signed
// 32-bit range every width reads what the signed 32-bit conversion reads.
struct IntegerCase {
    // The row's text is handed to six conversions, one for each field below.
    const wchar_t* text;
    std::int32_t i32;
    std::int64_t i64;
    std::uint32_t u32;
    std::uint64_t u64;
    std::int16_t i16;
    std::uint16_t u16;
};

TEST(ProjectFormatTest, IntegerConversions)
{
    // Leading white space and one sign are accepted, and reading stops at the first character that
    // is no digit, so " -12x" gives -12. Text without leading digits gives 0. Too large a number
    // stops at the limit of its type. Unsigned 32-bit drops the minus, while unsigned 64-bit wraps
    // it: -12 reads as 12 and as 2^64 - 12. The 16-bit columns keep the low 16 bits of the 32-bit
    // result: 70000 - 65536 = 4464, and 2147483648, held at 0x7FFFFFFF, leaves 0xFFFF, which is
    // -1.
    const std::vector<IntegerCase> cases = {
        {L"42", 42, 42, 42, 42, 42, 42},
        {L" -12x", -12, -12, 12, 0 - 12ull, -12, 12},
        {L"\t\r\n+7", 7, 7, 7, 7, 7, 7},
        {L"abc", 0, 0, 0, 0, 0, 0},
        {L"", 0, 0, 0, 0, 0, 0},
        {L"-", 0, 0, 0, 0, 0, 0},
        {L"- 5", 0, 0, 0, 0, 0, 0},
        {L"12 34", 12, 12, 12, 12, 12, 12},
        {L"0x1F", 0, 0, 0, 0, 0, 0},
        {L"007", 7, 7, 7, 7, 7, 7},
        {L"2147483647", kI32Max, kI32Max, 2147483647u, 2147483647u, -1, 65535},
        {L"-2147483648", kI32Min, kI32Min, 2147483648u, 0 - 2147483648ull, 0, 0},
        {L"2147483648", kI32Max, 2147483648ll, 2147483648u, 2147483648ull, -1, 0},
        {L"70000", 70000, 70000, 70000, 70000, 4464, 4464},
        {L"-70000", -70000, -70000, 70000, 0 - 70000ull, -4464, 4464},
        {L"4294967295", kI32Max, 4294967295ll, kU32Max, 4294967295ull, -1, 65535},
        {L"99999999999", kI32Max, 99999999999ll, kU32Max, 99999999999ull, -1, 65535},
        {L"-99999999999", kI32Min, -99999999999ll, kU32Max, 0 - 99999999999ull, 0, 65535},
        {L"9223372036854775808", kI32Max, kI64Max, kU32Max, 9223372036854775808ull, -1, 65535},
        {L"-9223372036854775808", kI32Min, kI64Min, kU32Max, 9223372036854775808ull, 0, 65535},
        {L"18446744073709551615", kI32Max, kI64Max, kU32Max, kU64Max, -1, 65535},
        {L"99999999999999999999", kI32Max, kI64Max, kU32Max, kU64Max, -1, 65535},
        {L"-99999999999999999999", kI32Min, kI64Min, kU32Max, kU64Max, 0, 65535},
        {L"\x0663", 0, 0, 0, 0, 0, 0},  // only ASCII digits count
    };
    for (const IntegerCase& c : cases) {
        // Names the text in a failure, since the six checks below share their line numbers among
        // all rows.
        SCOPED_TRACE(testing::Message() << "text \"" << c.text << "\"");
        EXPECT_EQ(ParseInt32(c.text), c.i32);
        EXPECT_EQ(ParseInt64(c.text), c.i64);
        EXPECT_EQ(ParseUInt32(c.text), c.u32);
        EXPECT_EQ(ParseUInt64(c.text), c.u64);
        EXPECT_EQ(ParseInt16(c.text), c.i16);
        EXPECT_EQ(ParseUInt16(c.text), c.u16);
    }
}

TEST(ProjectFormatTest, IntegersWrittenAtEveryWidthReadBack)
{
    // The lowest and highest values are the ones where a lost sign or a too narrow type would
    // show.
    EXPECT_EQ(ParseInt32(FormatInteger(kI32Min)), kI32Min);
    EXPECT_EQ(ParseInt64(FormatInteger(kI64Min)), kI64Min);
    EXPECT_EQ(ParseInt64(FormatInteger(kI64Max)), kI64Max);
    EXPECT_EQ(ParseUInt32(FormatInteger(kU32Max)), kU32Max);
    EXPECT_EQ(ParseUInt64(FormatInteger(kU64Max)), kU64Max);
    EXPECT_EQ(ParseInt16(FormatInteger(std::int16_t{-32768})), -32768);
    // A colour such as 0xFF000000 is written as a signed number, which is -16777216.
    EXPECT_EQ(FormatInteger(-16777216), L"-16777216");
}

TEST(ProjectFormatTest, Booleans)
{
    // Only the exact text "True" is true. Other case, added spaces and numbers read as false
    // without an error, so a hand-edited "true" switches the setting off.
    const std::vector<std::pair<const wchar_t*, bool>> cases = {
        {L"True", true}, {L"False", false}, {L"true", false}, {L"TRUE", false},
        {L" True", false}, {L"True ", false}, {L"1", false}, {L"-1", false}, {L"", false},
    };
    for (const auto& [text, value] : cases)
        EXPECT_EQ(ParseBool(text), value) << "text \"" << text << "\"";
    EXPECT_EQ(FormatBool(true), L"True");
    EXPECT_EQ(FormatBool(false), L"False");
}

TEST(ProjectFormatTest, Guids)
{
    struct Case {
        const wchar_t* text;
        // The upper-case form that a readable text is brought to.
        const wchar_t* canonical;  // nullptr: not a GUID
    };
    // A GUID needs its braces, the 8-4-4-4-12 grouping with hyphens and hexadecimal digits, with
    // nothing before or after. Lower and mixed case are accepted but come back in upper case, so
    // two spellings of one GUID compare equal as text.
    const std::vector<Case> cases = {
        {L"{2933BF90-7B36-11D2-B20E-00C04F983E60}", L"{2933BF90-7B36-11D2-B20E-00C04F983E60}"},
        {L"{2933bf90-7b36-11d2-b20e-00c04f983e60}", L"{2933BF90-7B36-11D2-B20E-00C04F983E60}"},
        {L"{2933bF90-7B36-11d2-B20E-00C04F983E60}", L"{2933BF90-7B36-11D2-B20E-00C04F983E60}"},
        {L"2933BF90-7B36-11D2-B20E-00C04F983E60", nullptr},
        {L"{2933BF90-7B36-11D2-B20E-00C04F983E6}", nullptr},
        {L"{2933BF90-7B36-11D2-B20E-00C04F983E600}", nullptr},
        {L"{2933BF907-B36-11D2-B20E-00C04F983E60}", nullptr},
        {L"{2933BF90-7B36-11D2-B20E-00C04F983G60}", nullptr},
        {L"(2933BF90-7B36-11D2-B20E-00C04F983E60)", nullptr},
        {L" {2933BF90-7B36-11D2-B20E-00C04F983E60}", nullptr},
        {L"{2933BF90 7B36-11D2-B20E-00C04F983E60}", nullptr},
        {L"{}", nullptr},
        {L"", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "text \"" << c.text << "\"");
        EXPECT_EQ(IsGuidText(c.text), c.canonical != nullptr);
        // Text that is no GUID gives nullopt and not an empty string, so callers can tell the two
        // apart.
        EXPECT_EQ(CanonicalGuidText(c.text),
                  c.canonical ? std::optional<std::wstring>(c.canonical) : std::nullopt);
    }
}

TEST(ProjectFormatTest, FloatsRoundTripAndReadAsTheCLibraryDoes)
{
    // The list covers the smallest subnormal, 5e-324, and the largest negative double, where too
    // few digits would lose the value. The comparison treats -0.0 and 0.0 as equal, so the sign of
    // zero is not checked.
    for (double value : {0.0, -0.0, 0.1, -2.5, 1.0 / 3.0, 123456.789, 1e300, 5e-324, -1.7976931348623157e308})
        EXPECT_EQ(ParseDouble(FormatDouble(value)), value) << value;
    for (float value : {0.1f, 1.0f / 3.0f, 3.4028235e38f, 1e-45f, -50.25f})
        EXPECT_EQ(ParseFloat(FormatFloat(value)), value) << value;

    // The number ends at the first character that does not fit: "1,5" gives 1.0 because only a
    // point separates decimals, and "+.5x" gives 0.5.
    const std::vector<std::pair<const wchar_t*, double>> texts = {
        {L"1.5", 1.5}, {L" \t-2e3", -2000.0}, {L"+.5x", 0.5}, {L"1,5", 1.0}, {L"abc", 0.0}, {L"", 0.0},
    };
    for (const auto& [text, value] : texts) {
        EXPECT_EQ(ParseDouble(text), value) << "text \"" << text << "\"";
        EXPECT_EQ(ParseFloat(text), static_cast<float>(value)) << "text \"" << text << "\"";
    }
    // NaN is not equal to itself, so this round trip needs isnan.
    EXPECT_TRUE(std::isnan(ParseDouble(FormatDouble(std::nan("")))));
    EXPECT_EQ(FormatDouble(0.1), L"0.1");
    // The float is written with the digits a float needs. Widened to double first, it would come
    // out as 0.10000000149011612.
    EXPECT_EQ(FormatFloat(0.1f), L"0.1");
}

TEST(ProjectFormatTest, Versions)
{
    // The rows fit a comparison by characters with "1.2", not by numbers. "1.10" is readable
    // because '1' sorts before '2' in the third place, and "10" is refused because '0' sorts after
    // '.'. An empty version sorts first and is readable.
    const std::vector<std::pair<const wchar_t*, bool>> cases = {
        {L"1.2", true}, {L"1.0", true}, {L"1.1", true}, {L"1.10", true}, {L"", true}, {L"1", true},
        {L"1.3", false}, {L"2", false}, {L"1.2.1", false}, {L"10", false}, {L"a", false},
    };
    for (const auto& [version, readable] : cases)
        EXPECT_EQ(IsReadableVersion(version), readable) << "version \"" << version << "\"";
    EXPECT_EQ(kProjectXMLVersion, L"1.2");
}

TEST(ProjectFormatTest, ProjectPaths)
{
    struct Case {
        const wchar_t* path;
        const wchar_t* adjusted;  // as the writer saves it
        bool readable;            // whether the reader opens the path as given
    };
    // A path that already contains .kpx or .kcfg stays as it is, even with more text behind it, as
    // in "plant.kpx.bak". Otherwise each .kpi becomes .kpx, folders included, so "a.kpi/b.kpi"
    // changes twice. A path with none of these gets .kpx appended. Case matters: "PLANT.KPX"
    // becomes "PLANT.KPX.kpx". A .tmp path can be read as given, though a save would still add the
    // extension.
    const std::vector<Case> cases = {
        {L"C:\\p\\plant.kpi", L"C:\\p\\plant.kpx", false},
        {L"C:\\p\\plant", L"C:\\p\\plant.kpx", false},
        {L"C:\\p\\plant.kpx.bak", L"C:\\p\\plant.kpx.bak", true},
        {L"C:\\p\\state.kcfg", L"C:\\p\\state.kcfg", true},
        {L"/home/op/pump.kpx_autosave", L"/home/op/pump.kpx_autosave", true},
        {L"/home/op/plant.kpx", L"/home/op/plant.kpx", true},
        {L"/home/op/a.kpi/b.kpi", L"/home/op/a.kpx/b.kpx", false},
        {L"/home/op/a.kpi.kpx", L"/home/op/a.kpi.kpx", true},
        {L"/home/op/PLANT.KPX", L"/home/op/PLANT.KPX.kpx", false},
        {L"/tmp/compare.tmp", L"/tmp/compare.tmp.kpx", true},
        {L"", L".kpx", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "path \"" << c.path << "\"");
        EXPECT_EQ(AdjustProjectPath(c.path), c.adjusted);
        EXPECT_EQ(IsReadableProjectPath(c.path), c.readable);
        // Whatever name the writer settles on must be one the reader opens.
        EXPECT_TRUE(IsReadableProjectPath(AdjustProjectPath(c.path)));
    }
}

TEST(ProjectFormatTest, PathsSplitAtEitherSeparator)
{
    struct Case {
        const wchar_t* path;
        const wchar_t* fileName;
        const wchar_t* folder;
        const wchar_t* autosave;
    };
    // The last separator of either kind splits the path, so mixed separators work on every
    // platform. Without a separator the folder is empty, and after a trailing one the file name
    // is. The autosave name is built from the file name alone, without its folder.
    const std::vector<Case> cases = {
        {L"C:\\p\\plant.kpx", L"plant.kpx", L"C:\\p", L"plant.kpx_autosave"},
        {L"/home/op/pump.kpx", L"pump.kpx", L"/home/op", L"pump.kpx_autosave"},
        {L"/home/op\\mixed/last\\Насос.kpx", L"Насос.kpx", L"/home/op\\mixed/last", L"Насос.kpx_autosave"},
        {L"plant.kpx", L"plant.kpx", L"", L"plant.kpx_autosave"},
        {L"/home/op/", L"", L"/home/op", L"_autosave"},
        {L"", L"", L"", L"_autosave"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "path \"" << c.path << "\"");
        EXPECT_EQ(PathFileName(c.path), c.fileName);
        EXPECT_EQ(PathFolder(c.path), c.folder);
        EXPECT_EQ(AutosaveFileName(c.path), c.autosave);
    }
}

TEST(ProjectFormatTest, PropertyTypeNames)
{
    struct Case {
        const wchar_t* typeName;
        PropertyCodec codec;
        // False for a type that can be read but that the writer leaves out of the file.
        bool written;
    };
    // Several type names share a codec: OLE_COLOR, long and int are all read as signed 32-bit.
    // DWORD is the one type here with a codec that is not written.
    const std::vector<Case> known = {
        {L"VARIANT_BOOL", PropertyCodec::Bool, true}, {L"OLE_COLOR", PropertyCodec::Int32, true},
        {L"LPCOLESTR", PropertyCodec::Text, true},    {L"short", PropertyCodec::Int16, true},
        {L"long", PropertyCodec::Int32, true},        {L"float", PropertyCodec::Float, true},
        {L"double", PropertyCodec::Double, true},     {L"WORD", PropertyCodec::UInt16, true},
        {L"DWORD", PropertyCodec::UInt32, false},     {L"LONGLONG", PropertyCodec::Int64, true},
        {L"ULONGLONG", PropertyCodec::UInt64, true},  {L"int", PropertyCodec::Int32, true},
        {L"UINT", PropertyCodec::UInt32, true},
    };
    for (const Case& c : known) {
        const PropertyType* type = FindPropertyType(c.typeName);
        // Ends the test on a missing type, because the next lines dereference the pointer.
        ASSERT_NE(type, nullptr) << c.typeName;
        EXPECT_EQ(type->codec, c.codec) << c.typeName;
        EXPECT_EQ(type->written, c.written) << c.typeName;
    }
    // The lookup is exact, so "Long" is unknown although "long" is known.
    for (const wchar_t* unknown : {L"VT_LPSTR", L"VT_LPWSTR", L"", L"Long", L"BSTR", L"bool"})
        EXPECT_EQ(FindPropertyType(unknown), nullptr) << unknown;
}

}  // namespace
