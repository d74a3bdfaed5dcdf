#pragma once

#include <QImage>
#include <cstddef>
#include <cstdint>

#include "base/limits.h"
#include "input/byte_source.h"
#include "input/formats.h"
#include "input/picture.h"
#include "input/row_sink.h"

// Reads the format without a reader of our own (XPM) through Qt's reader
// for that format alone, whole, within the decode budget, and delivers what
// the sink needs. Throws PictureFault naming the fault.
void ReadQt(PictureFormat format, ByteSource& source, RowSink& sink, const Limits& limits);

// Delivers a decoded image at its own precision.
void StreamImage(const QImage& image, RowSink& sink);
