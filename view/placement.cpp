/*
 * Averages a picture's rows into the dots they cover, without keeping the rows. Land works out
 * size and position; BeginReduced turns them into two axes, the direction a row runs in and the
 * ends that are reversed. Take finds the cells a row reaches across, and AddRow adds its weighted
 * pixels first into line_ and from there into sums_, which Cells and Result average. Update clears
 * part of those sums and adds rows again through the same AddRow, so it needs a picture already
 * begun and summed.
 */
#include "view/placement.h"

#include <algorithm>
#include <bit>
#include <climits>
#include <cstring>

#include "input/picture_fault.h"

namespace {

// Division that rounds down also for negative numerators.
std::int64_t FloorDiv(std::int64_t a, std::int64_t b) { return a / b - (a % b != 0 && (a < 0) != (b < 0) ? 1 : 0); }

// n / d to the nearest, a half down; never below one pixel.
int RoundHalfDown(std::int64_t n, std::int64_t d)
{
    // 5 / 2 gives 11 / 4 = 2 and 7 / 4 gives 17 / 8 = 2; 1 / 4 would give 0 and becomes 1.
    const std::int64_t rounded = (2 * n + d - 1) / (2 * d);
    return static_cast<int>(std::clamp<std::int64_t>(rounded, 1, INT_MAX));
}

// The sums of red, green and blue over `count` pixels of an 8-bit row, and
// whether each of them is opaque, when it is its own colour.
struct RunSum {
    std::uint64_t red = 0, green = 0, blue = 0;
    // Once false, the sums mean nothing and the pixels have to be composed instead.
    bool opaque = true;
};

// For samples wider than a byte: those above 255 count as 255, and the first pixel below full
// alpha ends the sum.
template <typename Sample> RunSum SumOpaque(const Sample* p, std::int64_t count)
{
    RunSum sum;
    for (; count > 0; --count, p += 4) {
        if (p[3] < 255)
            return {0, 0, 0, false};
        sum.red += std::min<std::uint32_t>(p[0], 255);
        sum.green += std::min<std::uint32_t>(p[1], 255);
        sum.blue += std::min<std::uint32_t>(p[2], 255);
    }
    return sum;
}

// Bytes as they come from the reader: two pixels a 64-bit word, each byte
// in a 16-bit lane of one of two sums, which 256 words cannot overflow.
RunSum SumOpaque(const std::uint8_t* p, std::int64_t count)
{
    RunSum sum;
    std::uint64_t alpha = 0;
    const std::int64_t pixels = count;
    if constexpr (std::endian::native == std::endian::little) {
        constexpr std::uint64_t kLanes = 0x00FF00FF00FF00FFu;
        while (count >= 2) {
            // 256 words add at most 256 * 255 = 65280 to a lane, so the lanes are emptied into the
            // wide sums before one could carry into its neighbour.
            const std::int64_t words = std::min<std::int64_t>(count / 2, 256);
            std::uint64_t even = 0, odd = 0;  // red and blue; green and alpha
            for (std::int64_t k = 0; k < words; ++k, p += 8) {
                std::uint64_t word;
                std::memcpy(&word, p, 8);
                even += word & kLanes;
                odd += (word >> 8) & kLanes;
            }
            // The first byte in memory is the lowest of the word, so from the low end up the lanes
            // of `even` are red, blue, red, blue and those of `odd` green, alpha, green, alpha.
            sum.red += (even & 0xFFFF) + ((even >> 32) & 0xFFFF);
            sum.blue += ((even >> 16) & 0xFFFF) + (even >> 48);
            sum.green += (odd & 0xFFFF) + ((odd >> 32) & 0xFFFF);
            alpha += ((odd >> 16) & 0xFFFF) + (odd >> 48);
            count -= 2 * words;
        }
    }
    // The odd pixel left over, or the whole run where the machine is not little-endian.
    for (; count > 0; --count, p += 4) {
        sum.red += p[0];
        sum.green += p[1];
        sum.blue += p[2];
        alpha += p[3];
    }
    // No alpha exceeds 255, so the total reaches 255 a pixel only if each one is opaque; an empty
    // run counts as opaque.
    sum.opaque = alpha == 255 * std::uint64_t(pixels);
    return sum;
}

// The pixels of a row that lie in columns [begin, end): [Index(begin),
// Index(end)). A whole row's pixel x is column x; a pass's pixel i of an
// interlaced picture is column first + i * step.
struct EveryColumn {
    std::int64_t width;
    std::int64_t Index(std::int64_t column) const { return std::min(column, width); }
};

struct PassColumns {
    std::int64_t first, step, width;
    std::int64_t Index(std::int64_t column) const
    {
        // Counts the pass's pixels that lie before `column`. With first 4 and step 8 they are at
        // columns 4, 12 and 20: columns [5, 13) give the indices 1 and 2, which is the pixel at 12
        // alone.
        return column <= first ? 0 : std::min(width, (column - first + step - 1) / step);
    }
};

// The side an aspect kept makes, bounded as a side that --scale names is.
constexpr int kLongestSide = 100000;

}  // namespace

