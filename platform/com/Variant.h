// Variant and BSTR: the values that cross every dispatch call and event.
//
// A Variant holds one value of a VARTYPE below, or refers to caller storage (VT_BYREF): an event
// handler or a method writes an out parameter with Store(), which converts the value to the
// referenced type and writes it through, so it flows back to whoever passed the reference. A
// referenced variable must outlive the call it is passed to.
//
// Conversions follow ChangeType: numbers convert with a range check (DISP_E_OVERFLOW), real
// numbers round half to even into integers, text is read and written in the "C" form whatever
// the locale, a boolean is VARIANT_TRUE (-1, all bits set in an unsigned type) or 0 (and "-1" /
// "0" as text; "True" and "False" are read too), VT_EMPTY reads as 0, "" or no object. Anything
// else throws ComError(DISP_E_TYPEMISMATCH).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/com/ComError.h"
#include "platform/com/DispatchPtr.h"

namespace com {

using VARTYPE = std::uint16_t;
inline constexpr VARTYPE VT_EMPTY = 0;
inline constexpr VARTYPE VT_I2 = 2;
inline constexpr VARTYPE VT_I4 = 3;
inline constexpr VARTYPE VT_R4 = 4;
inline constexpr VARTYPE VT_R8 = 5;
inline constexpr VARTYPE VT_DATE = 7;     // days since 30 December 1899, as a double
inline constexpr VARTYPE VT_BSTR = 8;
inline constexpr VARTYPE VT_DISPATCH = 9;
inline constexpr VARTYPE VT_BOOL = 11;
inline constexpr VARTYPE VT_VARIANT = 12;
inline constexpr VARTYPE VT_I1 = 16;
inline constexpr VARTYPE VT_UI1 = 17;
inline constexpr VARTYPE VT_UI2 = 18;
inline constexpr VARTYPE VT_UI4 = 19;
inline constexpr VARTYPE VT_I8 = 20;
inline constexpr VARTYPE VT_UI8 = 21;
inline constexpr VARTYPE VT_INT = 22;
inline constexpr VARTYPE VT_UINT = 23;
inline constexpr VARTYPE VT_LPSTR = 30;    // appear in type information only
inline constexpr VARTYPE VT_LPWSTR = 31;
inline constexpr VARTYPE VT_BYREF = 0x4000;
inline constexpr VARTYPE VT_TYPEMASK = 0x0FFF;

using VARIANT_BOOL = std::int16_t;
inline constexpr VARIANT_BOOL VARIANT_TRUE = -1;
inline constexpr VARIANT_BOOL VARIANT_FALSE = 0;

// BSTR text is UTF-16; the program's text is wide. Unpaired surrogates become U+FFFD.
using Bstr = std::u16string;
Bstr WideToBstr(std::wstring_view text);
std::wstring BstrToWide(std::u16string_view text);

class Variant {
public:
    Variant() = default;
    Variant(std::int8_t v);
    Variant(std::int16_t v);
    Variant(std::int32_t v);
    Variant(float v);
    Variant(double v);
    Variant(const wchar_t* text);
    Variant(std::wstring_view text);
    Variant(const std::wstring& text);
    Variant(Bstr text);
    Variant(DispatchPtr object);
    Variant(bool v);
    Variant(std::uint8_t v);
    Variant(std::uint16_t v);
    Variant(std::uint32_t v);
    Variant(std::int64_t v);
    Variant(std::uint64_t v);
    // Narrow text and raw pointers would silently become booleans.
    Variant(const char*) = delete;
    template <class T>
    Variant(T*) = delete;

    static Variant Int(std::int32_t v);     // VT_INT
    static Variant UInt(std::uint32_t v);   // VT_UINT
    static Variant Date(double days);       // VT_DATE

    // References to caller storage (out parameters).
    static Variant ByRef(std::int16_t* p);
    static Variant ByRef(std::int32_t* p);
    static Variant ByRef(float* p);
    static Variant ByRef(double* p);
    static Variant ByRef(Bstr* p);
    static Variant ByRef(DispatchPtr* p);
    static Variant ByRef(bool* p);
    static Variant ByRef(std::uint8_t* p);
    static Variant ByRef(std::uint16_t* p);
    static Variant ByRef(std::uint32_t* p);
    static Variant ByRef(std::int64_t* p);
    static Variant ByRef(std::uint64_t* p);
    static Variant ByRef(Variant* p);

    VARTYPE Type() const { return vt_; }              // with VT_BYREF for a reference
    VARTYPE BaseType() const { return vt_ & VT_TYPEMASK; }
    bool IsByRef() const { return (vt_ & VT_BYREF) != 0; }
    bool IsEmpty() const { return vt_ == VT_EMPTY; }

    // The value (read through a reference) converted to the type; throws ComError.
    std::int8_t ToI1() const;
    std::int16_t ToI2() const;
    std::int32_t ToI4() const;
    float ToR4() const;
    double ToR8() const;
    Bstr ToBstr() const;
    std::wstring ToWString() const;
    DispatchPtr ToDispatch() const;
    bool ToBool() const;
    std::uint8_t ToUI1() const;
    std::uint16_t ToUI2() const;
    std::uint32_t ToUI4() const;
    std::int64_t ToI8() const;
    std::uint64_t ToUI8() const;

    // A by-value copy of the value converted to the type (VT_VARIANT: the value as it is).
    Variant ChangeType(VARTYPE type) const;
    // A by-value copy of what a reference points at; a value is copied as it is.
    Variant Dereference() const;

    // Out parameters: through a reference, converts the value to the referenced type and writes
    // it to the caller's storage; on a value, replaces it. Throws ComError on a mismatch, and then
    // leaves the target as it was.
    void Store(const Variant& value);

    void Clear() { *this = Variant(); }

    // Same type and value (references compare by what they point at).
    bool operator==(const Variant& other) const;

private:
    static Variant Reference(VARTYPE base, void* target);
    template <class T>
    T ToNumber(VARTYPE to) const;
    double RealValue() const;

    VARTYPE vt_ = VT_EMPTY;
    union {
        std::int64_t i_ = 0;
        std::uint64_t u_;
        double r8_;
        float r4_;
        void* ref_;
    };
    Bstr text_;
    DispatchPtr object_;
};

}  // namespace com
