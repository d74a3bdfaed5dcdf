#include "display/preview.h"

namespace {

// `code` in UTF-8; every character here lies in U+0800..U+FFFF, three bytes.
void AppendUtf8(std::string& text, char32_t code)
{
    text += static_cast<char>(0xE0 | (code >> 12));
    text += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    text += static_cast<char>(0x80 | (code & 0x3F));
}

// The cells of both styles tile the display.
static_assert(kDisplayRows % 4 == 0 && kDisplayColumns % 2 == 0);

// Two rows a character: the upper half block, the lower, the full one, or a space.
void AppendBlock(std::string& text, bool upper, bool lower)
{
    if (!upper && !lower)
        text += ' ';
    else
        AppendUtf8(text, upper && lower ? U'\u2588' : upper ? U'\u2580' : U'\u2584');
}

// A braille cell of the dots from (row, column): dots 1, 2, 3 and 7 down its left side are bits 0, 1, 2
// and 6; dots 4, 5, 6 and 8 down its right side bits 3, 4, 5 and 7.
char32_t BrailleCell(const DisplayImage& image, int row, int column)
{
    constexpr int kBits[4][2] = {{0, 3}, {1, 4}, {2, 5}, {6, 7}};
    char32_t cell = U'\u2800';
    for (int down = 0; down < 4; ++down)
        for (int across = 0; across < 2; ++across)
            if (DotIsLit(image, row + down, column + across))
                cell |= char32_t(1) << kBits[down][across];
    return cell;
}

}  // namespace

std::uint32_t PreviewDotColour(const DisplayImage& image, int row, int column)
{
    return DotIsLit(image, row, column) ? kLitDotColour : kDarkDotColour;
}

std::string PreviewText(const DisplayImage& image, PreviewStyle style)
{
    std::string text;
    switch (style) {
    case PreviewStyle::Ascii:
        text.reserve((kDisplayColumns + 1) * kDisplayRows);
        for (int row = 1; row <= kDisplayRows; ++row) {
            for (int column = 0; column < kDisplayColumns; ++column)
                text += DotIsLit(image, row, column) ? '#' : '.';
            text += '\n';
        }
        break;
    case PreviewStyle::Blocks:
        for (int row = 1; row <= kDisplayRows; row += 2) {
            for (int column = 0; column < kDisplayColumns; ++column)
                AppendBlock(text, DotIsLit(image, row, column), DotIsLit(image, row + 1, column));
            text += '\n';
        }
        break;
    case PreviewStyle::Braille:
        for (int row = 1; row <= kDisplayRows; row += 4) {
            for (int column = 0; column < kDisplayColumns; column += 2)
                AppendUtf8(text, BrailleCell(image, row, column));
            text += '\n';
        }
        break;
    }
    return text;
}