// Both sides of `picture` must be above zero, since they are divisors here. The scale is worked
// out on the turned size, so a quarter turn swaps the sides first.
Landing Land(Size picture, const Placement& placement, Field field)
{
    Landing landing;
    const bool turned = placement.rotate == 90 || placement.rotate == 270;
    landing.turned = turned ? Size{picture.height, picture.width} : picture;
    const std::int64_t w = landing.turned.width, h = landing.turned.height;
    landing.size = landing.turned;
    if (placement.scale == Placement::Scale::Fit || placement.scale == Placement::Scale::Fill) {
        // s = 140 / w when that is the smaller (Fit) or the larger (Fill) of 140 / w and 16 / h.
        // A strip is as wide as the picture needs: only its 16 rows bound the scale.
        const bool byWidth = field == Field::Display
            && (kDisplayColumns * h <= kDisplayRows * w) == (placement.scale == Placement::Scale::Fit);
        // A 200 x 100 picture has 140 * 100 > 16 * 200, so its height is the tighter bound: Fit
        // gives 32 x 16 and Fill 140 x 70.
        landing.size = byWidth ? Size{kDisplayColumns, RoundHalfDown(h * kDisplayColumns, w)}
                               : Size{RoundHalfDown(w * kDisplayRows, h), kDisplayRows};
    } else if (placement.scale == Placement::Scale::Exact) {
        landing.size = placement.size;
    } else if (placement.scale == Placement::Scale::Width) {
        landing.size = {placement.size.width, std::min(RoundHalfDown(h * placement.size.width, w), kLongestSide)};
    } else if (placement.scale == Placement::Scale::Height) {
        landing.size = {std::min(RoundHalfDown(w * placement.size.height, h), kLongestSide), placement.size.height};
    }
    if (placement.offset) {
        // An offset of (10, 2) puts the top-left pixel at (-10, -2), so that pixel (10, 2) meets
        // the first dot. It wins over centring, also for Fit and Fill.
        landing.at = {-placement.offset->x, -placement.offset->y};
    } else if (placement.center || placement.scale == Placement::Scale::Fit
               || placement.scale == Placement::Scale::Fill) {
        const std::int64_t columns = field == Field::Display ? kDisplayColumns : landing.size.width;
        // A picture larger than the field gets a negative corner, rounded down too: a height of 71
        // lands at -55 / 2, which becomes -28. On a strip the columns equal the width, so x is 0.
        landing.at = {static_cast<int>(FloorDiv(columns - std::int64_t(landing.size.width), 2)),
                      static_cast<int>(FloorDiv(kDisplayRows - std::int64_t(landing.size.height), 2))};
    }
    return landing;
}

