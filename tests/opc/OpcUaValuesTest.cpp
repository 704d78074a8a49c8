// What values become on their way from a node to a component and back; no server needed.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "opc/OpcUaClient.h"
#include "opc/OpcUaValues.h"

namespace {

using com::Variant;

// Each row gives a variant, the node's type and the value to be written, and no value means that
// the write is refused. Fractions are cut towards zero before the range is checked: -0.9 becomes 0
// and fits UInt16, while 256.0 is one too many for Byte. 1.8e19 is beyond Int64 but below the
// UInt64 limit of about 1.84e19, and 2e19 is above both. Text is not parsed into numbers, and
// numbers are not printed into text.
TEST(OpcUaValues, WritesAreCheckedAgainstTheNodesRange) {
    // NaN is refused even for Double, which could hold it.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const struct {
        // A date becomes 100-nanosecond ticks since 1601. Date 0 is 30 December 1899, 109205 days
        // after that start, and a day has 864000000000 ticks. Dates and plain numbers do not stand
        // in for each other in either direction.
        Variant given;
        UaType target;
        std::optional<UaValue> written;
    } cases[] = {
        {Variant(3.7), UaType::Int16, UaValue::Signed(UaType::Int16, 3)},
        {Variant(-3.7), UaType::Int16, UaValue::Signed(UaType::Int16, -3)},
        {Variant(std::int32_t{70000}), UaType::Int16, std::nullopt},
        {Variant(std::int32_t{-1}), UaType::UInt32, std::nullopt},
        {Variant(std::int32_t{-1}), UaType::UInt64, std::nullopt},
        {Variant(std::int32_t{-1}), UaType::Int64, UaValue::Signed(UaType::Int64, -1)},
        {Variant(std::int32_t{255}), UaType::Byte, UaValue::Unsigned(UaType::Byte, 255)},
        {Variant(256.0), UaType::Byte, std::nullopt},
        {Variant(-0.9), UaType::UInt16, UaValue::Unsigned(UaType::UInt16, 0)},
        {Variant(nan), UaType::Int32, std::nullopt},
        {Variant(nan), UaType::Double, std::nullopt},
        {Variant(1e300), UaType::Float, std::nullopt},
        {Variant(9.3e18), UaType::Int64, std::nullopt},
        {Variant(1.8e19), UaType::UInt64, UaValue::Unsigned(UaType::UInt64, 18000000000000000000ULL)},
        {Variant(2e19), UaType::UInt64, std::nullopt},
        {Variant(2.5f), UaType::Double, UaValue::Real(UaType::Double, 2.5)},
        {Variant(std::int32_t{7}), UaType::Float, UaValue::Real(UaType::Float, 7)},
        {Variant(0.0), UaType::Boolean, UaValue::Signed(UaType::Boolean, 0)},
        {Variant(std::int32_t{-5}), UaType::Boolean, UaValue::Signed(UaType::Boolean, 1)},
        {Variant(L"12"), UaType::Double, std::nullopt},
        {Variant(3.0), UaType::String, std::nullopt},
        {Variant(L"\u0422\u0435\u0441\u0442"), UaType::String, UaValue::Text("\xD0\xA2\xD0\xB5\xD1\x81\xD1\x82")},
        {Variant(true), UaType::Boolean, std::nullopt},
        {Variant::Date(0), UaType::DateTime, UaValue::Signed(UaType::DateTime, 109205LL * 864000000000LL)},
        {Variant::Date(1.0), UaType::Double, std::nullopt},
        {Variant(1.0), UaType::DateTime, std::nullopt},
    };
    for (const auto& c : cases) {
        // Declared inside the loop so that a reason left by a refused row cannot leak into the
        // next one.
        std::wstring whyNot;
        const auto written = VariantToUa(c.given, c.target, whyNot);
        EXPECT_EQ(written, c.written) << "VARTYPE " << c.given.Type() << " to type " << static_cast<int>(c.target);
        // The reason is filled in exactly when nothing is written, so a caller can rely on either
        // sign.
        EXPECT_EQ(whyNot.empty(), written.has_value());
    }
}

