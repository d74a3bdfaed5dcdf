#pragma once

#include "base/limits.h"
#include "input/byte_source.h"
#include "input/row_sink.h"

// Decodes the top-left part of a TGA that the sink needs: colour-mapped,
// true-colour and grey pictures (types 1, 2 and 3) and their run-length
// forms (9, 10 and 11), 8, 15, 16, 24 and 32 bits, from any of the four
// origins, with or without the version-2 footer; a true-colour picture's
// colour map is passed over. Uncompressed rows outside
// the view are not read; runs outside it are stepped over whole. Throws
// PictureFault naming the fault.
void ReadTga(ByteSource& source, RowSink& sink, const Limits& limits);
