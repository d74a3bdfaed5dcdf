#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "base/choice.h"
#include "display/display_geometry.h"
#include "display/dot_packing.h"  // DotIsLit, for those who read the preview from the bytes

// Colour values with red in the low byte (0x00BBGGRR).
constexpr std::uint32_t kLitDotColour = 0x00FF0000;
constexpr std::uint32_t kDarkDotColour = 0x00000000;

// Row 1..16, column 0..139, coloured from the encoded bytes.
std::uint32_t PreviewDotColour(const DisplayImage& image, int row, int column);

// How the text preview draws the dots: a character a dot ('#' lit, '.' dark), 140 x 16; a half
// block a dot (U+2580 upper, U+2584 lower, U+2588 both, or a space), 140 x 8; a braille cell of
// 2 x 4 dots, 70 x 4, which fits a terminal of 80 columns.
enum class PreviewStyle { Ascii, Blocks, Braille };

// The styles by their words; the first is the default.
inline constexpr std::array kPreviewStyles{
    Choice<PreviewStyle>{"ascii", PreviewStyle::Ascii},
    Choice<PreviewStyle>{"blocks", PreviewStyle::Blocks},
    Choice<PreviewStyle>{"braille", PreviewStyle::Braille},
};

// The display as lines of text in `style`, in UTF-8, each ending in a line feed, drawn from the
// encoded bytes.
std::string PreviewText(const DisplayImage& image, PreviewStyle style = PreviewStyle::Ascii);
