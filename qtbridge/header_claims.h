#pragma once

#include <cstddef>
#include <cstdint>

#include "base/limits.h"
#include "input/formats.h"

// Checks what the header of a format read whole claims before anything is
// allocated for it: a file too short for the pixels its header claims, an
// icon holding a PNG over the budget, and RLE-compressed TGA, which is not
// read. Throws PictureFault naming the fault.
void CheckHeaderClaims(PictureFormat format, const std::uint8_t* data, std::size_t size, const Limits& limits);
