// The schematic renderer's rules that need no OpenGL: the contact glyph table, the icon's pixel
// buffer and the breaking of text into lines.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "model/Records.h"

class wxImage;

namespace render {

struct Rgb {
    unsigned char r = 0, g = 0, b = 0;
    bool operator==(const Rgb&) const = default;
};

struct ContactGlyph {
    const wchar_t* letter;
    Rgb dark;
    Rgb light;
    bool diamond;   // the manage types; the others are disks
};
// None for types without a glyph.
std::optional<ContactGlyph> ContactGlyphFor(int contactType);

// Always width * height * 4 bytes of red, green, blue and alpha, rows from the bottom up, as
// glDrawPixels reads them; alpha 255 where the image has neither alpha nor mask.
IconPixels IconToPixelBuffer(const wxImage& image);

// Longest text drawn; the rest is cut off.
inline constexpr std::size_t kMaxTextLength = 254;
// The unscaled width of a text in the font.
using TextMeasure = std::function<float(const std::wstring&)>;
// Lines of at most maxWidth once scaled, broken at the last blank before the overflow; a line
// without a blank stays whole however long it is.
std::vector<std::wstring> BreakLines(const std::wstring& text, float scale, float maxWidth, const TextMeasure& measure);
// How far the baseline of the line at index (0 first) lies below the text's origin: line n of
// N, counted from 1, by (n - N / 2) line heights, which centres the lines on the origin.
float LineOffset(int index, int count, float lineHeight);

}  // namespace render
