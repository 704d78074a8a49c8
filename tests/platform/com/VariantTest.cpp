/*
 * Checks how a Variant converts its value, refers to a caller's variable and turns text into
 * UTF-16 and back. Two tables drive the conversions: one lists a source, a wanted type and the
 * expected Variant, the other the error code for conversions that must fail; each row becomes a
 * test of its own. The reference tests write through Variant::ByRef with Store and then look at
 * the plain variable. The Bstr tests cover surrogate pairs and lone halves.
 */
#include "platform/com/Variant.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <limits>

#include "ErrorCode.h"

namespace com {
namespace {

struct ConversionCase {
    const char* name;
    Variant from;
    VARTYPE to;
    Variant expected;
};

// GoogleTest finds this by argument-dependent lookup and prints the case name instead of the raw
// bytes of the struct.
void PrintTo(const ConversionCase& c, std::ostream* os) { *os << c.name; }

class VariantConversion : public testing::TestWithParam<ConversionCase> {};

TEST_P(VariantConversion, GivesTheValueOfTheWantedType) {
    const ConversionCase& c = GetParam();
    const Variant result = c.from.ChangeType(c.to);
    EXPECT_EQ(result.Type(), c.expected.Type());
    EXPECT_TRUE(result == c.expected);
}

// Halves round to the even neighbour: 2.5 gives 2, 3.5 gives 4, -2.5 gives -2. True is -1, which
// becomes 255 in an unsigned byte. The largest UI8 text would lose digits on the way through a
// double, and 0.1f widened to double would print more than 0.1, so these rows rule out such
// detours. The lambda at the end names the tests; GoogleTest needs these names unique and free of
// spaces.
INSTANTIATE_TEST_SUITE_P(
    Table, VariantConversion,
    testing::Values(
        ConversionCase{"I4ToR8", Variant(42), VT_R8, Variant(42.0)},
        ConversionCase{"R8RoundsHalfToEvenDown", Variant(2.5), VT_I4, Variant(2)},
        ConversionCase{"R8RoundsHalfToEvenUp", Variant(3.5), VT_I4, Variant(4)},
        ConversionCase{"NegativeR8RoundsHalfToEven", Variant(-2.5), VT_I4, Variant(-2)},
        ConversionCase{"R4ToI2", Variant(1.75f), VT_I2, Variant(std::int16_t{2})},
        ConversionCase{"TextToI4", Variant(L" 123 "), VT_I4, Variant(123)},
        ConversionCase{"DecimalTextToI4", Variant(L"1.5"), VT_I4, Variant(2)},
        ConversionCase{"TextToR8UsesThePoint", Variant(L"0.25"), VT_R8, Variant(0.25)},
        ConversionCase{"ExponentTextToR8", Variant(L"-1e3"), VT_R8, Variant(-1000.0)},
        ConversionCase{"R8ToText", Variant(0.1), VT_BSTR, Variant(L"0.1")},
        ConversionCase{"R4ToTextIsShortest", Variant(0.1f), VT_BSTR, Variant(L"0.1")},
        ConversionCase{"I8ToText", Variant(std::int64_t{-9000000000}), VT_BSTR, Variant(L"-9000000000")},
        ConversionCase{"UI8TextKeepsAllDigits", Variant(L"18446744073709551615"), VT_UI8,
                       Variant(std::numeric_limits<std::uint64_t>::max())},
        ConversionCase{"TrueToI4", Variant(true), VT_I4, Variant(-1)},
        ConversionCase{"TrueToUI1", Variant(true), VT_UI1, Variant(std::uint8_t{255})},
        ConversionCase{"TrueToText", Variant(true), VT_BSTR, Variant(L"-1")},
        ConversionCase{"FalseToText", Variant(false), VT_BSTR, Variant(L"0")},
        ConversionCase{"TrueTextToBool", Variant(L"True"), VT_BOOL, Variant(true)},
        ConversionCase{"NumberTextToBool", Variant(L"0"), VT_BOOL, Variant(false)},
        ConversionCase{"NonZeroToBool", Variant(0.5), VT_BOOL, Variant(true)},
        ConversionCase{"EmptyToI4", Variant(), VT_I4, Variant(0)},
        ConversionCase{"EmptyToText", Variant(), VT_BSTR, Variant(L"")},
        ConversionCase{"UI4ToInt", Variant(std::uint32_t{7}), VT_INT, Variant::Int(7)},
        ConversionCase{"I4ToUInt", Variant(7), VT_UINT, Variant::UInt(7)},
        ConversionCase{"AnyToVariantKeepsIt", Variant(L"x"), VT_VARIANT, Variant(L"x")}),
    [](const auto& testCase) { return std::string(testCase.param.name); });

struct FailureCase {
    const char* name;
    Variant from;
    VARTYPE to;
    HRESULT code;
};

void PrintTo(const FailureCase& c, std::ostream* os) { *os << c.name; }

class VariantConversionFailure : public testing::TestWithParam<FailureCase> {};

TEST_P(VariantConversionFailure, ThrowsTheLayersError) {
    const FailureCase& c = GetParam();
    EXPECT_EQ(CodeOf([&] { c.from.ChangeType(c.to); }), c.code);
}

// Text that is not wholly a number, or a type with no conversion, is a mismatch. A number outside
// the target's range is an overflow: 40000 is above the I2 limit of 32767, and -1 does not wrap to
// 4294967295. Empty text fails here, whereas an empty Variant converts to 0.
INSTANTIATE_TEST_SUITE_P(
    Table, VariantConversionFailure,
    testing::Values(
        FailureCase{"WordToI4", Variant(L"abc"), VT_I4, DISP_E_TYPEMISMATCH},
        FailureCase{"TrailingGarbage", Variant(L"12abc"), VT_I4, DISP_E_TYPEMISMATCH},
        FailureCase{"CommaDecimal", Variant(L"1,5"), VT_R8, DISP_E_TYPEMISMATCH},
        FailureCase{"Infinity", Variant(L"inf"), VT_R8, DISP_E_TYPEMISMATCH},
        FailureCase{"EmptyText", Variant(L""), VT_I4, DISP_E_TYPEMISMATCH},
        FailureCase{"TextToDispatch", Variant(L"x"), VT_DISPATCH, DISP_E_TYPEMISMATCH},
        FailureCase{"DispatchToI4", Variant(DispatchPtr()), VT_I4, DISP_E_TYPEMISMATCH},
        FailureCase{"I4TooBigForI2", Variant(40000), VT_I2, DISP_E_OVERFLOW},
        FailureCase{"NegativeToUI4", Variant(-1), VT_UI4, DISP_E_OVERFLOW},
        FailureCase{"R8TooBigForI4", Variant(3e9), VT_I4, DISP_E_OVERFLOW},
        FailureCase{"R8TooBigForR4", Variant(1e300), VT_R4, DISP_E_OVERFLOW},
        FailureCase{"UI8TooBigForI8", Variant(std::numeric_limits<std::uint64_t>::max()), VT_I8, DISP_E_OVERFLOW},
        FailureCase{"UnknownType", Variant(1), VARTYPE{99}, DISP_E_TYPEMISMATCH}),
    [](const auto& testCase) { return std::string(testCase.param.name); });

TEST(Variant, TextConversionIgnoresTheLocale) {
    // Whatever locale the process runs in, numbers read and write with a point.
    const char* previous = std::setlocale(LC_ALL, nullptr);
    // Copied, because a later setlocale call may overwrite the string it returned.
    const std::string saved = previous ? previous : "C";
    // Takes the first of these locales that is installed; they write decimals with a comma. With
    // none installed the checks run in the current locale.
    for (const char* name : {"de_DE.UTF-8", "ru_RU.UTF-8", "fr_FR.UTF-8"}) {
        if (std::setlocale(LC_ALL, name)) break;
    }
    EXPECT_EQ(Variant(1.5).ToWString(), L"1.5");
    EXPECT_EQ(Variant(L"2.25").ToR8(), 2.25);
    // The locale belongs to the process, so it has to be put back for later tests.
    std::setlocale(LC_ALL, saved.c_str());
}

TEST(Variant, ReferencesReadAndWriteTheCallersStorage) {
    std::int32_t number = 5;
    float real = 0;
    Bstr text = u"old";
    bool flag = false;
    Variant numberRef = Variant::ByRef(&number);
    Variant realRef = Variant::ByRef(&real);
    Variant textRef = Variant::ByRef(&text);
    Variant flagRef = Variant::ByRef(&flag);

    EXPECT_EQ(numberRef.Type(), VT_BYREF | VT_I4);
    EXPECT_EQ(numberRef.ToR8(), 5.0);
    // Store converts to the type of the storage: text to 17, 12 to text, and -1 to true.
    numberRef.Store(Variant(L"17"));
    realRef.Store(Variant(2.5));
    textRef.Store(Variant(12));
    flagRef.Store(Variant(-1));

    EXPECT_EQ(number, 17);
    EXPECT_EQ(real, 2.5f);
    EXPECT_EQ(text, u"12");
    EXPECT_TRUE(flag);
    // A copy of a reference still refers to the same storage.
    Variant copy = numberRef;
    copy.Store(Variant(3));
    EXPECT_EQ(number, 3);
}

TEST(Variant, FailedStoreLeavesTheTargetAlone) {
    std::int16_t small = 7;
    Variant ref = Variant::ByRef(&small);
    // 100000 does not fit 16 bits and the text is no number; both must fail before the target is
    // touched.
    EXPECT_THROW(ref.Store(Variant(100000)), ComError);
    EXPECT_THROW(ref.Store(Variant(L"seven")), ComError);
    EXPECT_EQ(small, 7);
}

TEST(Variant, StoreOnAValueReplacesIt) {
    Variant value(1);
    // Not a reference, so the value changes its type instead of the text being converted to I4.
    value.Store(Variant(L"x"));
    EXPECT_EQ(value.Type(), VT_BSTR);
    EXPECT_EQ(value.ToWString(), L"x");
}

TEST(Variant, VariantReferenceTakesAnyValue) {
    Variant target;
    Variant ref = Variant::ByRef(&target);
    // A reference to a Variant sets no type, so the float stays VT_R4 in target.
    ref.Store(Variant(2.5f));
    EXPECT_EQ(target.Type(), VT_R4);
    EXPECT_EQ(ref.Dereference().ToR4(), 2.5f);
}

TEST(Variant, NullReferenceIsRefused) {
    EXPECT_THROW(Variant::ByRef(static_cast<std::int32_t*>(nullptr)), ComError);
}

TEST(Bstr, WideTextRoundTripsThroughUtf16) {
    const std::wstring text = L"Температура \U0001F321 °C";
    const Bstr bstr = WideToBstr(text);
    // U+1F321 is one wchar_t of 32 bits but two UTF-16 units; the other characters take one unit.
    EXPECT_EQ(bstr.size(), text.size() + 1);   // one surrogate pair
    EXPECT_EQ(BstrToWide(bstr), text);
    EXPECT_EQ(Variant(text).ToBstr(), bstr);
}

TEST(Bstr, UnpairedSurrogatesBecomeReplacementCharacters) {
    // 0xD800 is followed by b rather than a low half, and 0xDC00 has no high half before it.
    const Bstr broken{u'a', char16_t(0xD800), u'b', char16_t(0xDC00)};
    EXPECT_EQ(BstrToWide(broken), L"a\uFFFDb\uFFFD");
}

}  // namespace
}  // namespace com
