#pragma once

#include <QImage>
#include <QSize>
#include <cstddef>
#include <cstdint>

// Decodes the top-left `visible` pixels of a JPEG. A baseline JPEG is read
// only until the visible rows are in; a progressive one is read whole within
// `budget` bytes. Throws PictureFault naming the fault.
QImage ReadJpegTopLeft(const std::uint8_t* data, std::size_t size, QSize visible, std::size_t budget);
