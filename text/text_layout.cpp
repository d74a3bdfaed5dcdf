/*
 * Turns lines of characters into lit dots, for the display itself or for a bitmap as wide as the
 * text. Both entry points share Draw, which places the pen, clips, and hands each lit dot to a
 * callback that knows how its own bitmap is indexed. The wide layout measures its lines
 * beforehand, since it needs the width to size the bitmap and to align within it.
 */
#include "text/text_layout.h"

#include <algorithm>

#include "base/errors.h"
#include "text/utf8.h"

namespace {

// C++ division drops the fraction toward zero, so one is taken off when there is a remainder and
// the signs differ: -3 / 2 gives -1, and this gives -2.
int FloorDiv(long long a, int b) { return static_cast<int>(a / b - (a % b != 0 && (a < 0) != (b < 0))); }

const Glyph& GlyphOf(const FontFace& font, char32_t code)
{
    const Glyph* glyph = font.Find(code);
    if (glyph == nullptr)
        throw VfdError("the font " + font.name + " has no glyph for " + CharacterName(code), ErrorKind::Unsupported);
    return *glyph;
}

// A line's pen advances, with kerning between each pair when asked.
long long LineWidth(const FontFace& font, const std::u32string& line, bool kerning)
{
    long long width = 0;
    // Sums advances, not ink, so a glyph's ink may reach outside the width; Draw clips it dot by
    // dot.
    for (std::size_t i = 0; i < line.size(); ++i)
        width += GlyphOf(font, line[i]).advance + (kerning && i > 0 ? font.Kerning(line[i - 1], line[i]) : 0);
    return width;
}

}  // namespace

bool InkInLineBox(const FontFace& font, const Glyph& glyph, int column, int boxRow)
{
    // With an ascent of 12 and a glyph top of 9 the bitmap starts on box row 3, so box row 5 reads
    // bitmap row 2.
    const int row = boxRow - (font.ascent - glyph.top);
    return boxRow >= 0 && boxRow < font.lineHeight && column >= 0 && column < glyph.width && row >= 0
        && row < glyph.rows && glyph.ink[std::size_t(row) * std::size_t(glyph.width) + std::size_t(column)] != 0;
}

namespace {

// The lines drawn on rows `columns` wide; `lit` takes each dot inside them.
template <typename Lit>
std::vector<int> Draw(const FontFace& font, const std::vector<std::u32string>& lines, const TextStyle& style,
                      int columns, Lit lit)
{
    const long long height = static_cast<long long>(lines.size()) * font.lineHeight;
    // The callbacks index their bitmaps by row without a check; this bound keeps every box row on
    // the display.
    if (height > kDisplayRows)
        throw VfdError("the text is " + std::to_string(height) + " rows high (" + std::to_string(lines.size())
                           + (lines.size() == 1 ? " line" : " lines") + " of " + std::to_string(font.lineHeight)
                           + "), and the display has " + std::to_string(kDisplayRows),
                       ErrorKind::Usage);
    std::vector<int> widths;
    // An odd spare row goes below the block: 13 rows on 16 leave 1 above and 2 below.
    const int top = FloorDiv(kDisplayRows - height, 2);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const std::u32string& line = lines[i];
        const long long width = LineWidth(font, line, style.kerning);
        // Capped only so that the reported width fits an int; the alignment below uses the full
        // one.
        widths.push_back(static_cast<int>(std::min<long long>(width, 1LL << 30)));
        const int boxTop = top + static_cast<int>(i) * font.lineHeight;
        // A line wider than the rows starts at a negative pen unless aligned left: centred it
        // loses both ends, aligned right its beginning.
        long long pen = style.align == Align::Left ? 0
            : style.align == Align::Center         ? FloorDiv(columns - width, 2)
                                                   : columns - width;
        for (std::size_t k = 0; k < line.size(); ++k) {
            if (style.kerning && k > 0)
                pen += font.Kerning(line[k - 1], line[k]);
            const Glyph& glyph = GlyphOf(font, line[k]);
            for (int boxRow = 0; boxRow < font.lineHeight; ++boxRow)
                for (int column = 0; column < glyph.width; ++column) {
                    const long long x = pen + glyph.left + column;
                    if (x >= 0 && x < columns && InkInLineBox(font, glyph, column, boxRow))
                        lit(boxTop + boxRow, static_cast<int>(x));
                }
            pen += glyph.advance;
        }
    }
    return widths;
}

}  // namespace

LaidOutText LayOutText(const FontFace& font, const std::vector<std::u32string>& lines, const TextStyle& style)
{
    LaidOutText text;
    text.widths = Draw(font, lines, style, kDisplayColumns,
                       [&](int row, int column) { text.ink[std::size_t(row * kDisplayColumns + column)] = true; });
    return text;
}

WideText LayOutWideText(const FontFace& font, const std::vector<std::u32string>& lines, const TextStyle& style,
                        int mostColumns)
{
    // Starts at 1 so that text without any advance still gets a column.
    long long widest = 1;
    for (const std::u32string& line : lines)
        widest = std::max(widest, LineWidth(font, line, style.kerning));
    // Refused before the bitmap is allocated, and before the width is narrowed to an int.
    if (widest > mostColumns)
        throw VfdError("the text is " + std::to_string(widest) + " columns wide, and a scroll takes at most "
                           + std::to_string(mostColumns),
                       ErrorKind::TooLarge);
    WideText text{static_cast<int>(widest), std::vector<bool>(std::size_t(widest) * kDisplayRows)};
    Draw(font, lines, style, text.columns, [&](int row, int column) {
        text.ink[std::size_t(row) * std::size_t(text.columns) + std::size_t(column)] = true;
    });
    return text;
}
