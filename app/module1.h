#pragma once

#include <optional>

#include "capture/pixel_buffer.h"

namespace Module1 {
// The last capture; empty until the first one.
extern std::optional<PixelArray> PixelBuffer;

// The last capture, or SubscriptError when there has been none.
const PixelArray& CapturedPixels();
}  // namespace Module1