// A budget of 6400 bytes allows rows of 100 columns; the height is left open because no rows are
// kept.
PlacementSink::PlacementSink(const Placement& placement, Rgb background, const Limits& limits, Field field)
    : placement_(placement), background_(background), limits_(limits),
      field_(field), needs_{
                         static_cast<int>(std::min<std::size_t>(limits.decodeBudget / kPlacedBytesPerColumn, INT_MAX)),
                         INT_MAX}
{
}

// Sets up what Take and Update work with. `format` describes the rows that come, `original` the
// picture before the reader reduced it; Begin passes the same size for both.
void PlacementSink::BeginReduced(const RowFormat& format, Size original)
{
    if (format.size.width <= 0 || format.size.height <= 0)
        throw PictureFault("the picture has no pixels");
    if (format.size.width > needs_.width)
        throw TooLargeToDecode("the picture is " + std::to_string(format.size.width) + " x "
                                   + std::to_string(format.size.height) + " pixels",
                               double(format.size.width) * kPlacedBytesPerColumn, double(limits_.decodeBudget));
    CheckPixelRows(original, format.size, limits_);
    format_ = format;
    original_ = original;
    // The size and place come from the picture's own size; a reduced one
    // only spreads fewer pixels over the same dots.
    const Landing landing = Land(original, placement_, field_);
    // Only its turned size is used, as the source length of the axes: rows reduced from 1000 to
    // 500 columns still spread over the cells the 1000 would.
    const Landing delivered = Land(format.size, placement_, field_);
    if (field_ == Field::Strip) {
        // The dark columns on both sides are the strip's too.
        const std::int64_t strip = std::int64_t(landing.size.width) + 2 * kDisplayColumns;
        if (strip > limits_.stripColumns)
            throw PictureFault("the picture placed is " + std::to_string(landing.size.width)
                                   + " columns wide, and a strip with its dark columns on both sides may have "
                                   + std::to_string(limits_.stripColumns - 2 * kDisplayColumns),
                               ErrorKind::TooLarge);
        // The cells are laid out for the strip's own width, so the sums have to be made anew
        // before a row is added.
        columns_ = landing.size.width;
        sums_ = BoxSums(columns_, kDisplayRows);
    }
    xAxis_.emplace(delivered.turned.width, landing.size.width, landing.at.x, columns_);
    yAxis_.emplace(delivered.turned.height, landing.size.height, landing.at.y, kDisplayRows);

    // Where a pixel (x, y) of a row goes once turned, mirrored and flipped:
    // along the display's rows or its columns, and from which end.
    const int rotate = placement_.rotate;
    alongIsX_ = rotate == 0 || rotate == 180;
    // A quarter turn clockwise sends the top row to the right edge, so across is reversed while
    // the row itself runs down; at 270 it is the other way round. Mirror acts on x and flip on y,
    // whichever of along and across that is, and each toggles: mirroring a direction already
    // reversed makes it run forward again.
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
    line_.assign(std::size_t(3) * std::size_t(alongIsX_ ? columns_ : kDisplayRows), 0);
    lineShows_.assign(alongIsX_ ? std::size_t(columns_) : std::size_t(kDisplayRows), 0);
    showsBackground_.assign(std::size_t(columns_) * kDisplayRows, 0);
    // The across bounds are left open, as the shares Take collects already name the cells its row
    // reaches.
    whole_ = {0, along_->Runs().size(), along_->LowCell(), along_->HighCell(), INT_MIN, INT_MAX};
}

