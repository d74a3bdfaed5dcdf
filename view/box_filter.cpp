/*
 * Works out in whole numbers how much of each source pixel falls on each display cell, and
 * averages the weighted sums. BoxAxis clips one axis to the kept span and gives one pixel's
 * shares, which ShareTable stores for a run of pixels. BoxSums then divides what its caller has
 * added up.
 */
#include "view/box_filter.h"

#include <algorithm>

BoxAxis::BoxAxis(std::int64_t source, std::int64_t target, std::int64_t at, int span)
    : source_(source), target_(target), at_(at)
{
    // Counted in target cells: with target 10, at -3 and span 5, cells 3 to 7 land on display
    // cells 0 to 4.
    const std::int64_t first = std::max<std::int64_t>(0, -at);
    const std::int64_t end = std::min<std::int64_t>(target, span - at);
    if (first >= end || source <= 0)
        return;
    firstCell_ = static_cast<int>(first + at);
    endCell_ = static_cast<int>(end + at);
    // Source pixel c spans [c * target, (c + 1) * target); cell t spans [t * source, (t + 1) * source).
    firstSource_ = first * source / target;
    // Rounded up to include a pixel only partly under the last cell.
    endSource_ = (end * source + target - 1) / target;
}

void BoxAxis::SharesOf(std::int64_t c, std::vector<Share>& shares) const
{
    if (c < firstSource_ || c >= endSource_)
        return;
    const std::int64_t from = c * target_, to = (c + 1) * target_;
    const std::int64_t lowest = std::max<std::int64_t>(from / source_, firstCell_ - at_);
    // `to` is exclusive, hence the - 1. With source 3 and target 2, pixel 1 spans [2, 4) and gives
    // cells 0 and 1 a weight of 1 each.
    const std::int64_t highest = std::min<std::int64_t>((to - 1) / source_, endCell_ - at_ - 1);
    for (std::int64_t t = lowest; t <= highest; ++t) {
        const std::int64_t overlap = std::min(to, (t + 1) * source_) - std::max(from, t * source_);
        shares.push_back({static_cast<std::int32_t>(t + at_), static_cast<std::uint32_t>(overlap)});
    }
}

ShareTable::ShareTable(const BoxAxis& axis, std::int64_t count, bool reversed)
{
    starts_.reserve(std::size_t(count) + 1);
    starts_.push_back(0);
    for (std::int64_t i = 0; i < count; ++i) {
        const std::size_t before = shares_.size();
        axis.SharesOf(reversed ? axis.Source() - 1 - i : i, shares_);
        if (shares_.size() > before) {
            // Holds only until the first pixel with shares is found.
            if (last_ < first_)
                first_ = i;
            last_ = i;
        }
        // A pixel without shares repeats the previous start, so its Begin equals its End.
        starts_.push_back(static_cast<std::uint32_t>(shares_.size()));
    }
}

std::uint8_t BoxSums::Average(int x, int y, int channel, std::uint64_t total) const
{
    const std::uint64_t sum = sums_[std::size_t(3) * std::size_t(y * columns_ + x) + std::size_t(channel)];
    // `total` must not be 0. Comparing with total - rest avoids doubling rest: 7 over 2 leaves 1,
    // so 3 becomes 4.
    const std::uint64_t quotient = sum / total, rest = sum % total;
    return static_cast<std::uint8_t>(std::min<std::uint64_t>(quotient + (rest >= total - rest ? 1 : 0), 255));
}
