/*
 * Checks the conversion between UTF-8 and wide text, including malformed input, which turns into
 * U+FFFD instead of failing.
 */
#include "platform/com/Utf8.h"

#include <gtest/gtest.h>

namespace com {
namespace {

TEST(Utf8, RoundTripAndMalformedBytes) {
    const std::wstring text = L"Компоненты QUORVEL \U0001F600";
    EXPECT_EQ(Utf8ToWide(WideToUtf8(text)), text);
    // The literal is split because \xFF followed directly by b would read as one longer hex
    // escape.
    EXPECT_EQ(Utf8ToWide("a\xFF" "b"), L"a\uFFFDb");
    EXPECT_EQ(Utf8ToWide("\xC0\xAF"), L"\uFFFD\uFFFD");   // overlong
    EXPECT_EQ(Utf8ToWide("\xE2\x82"), L"\uFFFD\uFFFD");   // cut short
}

TEST(Utf8, SurrogatesFromBstrs) {
    // The two halves combine to U+1F600: 0x10000 + (0x3D << 10) + 0x200.
    const std::wstring pair{static_cast<wchar_t>(0xD83D), static_cast<wchar_t>(0xDE00)};
    EXPECT_EQ(WideToUtf8(pair), "\xF0\x9F\x98\x80");
    bool replaced = false;
    EXPECT_EQ(WideToUtf8(std::wstring{L'a', static_cast<wchar_t>(0xD83D)}, nullptr, &replaced), "a\xEF\xBF\xBD");
    EXPECT_TRUE(replaced);
}

}  // namespace
}  // namespace com
