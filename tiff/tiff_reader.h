#pragma once

#include <cstddef>
#include <cstdint>

#include "base/limits.h"
#include "input/byte_source.h"
#include "input/row_sink.h"

// Decodes the top-left part of the first image of a TIFF that the sink
// needs, reading only the strips or tiles that hold it, within the decode
// budget. Throws PictureFault naming the fault.
void ReadTiff(ByteSource& source, RowSink& sink, const Limits& limits);
