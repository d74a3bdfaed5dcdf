#pragma once

#include <QImage>
#include <QSize>
#include <cstddef>
#include <cstdint>

// Decodes the top-left `visible` pixels of a PNG, reading rows only until
// they are in (an interlaced PNG is read whole, within `budget` bytes).
// Throws PictureFault naming the fault.
QImage ReadPngTopLeft(const std::uint8_t* data, std::size_t size, QSize visible, std::size_t budget);
