#include "view/cut.h"

#include <algorithm>
#include <climits>

#include "input/picture_fault.h"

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
    const int left = std::max(cut_.at.x, 0), top = std::max(cut_.at.y, 0);
    const int right = static_cast<int>(std::min<std::int64_t>(std::int64_t(cut_.at.x) + cut_.size.width, whole_.width));
    const int bottom
        = static_cast<int>(std::min<std::int64_t>(std::int64_t(cut_.at.y) + cut_.size.height, whole_.height));
    if (right <= left || bottom <= top)
        throw PictureFault(given_ + " leaves no pixel of the " + std::to_string(whole_.width) + " x "
                               + std::to_string(whole_.height) + " picture",
                           ErrorKind::Usage);
    kept_ = {{right - left, bottom - top}, {left, top}};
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
    const int width = std::min(row.width - kept_.at.x, kept_.size.width);
    if (width <= 0)
        return true;
    const std::size_t skip = std::size_t(4) * std::size_t(kept_.at.x);
    PictureRow inner{row.y - kept_.at.y, row.samples != nullptr ? row.samples + skip : nullptr, width,
                     row.bytes != nullptr ? row.bytes + skip : nullptr};
    return inner_.Take(inner) && row.y + 1 < kept_.at.y + kept_.size.height;
}

// Each column costs what it costs the placement, which reads the same rows.
Size TrimSink::Needs() const
{
    constexpr std::size_t kBytesPerColumn = 64;
    return {static_cast<int>(std::min<std::size_t>(limits_.decodeBudget / kBytesPerColumn, INT_MAX)), INT_MAX};
}

void TrimSink::Begin(const RowFormat& format)
{
    if (format.size.width <= 0 || format.size.height <= 0)
        throw PictureFault("the picture has no pixels");
    if (format.size.width > Needs().width)
        throw TooLargeToDecode("the picture is " + std::to_string(format.size.width) + " x "
                                   + std::to_string(format.size.height) + " pixels",
                               double(format.size.width) * 64, double(limits_.decodeBudget));
    CheckPixelRows(format.size, format.size, limits_);
    format_ = format;
}

template <typename Sample> void TrimSink::Scan(const Sample* samples, int y, int width)
{
    const std::uint32_t max = format_->bits == 16 ? 65535u : 255u;
    const bool premultiplied = format_->alpha == Picture::Alpha::Premultiplied;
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
    if (right_ < 0)
        return {format_->size, {0, 0}};
    return {{right_ - left_ + 1, bottom_ - top_ + 1}, {left_, top_}};
}

Cut Union(const Cut& a, const Cut& b)
{
    const int left = std::min(a.at.x, b.at.x), top = std::min(a.at.y, b.at.y);
    const int right = std::max(a.at.x + a.size.width, b.at.x + b.size.width);
    const int bottom = std::max(a.at.y + a.size.height, b.at.y + b.size.height);
    return {{right - left, bottom - top}, {left, top}};
}

Picture CutPicture(const Picture& picture, const Cut& cut)
{
    Picture part(cut.size.width, cut.size.height, picture.Bits(), picture.AlphaKind());
    for (int y = 0; y < cut.size.height; ++y)
        std::copy_n(picture.Row(cut.at.y + y) + std::size_t(4) * std::size_t(cut.at.x),
                    std::size_t(4) * std::size_t(cut.size.width), part.Row(y));
    return part;
}