// The way back keeps the node's width and signedness: a Byte of 200 arrives as an unsigned 8-bit
// variant, not as a wider integer.
TEST(OpcUaValues, EveryAcceptedTypeHasItsVariant) {
    const struct {
        UaValue value;
        Variant expected;
    } cases[] = {
        {UaValue::Signed(UaType::Boolean, 1), Variant(true)},
        {UaValue::Signed(UaType::Boolean, 0), Variant(false)},
        {UaValue::Signed(UaType::SByte, -5), Variant(std::int8_t{-5})},
        {UaValue::Unsigned(UaType::Byte, 200), Variant(std::uint8_t{200})},
        {UaValue::Signed(UaType::Int16, -300), Variant(std::int16_t{-300})},
        {UaValue::Unsigned(UaType::UInt16, 60000), Variant(std::uint16_t{60000})},
        {UaValue::Signed(UaType::Int32, -70000), Variant(std::int32_t{-70000})},
        {UaValue::Unsigned(UaType::UInt32, 4000000000u), Variant(std::uint32_t{4000000000u})},
        {UaValue::Signed(UaType::Int64, -5000000000LL), Variant(std::int64_t{-5000000000LL})},
        {UaValue::Unsigned(UaType::UInt64, 10000000000ULL), Variant(std::uint64_t{10000000000ULL})},
        {UaValue::Real(UaType::Float, 1.5), Variant(1.5f)},
        {UaValue::Real(UaType::Double, -2.25), Variant(-2.25)},
        {UaValue::Text("\xE2\x84\x96 1"), Variant(L"\u2116 1")},
        {UaValue::Signed(UaType::DateTime, (109205LL + 2) * 864000000000LL), Variant::Date(2.0)},
    };
    for (const auto& c : cases) {
        // Starts out false so that the conversion itself has to set it; the loop for unsupported
        // types below starts from true for the same reason.
        bool known = false;
        const Variant v = UaToVariant(c.value, known);
        EXPECT_TRUE(known);
        EXPECT_EQ(v, c.expected) << "type " << static_cast<int>(c.value.type);
    }
    // A true variant is stored as -1, all bits set, so components that read it as a number see -1
    // and not 1.
    EXPECT_EQ(Variant(true).ToI2(), -1);
    // Types without a variant give an empty one together with known = false, which tells them
    // apart from a real value.
    for (const UaType other : {UaType::None, UaType::Other}) {
        bool known = true;
        EXPECT_TRUE(UaToVariant(UaValue::Of(other), known).IsEmpty());
        EXPECT_FALSE(known);
    }
}

TEST(OpcUaValues, DebugTextOfAValue) {
    EXPECT_EQ(UaValueText(UaValue::Signed(UaType::Boolean, 1)), L"true");
    EXPECT_EQ(UaValueText(UaValue::Signed(UaType::Int16, -3)), L"-3");
    EXPECT_EQ(UaValueText(UaValue::Unsigned(UaType::UInt64, 18000000000000000000ULL)), L"18000000000000000000");
    EXPECT_EQ(UaValueText(UaValue::Real(UaType::Double, 2.5)), L"2.500000");
    // The two UTF-8 bytes D0 A2 are one character, U+0422, so the text is decoded and not widened
    // byte by byte.
    EXPECT_EQ(UaValueText(UaValue::Text("\xD0\xA2")), L"\u0422");
    EXPECT_EQ(UaValueText(UaValue::Of(UaType::Other)), L"");
}

// An empty element between two dots is kept, but one after the last dot is dropped: "A..B" has
// three elements and "A." has one. The name with U+4E2D gives no path at all, not even its plain
// "T" element.
TEST(OpcUaTag, BrowsePathSplitsAtDots) {
    const struct {
        std::wstring name;
        std::vector<std::wstring> path;
    } cases[] = {
        {L"A.B.C", {L"A", L"B", L"C"}},
        {L"A..B", {L"A", L"", L"B"}},
        {L"A.", {L"A"}},
        {L"\u0426\u0435\u0445.T", {L"\u0426\u0435\u0445", L"T"}},
        {L"\u4E2D.T", {}},
    };
    for (const auto& c : cases) EXPECT_EQ(OpcUaTag::SplitBrowsePath(c.name), c.path) << c.path.size();
}

}  // namespace
