#pragma once

#include <cstddef>
#include <cstdint>

#include "input/byte_source.h"
#include "input/row_sink.h"

// More scans than any real encoder writes; each one is a pass over the data.
constexpr int kMaxJpegScans = 500;

// Decodes the top-left part of a JPEG that the sink needs. Only those
// columns and the rows of MCUs that hold those rows are decoded, in baseline
// and progressive files alike. Throws PictureFault naming the fault.
void ReadJpeg(ByteSource& source, RowSink& sink, std::size_t budget);
