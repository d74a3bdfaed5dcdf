#pragma once

#include <cstddef>
#include <cstdint>

#include "input/byte_source.h"
#include "input/row_sink.h"

// Decodes the top-left part of a PNG that the sink needs, reading rows only
// until they are in (an interlaced PNG is read whole, within `budget`
// bytes). Throws PictureFault naming the fault.
void ReadPng(ByteSource& source, RowSink& sink, std::size_t budget);
