#pragma once

#include <cstddef>
#include <cstdint>

#include "picture/picture.h"

// Decodes the top-left `visible` pixels of a PNG, reading rows only until
// they are in (an interlaced PNG is read whole, within `budget` bytes).
// Throws PictureFault naming the fault.
Picture ReadPngTopLeft(const std::uint8_t* data, std::size_t size, Size visible, std::size_t budget);
