#pragma once

#include <cstddef>
#include <cstdint>

#include "input/byte_source.h"
#include "input/picture.h"

// More scans than any real encoder writes; each one is a pass over the data.
constexpr int kMaxJpegScans = 500;

// Decodes the top-left `visible` pixels of a JPEG. Only the columns and the
// rows of MCUs that hold them are decoded, in baseline and progressive files
// alike. Throws PictureFault naming the fault.
Picture ReadJpegTopLeft(ByteSource& source, Size visible, std::size_t budget);
