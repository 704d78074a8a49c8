/*
 * Holds a tagged value, by value or as a reference to a caller's variable, and converts it between
 * VARTYPEs. Numeric conversions take two steps: ReadNumber turns the source into a Number, then
 * NumberTo checks the range and rounds for the target, so each source type need not know each
 * target. Conversions first dereference, then read the field that the type tag selects. ChangeType
 * and Store are built on the To... methods, so they share their rules and their errors:
 * DISP_E_TYPEMISMATCH for a value with no such reading, DISP_E_OVERFLOW for one out of range.
 */
#include "platform/com/Variant.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <string>
#include <type_traits>

#include "platform/com/Dispatch.h"

namespace com {
namespace {

// ---- UTF-16 ----

constexpr char32_t kReplacement = 0xFFFD;

bool IsHighSurrogate(char16_t c) { return c >= 0xD800 && c <= 0xDBFF; }
bool IsLowSurrogate(char16_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

// ---- numbers: one intermediate form that every numeric conversion goes through ----

struct Number {
    // Selects which of i, u and d holds the value; the other two are not to be read.
    enum Kind { Signed, Unsigned, Real } kind = Signed;
    std::int64_t i = 0;
    std::uint64_t u = 0;
    double d = 0;
    // Marks a value read from VT_BOOL, whose true is -1 and needs its own rule for unsigned
    // targets.
    bool fromBool = false;
};

// Being noreturn, this may end a function that returns a value, as in ReadNumber and ToBstr.
[[noreturn]] void Mismatch(VARTYPE from, VARTYPE to) {
    throw ComError(DISP_E_TYPEMISMATCH,
                   L"cannot convert VARTYPE " + std::to_wstring(from) + L" to " + std::to_wstring(to));
}

[[noreturn]] void Overflow(VARTYPE to) {
    throw ComError(DISP_E_OVERFLOW, L"value out of range for VARTYPE " + std::to_wstring(to));
}

std::string AsciiTrimmed(const Bstr& text) {
    std::string out;
    for (const char16_t c : text) {
        if (c >= 0x80) return {};   // nothing but ASCII is a number
        out += static_cast<char>(c);
    }
    const auto first = out.find_first_not_of(" \t\r\n");
    // Blank text comes back empty, which ParseNumber refuses; it does not count as zero.
    if (first == std::string::npos) return {};
    const auto last = out.find_last_not_of(" \t\r\n");
    out = out.substr(first, last - first + 1);
    // from_chars accepts no leading plus, so one is dropped. "+-5" keeps its plus and is therefore
    // refused instead of being read as -5.
    if (out.size() > 1 && out[0] == '+' && out[1] != '-') out.erase(0, 1);
    return out;
}

template <class T>
bool ParseWhole(const std::string& text, T& value) {
    const char* end = text.data() + text.size();
    const auto result = std::from_chars(text.data(), end, value);
    // Trailing characters make the parse fail: "12abc" is not 12.
    return result.ec == std::errc() && result.ptr == end;
}

Number ParseNumber(const Bstr& text, VARTYPE to) {
    const std::string ascii = AsciiTrimmed(text);
    Number n;
    if (ascii.empty()) Mismatch(VT_BSTR, to);
    // The order keeps integers exact. 18446744073709551615 does not fit the signed form but does
    // fit the unsigned one, while a double would round it. A failed attempt may leave digits in
    // n.i, which does no harm because kind then points to another field.
    if (ParseWhole(ascii, n.i)) return n;
    if (ParseWhole(ascii, n.u)) {
        n.kind = Number::Unsigned;
        return n;
    }
    // Only plain decimal forms: from_chars would also take "inf" and "nan".
    if (ascii.find_first_not_of("0123456789.eE+-") != std::string::npos) Mismatch(VT_BSTR, to);
    n.kind = Number::Real;
    // Text such as "1e999", beyond the range of a double, ends as a type mismatch.
    if (!ParseWhole(ascii, n.d) || !std::isfinite(n.d)) Mismatch(VT_BSTR, to);
    return n;
}

// Rounds half to even, as the dispatch conversions do.
double RoundHalfEven(double d) {
    // Working from the floor handles negative values too: 2.5 gives 2, 3.5 gives 4, and -2.5 has
    // floor -3, which is odd, so it gives -2. Infinities and NaN come out non-finite and are
    // caught by NumberTo.
    const double floor = std::floor(d);
    const double fraction = d - floor;
    if (fraction > 0.5) return floor + 1;
    if (fraction < 0.5) return floor;
    return std::fmod(floor, 2.0) == 0 ? floor : floor + 1;
}

template <class T>
T NumberTo(const Number& n, VARTYPE to) {
    using Limits = std::numeric_limits<T>;
    if constexpr (std::is_floating_point_v<T>) {
        const double d = n.kind == Number::Signed     ? static_cast<double>(n.i)
                         : n.kind == Number::Unsigned ? static_cast<double>(n.u)
                                                      : n.d;
        // Matters for float, where 1e39 overflows. Infinities and NaN pass through unchanged.
        if (std::isfinite(d) && std::fabs(d) > static_cast<double>(Limits::max())) Overflow(to);
        return static_cast<T>(d);
    } else {
        // True becomes all bits set, such as 255 for VT_UI1. Without this branch its -1 would be
        // refused below as negative.
        if (n.fromBool && !Limits::is_signed) return n.i ? Limits::max() : 0;
        switch (n.kind) {
        case Number::Signed:
            // The sign is tested before the cast to unsigned, where -1 would turn into a huge
            // value.
            if (Limits::is_signed ? (n.i < static_cast<std::int64_t>(Limits::min()) ||
                                     n.i > static_cast<std::int64_t>(Limits::max()))
                                  : (n.i < 0 || static_cast<std::uint64_t>(n.i) > Limits::max()))
                Overflow(to);
            return static_cast<T>(n.i);
        case Number::Unsigned:
            if (n.u > static_cast<std::uint64_t>(Limits::max())) Overflow(to);
            return static_cast<T>(n.u);
        case Number::Real: {
            const double r = RoundHalfEven(n.d);
            // 2^digits is exact in a double; the largest value is one below it.
            const double limit = std::ldexp(1.0, Limits::digits);
            const double lowest = Limits::is_signed ? -limit : 0.0;
            // For a 32-bit signed target the limit is 2147483648: 2147483647.4 rounds down and
            // fits, 2147483647.5 rounds up to the limit and overflows. The test comes after
            // rounding, so -0.5 becomes 0 and is accepted by unsigned types. It must also precede
            // the cast, which is undefined for values out of range.
            if (!std::isfinite(r) || r < lowest || r >= limit) Overflow(to);
            return static_cast<T>(r);
        }
        }
        return T{};
    }
}

template <class T>
Bstr FormatNumber(T value) {
    char buffer[64];
    // Writes the shortest text that reads back as the same value, whatever the locale. 100000.0
    // becomes "1e+05", so ParseNumber has to keep accepting an exponent with a plus.
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return Bstr(buffer, result.ptr);
}

// The word must be given in lower case, since only the text is folded, and only its ASCII letters.
bool EqualsIgnoringCase(const Bstr& text, std::u16string_view word) {
    if (text.size() != word.size()) return false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        char16_t c = text[i];
        if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c - u'A' + u'a');
        if (c != word[i]) return false;
    }
    return true;
}

}  // namespace

