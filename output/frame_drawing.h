#pragma once

#include <cstdint>

#include "display/display_geometry.h"
#include "output/dot_picture.h"

// The pixels of one frame's picture as palette indices: 0 dark or an outline, 1 a lit dot.
struct FrameDrawer {
    FrameDrawing drawing;

    int Width() const;
    int Height() const;
    // Row y of the picture of `image` into `row`, Width() indices.
    void Row(const DisplayImage& image, int y, std::uint8_t* row) const;
};
