/*
 * Holds one process-wide capture; CapturedPixels returns a reference into it, not a copy.
 */
#include "app/module1.h"

namespace Module1 {

std::optional<PixelArray> PixelBuffer;

const PixelArray& CapturedPixels()
{
    if (!PixelBuffer)
        throw SubscriptError();
    return *PixelBuffer;
}

}  // namespace Module1
