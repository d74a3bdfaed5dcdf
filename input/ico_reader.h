#pragma once

#include "base/limits.h"
#include "input/byte_source.h"
#include "input/row_sink.h"

// Decodes the top-left part of an ICO or CUR's first picture that the sink
// needs: a BMP picture through the BMP reader, its AND mask making pixels
// transparent unless it has 32 bits (whose fourth byte is alpha), or a PNG
// through the PNG reader. The other entries are not read. Throws
// PictureFault naming the fault.
void ReadIco(ByteSource& source, RowSink& sink, const Limits& limits);
