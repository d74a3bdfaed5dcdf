#include "output/dot_picture.h"

#include <array>

#include "base/errors.h"
#include "output/frame_drawing.h"
#include "output/png_writer.h"

namespace {

// Dark and outlines, lit dots, and the gap between frames.
constexpr std::array<PngColour, 3> kPalette{{{0, 0, 0}, {0, 0, 255}, {128, 128, 128}}};
constexpr std::uint8_t kGap = 2;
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

std::string ContactSheetPng(const std::vector<DisplayFrame>& frames, FrameDrawing drawing, int mostFrames)
{
    if (frames.size() == 1)
        return FramePng(frames.front().image, drawing);
    if (frames.size() > std::size_t(mostFrames))
        throw VfdError("a picture of the frames draws at most " + std::to_string(mostFrames) + " of them, not "
                           + std::to_string(frames.size()),
                       ErrorKind::TooLarge);
    const FrameDrawer drawer{drawing};
    const int pitch = drawer.Height() + kGapRows;
    const int height = static_cast<int>(frames.size()) * pitch - kGapRows;
    // Drawn a row at a time as libpng asks: a sheet of many frames is never held whole.
    return EncodePalettePng(drawer.Width(), height, kPalette, [&](int y, std::uint8_t* row) {
        const int frame = y / pitch, within = y % pitch;
        if (within >= drawer.Height())
            std::fill_n(row, drawer.Width(), kGap);
        else
            drawer.Row(frames[std::size_t(frame)].image, within, row);
    });
}