Bstr WideToBstr(std::wstring_view text) {
    Bstr out;
    out.reserve(text.size());
    for (const wchar_t wc : text) {
        auto c = static_cast<std::uint32_t>(wc);
        // Neither surrogates nor values past U+10FFFF can be encoded as a UTF-16 character.
        if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) c = kReplacement;
        if (c < 0x10000) {
            out += static_cast<char16_t>(c);
        } else {
            c -= 0x10000;
            // U+1F600 leaves 0xF600 after the subtraction; its upper ten bits give D83D and its
            // lower ten DE00.
            out += static_cast<char16_t>(0xD800 + (c >> 10));
            out += static_cast<char16_t>(0xDC00 + (c & 0x3FF));
        }
    }
    return out;
}

std::wstring BstrToWide(std::u16string_view text) {
    std::wstring out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char16_t c = text[i];
        // The length is tested before the next unit is read, so a high surrogate at the end of the
        // text counts as unpaired and becomes U+FFFD.
        if (IsHighSurrogate(c) && i + 1 < text.size() && IsLowSurrogate(text[i + 1])) {
            out += static_cast<wchar_t>(0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00));
            ++i;
        } else if (IsHighSurrogate(c) || IsLowSurrogate(c)) {
            out += static_cast<wchar_t>(kReplacement);
        } else {
            out += static_cast<wchar_t>(c);
        }
    }
    return out;
}

