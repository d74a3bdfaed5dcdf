#pragma once

#include <cstddef>
#include <cstdint>

#include "base/limits.h"
#include "input/byte_source.h"
#include "input/row_sink.h"

// Decodes the top-left part of a PNG that the sink needs, reading rows only
// until they are in (an interlaced PNG's passes until they have given the
// last of them), within limits.InflatedRows() and no wider or taller than
// limits.maxPngSide. Throws PictureFault naming the fault.
void ReadPng(ByteSource& source, RowSink& sink, const Limits& limits);
