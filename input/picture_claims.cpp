/*
 * Holds a claimed picture size against the decode budget, and its byte count against what the
 * source holds.
 */
#include "input/picture_claims.h"

#include <string>

#include "input/picture_fault.h"

namespace {

std::string SizeText(std::uint64_t width, std::uint64_t height)
{
    return std::to_string(width) + " x " + std::to_string(height);
}

}  // namespace

void CheckClaimedPixels(std::uint64_t width, std::uint64_t height, std::uint64_t bytesPerPixel, const Limits& limits)
{
    if (width == 0 || height == 0)
        throw PictureFault("the picture has no pixels (" + SizeText(width, height) + ")");
    // In double, since a product of three 64-bit integers could wrap round to below the budget. A
    // need equal to the budget passes.
    const double need = double(width) * double(height) * double(bytesPerPixel);
    if (need > double(limits.decodeBudget))
        throw TooLargeToDecode("the picture is " + SizeText(width, height) + " pixels", need,
                               double(limits.decodeBudget));
}

void CheckClaimedBytes(const char* format, std::uint64_t width, std::uint64_t height, std::uint64_t need,
                       ByteSource& source, std::uint64_t at)
{
    std::uint8_t last = 0;
    // With at 100 and need 50, byte 149 is probed. A need of 0 returns first, as the offset would
    // fall before at.
    if (need == 0 || source.ReadAt(at + need - 1, &last, 1) == 1)
        return;
    const std::uint64_t size = source.Size();
    // The subtraction is unsigned and would wrap for a source that ends before at.
    const std::uint64_t have = size > at ? size - at : 0;
    if (need > have)
        throw PictureFault(std::string("the ") + format + " data is cut short (" + SizeText(width, height)
                           + " pixels need at least " + std::to_string(need) + " bytes, the file has "
                           + std::to_string(have) + ")");
}