// ---- construction ----

Variant::Variant(std::int8_t v) : vt_(VT_I1), i_(v) {}
Variant::Variant(std::int16_t v) : vt_(VT_I2), i_(v) {}
Variant::Variant(std::int32_t v) : vt_(VT_I4), i_(v) {}
Variant::Variant(float v) : vt_(VT_R4), r4_(v) {}
Variant::Variant(double v) : vt_(VT_R8), r8_(v) {}
// A null pointer makes an empty VT_BSTR, not VT_EMPTY.
Variant::Variant(const wchar_t* text) : vt_(VT_BSTR), text_(WideToBstr(text ? text : L"")) {}
Variant::Variant(std::wstring_view text) : vt_(VT_BSTR), text_(WideToBstr(text)) {}
Variant::Variant(const std::wstring& text) : vt_(VT_BSTR), text_(WideToBstr(text)) {}
Variant::Variant(Bstr text) : vt_(VT_BSTR), text_(std::move(text)) {}
Variant::Variant(DispatchPtr object) : vt_(VT_DISPATCH), object_(std::move(object)) {}
// Stored as -1 or 0 in the signed field, which is why true converts to -1 in signed types.
Variant::Variant(bool v) : vt_(VT_BOOL), i_(v ? VARIANT_TRUE : VARIANT_FALSE) {}
Variant::Variant(std::uint8_t v) : vt_(VT_UI1), u_(v) {}
Variant::Variant(std::uint16_t v) : vt_(VT_UI2), u_(v) {}
Variant::Variant(std::uint32_t v) : vt_(VT_UI4), u_(v) {}
Variant::Variant(std::int64_t v) : vt_(VT_I8), i_(v) {}
Variant::Variant(std::uint64_t v) : vt_(VT_UI8), u_(v) {}

// Built as VT_I4 and then retagged: both types keep their value in the same field, and the
// constructor alone could not tell them apart.
Variant Variant::Int(std::int32_t v) {
    Variant out(v);
    out.vt_ = VT_INT;
    return out;
}

Variant Variant::UInt(std::uint32_t v) {
    Variant out(v);
    out.vt_ = VT_UINT;
    return out;
}

Variant Variant::Date(double days) {
    Variant out(days);
    out.vt_ = VT_DATE;
    return out;
}

// Keeps only the address, so the target must outlive this variant and its copies. The base type
// must match the target's real type, because Dereference and Store cast the pointer by it.
Variant Variant::Reference(VARTYPE base, void* target) {
    if (!target) throw ComError(E_POINTER, L"null reference argument");
    Variant out;
    out.vt_ = VT_BYREF | base;
    out.ref_ = target;
    return out;
}

