#pragma once

#include <cstddef>
#include <cstdint>

#include "input/byte_source.h"
#include "input/row_sink.h"

// Decodes only the top-left part of a still WebP that the sink needs
// (libwebp crops before it decodes); the file is read whole, within
// `budget` bytes. Throws PictureFault naming the fault.
void ReadWebp(ByteSource& source, RowSink& sink, std::size_t budget);