// A run's pixels share one cell and one weight, so their colours are summed first and weighted
// once.
template <typename Sample, typename Columns>
void PlacementSink::AddComposed(const Sample* samples, const Columns& columns, const Window& window)
{
    const std::uint32_t max = format_->bits == 16 ? 65535u : 255u;
    const bool premultiplied = format_->alpha == Picture::Alpha::Premultiplied;
    const std::vector<ShareRuns::Run>& runs = along_->Runs();
    for (std::size_t i = window.firstRun; i < window.endRun; ++i) {
        const ShareRuns::Run& run = runs[i];
        if (run.share.cell < window.lowAlong || run.share.cell > window.highAlong)
            continue;
        std::uint64_t red = 0, green = 0, blue = 0;
        char& shows = lineShows_[std::size_t(run.share.cell)];
        for (std::int64_t x = columns.Index(run.begin); x < columns.Index(run.end); ++x) {
            // One pixel below full alpha is enough to mark the cell for this row.
            shows = shows || std::min<std::uint32_t>(samples[4 * x + 3], max) < max;
            const Rgb colour = ComposePixel(samples + 4 * x, max, premultiplied, background_);
            red += colour.red;
            green += colour.green;
            blue += colour.blue;
        }
        std::uint64_t* cell = line_.data() + std::size_t(3) * std::size_t(run.share.cell);
        cell[0] += red * run.share.weight;
        cell[1] += green * run.share.weight;
        cell[2] += blue * run.share.weight;
    }
}

template <typename Sample, typename Columns>
bool PlacementSink::AddOpaque(const Sample* samples, const Columns& columns, const Window& window)
{
    const std::vector<ShareRuns::Run>& runs = along_->Runs();
    for (std::size_t i = window.firstRun; i < window.endRun; ++i) {
        const ShareRuns::Run& run = runs[i];
        const std::int64_t begin = columns.Index(run.begin), end = columns.Index(run.end);
        // Cells outside the window are passed over before the opacity test, so a see-through pixel
        // there does not force composing. A pass may have no pixel in a run at all.
        if (begin >= end || run.share.cell < window.lowAlong || run.share.cell > window.highAlong)
            continue;
        const RunSum sum = SumOpaque(samples + 4 * begin, end - begin);
        if (!sum.opaque)
            return false;
        std::uint64_t* cell = line_.data() + std::size_t(3) * std::size_t(run.share.cell);
        cell[0] += sum.red * run.share.weight;
        cell[1] += sum.green * run.share.weight;
        cell[2] += sum.blue * run.share.weight;
    }
    return true;
}

// Expects across_ to hold the row's shares, and line_ and lineShows_ to be zero on entry. A pixel
// ends up counted as its colour times its weight along times its weight across.
void PlacementSink::AddRow(const PictureRow& row, const Window& window)
{
    // Opaque 8-bit pixels add what their composition would, without it.
    const auto add = [&](const auto* samples, const auto& columns) {
        if (format_->bits == 8 && AddOpaque(samples, columns, window))
            return;
        // AddOpaque may have added some runs before it met a pixel that is not opaque; they would
        // count twice if they stayed.
        std::fill(line_.begin(), line_.end(), 0);
        AddComposed(samples, columns, window);
    };
    const auto through = [&](const auto& columns) {
        if (row.samples != nullptr)
            add(row.samples, columns);
        else
            add(row.bytes, columns);
    };
    if (row.firstColumn == 0 && row.columnStep == 1)
        through(EveryColumn{row.width});
    else
        through(PassColumns{row.firstColumn, row.columnStep, row.width});
    for (int cell = window.lowAlong; cell <= window.highAlong; ++cell) {
        std::uint64_t* line = line_.data() + std::size_t(3) * std::size_t(cell);
        for (const BoxAxis::Share& share : across_) {
            if (share.cell < window.lowAcross || share.cell > window.highAcross)
                continue;
            // The sums are addressed by x, then y, so the two cells swap places when a row runs
            // down the display.
            std::uint64_t* sum = alongIsX_ ? sums_.At(cell, share.cell) : sums_.At(share.cell, cell);
            for (int c = 0; c < 3; ++c)
                sum[c] += line[c] * share.weight;
            if (lineShows_[std::size_t(cell)] != 0)
                showsBackground_[std::size_t(alongIsX_ ? share.cell * columns_ + cell : cell * columns_ + share.cell)]
                    = 1;
        }
        // Only cells of the window were written, so this leaves the whole line empty for the next
        // row.
        line[0] = line[1] = line[2] = 0;
        lineShows_[std::size_t(cell)] = 0;
    }
}

