/*
 * Helpers for drawing that make no OpenGL calls: glyph lookup, icon conversion, line breaking and
 * line placement. They hold no state and work from their arguments and a constant table. Text is
 * measured by the caller's function, so BreakLines and LineOffset work in whatever units the
 * caller uses.
 */
#include "views/RenderRules.h"

#include <algorithm>
#include <iterator>

#include <wx/image.h>

#include "model/SignalTypes.h"

namespace render {

namespace {

struct GlyphRow {
    int output;
    ContactGlyph glyph;
};

using namespace contact_type;
// Keys must be odd, because the lookup turns every positive type into an odd number; a row with an
// even key would never be found.
constexpr GlyphRow kGlyphs[] = {
    {OUT_SIGNAL, {L"F", {0, 128, 0}, {166, 255, 166}, false}},
    {OUT_BOOL, {L"B", {128, 0, 0}, {255, 166, 166}, false}},
    {OUT_POLYSIGNAL, {L"P", {35, 150, 255}, {180, 220, 255}, false}},
    {OUT_CONTROLS, {L"C", {175, 180, 72}, {213, 216, 158}, false}},
    {OUT_ALL, {L"...", {0, 220, 0}, {232, 255, 232}, false}},
    {OUT_STRING, {L"T", {0, 0, 0}, {192, 192, 192}, false}},
    {OUT_PARRAY, {L"A", {106, 106, 255}, {223, 223, 255}, false}},
    {OUT_MANAGE, {L"i", {244, 196, 48}, {255, 250, 205}, true}},
    {OUT_PARRAY_STRING, {L"A", {57, 118, 119}, {94, 187, 186}, false}},
    {OUT_EXCEL_INTERFACE, {L"E", {181, 230, 29}, {181, 230, 160}, false}},
    {OUT_DOUBLE, {L"D", {0, 166, 0}, {192, 255, 192}, false}},
    {27, {L"S", {120, 20, 120}, {210, 120, 210}, false}},
};

constexpr unsigned char kOpaque = 255;

}  // namespace

std::optional<ContactGlyph> ContactGlyphFor(int contactType) {
    // Each output type shares its glyph with the input after it.
    const int output = contactType % 2 == 1 ? contactType : contactType - 1;
    const auto* row = std::find_if(std::begin(kGlyphs), std::end(kGlyphs),
                                   [output](const GlyphRow& r) { return r.output == output; });
    if (contactType <= 0 || row == std::end(kGlyphs)) return std::nullopt;
    return row->glyph;
}

IconPixels IconToPixelBuffer(const wxImage& image) {
    IconPixels icon;
    if (!image.IsOk()) return icon;
    icon.width = image.GetWidth();
    icon.height = image.GetHeight();
    // The cast comes first so that the product is computed as size_t, not int. A 16 by 16 icon
    // takes 1024 bytes.
    icon.pixels.resize(static_cast<std::size_t>(icon.width) * icon.height * 4);
    const bool alpha = image.HasAlpha();
    const bool mask = image.HasMask();
    auto* out = icon.pixels.data();
    // The bottom row is written first, the order in which OpenGL reads pixel rows.
    for (int row = icon.height - 1; row >= 0; --row) {
        for (int x = 0; x < icon.width; ++x) {
            const unsigned char r = image.GetRed(x, row);
            const unsigned char g = image.GetGreen(x, row);
            const unsigned char b = image.GetBlue(x, row);
            unsigned char a = alpha ? image.GetAlpha(x, row) : kOpaque;
            // The mask colour wins over the alpha channel: such a pixel becomes fully transparent.
            if (mask && r == image.GetMaskRed() && g == image.GetMaskGreen() && b == image.GetMaskBlue()) a = 0;
            *out++ = r;
            *out++ = g;
            *out++ = b;
            *out++ = a;
        }
    }
    return icon;
}

// Adds one character at a time and, once the line is too wide, breaks at its last blank, which is
// dropped. With room for four equal characters "ab cd" gives "ab" and "cd". Text past
// kMaxTextLength is cut off.
std::vector<std::wstring> BreakLines(const std::wstring& text, float scale, float maxWidth, const TextMeasure& measure) {
    std::vector<std::wstring> lines;
    std::wstring line;
    for (wchar_t c : std::wstring_view(text).substr(0, kMaxTextLength)) {
        line += c;
        if (line.size() < 2 || measure(line) * scale <= maxWidth) continue;
        const std::size_t blank = line.rfind(L' ');
        // A word without a blank is not split: the line grows past maxWidth until a blank arrives.
        if (blank == std::wstring::npos) continue;
        lines.push_back(line.substr(0, blank));
        line.erase(0, blank + 1);
    }
    if (!line.empty()) lines.push_back(line);
    return lines;
}

// Two lines get offsets 0 and 1 line height, three get -0.5, 0.5 and 1.5, so the block stays
// centred on half a line height.
float LineOffset(int index, int count, float lineHeight) {
    return (static_cast<float>(index + 1) - static_cast<float>(count) / 2) * lineHeight;
}

}  // namespace render
