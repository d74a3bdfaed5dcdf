#pragma once

#include <cstddef>
#include <cstdint>

#include "input/picture.h"

// Decodes only the top-left `visible` pixels of a still WebP (libwebp crops
// before it decodes). Throws PictureFault naming the fault.
Picture ReadWebpTopLeft(const std::uint8_t* data, std::size_t size, Size visible);
