/*
 * Narrows a picture to a rectangle, either one given in pixels or the bounding box of whatever
 * differs from a corner pixel. CutSink sits in front of another sink and passes it only the kept
 * pixels, renumbered from zero. TrimSink passes nothing on: it scans every row, and its box is
 * ready once the read is over, so the picture has to be read again to be cut. FramesTrim does the
 * same over composed frames, growing one box across them all.
 */
#include "view/cut.h"

#include <algorithm>
#include <climits>

#include "input/picture_fault.h"

// Columns end where the cut does or where the inner sink has enough, but rows run to the cut's
// last whatever height the inner sink needs. A 100 x 50 cut at (-20, 10), with 140 columns needed
// inside, asks for min(0 + 100, 80) = 80 columns and 60 rows.
Size CutSink::Needs() const
{
    const Size inner = inner_.Needs();
    const auto end = [](int at, int size, int most) {
        return static_cast<int>(std::clamp<std::int64_t>(std::int64_t(at) + size, 0, most));
    };
    // The inner sink's own columns count from the cut's left edge.
    const std::int64_t columns = std::int64_t(std::max(cut_.at.x, 0)) + std::min(inner.width, cut_.size.width);
    // At least a pixel, so that a reader begins the picture and the cut refuses it by name.
    return {std::max(1, static_cast<int>(std::min<std::int64_t>(columns, end(cut_.at.x, cut_.size.width, INT_MAX)))),
            std::max(1, end(cut_.at.y, cut_.size.height, INT_MAX))};
}

void CutSink::Begin(const RowFormat& format)
{
    whole_ = format.size;
    // Throws when the cut misses the picture, so the inner sink never begins an empty one.
    kept_ = KeptPart(cut_, whole_, given_);
    // Every row down to the cut's last is read, however few of it are kept.
    CheckPixelRows(whole_, VisiblePart(whole_, Needs()), limits_);
    RowFormat inner = format;
    inner.size = kept_.size;
    inner_.Begin(inner);
}

bool CutSink::Take(const PictureRow& row)
{
    if (row.y < kept_.at.y)
        return true;
    if (row.y >= kept_.at.y + kept_.size.height)
        return false;
    // A row can be narrower than the picture: 80 pixels with a cut starting at 30 leave at most
    // 50, and a row ending left of the cut leaves none.
    const int width = std::min(row.width - kept_.at.x, kept_.size.width);
    if (width <= 0)
        return true;
    const std::size_t skip = std::size_t(4) * std::size_t(kept_.at.x);
    // A null pointer stays null, since the sink tells 16-bit samples from bytes by which one is
    // set.
    PictureRow inner{row.y - kept_.at.y, row.samples != nullptr ? row.samples + skip : nullptr, width,
                     row.bytes != nullptr ? row.bytes + skip : nullptr};
    // The last kept row is delivered before the answer turns false: with rows 10 to 59 kept, row
    // 59 goes in as row 49 and ends the reading.
    return inner_.Take(inner) && row.y + 1 < kept_.at.y + kept_.size.height;
}

Size TrimSink::Needs() const
{
    return {static_cast<int>(std::min<std::size_t>(limits_.decodeBudget / kPlacedBytesPerColumn, INT_MAX)), INT_MAX};
}

void TrimSink::Begin(const RowFormat& format)
{
    if (format.size.width <= 0 || format.size.height <= 0)
        throw PictureFault("the picture has no pixels");
    // A wider picture is refused, because its rows would come short and differences at the right
    // would be missed.
    if (format.size.width > Needs().width)
        throw TooLargeToDecode("the picture is " + std::to_string(format.size.width) + " x "
                                   + std::to_string(format.size.height) + " pixels",
                               double(format.size.width) * kPlacedBytesPerColumn, double(limits_.decodeBudget));
    CheckPixelRows(format.size, format.size, limits_);
    // Set only after the checks, so Take and Trimmed can tell that no picture was begun.
    format_ = format;
}

