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

// The same as a picture of the top-left `visible` pixels, as the module gives it.
Picture ReadWithQt(PictureFormat format, ByteSource& source, Size visible, const Limits& limits);

// Delivers a decoded image at its own precision.
void StreamImage(const QImage& image, RowSink& sink);

// The top-left `visible` pixels of a decoded image, at its own precision.
Picture PictureFromImage(const QImage& image, Size visible);
