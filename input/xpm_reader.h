#pragma once

#include "base/limits.h"
#include "input/byte_source.h"
#include "input/row_sink.h"

// Decodes the top-left part of an XPM that the sink needs: the C source
// that X11 writes, colours by their `c` key (else `g`, `g4` or `m`) as
// #RGB to #RRRRGGGGBBBB, X11 names or None, as Qt decodes them. Pixels
// outside the view are not looked up, but the rows are scanned to the
// closing brace, so that a file cut short anywhere is refused as such, and
// nothing after the brace is read. Held to the XPM bounds of `limits`.
// Throws PictureFault naming the fault.
void ReadXpm(ByteSource& source, RowSink& sink, const Limits& limits);