// Rows may come in any order, since each lands by its own y, but a pixel delivered twice would
// count twice. Before a picture is begun, or for a y outside it, nothing is added.
bool PlacementSink::Take(const PictureRow& row)
{
    if (!format_ || row.y < 0 || row.y >= format_->size.height)
        return false;
    const BoxAxis& across = alongIsX_ ? *yAxis_ : *xAxis_;
    across_.clear();
    across.SharesOf(acrossReversed_ ? across.Source() - 1 - row.y : row.y, across_);
    if (!across_.empty())
        AddRow(row, whole_);
    // True only while a row further down still reaches a dot. With 100 rows of which positions 10
    // to 39 land, lastRow_ is 39, or 89 when across is reversed; it starts at -1 and stays there
    // if nothing lands.
    return row.y < lastRow_;
}

// The sums must already hold the picture as it was, and `picture` must cover the begun size from
// `origin` on.
void PlacementSink::Update(const Picture& picture, const FramePlace& whole, Point origin)
{
    const FramePlace changed{whole.left - origin.x, whole.top - origin.y, whole.width, whole.height};
    if (!format_ || changed.Empty() || along_->Last() < 0)
        return;
    // Along a row: the cells its changed pixels reach, and the runs that reach those cells.
    const std::vector<ShareRuns::Run>& runs = along_->Runs();
    const std::int64_t right = std::int64_t(changed.left) + changed.width;
    // Starts inside out, so that the first match sets both ends, and a low end still above the
    // high one means that no cell was reached.
    Window window{runs.size(), 0, INT_MAX, INT_MIN, INT_MAX, INT_MIN};
    for (const ShareRuns::Run& run : runs)
        if (run.end > changed.left && run.begin < right) {
            window.lowAlong = std::min<int>(window.lowAlong, run.share.cell);
            window.highAlong = std::max<int>(window.highAlong, run.share.cell);
        }
    // A cell's sum is rebuilt from nothing, so its unchanged pixels are needed too: if columns 4
    // to 7 make one cell and only column 5 changed, all four are read again.
    for (std::size_t i = 0; i < runs.size(); ++i)
        if (runs[i].share.cell >= window.lowAlong && runs[i].share.cell <= window.highAlong) {
            window.firstRun = std::min(window.firstRun, i);
            window.endRun = i + 1;
        }
    // Across: the cells of the changed rows, and every row that reaches them.
    const BoxAxis& across = alongIsX_ ? *yAxis_ : *xAxis_;
    const std::int64_t rows = across.Source();
    // Positions across count from the other end when reversed: of 100 rows, the changed rows 10 to
    // 14 are positions 85 to 89.
    std::int64_t first = acrossReversed_ ? rows - (std::int64_t(changed.top) + changed.height) : changed.top;
    std::int64_t last = first + changed.height - 1;
    first = std::max(first, across.FirstSource());
    last = std::min(last, across.EndSource() - 1);
    if (window.lowAlong > window.highAlong || first > last)
        return;
    across_.clear();
    // The cells of the first and last rows bound those of the rows between, so the shares of these
    // two are enough.
    across.SharesOf(first, across_);
    across.SharesOf(last, across_);
    for (const BoxAxis::Share& share : across_) {
        window.lowAcross = std::min<int>(window.lowAcross, share.cell);
        window.highAcross = std::max<int>(window.highAcross, share.cell);
    }
    // The marks are cleared with the sums, or a cell once see-through and now opaque would keep
    // its mark.
    for (int a = window.lowAlong; a <= window.highAlong; ++a)
        for (int b = window.lowAcross; b <= window.highAcross; ++b) {
            std::uint64_t* sum = alongIsX_ ? sums_.At(a, b) : sums_.At(b, a);
            sum[0] = sum[1] = sum[2] = 0;
            showsBackground_[std::size_t(alongIsX_ ? b * columns_ + a : a * columns_ + b)] = 0;
        }
    std::int64_t from = 0, to = 0;
    // This range can take in rows beyond the changed ones. Those at its edges may also share in
    // cells outside the window, whose sums were kept; AddRow skips these by the across bounds.
    across.SourcesOf(window.lowAcross, window.highAcross, from, to);
    for (std::int64_t c = from; c < to; ++c) {
        const int y = static_cast<int>(acrossReversed_ ? rows - 1 - c : c);
        across_.clear();
        across.SharesOf(c, across_);
        // The samples start at the cut's first column, four to a pixel, while y stays relative to
        // the cut, as in Take.
        AddRow({y, picture.Row(origin.y + y) + std::size_t(4) * std::size_t(origin.x), format_->size.width}, window);
    }
}