template <typename Sample> void TrimSink::Scan(const Sample* samples, int y, int width)
{
    const std::uint32_t max = format_->bits == 16 ? 65535u : 255u;
    const bool premultiplied = format_->alpha == Picture::Alpha::Premultiplied;
    // Colours are compared as composed over the background, so pixels stored differently but shown
    // alike count as equal.
    if (!corner_)
        corner_ = ComposePixel(samples, max, premultiplied, background_);
    int first = -1, last = -1;
    for (int x = 0; x < width; ++x)
        if (!(ComposePixel(samples + 4 * std::size_t(x), max, premultiplied, background_) == *corner_)) {
            if (first < 0)
                first = x;
            last = x;
        }
    if (first < 0)
        return;
    left_ = std::min(left_, first);
    right_ = std::max(right_, last);
    top_ = std::min(top_, y);
    bottom_ = std::max(bottom_, y);
}

bool TrimSink::Take(const PictureRow& row)
{
    if (!format_)
        return false;
    if (row.samples != nullptr)
        Scan(row.samples, row.y, row.width);
    else
        Scan(row.bytes, row.y, row.width);
    return true;
}

Cut TrimSink::Trimmed() const
{
    if (!format_)
        throw PictureFault("the reader gave no picture", ErrorKind::Internal);
    // No pixel differed, so the whole picture is kept rather than an empty cut.
    if (right_ < 0)
        return {format_->size, {0, 0}};
    // The edges are inclusive: differences in columns 3 to 7 and rows 2 to 4 give 5 x 3 at (3, 2).
    return {{right_ - left_ + 1, bottom_ - top_ + 1}, {left_, top_}};
}

// Sums are taken in 64 bits, as a position plus a size can exceed an int.
Cut KeptPart(const Cut& cut, Size whole, const std::string& given)
{
    const int left = std::max(cut.at.x, 0), top = std::max(cut.at.y, 0);
    const int right = static_cast<int>(std::min<std::int64_t>(std::int64_t(cut.at.x) + cut.size.width, whole.width));
    const int bottom = static_cast<int>(std::min<std::int64_t>(std::int64_t(cut.at.y) + cut.size.height, whole.height));
    // The picture's size decides it, so it is the picture's refusal, as one it cannot convert.
    if (right <= left || bottom <= top)
        throw PictureFault(given + " leaves no pixel of the " + std::to_string(whole.width) + " x "
                               + std::to_string(whole.height) + " picture",
                           ErrorKind::Unsupported);
    return {{right - left, bottom - top}, {left, top}};
}

// Later frames are compared with the first frame's corner, and only where they changed, the rest
// having been compared already.
void FramesTrim::Add(const Picture& frame, const FramePlace& changed)
{
    const bool premultiplied = frame.AlphaKind() == Picture::Alpha::Premultiplied;
    const auto colour = [&](int x, int y) {
        return ComposePixel(frame.Row(y) + std::size_t(4) * std::size_t(x), frame.Max(), premultiplied, background_);
    };
    // The first frame's changed part is all of it.
    const FramePlace& look = changed;
    if (!area_) {
        const Size whole{frame.Width(), frame.Height()};
        area_ = crop_ ? KeptPart(*crop_, whole, given_) : Cut{whole, {0, 0}};
        corner_ = colour(area_->at.x, area_->at.y);
    }
    const int x0 = std::max(look.left, area_->at.x), y0 = std::max(look.top, area_->at.y);
    const int x1 = static_cast<int>(
        std::min<std::int64_t>(std::int64_t(look.left) + look.width, area_->at.x + area_->size.width));
    const int y1 = static_cast<int>(
        std::min<std::int64_t>(std::int64_t(look.top) + look.height, area_->at.y + area_->size.height));
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x)
            if (!(colour(x, y) == corner_)) {
                left_ = std::min(left_, x);
                right_ = std::max(right_, x);
                top_ = std::min(top_, y);
                bottom_ = std::max(bottom_, y);
            }
}

Cut FramesTrim::Trimmed() const
{
    if (!area_)
        throw PictureFault("the reader gave no frame", ErrorKind::Internal);
    if (right_ < 0)
        return *area_;
    // Already in screen coordinates, unlike a TrimSink's box behind a CutSink, which counts from
    // the cut.
    return {{right_ - left_ + 1, bottom_ - top_ + 1}, {left_, top_}};
}
