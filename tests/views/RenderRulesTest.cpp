/*
 * Checks the drawing rules that need no GL context: the glyph for a contact type, the conversion
 * of an icon to texture bytes, and the breaking and stacking of caption lines. Icons are built in
 * memory as small wxImages and checked at byte offsets. Text is measured through a function passed
 * in, so Length replaces a real font and the expected breaks can be counted by hand.
 */
#include <gtest/gtest.h>

#include <wx/image.h>

#include "model/SignalTypes.h"
#include "views/RenderRules.h"

namespace {

using namespace render;

TEST(ContactGlyphs, OutputsAndTheirInputsShareAGlyph) {
    struct Case {
        int type;
        const wchar_t* letter;
        Rgb dark;
        bool diamond;
    } cases[] = {
        {1, L"F", {0, 128, 0}, false},   {2, L"F", {0, 128, 0}, false},    {12, L"...", {0, 220, 0}, false},
        {19, L"i", {244, 196, 48}, true}, {20, L"i", {244, 196, 48}, true}, {22, L"A", {57, 118, 119}, false},
        {26, L"D", {0, 166, 0}, false},  {28, L"S", {120, 20, 120}, false},
    };
    for (const Case& c : cases) {
        const auto glyph = ContactGlyphFor(c.type);
        ASSERT_TRUE(glyph) << c.type;
        EXPECT_STREQ(glyph->letter, c.letter);
        EXPECT_EQ(glyph->dark, c.dark);
        EXPECT_EQ(glyph->diamond, c.diamond);
    }
    // Types without a glyph lie between the known ones as well as outside them, so a range check
    // would not do.
    for (int type : {0, 9, 10, 15, 16, 29, -1}) EXPECT_FALSE(ContactGlyphFor(type)) << type;
}

// The upload reads width * height * 4 bytes, whatever the source image was.
TEST(IconPixelBuffer, EveryImageBecomesFullRgbaFromTheBottomRowUp) {
    wxImage plain(3, 2);
    plain.SetRGB(0, 0, 10, 20, 30);   // top left
    plain.SetRGB(2, 1, 40, 50, 60);   // bottom right
    const IconPixels rgb = IconToPixelBuffer(plain);
    ASSERT_EQ(rgb.pixels.size(), 3u * 2 * 4);
    EXPECT_EQ(rgb.width, 3);
    EXPECT_EQ(rgb.height, 2);
    const std::vector<std::uint8_t> bottomRight{40, 50, 60, 255};
    const std::vector<std::uint8_t> topLeft{10, 20, 30, 255};
    // A row is 3 * 4 = 12 bytes and the bottom row comes first: pixel (2, 1) starts at 2 * 4 = 8,
    // and the top left pixel at 12 with its alpha at 15.
    EXPECT_EQ(std::vector<std::uint8_t>(rgb.pixels.begin() + 8, rgb.pixels.begin() + 12), bottomRight);
    EXPECT_EQ(std::vector<std::uint8_t>(rgb.pixels.begin() + 12, rgb.pixels.begin() + 16), topLeft);

    wxImage withAlpha = plain.Copy();
    withAlpha.InitAlpha();
    withAlpha.SetAlpha(0, 0, 7);
    EXPECT_EQ(IconToPixelBuffer(withAlpha).pixels[15], 7);

    wxImage masked = plain.Copy();
    masked.SetMaskColour(10, 20, 30);
    const IconPixels transparent = IconToPixelBuffer(masked);
    EXPECT_EQ(transparent.pixels[15], 0) << "the mask colour is transparent";
    // Byte 11 is the alpha of the bottom right pixel, whose colour differs from the mask, so it
    // stays opaque.
    EXPECT_EQ(transparent.pixels[11], 255);

    EXPECT_TRUE(IconToPixelBuffer(wxImage()).pixels.empty());
}

// One unit per character.
float Length(const std::wstring& text) { return float(text.size()); }

TEST(TextLines, LinesBreakAtTheLastBlankBeforeTheOverflow) {
    struct Case {
        const wchar_t* text;
        // A line may fill the width exactly: "alpha beta" measures 10 and stays whole, and the
        // blank after it is dropped at the break. At scale 0.5 all 16 characters measure 8 and
        // fit. A word without a blank is left too long, not split.
        float scale, width;
        std::vector<std::wstring> expected;
    } cases[] = {
        {L"", 1, 10, {}},
        {L"short", 1, 10, {L"short"}},
        {L"alpha beta gamma", 1, 10, {L"alpha beta", L"gamma"}},
        {L"alpha beta gamma", 0.5f, 10, {L"alpha beta gamma"}},
        {L"averyveryverylongword", 1, 5, {L"averyveryverylongword"}},
        {L"ab cd ef", 1, 2, {L"ab", L"cd", L"ef"}},
    };
    for (const Case& c : cases) EXPECT_EQ(BreakLines(c.text, c.scale, c.width, Length), c.expected) << c.text;
}

TEST(TextLines, TextIsCutAt254Characters) {
    // The width is far beyond 300 units, so only the length limit can shorten the text.
    const std::vector<std::wstring> lines = BreakLines(std::wstring(300, L'x'), 1, 1e9f, Length);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].size(), kMaxTextLength);
}

TEST(TextLines, LinesAreStackedAboutTheOrigin) {
    // One line lies at 5 and two at 0 and 10, so the offsets average half a line height in both
    // cases.
    EXPECT_FLOAT_EQ(LineOffset(0, 1, 10), 5);
    EXPECT_FLOAT_EQ(LineOffset(0, 2, 10), 0);
    EXPECT_FLOAT_EQ(LineOffset(1, 2, 10), 10);
}

}  // namespace
