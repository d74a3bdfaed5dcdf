#pragma once

#include <cstddef>
#include <cstdint>

#include "base/limits.h"
#include "input/byte_source.h"

// The refusals of what a header claims, shared by the readers of formats
// whose header says how many bytes follow.

// Throws PictureFault for a size with no pixels, or for a picture whose
// whole decode at `bytesPerPixel` would be over the decode budget.
void CheckClaimedPixels(std::uint64_t width, std::uint64_t height, std::uint64_t bytesPerPixel, const Limits& limits);

// Throws PictureFault when the bytes of `source` from `at` are fewer than
// the `need` that `width` x `height` pixels take. Only the last byte needed
// is read for it, so an input read in order is read no further than the
// picture, and its size is learnt only when it is short of it.
void CheckClaimedBytes(const char* format, std::uint64_t width, std::uint64_t height, std::uint64_t need,
                       ByteSource& source, std::uint64_t at);
