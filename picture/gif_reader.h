#pragma once

#include <cstddef>
#include <cstdint>

#include "picture/byte_source.h"
#include "picture/picture.h"

// Decodes the top-left `visible` pixels of a GIF's first frame on its
// logical screen; the screen outside the frame, and the frame's transparent
// index, are transparent. A frame that is not interlaced is read only until
// the visible rows are in. Throws PictureFault naming the fault.
Picture ReadGifTopLeft(ByteSource& source, Size visible, std::size_t budget);
