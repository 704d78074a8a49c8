/*
 * Converts values between the OPC UA form and the COM variant, in both directions, and makes text
 * for the debug output. Which field of a UaValue counts depends on its type: i for signed
 * integers, Boolean and DateTime, u for unsigned integers, d for floating point, text for strings.
 * Towards the server, VariantToUa is given the node's type and passes numbers through
 * NumericValue, which hands integer types on to IntegerValue. A refused value comes back empty,
 * with the reason in whyNot. Nothing here keeps state.
 */
#include "opc/OpcUaValues.h"

#include <cmath>
#include <cstdio>
#include <limits>

#include "platform/com/Utf8.h"

namespace {

using com::Variant;

// DateTime counts steps of 100 ns: 86,400 seconds a day times 10,000,000 steps.
constexpr double kTicksPerDay = 864000000000.0;
// Days from 1601-01-01 to 1899-12-30.
constexpr double kDateEpochDays = 109205.0;

struct IntegerRange {
    double lowest;
    double highest;
};

// Empty for a type that is not an integer, which NumericValue uses as its test before calling
// IntegerValue.
std::optional<IntegerRange> RangeOf(UaType type) {
    auto range = [](auto limits) {
        return IntegerRange{static_cast<double>(limits.lowest()), static_cast<double>(limits.max())};
    };
    switch (type) {
    case UaType::SByte: return range(std::numeric_limits<std::int8_t>());
    case UaType::Byte: return range(std::numeric_limits<std::uint8_t>());
    case UaType::Int16: return range(std::numeric_limits<std::int16_t>());
    case UaType::UInt16: return range(std::numeric_limits<std::uint16_t>());
    case UaType::Int32: return range(std::numeric_limits<std::int32_t>());
    case UaType::UInt32: return range(std::numeric_limits<std::uint32_t>());
    case UaType::Int64: return range(std::numeric_limits<std::int64_t>());
    case UaType::UInt64: return range(std::numeric_limits<std::uint64_t>());
    default: return std::nullopt;
    }
}

bool IsUnsigned(UaType type) {
    return type == UaType::Byte || type == UaType::UInt16 || type == UaType::UInt32 || type == UaType::UInt64;
}

// A whole number for an integer node; numbers are cut toward zero, never wrapped. The 64-bit
// limits are not exact as doubles, so their edges are compared below 2^63 and 2^64.
std::optional<UaValue> IntegerValue(double number, UaType target, std::wstring& whyNot) {
    // Dereferenced unchecked, so the target must be an integer type.
    const IntegerRange range = *RangeOf(target);
    const double whole = std::trunc(number);
    const bool wide = target == UaType::Int64 || target == UaType::UInt64;
    // For Byte, 255.9 is cut to 255 and fits, 256 is refused, and -0.5 becomes zero and fits. The
    // highest Int64 rounds up to 2^63 as a double; accepting equality there would let 2^63 through
    // to a cast that cannot hold it.
    const bool fits = whole >= range.lowest && (wide ? whole < range.highest : whole <= range.highest);
    if (!fits) {
        whyNot = L"out of range";
        return std::nullopt;
    }
    UaValue out;
    out.type = target;
    if (IsUnsigned(target)) out.u = static_cast<std::uint64_t>(whole);
    else out.i = static_cast<std::int64_t>(whole);
    return out;
}

std::optional<UaValue> NumericValue(double number, UaType target, std::wstring& whyNot) {
    // Comes before every case: NaN differs from 0.0 and would otherwise be written to a Boolean
    // node as true.
    if (!std::isfinite(number)) {
        whyNot = L"not a finite number";
        return std::nullopt;
    }
    UaValue out;
    out.type = target;
    switch (target) {
    // Compared before any cutting, so 0.2 gives true although an integer node would get 0.
    case UaType::Boolean: out.i = number != 0.0 ? 1 : 0; return out;
    case UaType::Float:
        // A double such as 1e39 has no finite float; smaller values are only rounded to float
        // precision.
        if (std::fabs(number) > std::numeric_limits<float>::max()) {
            whyNot = L"out of range";
            return std::nullopt;
        }
        out.d = static_cast<float>(number);
        return out;
    case UaType::Double: out.d = number; return out;
    default: break;
    }
    if (RangeOf(target)) return IntegerValue(number, target, whyNot);
    whyNot = L"no conversion";
    return std::nullopt;
}

// A 32-bit integer fits every 64-bit node exactly, through its own type rather than a double.
std::optional<UaValue> FromI4(std::int32_t number, UaType target, std::wstring& whyNot) {
    // Only Int64 takes the direct way. The other types go through a double, which holds every
    // 32-bit integer exactly, so the range check still refuses -1 for UInt64.
    if (target == UaType::Int64) return UaValue::Signed(UaType::Int64, number);
    return NumericValue(number, target, whyNot);
}

}  // namespace

