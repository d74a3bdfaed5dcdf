#pragma once

#include "base/limits.h"
#include "input/byte_source.h"
#include "input/row_sink.h"

// Decodes the top-left part of an XBM that the sink needs: X11 bitmaps of
// `char` values and X10 bitmaps of `short` words, set bits black. Values of
// rows below the view are not parsed, but a file cut short anywhere is
// refused as such. Throws PictureFault naming the fault.
void ReadXbm(ByteSource& source, RowSink& sink, const Limits& limits);
