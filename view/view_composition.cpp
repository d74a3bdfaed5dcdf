#include "view/view_composition.h"

#include <algorithm>
#include <cstring>

ViewImage::ViewImage(Size size, Rgb background) : size_(size)
{
    bits_.resize(std::size_t(4) * std::size_t(size.width) * std::size_t(size.height));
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

ViewImage ComposeView(const Picture* picture, Size interior, Rgb background)
{
    ViewImage view(interior, background);
    if (picture == nullptr)
        return view;
    const Size shown = VisiblePart({picture->Width(), picture->Height()}, interior);
    const std::uint32_t max = picture->Max();
    const bool premultiplied = picture->AlphaKind() == Picture::Alpha::Premultiplied;
    for (int y = 0; y < shown.height; ++y) {
        const std::uint16_t* in = picture->Row(y);
        std::uint8_t* out = view.Bits() + std::size_t(view.BytesPerLine()) * std::size_t(y);
        for (int x = 0; x < shown.width; ++x, in += 4, out += 4) {
            const Rgb pixel = ComposePixel(in, max, premultiplied, background);
            out[0] = pixel.blue;
            out[1] = pixel.green;
            out[2] = pixel.red;
        }
    }
    return view;
}
