#pragma once

#include <cstddef>
#include <cstdint>

#include "input/byte_source.h"
#include "input/picture.h"

// Decodes the top-left `visible` pixels of the first image of a TIFF,
// reading only the strips or tiles that hold them, within `budget` bytes.
// Throws PictureFault naming the fault.
Picture ReadTiffTopLeft(ByteSource& source, Size visible, std::size_t budget);
