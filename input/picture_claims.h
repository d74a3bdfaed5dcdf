#pragma once

#include <cstddef>
#include <cstdint>

#include "base/limits.h"

// The refusals of what a header claims, shared by the readers of formats
// whose header says how many bytes follow.

// Throws PictureFault for a size with no pixels, or for a picture whose
// whole decode at `bytesPerPixel` would be over the decode budget.
void CheckClaimedPixels(std::uint64_t width, std::uint64_t height, std::uint64_t bytesPerPixel, const Limits& limits);

// Throws PictureFault when the `have` bytes after the header are fewer than
// the `need` that `width` x `height` pixels take.
void CheckClaimedBytes(const char* format, std::uint64_t width, std::uint64_t height, std::uint64_t need,
                       std::uint64_t have);
