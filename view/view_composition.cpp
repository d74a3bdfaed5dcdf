/*
 * Draws a picture at the top left of a background-filled 32-bit image and records which display
 * dots let the background through. ComposeView streams a picture into a ComposingSink, whose Begin
 * must come before Take; Result then moves the finished view out. The free ShowsBackground works
 * out the same flags from a whole picture, and both ways end in WithUncovered.
 */
#include "view/view_composition.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <utility>

#include "input/picture_fault.h"

ViewImage::ViewImage(Size size, Rgb background) : size_(size)
{
    bits_.resize(std::size_t(4) * std::size_t(size.width) * std::size_t(size.height));
    const std::uint8_t pixel[4] = {background.blue, background.green, background.red, 0xFF};
    // Copied as bytes, so the order in memory is blue, green, red, 0xFF whatever the machine's
    // byte order.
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

namespace {

template <typename Sample>
void ComposeRow(const Sample* in, int width, std::uint32_t max, bool premultiplied, Rgb background, std::uint8_t* out)
{
    // The fourth output byte is not written: it keeps the 0xFF that the ViewImage constructor put
    // there.
    for (int x = 0; x < width; ++x, in += 4, out += 4) {
        const Rgb pixel = ComposePixel(in, max, premultiplied, background);
        out[0] = pixel.blue;
        out[1] = pixel.green;
        out[2] = pixel.red;
    }
}

}  // namespace

ViewImage ComposeView(const Picture* picture, Size interior, Rgb background)
{
    if (picture == nullptr)
        return ViewImage(interior, background);
    ComposingSink sink(interior, interior, background);
    StreamPicture(*picture, sink);
    return std::move(sink).Result();
}

void ComposingSink::Begin(const RowFormat& format)
{
    kept_ = Kept(format.size, *this);
    // In the words of the picture a collector would have made.
    if (kept_.width <= 0 || kept_.height <= 0)
        throw PictureFault("the picture has no pixels (" + std::to_string(kept_.width) + " x "
                           + std::to_string(kept_.height) + ")");
    // Set only after the size check, so on a new sink a refused picture counts as never begun:
    // Take returns false, and PictureSize and Result throw.
    format_ = format;
}

bool ComposingSink::Take(const PictureRow& row)
{
    if (!format_ || row.y < 0 || row.y >= kept_.height)
        return false;
    // Kept rows below the view are accepted but not drawn, and the result still depends on the
    // kept height alone.
    if (row.y < view_.Dimensions().height) {
        const int width = std::min({row.width, kept_.width, view_.Dimensions().width});
        const std::uint32_t max = format_->bits == 16 ? 65535u : 255u;
        const bool premultiplied = format_->alpha == Picture::Alpha::Premultiplied;
        std::uint8_t* out = view_.Bits() + std::size_t(view_.BytesPerLine()) * std::size_t(row.y);
        // The flags cover only the display's dots, a smaller area than the view may have; rows
        // past it set none.
        const int shown = row.y < kDisplayRows ? std::min(width, kDisplayColumns) : 0;
        // A dot is flagged when its alpha is below the maximum. 16-bit alpha is first limited to
        // `max`, as in ComposePixel, so flags and colours agree.
        for (int x = 0; x < shown; ++x)
            showsBackground_[std::size_t(row.y * kDisplayColumns + x)]
                = (row.samples != nullptr ? std::min<std::uint32_t>(row.samples[4 * x + 3], max) : row.bytes[4 * x + 3])
                < max;
        if (row.samples != nullptr)
            ComposeRow(row.samples, width, max, premultiplied, background_, out);
        else
            ComposeRow(row.bytes, width, max, premultiplied, background_, out);
    }
    // False from the last kept row on: with 16 rows kept, row 15 gives 16 < 16.
    return row.y + 1 < kept_.height;
}

Size ComposingSink::PictureSize() const
{
    if (!format_)
        throw PictureFault("the reader gave no picture", ErrorKind::Internal);
    return format_->size;
}

ViewImage ComposingSink::Result() &&
{
    if (!format_)
        throw PictureFault("the reader gave no picture", ErrorKind::Internal);
    // The view is moved out, so the sink has no image to give a second time.
    return std::move(view_);
}

namespace {

// The dots past a picture of `size` at the top left, and whether any of `through` is set.
BackgroundShown WithUncovered(DotMask through, Size size)
{
    BackgroundShown shown{through, false};
    for (int y = 0; y < kDisplayRows; ++y)
        for (int x = 0; x < kDisplayColumns; ++x) {
            bool& dot = shown.dots[std::size_t(y * kDisplayColumns + x)];
            // Read before the uncovered dots are added: an opaque picture smaller than the display
            // marks the dots around it, yet `transparent` stays false.
            shown.transparent = shown.transparent || dot;
            dot = dot || x >= size.width || y >= size.height;
        }
    return shown;
}

}  // namespace

BackgroundShown ComposingSink::ShowsBackground() const { return WithUncovered(showsBackground_, kept_); }

BackgroundShown ShowsBackground(const Picture& picture)
{
    DotMask through{};
    // Keeps the loops within both the picture and the display.
    const Size shown = VisiblePart({picture.Width(), picture.Height()}, {kDisplayColumns, kDisplayRows});
    for (int y = 0; y < shown.height; ++y)
        for (int x = 0; x < shown.width; ++x)
            through[std::size_t(y * kDisplayColumns + x)]
                = std::min<std::uint32_t>(picture.Row(y)[4 * x + 3], picture.Max()) < picture.Max();
    return WithUncovered(through, shown);
}
