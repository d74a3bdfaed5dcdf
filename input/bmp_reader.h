#pragma once

#include <cstddef>
#include <cstdint>

#include "base/limits.h"
#include "input/byte_source.h"
#include "input/row_sink.h"

// Decodes the top-left part of a BMP that the sink needs: 1, 4, 8, 16, 24
// and 32 bits, bit fields, RLE4 and RLE8, bottom-up and top-down, Windows
// and OS/2 headers. Uncompressed rows outside it are not read. Throws
// PictureFault naming the fault.
// Its header and rows are read where they lie, so no limit bounds it.
void ReadBmp(ByteSource& source, RowSink& sink, const Limits& limits = kDefaultLimits);
