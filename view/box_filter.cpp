/*
 * Shrinks or enlarges by area averaging in whole numbers. Source pixels and target cells are laid
 * on one line of source * target units, so each overlap is an exact integer weight. BoxAxis finds
 * the source pixels that reach the kept cells and their shares, ShareRuns joins neighbours with
 * equal shares into runs, and BoxSums::Average divides a weighted sum by its total weight.
 */
#include "view/box_filter.h"

#include <algorithm>

BoxAxis::BoxAxis(std::int64_t source, std::int64_t target, std::int64_t at, int span)
    : source_(source), target_(target), at_(at)
{
    // Keeps the target cells that land in [0, span) once moved by at: with target 10, at -3 and
    // span 5, cells 3 to 7 are kept as 0 to 4.
    const std::int64_t first = std::max<std::int64_t>(0, -at);
    const std::int64_t end = std::min<std::int64_t>(target, span - at);
    if (first >= end || source <= 0)
        return;
    firstCell_ = static_cast<int>(first + at);
    endCell_ = static_cast<int>(end + at);
    // Source pixel c spans [c * target, (c + 1) * target); cell t spans [t * source, (t + 1) * source).
    firstSource_ = first * source / target;
    endSource_ = (end * source + target - 1) / target;
}

void BoxAxis::SharesOf(std::int64_t c, std::vector<Share>& shares) const
{
    if (c < firstSource_ || c >= endSource_)
        return;
    const std::int64_t from = c * target_, to = (c + 1) * target_;
    const std::int64_t lowest = std::max<std::int64_t>(from / source_, firstCell_ - at_);
    const std::int64_t highest = std::min<std::int64_t>((to - 1) / source_, endCell_ - at_ - 1);
    for (std::int64_t t = lowest; t <= highest; ++t) {
        // With source 3 and target 2, pixel 1 spans [2, 4) and gives 1 unit to each of cells 0 and
        // 1. Shares are appended, so the caller clears the list.
        const std::int64_t overlap = std::min(to, (t + 1) * source_) - std::max(from, t * source_);
        shares.push_back({static_cast<std::int32_t>(t + at_), static_cast<std::uint32_t>(overlap)});
    }
}

void BoxAxis::SourcesOf(int low, int high, std::int64_t& first, std::int64_t& end) const
{
    // Pixel c overlaps cell t when c * target < (t + 1) * source and (c + 1) * target > t * source.
    const std::int64_t lowest = std::int64_t(low) - at_, highest = std::int64_t(high) - at_;
    first = std::max(firstSource_, lowest * source_ / target_);
    end = std::min(endSource_, ((highest + 1) * source_ + target_ - 1) / target_);
}

ShareRuns::ShareRuns(const BoxAxis& axis, std::int64_t count, bool reversed)
{
    // Only the pixels that reach a kept cell are looked at, however wide the row.
    const std::int64_t from = reversed ? axis.Source() - axis.EndSource() : axis.FirstSource();
    const std::int64_t to = std::min(count, reversed ? axis.Source() - axis.FirstSource() : axis.EndSource());
    std::vector<BoxAxis::Share> shares;
    for (std::int64_t i = std::max<std::int64_t>(from, 0); i < to; ++i) {
        shares.clear();
        axis.SharesOf(reversed ? axis.Source() - 1 - i : i, shares);
        if (shares.empty())
            continue;
        if (last_ < first_)
            first_ = i;
        last_ = i;
        // A pixel split between cells starts a run for each, so runs can overlap. From 4 pixels to
        // 2 cells, pixels 0 and 1 join as one run of weight 2.
        const bool extends = shares.size() == 1 && !runs_.empty() && runs_.back().end == i
            && runs_.back().share.cell == shares[0].cell && runs_.back().share.weight == shares[0].weight;
        if (extends) {
            runs_.back().end = i + 1;
            continue;
        }
        for (const BoxAxis::Share& share : shares) {
            runs_.push_back({i, i + 1, share});
            lowCell_ = runs_.size() == 1 ? share.cell : std::min<int>(lowCell_, share.cell);
            highCell_ = std::max<int>(highCell_, share.cell);
        }
    }
}

std::uint8_t BoxSums::Average(int x, int y, int channel, std::uint64_t total) const
{
    const std::uint64_t sum = sums_[std::size_t(3) * std::size_t(y * columns_ + x) + std::size_t(channel)];
    // Rounds halves up without doubling rest, which could overflow: 7 over 2 leaves rest 1 and
    // gives 4. total must not be 0.
    const std::uint64_t quotient = sum / total, rest = sum % total;
    return static_cast<std::uint8_t>(std::min<std::uint64_t>(quotient + (rest >= total - rest ? 1 : 0), 255));
}
