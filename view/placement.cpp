/*
 * Scales and places a picture on the display while its rows arrive, without holding the picture.
 * Land works out the size and position; BeginReduced turns them into one axis for x and one for y
 * and must run before Take. Take composes a row, gathers it into line_ along the row, then spreads
 * that over the cells across it into sums_. Result divides the sums into colours once the rows are
 * in. A sink serves one picture, since sums_ is not cleared in between.
 */
#include "view/placement.h"

#include <algorithm>
#include <climits>

#include "input/picture_fault.h"

namespace {

// Division that rounds down also for negative numerators.
std::int64_t FloorDiv(std::int64_t a, std::int64_t b) { return a / b - (a % b != 0 && (a < 0) != (b < 0) ? 1 : 0); }

// n / d to the nearest, a half down; never below one pixel.
int RoundHalfDown(std::int64_t n, std::int64_t d)
{
    // Adding d - 1 rather than d before dividing by 2d sends a half down: 5 / 2 gives 11 / 4 = 2,
    // while 7 / 4 gives 17 / 8 = 2.
    const std::int64_t rounded = (2 * n + d - 1) / (2 * d);
    return static_cast<int>(std::clamp<std::int64_t>(rounded, 1, INT_MAX));
}

// A dot's colour: the view's own composition, one rounding.
Rgb Compose(const std::uint16_t* in, std::uint32_t max, bool premultiplied, Rgb background)
{
    // ComposeSample subtracts alpha from max unsigned, so alpha must not exceed max.
    const std::uint32_t alpha = std::min<std::uint32_t>(in[3], max);
    if (alpha == 0 && !premultiplied)
        return background;
    // An opaque 8-bit pixel comes out of the full sum unchanged, so the sum is skipped.
    if (alpha == max && max == 255)
        return {static_cast<std::uint8_t>(std::min<std::uint16_t>(in[0], 255)),
                static_cast<std::uint8_t>(std::min<std::uint16_t>(in[1], 255)),
                static_cast<std::uint8_t>(std::min<std::uint16_t>(in[2], 255))};
    return {ComposeSample(in[0], alpha, background.red, max, premultiplied),
            ComposeSample(in[1], alpha, background.green, max, premultiplied),
            ComposeSample(in[2], alpha, background.blue, max, premultiplied)};
}

// Each column of a row costs its samples, the reader's copy and its shares.
constexpr std::size_t kBytesPerColumn = 64;

}  // namespace

Landing Land(Size picture, const Placement& placement)
{
    Landing landing;
    const bool turned = placement.rotate == 90 || placement.rotate == 270;
    landing.turned = turned ? Size{picture.height, picture.width} : picture;
    const std::int64_t w = landing.turned.width, h = landing.turned.height;
    landing.size = landing.turned;
    if (placement.scale == Placement::Scale::Fit || placement.scale == Placement::Scale::Fill) {
        // s = 140 / w when that is the smaller (Fit) or the larger (Fill) of 140 / w and 16 / h.
        const bool byWidth = (kDisplayColumns * h <= kDisplayRows * w) == (placement.scale == Placement::Scale::Fit);
        // A 280 x 64 picture has 140 * 64 > 16 * 280, so Fit goes by height and gives 70 x 16,
        // while Fill goes by width and gives 140 x 32. The products are compared instead of the
        // quotients, which keeps the choice exact.
        landing.size = byWidth ? Size{kDisplayColumns, RoundHalfDown(h * kDisplayColumns, w)}
                               : Size{RoundHalfDown(w * kDisplayRows, h), kDisplayRows};
    } else if (placement.scale == Placement::Scale::Exact) {
        landing.size = placement.size;
    }
    // An offset wins over centring. With neither, an unscaled or exact picture stays at 0, 0.
    if (placement.offset) {
        landing.at = {-placement.offset->x, -placement.offset->y};
    } else if (placement.center || placement.scale == Placement::Scale::Fit
               || placement.scale == Placement::Scale::Fill) {
        // Rounding down keeps an odd overhang on one rule: a width of 143 starts at -2, where
        // plain division would give -1.
        landing.at = {static_cast<int>(FloorDiv(kDisplayColumns - std::int64_t(landing.size.width), 2)),
                      static_cast<int>(FloorDiv(kDisplayRows - std::int64_t(landing.size.height), 2))};
    }
    return landing;
}

PlacementSink::PlacementSink(const Placement& placement, Rgb background, const Limits& limits)
    : placement_(placement), background_(background), needs_{static_cast<int>(std::min<std::size_t>(
                                                                 limits.decodeBudget / kBytesPerColumn, INT_MAX)),
                                                             INT_MAX}
{
}

