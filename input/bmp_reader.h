#pragma once

#include <cstddef>
#include <cstdint>

#include "input/byte_source.h"
#include "input/picture.h"

// Decodes the top-left `visible` pixels of a BMP: 1, 4, 8, 16, 24 and 32
// bits, bit fields, RLE4 and RLE8, bottom-up and top-down, Windows and OS/2
// headers. Uncompressed rows outside the view are not read. Throws
// PictureFault naming the fault.
Picture ReadBmpTopLeft(ByteSource& source, Size visible);
