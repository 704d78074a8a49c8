/*
 * Converts between Windows-1251 bytes and wide text, one character at a time. ASCII passes
 * unchanged, the letters from 0xC0 are shifted by a fixed offset, and the bytes between go through
 * a table that is searched backwards for the other direction. An empty result for non-empty input
 * means failure, so callers have to compare the two.
 */
#include "opc/Cp1251.h"

#include <array>
#include <cstdint>
#include <optional>

namespace {

// Marks the one byte in the table, 0x98, that has no character.
constexpr char32_t kNone = 0;

// 0x80 to 0xBF; the Cyrillic letters above them follow Unicode in order, and ASCII below.
constexpr std::array<char32_t, 64> kUpperHalf = {
    0x0402, 0x0403, 0x201A, 0x0453, 0x201E, 0x2026, 0x2020, 0x2021,  // 80
    0x20AC, 0x2030, 0x0409, 0x2039, 0x040A, 0x040C, 0x040B, 0x040F,  // 88
    0x0452, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  // 90
    kNone,  0x2122, 0x0459, 0x203A, 0x045A, 0x045C, 0x045B, 0x045F,  // 98
    0x00A0, 0x040E, 0x045E, 0x0408, 0x00A4, 0x0490, 0x00A6, 0x00A7,  // A0
    0x0401, 0x00A9, 0x0404, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x0407,  // A8
    0x00B0, 0x00B1, 0x0406, 0x0456, 0x0491, 0x00B5, 0x00B6, 0x00B7,  // B0
    0x0451, 0x2116, 0x0454, 0x00BB, 0x0458, 0x0405, 0x0455, 0x0457,  // B8
};

constexpr unsigned kTableStart = 0x80;
constexpr unsigned kLettersStart = 0xC0;
// The offset is 0x350: byte 0xC0 becomes 0x0410 and byte 0xFF becomes 0x044F.
constexpr char32_t kLetterOffset = 0x0410 - kLettersStart;

std::optional<char32_t> ByteToChar(unsigned byte) {
    if (byte < kTableStart) return byte;
    if (byte >= kLettersStart) return byte + kLetterOffset;
    const char32_t c = kUpperHalf[byte - kTableStart];
    if (c == kNone) return std::nullopt;
    return c;
}

std::optional<unsigned char> CharToByte(char32_t c) {
    if (c < kTableStart) return static_cast<unsigned char>(c);
    if (c >= kLettersStart + kLetterOffset && c <= 0xFF + kLetterOffset)
        return static_cast<unsigned char>(c - kLetterOffset);
    // The zero character was answered as ASCII above, so it cannot match the kNone entry here.
    for (unsigned i = 0; i < kUpperHalf.size(); ++i)
        if (kUpperHalf[i] == c) return static_cast<unsigned char>(kTableStart + i);
    return std::nullopt;
}

}  // namespace

std::wstring Cp1251ToWide(std::string_view bytes) {
    std::wstring text;
    text.reserve(bytes.size());
    for (const char b : bytes) {
        const auto c = ByteToChar(static_cast<unsigned char>(b));
        if (!c) return {};
        text += static_cast<wchar_t>(*c);
    }
    return text;
}

std::string WideToCp1251(std::wstring_view text) {
    std::string bytes;
    bytes.reserve(text.size());
    for (const wchar_t c : text) {
        // Where wchar_t has 16 bits, a character outside the basic plane comes as two surrogates;
        // neither is in the table, so the whole text is refused.
        const auto b = CharToByte(static_cast<char32_t>(c));
        if (!b) return {};
        bytes += static_cast<char>(*b);
    }
    return bytes;
}
