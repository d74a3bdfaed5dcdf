#pragma once

#include <cstddef>
#include <cstdint>

#include "input/byte_source.h"
#include "input/picture.h"

// Decodes the top-left `visible` pixels of a PNG, reading rows only until
// they are in (an interlaced PNG is read whole, within `budget` bytes).
// Throws PictureFault naming the fault.
Picture ReadPngTopLeft(ByteSource& source, Size visible, std::size_t budget);
