#pragma once

#include <cstddef>
#include <cstdint>

#include "base/limits.h"

// Qt's XPM reader decodes a file whole, spends time on every colour, and
// fills rows it finds short: an XPM is held to the XPM bounds of `Limits`
// and its whole body checked to be complete before Qt reads it.

// Throws PictureFault for an XPM file of `size` bytes over limits.xpmBytes.
void CheckXpmSize(std::uint64_t size, const Limits& limits);

// Throws PictureFault for an XPM whose values are over the bounds, or whose
// strings are fewer or shorter than its values say (cut short).
void CheckXpm(const std::uint8_t* data, std::size_t size, const Limits& limits);
