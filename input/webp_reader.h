#pragma once

#include <cstddef>
#include <cstdint>

#include "base/limits.h"
#include "input/byte_source.h"
#include "input/row_sink.h"

// Decodes only the top-left part of a still WebP that the sink needs
// (libwebp crops before it decodes); the file is read whole, within the
// decode budget. Throws PictureFault naming the fault.
void ReadWebp(ByteSource& source, RowSink& sink, const Limits& limits);
