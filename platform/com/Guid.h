// Guid: class ids and instance ids. Sixteen bytes in the order of their text, which is the
// registry form "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}": 38 characters, braces, upper-case hex.
// Parse takes exactly that form (hex digits of either case); anything else is no GUID.
#pragma once

#include <array>
#include <compare>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "platform/com/ComError.h"

namespace com {

struct Guid {
    std::array<std::uint8_t, 16> bytes{};

    static constexpr std::size_t kTextLength = 38;

    // A new random GUID (libuuid).
    static Guid Create();
    static constexpr std::optional<Guid> Parse(std::wstring_view text);
    // For class ids written in code: a malformed literal does not compile when constexpr, and
    // throws ComError(CO_E_CLASSSTRING) at run time.
    static constexpr Guid FromString(std::wstring_view text);

    std::wstring ToString() const;
    constexpr bool IsNull() const { return *this == Guid{}; }

    constexpr bool operator==(const Guid&) const = default;
    constexpr auto operator<=>(const Guid&) const = default;

private:
    static constexpr int HexValue(wchar_t c);
};

// ---- inline parsing, so that class ids can be constants ----

constexpr int Guid::HexValue(wchar_t c) {
    if (c >= L'0' && c <= L'9') return c - L'0';
    if (c >= L'A' && c <= L'F') return c - L'A' + 10;
    if (c >= L'a' && c <= L'f') return c - L'a' + 10;
    return -1;
}

constexpr std::optional<Guid> Guid::Parse(std::wstring_view text) {
    if (text.size() != kTextLength || text.front() != L'{' || text.back() != L'}') return std::nullopt;
    Guid guid;
    std::size_t byte = 0;
    for (std::size_t i = 1; i + 1 < kTextLength;) {
        if (i == 9 || i == 14 || i == 19 || i == 24) {
            if (text[i] != L'-') return std::nullopt;
            ++i;
            continue;
        }
        const int high = HexValue(text[i]);
        const int low = HexValue(text[i + 1]);
        if (high < 0 || low < 0) return std::nullopt;
        guid.bytes[byte++] = static_cast<std::uint8_t>(high * 16 + low);
        i += 2;
    }
    return guid;
}

constexpr Guid Guid::FromString(std::wstring_view text) {
    const std::optional<Guid> guid = Parse(text);
    if (!guid) throw ComError(CO_E_CLASSSTRING, L"malformed class id");
    return *guid;
}

}  // namespace com

template <>
struct std::hash<com::Guid> {
    std::size_t operator()(const com::Guid& guid) const noexcept;
};
