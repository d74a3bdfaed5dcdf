/*
 * Refuses pictures too large to hold or place, and turns rows into a Picture and back.
 * PictureCollector needs Begin, then Take, then Result, which moves the picture out and so is for
 * one call. StreamPicture begins the sink itself and leaves the rows to DeliverRows, which expects
 * a sink already begun.
 */
#include "input/row_sink.h"

#include <algorithm>
#include <string>

#include "input/picture_fault.h"

namespace {

void CheckPixels(Size full, Size kept, double bytesPerPixel, std::size_t budget)
{
    // In double, since the product could overflow an int: 1000 x 500 kept pixels at 8 bytes need
    // 4,000,000.
    const double need = bytesPerPixel * double(kept.width) * double(kept.height);
    if (need > double(budget))
        throw TooLargeToDecode("the picture is " + std::to_string(full.width) + " x " + std::to_string(full.height)
                                   + " pixels",
                               need, double(budget));
}

}  // namespace

// Four 16-bit samples a pixel, as a Picture holds them.
void CheckHeldWhole(Size full, Size kept, std::size_t budget) { CheckPixels(full, kept, 8, budget); }

void CheckPixelRows(Size full, Size kept, const Limits& limits)
{
    CheckPixelRows(std::uint64_t(full.width), std::uint64_t(full.height), kept, limits);
}

void CheckPixelRows(std::uint64_t width, std::uint64_t height, Size kept, const Limits& limits)
{
    // Only the kept part counts, though the message names the full sides; a part exactly at the
    // bound passes.
    if (double(kept.width) * double(kept.height) > double(limits.placedPixels))
        throw PictureFault("the picture is " + std::to_string(width) + " x " + std::to_string(height)
                               + " pixels, more than the " + std::to_string(limits.placedPixels)
                               + " pixels a placed picture may have",
                           ErrorKind::TooLarge);
}

void PictureCollector::Begin(const RowFormat& format)
{
    const Size kept = Kept(format.size, *this);
    picture_.emplace(kept.width, kept.height, format.bits, format.alpha);
}

bool PictureCollector::Take(const PictureRow& row)
{
    // A row before Begin or outside the picture is dropped, and false stops the reader.
    if (!picture_ || row.y < 0 || row.y >= picture_->Height())
        return false;
    // A wider row is cut here, so the copy stays inside the picture's row.
    const int width = std::min(row.width, picture_->Width());
    std::copy(row.samples, row.samples + std::size_t(4) * std::size_t(width), picture_->Row(row.y));
    // False comes with the last row: at height 10, row 9 gives 10 < 10.
    return row.y + 1 < picture_->Height();
}

Picture PictureCollector::Result() &&
{
    if (!picture_)
        throw PictureFault("the reader gave no picture", ErrorKind::Internal);
    return std::move(*picture_);
}

void StreamPicture(const Picture& picture, RowSink& sink)
{
    sink.Begin({{picture.Width(), picture.Height()}, picture.Bits(), picture.AlphaKind()});
    DeliverRows(picture, sink);
}

void DeliverRows(const Picture& picture, RowSink& sink)
{
    const Size kept = Kept({picture.Width(), picture.Height()}, sink);
    for (int y = 0; y < kept.height; ++y)
        if (!sink.Take({y, picture.Row(y), kept.width}))
            return;
}
