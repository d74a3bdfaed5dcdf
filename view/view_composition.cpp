/*
 * Composes a picture over a plain background into a 32-bit image. ComposeView lets the ViewImage
 * constructor fill the background, then overwrites the visible pixels, taking shortcuts where the
 * result is known and calling ComposeSample for each channel otherwise. Samples come in as red,
 * green, blue, alpha and go out as blue, green, red, so the indices cross over.
 */
#include "view/view_composition.h"

#include <algorithm>
#include <cstring>

ViewImage::ViewImage(Size size, Rgb background) : size_(size)
{
    bits_.resize(std::size_t(4) * std::size_t(size.width) * std::size_t(size.height));
    // The fourth byte is set only here; ComposeView writes the other three and leaves it alone.
    const std::uint8_t pixel[4] = {background.blue, background.green, background.red, 0xFF};
    std::uint32_t word;
    std::memcpy(&word, pixel, 4);
    for (std::size_t i = 0; i < bits_.size(); i += 4)
        std::memcpy(bits_.data() + i, &word, 4);
}

Rgb ViewImage::Pixel(int x, int y) const
{
    const std::uint8_t* p = bits_.data() + std::size_t(BytesPerLine()) * std::size_t(y) + std::size_t(4) * x;
    return {p[2], p[1], p[0]};
}

std::uint8_t ComposeSample(std::uint32_t sample, std::uint32_t alpha, std::uint8_t background, std::uint32_t max,
                           bool premultiplied)
{
    // In units of 1/(max * max/255) of an 8-bit step: the sample's share plus
    // the background's, then one rounding. The divisor is odd, so no exact
    // half can occur.
    const std::uint64_t scale = max / 255;  // 1 for 8-bit samples, 257 for 16-bit
    // max must be at least 255, or scale and the divisor would be 0, and alpha must not exceed
    // max. Straight sample 200 with alpha 128 over 100 gives 25600 + 12700 = 38300, and 38300 /
    // 255 rounds to 150.
    const std::uint64_t divisor = std::uint64_t(max) * scale;
    const std::uint64_t own = premultiplied ? std::uint64_t(sample) * max : std::uint64_t(sample) * alpha;
    const std::uint64_t under = std::uint64_t(background) * scale * (max - alpha);
    const std::uint64_t rounded = (2 * (own + under) + divisor) / (2 * divisor);
    // A premultiplied sample larger than its alpha can push the sum past 255, so it is capped
    // before the cast.
    return static_cast<std::uint8_t>(std::min<std::uint64_t>(rounded, 255));
}

ViewImage ComposeView(const Picture* picture, Size interior, Rgb background)
{
    ViewImage view(interior, background);
    // No picture means the plain background, not an error.
    if (picture == nullptr)
        return view;
    const Size shown = VisiblePart({picture->Width(), picture->Height()}, interior);
    const std::uint32_t max = picture->Max();
    const bool premultiplied = picture->AlphaKind() == Picture::Alpha::Premultiplied;
    for (int y = 0; y < shown.height; ++y) {
        const std::uint16_t* in = picture->Row(y);
        std::uint8_t* out = view.Bits() + std::size_t(view.BytesPerLine()) * std::size_t(y);
        for (int x = 0; x < shown.width; ++x, in += 4, out += 4) {
            const std::uint32_t alpha = std::min<std::uint32_t>(in[3], max);
            // What the exact sum gives for the commonest pixels, without it.
            if (alpha == 0 && !premultiplied)
                continue;
            if (alpha == max && max == 255) {
                out[0] = static_cast<std::uint8_t>(std::min<std::uint16_t>(in[2], 255));
                out[1] = static_cast<std::uint8_t>(std::min<std::uint16_t>(in[1], 255));
                out[2] = static_cast<std::uint8_t>(std::min<std::uint16_t>(in[0], 255));
                continue;
            }
            out[0] = ComposeSample(in[2], alpha, background.blue, max, premultiplied);
            out[1] = ComposeSample(in[1], alpha, background.green, max, premultiplied);
            out[2] = ComposeSample(in[0], alpha, background.red, max, premultiplied);
        }
    }
    return view;
}
