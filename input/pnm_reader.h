#pragma once

#include "base/limits.h"
#include "input/byte_source.h"
#include "input/row_sink.h"

// Decodes the top-left part of a PBM, PGM or PPM that the sink needs, plain
// (P1, P2, P3) or raw (P4, P5, P6), maxval up to 65535 (above 255 read at
// 16 bits; a sample above maxval is taken as maxval). Rows below the view
// are not read. Throws PictureFault naming the fault.
void ReadPnm(ByteSource& source, RowSink& sink, const Limits& limits);