Variant Variant::ByRef(std::int16_t* p) { return Reference(VT_I2, p); }
Variant Variant::ByRef(std::int32_t* p) { return Reference(VT_I4, p); }
Variant Variant::ByRef(float* p) { return Reference(VT_R4, p); }
Variant Variant::ByRef(double* p) { return Reference(VT_R8, p); }
Variant Variant::ByRef(Bstr* p) { return Reference(VT_BSTR, p); }
Variant Variant::ByRef(DispatchPtr* p) { return Reference(VT_DISPATCH, p); }
Variant Variant::ByRef(bool* p) { return Reference(VT_BOOL, p); }
Variant Variant::ByRef(std::uint8_t* p) { return Reference(VT_UI1, p); }
Variant Variant::ByRef(std::uint16_t* p) { return Reference(VT_UI2, p); }
Variant Variant::ByRef(std::uint32_t* p) { return Reference(VT_UI4, p); }
Variant Variant::ByRef(std::int64_t* p) { return Reference(VT_I8, p); }
Variant Variant::ByRef(std::uint64_t* p) { return Reference(VT_UI8, p); }
Variant Variant::ByRef(Variant* p) { return Reference(VT_VARIANT, p); }

// ---- references ----

Variant Variant::Dereference() const {
    // The result is always by value, so code after a Dereference need not think about VT_BYREF.
    if (!IsByRef()) return *this;
    switch (BaseType()) {
    case VT_I2: return Variant(*static_cast<std::int16_t*>(ref_));
    case VT_I4: return Variant(*static_cast<std::int32_t*>(ref_));
    case VT_R4: return Variant(*static_cast<float*>(ref_));
    case VT_R8: return Variant(*static_cast<double*>(ref_));
    case VT_BSTR: return Variant(*static_cast<Bstr*>(ref_));
    case VT_DISPATCH: return Variant(*static_cast<DispatchPtr*>(ref_));
    case VT_BOOL: return Variant(*static_cast<bool*>(ref_));
    case VT_UI1: return Variant(*static_cast<std::uint8_t*>(ref_));
    case VT_UI2: return Variant(*static_cast<std::uint16_t*>(ref_));
    case VT_UI4: return Variant(*static_cast<std::uint32_t*>(ref_));
    case VT_I8: return Variant(*static_cast<std::int64_t*>(ref_));
    case VT_UI8: return Variant(*static_cast<std::uint64_t*>(ref_));
    // Recursive because the variant referred to may itself be a reference.
    case VT_VARIANT: return static_cast<Variant*>(ref_)->Dereference();
    }
    return Variant();
}

void Variant::Store(const Variant& value) {
    // A variant that is no reference takes over the value and its type. Dereferencing first keeps
    // it from pointing into someone else's variable.
    if (!IsByRef()) {
        *this = value.Dereference();
        return;
    }
    switch (BaseType()) {
    // The conversion runs before the assignment, so when it throws the caller's variable keeps its
    // old value.
    case VT_I2: *static_cast<std::int16_t*>(ref_) = value.ToI2(); break;
    case VT_I4: *static_cast<std::int32_t*>(ref_) = value.ToI4(); break;
    case VT_R4: *static_cast<float*>(ref_) = value.ToR4(); break;
    case VT_R8: *static_cast<double*>(ref_) = value.ToR8(); break;
    case VT_BSTR: *static_cast<Bstr*>(ref_) = value.ToBstr(); break;
    case VT_DISPATCH: *static_cast<DispatchPtr*>(ref_) = value.ToDispatch(); break;
    case VT_BOOL: *static_cast<bool*>(ref_) = value.ToBool(); break;
    case VT_UI1: *static_cast<std::uint8_t*>(ref_) = value.ToUI1(); break;
    case VT_UI2: *static_cast<std::uint16_t*>(ref_) = value.ToUI2(); break;
    case VT_UI4: *static_cast<std::uint32_t*>(ref_) = value.ToUI4(); break;
    case VT_I8: *static_cast<std::int64_t*>(ref_) = value.ToI8(); break;
    case VT_UI8: *static_cast<std::uint64_t*>(ref_) = value.ToUI8(); break;
    // Replaces the target variant, type included; a target that was itself a reference is
    // overwritten, not written through.
    case VT_VARIANT: *static_cast<Variant*>(ref_) = value.Dereference(); break;
    }
}

