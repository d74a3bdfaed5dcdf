/*
 * Picks a font's size for a block of text and words the list of sizes for a message.
 */
#include "fontfile/size_choice.h"

#include <algorithm>

#include "display/display_geometry.h"

std::optional<SizeOffer> ChooseSize(const std::vector<SizeOffer>& offers, std::optional<int> size, int lines)
{
    if (size) {
        for (const SizeOffer& offer : offers)
            if (offer.size == *size)
                return offer;
        return std::nullopt;
    }
    std::optional<SizeOffer> best;
    // The comparison is strict, so the first of two offers of equal size wins.
    for (const SizeOffer& offer : offers)
        if (static_cast<long>(offer.lineHeight) * lines <= kDisplayRows && (!best || offer.size > best->size))
            best = offer;
    // An empty list must leave here, as min_element would give its end, which cannot be
    // dereferenced.
    if (best || offers.empty())
        return best;
    return *std::min_element(offers.begin(), offers.end(),
                             [](const SizeOffer& a, const SizeOffer& b) { return a.size < b.size; });
}

std::string SizeList(std::vector<SizeOffer> offers)
{
    std::sort(offers.begin(), offers.end(), [](const SizeOffer& a, const SizeOffer& b) { return a.size < b.size; });
    std::string text;
    // One size gets no separator, and two read "12 and 14".
    for (std::size_t i = 0; i < offers.size(); ++i)
        text += (i == 0 ? "" : i + 1 == offers.size() ? " and " : ", ") + std::to_string(offers[i].size);
    return text;
}
