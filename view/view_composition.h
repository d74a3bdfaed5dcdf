#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "display/display_geometry.h"
#include "input/picture.h"
#include "input/row_sink.h"

struct Rgb {
    std::uint8_t red = 0, green = 0, blue = 0;
    bool operator==(const Rgb&) const = default;
};

// One flag a dot of the display, row by row from the top left.
using DotMask = std::array<bool, kDisplayDots>;

// The dots that show the background, under a pixel that lets it through or
// where the picture does not reach, and whether any pixel lets it through.
struct BackgroundShown {
    DotMask dots{};
    bool transparent = false;
};

// Qt's default button-face colour, which the window's views show unless a
// desktop theme changes it; the command line composes over it.
constexpr Rgb kDefaultButtonFace{239, 239, 239};

// What a picture view shows, as 32-bit pixels: blue, green, red, 0xFF in
// memory, rows without gaps.
class ViewImage {
public:
    ViewImage(Size size, Rgb background);

    Size Dimensions() const { return size_; }
    int BytesPerLine() const { return 4 * size_.width; }
    const std::uint8_t* Bits() const { return bits_.data(); }
    std::uint8_t* Bits() { return bits_.data(); }
    // Red, green and blue of one pixel.
    Rgb Pixel(int x, int y) const;

    bool operator==(const ViewImage&) const = default;

private:
    Size size_;
    std::vector<std::uint8_t> bits_;
};

// The background, then the picture at its own size at the top left, cut at
// the edges, each pixel as ComposePixel gives it.
ViewImage ComposeView(const Picture* picture, Size interior, Rgb background);

// The same view composed from a reader's rows as they come, keeping no
// picture. The reader is asked for `needs`, what a collector of the
// window's view takes, so that a decoder's edges and the refusals fall
// where they fall for that collector.
class ComposingSink final : public RowSink {
public:
    ComposingSink(Size needs, Size interior, Rgb background)
        : needs_(needs), background_(background), view_(interior, background)
    {
    }
    Size Needs() const override { return needs_; }
    // Throws PictureFault when the kept part has no pixels.
    void Begin(const RowFormat& format) override;
    bool Take(const PictureRow& row) override;
    bool TakesBytes() const override { return true; }

    // The whole picture's size; throws PictureFault if no reader began one.
    Size PictureSize() const;
    // The view; throws PictureFault if no reader began a picture.
    ViewImage Result() &&;
    BackgroundShown ShowsBackground() const;

private:
    Size needs_;
    Rgb background_;
    ViewImage view_;
    std::optional<RowFormat> format_;
    Size kept_;
    DotMask showsBackground_{};
};

// The same of a picture drawn at the top left.
BackgroundShown ShowsBackground(const Picture& picture);

// One sample over one background byte: the composition of a single channel.
inline std::uint8_t ComposeSample(std::uint32_t sample, std::uint32_t alpha, std::uint8_t background, std::uint32_t max,
                                  bool premultiplied)
{
    // In units of 1/(max * max/255) of an 8-bit step: the sample's share plus
    // the background's, then one rounding. The divisor is odd, so no exact
    // half can occur.
    const std::uint64_t scale = max / 255;  // 1 for 8-bit samples, 257 for 16-bit
    const std::uint64_t divisor = std::uint64_t(max) * scale;
    const std::uint64_t own = premultiplied ? std::uint64_t(sample) * max : std::uint64_t(sample) * alpha;
    const std::uint64_t under = std::uint64_t(background) * scale * (max - alpha);
    const std::uint64_t rounded = (2 * (own + under) + divisor) / (2 * divisor);
    return static_cast<std::uint8_t>(std::min<std::uint64_t>(rounded, 255));
}

// What a pixel (red, green, blue, alpha, each up to `max`) shows over the
// background: composed at the picture's own precision and rounded once to
// 8 bits, to the nearest. The view and the placement both compose with it;
// here so that their loops inline it.
template <typename Sample> Rgb ComposePixel(const Sample* rgba, std::uint32_t max, bool premultiplied, Rgb background)
{
    const std::uint32_t alpha = std::min<std::uint32_t>(rgba[3], max);
    // What the exact sum gives for the commonest pixels, without it.
    if (alpha == 0 && !premultiplied)
        return background;
    if (alpha == max && max == 255)
        return {static_cast<std::uint8_t>(std::min<std::uint32_t>(rgba[0], 255)),
                static_cast<std::uint8_t>(std::min<std::uint32_t>(rgba[1], 255)),
                static_cast<std::uint8_t>(std::min<std::uint32_t>(rgba[2], 255))};
    return {ComposeSample(rgba[0], alpha, background.red, max, premultiplied),
            ComposeSample(rgba[1], alpha, background.green, max, premultiplied),
            ComposeSample(rgba[2], alpha, background.blue, max, premultiplied)};
}