// ---- conversions ----

namespace {

// VT_BOOL is left out although it shares the signed field, because ReadNumber and ToBstr treat it
// separately.
bool IsSigned(VARTYPE vt) { return vt == VT_I1 || vt == VT_I2 || vt == VT_I4 || vt == VT_INT || vt == VT_I8; }
bool IsUnsigned(VARTYPE vt) {
    return vt == VT_UI1 || vt == VT_UI2 || vt == VT_UI4 || vt == VT_UINT || vt == VT_UI8;
}

// The numeric reading of a by-value variant of type vt from its fields; `to` names the wanted
// type in errors.
Number ReadNumber(VARTYPE vt, VARTYPE to, std::int64_t i, std::uint64_t u, double d, const Bstr& text) {
    Number n;
    // An empty variant counts as signed zero, so it converts to 0 in numeric types and to false.
    if (vt == VT_EMPTY) return n;
    if (IsSigned(vt)) {
        n.i = i;
        return n;
    }
    if (IsUnsigned(vt)) {
        n.kind = Number::Unsigned;
        n.u = u;
        return n;
    }
    if (vt == VT_R4 || vt == VT_R8 || vt == VT_DATE) {
        n.kind = Number::Real;
        n.d = d;
        return n;
    }
    if (vt == VT_BOOL) {
        // Any nonzero field reads as exactly -1.
        n.i = i ? VARIANT_TRUE : VARIANT_FALSE;
        n.fromBool = true;
        return n;
    }
    if (vt == VT_BSTR) return ParseNumber(text, to);
    // What is left, such as VT_DISPATCH, has no numeric reading.
    Mismatch(vt, to);
}

}  // namespace

double Variant::RealValue() const {
    // The 0.0 for other types is a filler that ReadNumber does not look at.
    return vt_ == VT_R4 ? static_cast<double>(r4_) : vt_ == VT_R8 || vt_ == VT_DATE ? r8_ : 0.0;
}

template <class T>
T Variant::ToNumber(VARTYPE to) const {
    // The type tag of a reference matches none of ReadNumber's cases, so the value is fetched
    // first.
    if (IsByRef()) return Dereference().ToNumber<T>(to);
    return NumberTo<T>(ReadNumber(vt_, to, i_, u_, RealValue(), text_), to);
}

// The VARTYPE passed along only names the target in error messages; the template argument sets the
// range, so the two must be kept in step.
std::int8_t Variant::ToI1() const { return ToNumber<std::int8_t>(VT_I1); }
std::int16_t Variant::ToI2() const { return ToNumber<std::int16_t>(VT_I2); }
std::int32_t Variant::ToI4() const { return ToNumber<std::int32_t>(VT_I4); }
float Variant::ToR4() const { return ToNumber<float>(VT_R4); }
double Variant::ToR8() const { return ToNumber<double>(VT_R8); }
std::uint8_t Variant::ToUI1() const { return ToNumber<std::uint8_t>(VT_UI1); }
std::uint16_t Variant::ToUI2() const { return ToNumber<std::uint16_t>(VT_UI2); }
std::uint32_t Variant::ToUI4() const { return ToNumber<std::uint32_t>(VT_UI4); }
std::int64_t Variant::ToI8() const { return ToNumber<std::int64_t>(VT_I8); }
std::uint64_t Variant::ToUI8() const { return ToNumber<std::uint64_t>(VT_UI8); }

