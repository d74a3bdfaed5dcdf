#pragma once

#include <cstddef>
#include <cstdint>

#include "base/limits.h"
#include "input/byte_source.h"
#include "input/row_sink.h"

// Decodes the top-left part of a JPEG that the sink needs. Only those
// columns and the rows of MCUs that hold those rows are decoded, in baseline
// and progressive files alike, within the decode budget and at most
// limits.maxJpegScans scans. Throws PictureFault naming the fault.
void ReadJpeg(ByteSource& source, RowSink& sink, const Limits& limits);
