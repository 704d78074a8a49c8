/*
 * Compares the two conversions with the system's iconv for each single byte, then with literal
 * strings, then with text that has no form on the other side. A byte that iconv can map must also
 * survive the way back. Failed conversions give an empty string, the same result as empty input,
 * so callers cannot tell the two apart by the result alone.
 */
#include <gtest/gtest.h>
#include <iconv.h>

#include <cerrno>
#include <string>

#include "opc/Cp1251.h"

namespace {

// The system's own converter for the code page, as an independent reading of its published table.
std::wstring SystemCp1251ToWide(const std::string& bytes, bool& valid) {
    iconv_t cd = iconv_open("WCHAR_T", "CP1251");
    EXPECT_NE(cd, reinterpret_cast<iconv_t>(-1));
    std::string in = bytes;
    // One character per byte is enough for a single-byte code page; the extra one keeps the buffer
    // from being empty.
    std::wstring out(bytes.size() + 1, L'\0');
    char* inPtr = in.data();
    std::size_t inLeft = in.size();
    char* outPtr = reinterpret_cast<char*>(out.data());
    std::size_t outLeft = out.size() * sizeof(wchar_t);
    valid = iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft) != static_cast<std::size_t>(-1);
    iconv_close(cd);
    // iconv counts bytes left over, not characters. With a four-byte wchar_t, one input byte
    // leaves 4 of 8 bytes, so the length becomes 2 - 1 = 1.
    out.resize(out.size() - outLeft / sizeof(wchar_t));
    return valid ? out : std::wstring();
}

TEST(Cp1251, EveryByteAgreesWithTheSystemCodePageBothWays) {
    int mapped = 0;
    for (int b = 0; b < 256; ++b) {
        // Built by count, so byte 0 gives a string of length one and not an empty one.
        const std::string byte(1, static_cast<char>(b));
        bool valid = false;
        const std::wstring expected = SystemCp1251ToWide(byte, valid);
        const std::wstring wide = Cp1251ToWide(byte);
        EXPECT_EQ(wide, expected) << "byte " << b;
        if (!valid) continue;
        ++mapped;
        EXPECT_EQ(WideToCp1251(wide), byte) << "byte " << b;
    }
    // One byte, 0x98, has no character in the code page.
    EXPECT_EQ(mapped, 255);
}

TEST(Cp1251, NamedCases) {
    const struct {
        std::wstring wide;
        std::string bytes;
    } cases[] = {
        {L"\u0422\u0435\u0441\u0442", "\xD2\xE5\xF1\xF2"},   // Тест
        {L"\u0401\u0451", "\xA8\xB8"},                      // Ё ё
        {L"\u2116", "\xB9"},                                // №
        {L"\u20AC", "\x88"},                                // €
        {L"Tag.\u0426\u0435\u0445 1", "Tag.\xD6\xE5\xF5 1"},
        {L"", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(WideToCp1251(c.wide), c.bytes);
        EXPECT_EQ(Cp1251ToWide(c.bytes), c.wide);
    }
}

TEST(Cp1251, TextWithoutAFormGivesNothingRatherThanPart) {
    // The literal is split because a hex escape would otherwise take the following c and d as
    // further digits.
    EXPECT_EQ(Cp1251ToWide("ab\x98" "cd"), L"");
    EXPECT_EQ(WideToCp1251(L"ab\u4E2Dcd"), "");
    EXPECT_EQ(WideToCp1251(L"\u0422\U0001F600"), "");
}

}  // namespace
