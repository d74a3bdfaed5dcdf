#pragma once

#include <string>
#include <vector>

#include "display/encoder.h"

// The frames as an animated GIF of the dot matrix that loops for ever, each frame shown for its
// delay to the nearest hundredth of a second, at least 0.02 s. Refused over `mostFrames` frames.
std::string AnimatedDotMatrixGif(const std::vector<DisplayFrame>& frames, int mostFrames);