// Land gives the size after the turn and the reader needs it before, so a quarter turn swaps the
// sides back: 100 x 200 turned by 90 and fitted lands as 32 x 16, and the answer is 32 x 64.
std::optional<Size> PlacementSink::LeastSize(Size full) const
{
    const Size size = Land(full, placement_, field_).size;
    const bool turned = placement_.rotate == 90 || placement_.rotate == 270;
    return Size{2 * (turned ? size.height : size.width), 2 * (turned ? size.width : size.height)};
}

Size PlacementSink::PictureSize() const
{
    if (!format_)
        throw PictureFault("the reader gave no picture", ErrorKind::Internal);
    return original_;
}

std::vector<Rgb> PlacementSink::Cells() const
{
    if (!format_)
        throw PictureFault("the reader gave no picture", ErrorKind::Internal);
    const Size size = format_->size;
    // The axes were built over the rows that came, so their pixel count, not the original's, goes
    // into the average.
    const std::uint64_t total = std::uint64_t(size.width) * std::uint64_t(size.height);
    // Cells the picture does not land on keep the background.
    std::vector<Rgb> cells(std::size_t(columns_) * kDisplayRows, background_);
    for (int y = yAxis_->FirstCell(); y < yAxis_->EndCell(); ++y)
        for (int x = xAxis_->FirstCell(); x < xAxis_->EndCell(); ++x)
            cells[std::size_t(y) * std::size_t(columns_) + std::size_t(x)]
                = {sums_.Average(x, y, 0, total), sums_.Average(x, y, 1, total), sums_.Average(x, y, 2, total)};
    return cells;
}

// Cells and dots match one for one on Field::Display, where columns_ stays at kDisplayColumns; a
// strip's rows have their own length, and Cells gives those.
DotColours PlacementSink::Result() const
{
    const std::vector<Rgb> cells = Cells();
    DotColours dots;
    std::copy_n(cells.begin(), dots.size(), dots.begin());
    return dots;
}

// Before a picture is begun there are no marks and no axes, so each dot shows the background and
// `transparent` stays false.
BackgroundShown PlacementSink::ShowsBackground() const
{
    BackgroundShown shown;
    for (int y = 0; y < kDisplayRows; ++y)
        for (int x = 0; x < kDisplayColumns && x < columns_; ++x) {
            bool& dot = shown.dots[std::size_t(y * kDisplayColumns + x)];
            dot = !showsBackground_.empty() && showsBackground_[std::size_t(y * columns_ + x)] != 0;
            // Taken before the dots outside the picture are added, so it tells of see-through
            // pixels alone and not of empty margins.
            shown.transparent = shown.transparent || dot;
            const bool landed = xAxis_ && yAxis_ && x >= xAxis_->FirstCell() && x < xAxis_->EndCell()
                && y >= yAxis_->FirstCell() && y < yAxis_->EndCell();
            dot = dot || !landed;
        }
    return shown;
}