bool Variant::ToBool() const {
    if (IsByRef()) return Dereference().ToBool();
    if (vt_ == VT_BSTR) {
        // The words are matched without trimming. Other text must be a number: "2" is true, "0.0"
        // is false and "yes" is a type mismatch.
        if (EqualsIgnoringCase(text_, u"true")) return true;
        if (EqualsIgnoringCase(text_, u"false")) return false;
    }
    const Number n = ReadNumber(vt_, VT_BOOL, i_, u_, RealValue(), text_);
    switch (n.kind) {
    case Number::Signed: return n.i != 0;
    case Number::Unsigned: return n.u != 0;
    // Tested without rounding: 0.25 is true here although ToI4 turns it into 0.
    case Number::Real: return n.d != 0;
    }
    return false;
}

Bstr Variant::ToBstr() const {
    if (IsByRef()) return Dereference().ToBstr();
    switch (vt_) {
    case VT_EMPTY: return {};
    case VT_BSTR: return text_;
    // Formatted as a float, so 0.1f gives "0.1"; widened to double first, it would show the digits
    // of its rounding error.
    case VT_R4: return FormatNumber(r4_);
    case VT_R8:
    case VT_DATE: return FormatNumber(r8_);
    // The text is numeric, so it reads back through ToBool as the same truth value.
    case VT_BOOL: return i_ ? u"-1" : u"0";
    }
    if (IsSigned(vt_)) return FormatNumber(i_);
    if (IsUnsigned(vt_)) return FormatNumber(u_);
    Mismatch(vt_, VT_BSTR);
}

std::wstring Variant::ToWString() const { return BstrToWide(ToBstr()); }

DispatchPtr Variant::ToDispatch() const {
    if (IsByRef()) return Dereference().ToDispatch();
    if (vt_ == VT_DISPATCH) return object_;
    // Empty stands for no object and gives a null pointer; numbers and text are refused.
    if (vt_ == VT_EMPTY) return nullptr;
    Mismatch(vt_, VT_DISPATCH);
}

Variant Variant::ChangeType(VARTYPE type) const {
    switch (type) {
    case VT_EMPTY: return Variant();
    case VT_I1: return Variant(ToI1());
    case VT_I2: return Variant(ToI2());
    case VT_I4: return Variant(ToI4());
    case VT_R4: return Variant(ToR4());
    case VT_R8: return Variant(ToR8());
    // Needs Date for the tag, since a plain double would come back as VT_R8.
    case VT_DATE: return Date(ToR8());
    case VT_BSTR: return Variant(ToBstr());
    case VT_DISPATCH: return Variant(ToDispatch());
    case VT_BOOL: return Variant(ToBool());
    // Any type is accepted as it is, but a reference is resolved to its value.
    case VT_VARIANT: return Dereference();
    case VT_UI1: return Variant(ToUI1());
    case VT_UI2: return Variant(ToUI2());
    case VT_UI4: return Variant(ToUI4());
    case VT_I8: return Variant(ToI8());
    case VT_UI8: return Variant(ToUI8());
    case VT_INT: return Int(ToI4());
    case VT_UINT: return UInt(ToUI4());
    }
    // Reached for a target type not listed above. Dereferencing lets the error name the type of
    // the value instead of the reference.
    Mismatch(Dereference().Type(), type);
}

bool Variant::operator==(const Variant& other) const {
    if (IsByRef() || other.IsByRef()) return Dereference() == other.Dereference();
    // Nothing is converted: a VT_I2 of 5 differs from a VT_I4 of 5, and so does a VT_INT from a
    // VT_I4.
    if (vt_ != other.vt_) return false;
    switch (vt_) {
    case VT_EMPTY: return true;
    case VT_R4: return r4_ == other.r4_;
    case VT_R8:
    case VT_DATE: return r8_ == other.r8_;
    case VT_BSTR: return text_ == other.text_;
    // Compares identity: two objects with equal contents are still different.
    case VT_DISPATCH: return object_ == other.object_;
    }
    // VT_BOOL falls to the signed field here, along with the signed integers.
    return IsUnsigned(vt_) ? u_ == other.u_ : i_ == other.i_;
}

}  // namespace com
