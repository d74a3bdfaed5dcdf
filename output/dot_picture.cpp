#include "output/dot_picture.h"

#include <algorithm>
#include <array>

#include "base/errors.h"
#include "output/frame_drawing.h"
#include "output/png_writer.h"
#include "text/text_layout.h"

namespace {

// Dark and outlines, lit dots, the gap between frames and beside them, and the frames' numbers.
constexpr std::array<PngColour, 4> kPalette{{{0, 0, 0}, {0, 0, 255}, {128, 128, 128}, {255, 255, 255}}};
constexpr std::uint8_t kGap = 2, kNumber = 3;
constexpr int kGapRows = 8;

std::string FramePng(const DisplayImage& image, FrameDrawing drawing)
{
    const FrameDrawer drawer{drawing};
    const int width = drawer.Width(), height = drawer.Height();
    std::vector<std::uint8_t> rgb(std::size_t(3) * std::size_t(width) * std::size_t(height));
    std::vector<std::uint8_t> row(static_cast<std::size_t>(width));
    for (int y = 0; y < height; ++y) {
        drawer.Row(image, y, row.data());
        for (int x = 0; x < width; ++x) {
            const PngColour colour = kPalette[row[std::size_t(x)]];
            std::uint8_t* pixel = rgb.data() + std::size_t(3) * (std::size_t(y) * std::size_t(width) + std::size_t(x));
            pixel[0] = colour.red;
            pixel[1] = colour.green;
            pixel[2] = colour.blue;
        }
    }
    return EncodeRgbPng(width, height, rgb);
}

}  // namespace

std::string DotPicturePng(const DisplayImage& image) { return FramePng(image, FrameDrawing::Dots); }

std::string DotMatrixPng(const DisplayImage& image) { return FramePng(image, FrameDrawing::DotMatrix); }

std::string ContactSheetPng(const std::vector<DisplayFrame>& frames, FrameDrawing drawing, int mostFrames,
                            const FontFace& digits)
{
    if (frames.size() == 1)
        return FramePng(frames.front().image, drawing);
    if (frames.size() > std::size_t(mostFrames))
        throw VfdError("a picture of the frames draws at most " + std::to_string(mostFrames) + " of them, not "
                           + std::to_string(frames.size()),
                       ErrorKind::TooLarge);
    const FrameDrawer drawer{drawing};
    // Each number laid out as --text lays out a line, a pixel of its 16 rows drawn as a dot is.
    std::vector<WideText> numbers;
    int columns = 0;
    for (std::size_t f = 0; f < frames.size(); ++f) {
        const std::string number = std::to_string(f + 1);
        numbers.push_back(
            LayOutWideText(digits, {std::u32string(number.begin(), number.end())}, {Align::Left}, kDisplayColumns));
        columns = std::max(columns, numbers.back().columns);
    }
    const int scale = drawer.Height() / kDisplayRows;
    const int margin = (columns + 2) * scale;  // a column of the gap's grey each side of the widest
    const int pitch = drawer.Height() + kGapRows;
    const int width = margin + drawer.Width(), height = static_cast<int>(frames.size()) * pitch - kGapRows;
    // Drawn a row at a time as libpng asks: a sheet of many frames is never held whole.
    return EncodePalettePng(width, height, kPalette, [&](int y, std::uint8_t* row) {
        const std::size_t frame = std::size_t(y / pitch);
        const int within = y % pitch;
        std::fill_n(row, width, kGap);
        if (within >= drawer.Height())
            return;
        const WideText& number = numbers[frame];
        const int dotRow = within / scale;
        for (int x = scale; dotRow < kDisplayRows && x < margin - scale; ++x) {
            const int column = x / scale - 1;
            if (column < number.columns && number.ink[std::size_t(dotRow * number.columns + column)])
                row[x] = kNumber;
        }
        drawer.Row(frames[frame].image, within, row + margin);
    });
}
