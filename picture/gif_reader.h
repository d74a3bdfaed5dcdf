#pragma once

#include <cstddef>
#include <cstdint>

#include "picture/picture.h"

// Decodes the top-left `visible` pixels of a GIF's first frame on its
// logical screen; the screen outside the frame, and the frame's transparent
// index, are transparent. A frame that is not interlaced is read only until
// the visible rows are in. Throws PictureFault naming the fault.
Picture ReadGifTopLeft(const std::uint8_t* data, std::size_t size, Size visible, std::size_t budget);