void PlacementSink::BeginReduced(const RowFormat& format, Size original)
{
    if (format.size.width <= 0 || format.size.height <= 0)
        throw PictureFault("the picture has no pixels");
    if (format.size.width > needs_.width)
        throw PictureFault("the picture is " + std::to_string(format.size.width) + " x "
                               + std::to_string(format.size.height) + " pixels, more than this program decodes at once",
                           ErrorKind::TooLarge);
    format_ = format;
    original_ = original;
    // The size and place come from the picture's own size; a reduced one
    // only spreads fewer pixels over the same dots.
    const Landing landing = Land(original, placement_);
    // Only the turned size is used from this second landing: it is the source length of each axis,
    // in the pixels that really arrive. The target size and place stay those of the original, so
    // rounding in the reduction cannot shift them.
    const Landing delivered = Land(format.size, placement_);
    xAxis_.emplace(delivered.turned.width, landing.size.width, landing.at.x, kDisplayColumns);
    yAxis_.emplace(delivered.turned.height, landing.size.height, landing.at.y, kDisplayRows);

    // Where a pixel (x, y) of a row goes once turned, mirrored and flipped:
    // along the display's rows or its columns, and from which end.
    const int rotate = placement_.rotate;
    alongIsX_ = rotate == 0 || rotate == 180;
    // Turned by 90, the first row becomes the rightmost column, so across is reversed; by 270 the
    // row itself runs upwards. Mirror then toggles whichever direction lies along x, and flip the
    // one along y. Rotate 90 with mirror therefore puts the first row leftmost.
    bool alongReversed = rotate == 180 || rotate == 270;
    acrossReversed_ = rotate == 180 || rotate == 90;
    (alongIsX_ ? alongReversed : acrossReversed_) ^= placement_.mirror;
    (alongIsX_ ? acrossReversed_ : alongReversed) ^= placement_.flip;

    const BoxAxis& along = alongIsX_ ? *xAxis_ : *yAxis_;
    const BoxAxis& across = alongIsX_ ? *yAxis_ : *xAxis_;
    along_.emplace(along, format.size.width, alongReversed);
    // The rows that reach a dot are the ones before the last of them.
    if (along_->Last() >= 0 && across.EndSource() > across.FirstSource())
        lastRow_ = acrossReversed_ ? across.Source() - 1 - across.FirstSource() : across.EndSource() - 1;
    line_.assign(std::size_t(3) * (alongIsX_ ? kDisplayColumns : kDisplayRows), 0);
}

bool PlacementSink::Take(const PictureRow& row)
{
    if (!format_ || row.y < 0 || row.y >= format_->size.height)
        return false;
    const BoxAxis& across = alongIsX_ ? *yAxis_ : *xAxis_;
    across_.clear();
    across.SharesOf(acrossReversed_ ? across.Source() - 1 - row.y : row.y, across_);
    // A row that reaches no dot is not composed, but later rows may still be wanted.
    if (!across_.empty()) {
        const std::uint32_t max = format_->bits == 16 ? 65535u : 255u;
        const bool premultiplied = format_->alpha == Picture::Alpha::Premultiplied;
        // A row shorter than the format announced is read only as far as it goes.
        const std::int64_t end = std::min<std::int64_t>(along_->Last() + 1, row.width);
        // These starting values leave the second loop empty when no pixel adds to a cell.
        int lowCell = INT_MAX, highCell = -1;
        for (std::int64_t x = along_->First(); x < end; ++x) {
            const Rgb colour = Compose(row.samples + 4 * x, max, premultiplied, background_);
            for (const BoxAxis::Share* s = along_->Begin(x); s != along_->End(x); ++s) {
                std::uint64_t* cell = line_.data() + std::size_t(3) * std::size_t(s->cell);
                cell[0] += std::uint64_t(colour.red) * s->weight;
                cell[1] += std::uint64_t(colour.green) * s->weight;
                cell[2] += std::uint64_t(colour.blue) * s->weight;
                lowCell = std::min<int>(lowCell, s->cell);
                highCell = std::max<int>(highCell, s->cell);
            }
        }
        // Spreading finished cells instead of single pixels applies the across weights once a
        // cell, however many pixels fell into it.
        for (int cell = lowCell; cell <= highCell; ++cell) {
            std::uint64_t* line = line_.data() + std::size_t(3) * std::size_t(cell);
            for (const BoxAxis::Share& share : across_) {
                std::uint64_t* sum = alongIsX_ ? sums_.At(cell, share.cell) : sums_.At(share.cell, cell);
                for (int c = 0; c < 3; ++c)
                    sum[c] += line[c] * share.weight;
            }
            // line_ must be all zero again for the next row; only the touched range needs
            // clearing.
            line[0] = line[1] = line[2] = 0;
        }
    }
    // False tells the reader to stop, which relies on rows coming in rising order.
    return row.y < lastRow_;
}

std::optional<Size> PlacementSink::LeastSize(Size full) const
{
    // An unscaled picture needs its own pixels, so no smaller size is offered.
    if (placement_.scale == Placement::Scale::None)
        return std::nullopt;
    const Size size = Land(full, placement_).size;
    const bool turned = placement_.rotate == 90 || placement_.rotate == 270;
    // The answer is in the picture's own orientation: landing on 140 x 16 after a turn of 90 asks
    // for 32 x 280.
    return Size{2 * (turned ? size.height : size.width), 2 * (turned ? size.width : size.height)};
}

Size PlacementSink::PictureSize() const
{
    if (!format_)
        throw PictureFault("the reader gave no picture", ErrorKind::Internal);
    return original_;
}

DotColours PlacementSink::Result() const
{
    if (!format_)
        throw PictureFault("the reader gave no picture", ErrorKind::Internal);
    const Size size = format_->size;
    // This counts the delivered pixels, not those of original_, to match the axes. Turning does
    // not change the product.
    const std::uint64_t total = std::uint64_t(size.width) * std::uint64_t(size.height);
    DotColours dots;
    dots.fill(background_);
    // Dots outside these cells keep the background filled in above.
    for (int y = yAxis_->FirstCell(); y < yAxis_->EndCell(); ++y)
        for (int x = xAxis_->FirstCell(); x < xAxis_->EndCell(); ++x)
            dots[std::size_t(y * kDisplayColumns + x)]
                = {sums_.Average(x, y, 0, total), sums_.Average(x, y, 1, total), sums_.Average(x, y, 2, total)};
    return dots;
}