// Ticks worth 109206.5 days give 1.5, which is noon on 1899-12-31.
double UaDateTimeToDate(std::int64_t ticks) { return static_cast<double>(ticks) / kTicksPerDay - kDateEpochDays; }

std::optional<std::int64_t> DateToUaDateTime(double days) {
    const double ticks = std::round((days + kDateEpochDays) * kTicksPerDay);
    // Dates before 1601 come out negative and are refused. The upper limit lies just below the
    // highest Int64, about 9.22e18, so the cast cannot overflow.
    if (!std::isfinite(ticks) || ticks < 0 || ticks >= 9.2e18) return std::nullopt;
    return static_cast<std::int64_t>(ticks);
}

// Each cast narrows the wide field back to the node's own type before the variant is made. None
// and Other give an empty variant with known false, which onNodeChange turns into bad quality.
Variant UaToVariant(const UaValue& value, bool& known) {
    known = true;
    switch (value.type) {
    case UaType::Boolean: return Variant(value.i != 0);
    case UaType::SByte: return Variant(static_cast<std::int8_t>(value.i));
    case UaType::Byte: return Variant(static_cast<std::uint8_t>(value.u));
    case UaType::Int16: return Variant(static_cast<std::int16_t>(value.i));
    case UaType::UInt16: return Variant(static_cast<std::uint16_t>(value.u));
    case UaType::Int32: return Variant(static_cast<std::int32_t>(value.i));
    case UaType::UInt32: return Variant(static_cast<std::uint32_t>(value.u));
    case UaType::Int64: return Variant(value.i);
    case UaType::UInt64: return Variant(value.u);
    case UaType::Float: return Variant(static_cast<float>(value.d));
    case UaType::Double: return Variant(value.d);
    case UaType::String: return Variant(com::Utf8ToWide(value.text));
    case UaType::DateTime: return Variant::Date(UaDateTimeToDate(value.i));
    case UaType::None:
    case UaType::Other: break;
    }
    known = false;
    return Variant();
}

// The target is the node's type, and a value is not turned into a different kind: text goes only
// to String, a date only to DateTime, and numbers to neither. Each mismatch breaks out of the
// switch to the common refusal at the end, as does any variant type without a case.
std::optional<UaValue> VariantToUa(const Variant& given, UaType target, std::wstring& whyNot) {
    const Variant value = given.Dereference();
    switch (value.Type()) {
    case com::VT_I4:
        if (target == UaType::String || target == UaType::DateTime) break;
        return FromI4(value.ToI4(), target, whyNot);
    case com::VT_R4:
    case com::VT_R8:
        if (target == UaType::String || target == UaType::DateTime) break;
        return NumericValue(value.ToR8(), target, whyNot);
    case com::VT_BSTR:
        if (target != UaType::String) break;
        return UaValue::Text(com::WideToUtf8(value.ToWString()));
    case com::VT_DATE:
        if (target != UaType::DateTime) break;
        if (const auto ticks = DateToUaDateTime(value.ToR8())) return UaValue::Signed(UaType::DateTime, *ticks);
        // Tells a date that cannot be expressed in ticks from a mismatch of types.
        whyNot = L"out of range";
        return std::nullopt;
    }
    whyNot = L"no conversion";
    return std::nullopt;
}

std::wstring UaValueText(const UaValue& value) {
    wchar_t text[64];
    switch (value.type) {
    case UaType::Boolean: return value.i ? L"true" : L"false";
    case UaType::SByte:
    case UaType::Int16:
    case UaType::Int32:
    case UaType::Int64: return std::to_wstring(value.i);
    case UaType::Byte:
    case UaType::UInt16:
    case UaType::UInt32:
    case UaType::UInt64: return std::to_wstring(value.u);
    case UaType::Float:
    case UaType::Double: std::swprintf(text, 64, L"%.6f", value.d); return text;
    case UaType::String: return com::Utf8ToWide(value.text);
    // DateTime has no case above, so it gives empty text just as None and Other do.
    default: return {};
    }
}
