#include "output/frame_drawing.h"

#include <algorithm>

#include "display/dot_packing.h"

namespace {

// The window's dot matrix: dots on a pitch of 8 px, 9 px wide with their outlines.
constexpr int kPitch = 8, kDot = 9;

}  // namespace

int FrameDrawer::Width() const
{
    return drawing == FrameDrawing::Dots ? kDisplayColumns : kPitch * (kDisplayColumns - 1) + kDot;
}

int FrameDrawer::Height() const
{
    return drawing == FrameDrawing::Dots ? kDisplayRows : kPitch * (kDisplayRows - 1) + kDot;
}

void FrameDrawer::Row(const DisplayImage& image, int y, std::uint8_t* row) const
{
    std::fill_n(row, Width(), std::uint8_t{0});
    if (drawing == FrameDrawing::Dots) {
        for (int column = 0; column < kDisplayColumns; ++column)
            row[column] = DotIsLit(image, y + 1, column) ? 1 : 0;
        return;
    }
    // A dot's interior is the 7 x 7 inside its outline; the rows between are outlines.
    const int dotRow = y / kPitch;
    if (y % kPitch == 0 || dotRow >= kDisplayRows)
        return;
    for (int column = 0; column < kDisplayColumns; ++column)
        if (DotIsLit(image, dotRow + 1, column))
            std::fill_n(row + kPitch * column + 1, kDot - 2, std::uint8_t{1});
}
