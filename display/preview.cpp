#include "display/preview.h"

std::uint32_t PreviewDotColour(const DisplayImage& image, int row, int column)
{
    return DotIsLit(image, row, column) ? kLitDotColour : kDarkDotColour;
}

std::string PreviewText(const DisplayImage& image)
{
    std::string text;
    text.reserve((kDisplayColumns + 1) * kDisplayRows);
    for (int row = 1; row <= kDisplayRows; ++row) {
        for (int column = 0; column < kDisplayColumns; ++column)
            text += DotIsLit(image, row, column) ? '#' : '.';
        text += '\n';
    }
    return text;
}
