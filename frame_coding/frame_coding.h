#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "display/display_geometry.h"

// How the frames of an animation are coded for firmware.
enum class FrameCoding {
    Rle,  // each frame on its own: runs of a byte and literal bytes
    Delta,  // from the frame before: unchanged bytes skipped, copies, a shift, literal bytes
    Auto,  // each frame with whichever ops code it shortest
};

// The frames' coded bytes one after another, and where each ends: frame i is the bytes from
// offsets[i - 1] (0 for the first) to offsets[i], one offset a frame.
struct CodedFrames {
    std::vector<std::uint8_t> bytes;
    std::vector<std::uint32_t> offsets;

    bool operator==(const CodedFrames&) const = default;
};

// The first frame is never coded from another; a frame that no coding makes shorter is raw.
CodedFrames EncodeFrames(const std::vector<DisplayImage>& frames, FrameCoding coding);
