#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "base/errors.h"
#include "frame_coding/frame_coding.h"

// Coded frames that do not decode to whole frames: the message says which frame and which byte.
class FrameCodingError : public VfdError {
public:
    explicit FrameCodingError(const std::string& message) : VfdError(message, ErrorKind::Damaged) { }
};

// Turns `image`, holding frame index - 1 (anything, before a frame that is not a delta), into
// frame `index`, as the decoder written into headers does; data that would write past the display
// or read past the frame's bytes are refused.
void DecodeFrame(const CodedFrames& coded, std::size_t index, DisplayImage& image);

// Every frame, played in order from the first; the offsets must never go back and must end at
// the last byte.
std::vector<DisplayImage> DecodeFrames(const CodedFrames& coded);
