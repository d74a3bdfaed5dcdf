#pragma once

#include <vector>

#include "display/array_reader.h"

// The frames of every coded animation among a text's lists: NAME_coded with NAME_offsets, as a
// header of coded frames holds them, decoded in order. Coded data that do not decode to whole
// frames are refused, the message naming the array, the frame and the byte, and so are more
// frames than an animation may have.
std::vector<DisplayArray> DecodedArrays(const std::vector<NumberArray>& lists);

// Whether `name` is the coded bytes of an animation among `lists`: NAME_coded beside NAME_offsets.
bool IsCodedBytes(const std::string& name, const std::vector<NumberArray>& lists);
