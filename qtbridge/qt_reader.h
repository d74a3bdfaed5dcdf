#pragma once

#include <QImage>
#include <cstddef>
#include <cstdint>

#include "input/byte_source.h"
#include "input/formats.h"
#include "input/picture.h"

// Reads one of the formats without a reader of our own (PBM, PGM, PPM, XBM,
// XPM, ICO, TGA) through Qt's reader for that format alone, whole, within
// `budget` bytes. Throws PictureFault naming the fault.
Picture ReadWithQt(PictureFormat format, ByteSource& source, Size visible, std::size_t budget);

// The top-left `visible` pixels of a decoded image, at its own precision.
Picture PictureFromImage(const QImage& image, Size visible);
