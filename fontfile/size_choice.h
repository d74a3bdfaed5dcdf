#pragma once

#include <optional>
#include <string>
#include <vector>

// A size a font offers: a strike's line height, or an outline font's pixels
// per em, with the line height it gives.
struct SizeOffer {
    int size;
    int lineHeight;
};

// The size asked for (none when the font does not offer it), or else the
// largest whose `lines` lines fit the display's rows; when none fits, the
// smallest, and the layout refuses the block.
std::optional<SizeOffer> ChooseSize(const std::vector<SizeOffer>& offers, std::optional<int> size, int lines);

// The sizes offered, from the smallest, as a refusal lists them: "12, 14 and 16".
std::string SizeList(std::vector<SizeOffer> offers);
