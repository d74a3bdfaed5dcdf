/*
 * Allocates a picture's samples, zeroed, and widens rows of 8-bit values into its 16-bit storage
 * without rescaling them.
 */
#include "input/picture.h"

#include "input/picture_fault.h"

Picture::Picture(int width, int height, int bits, Alpha alpha)
    : width_(width), height_(height), bits_(bits), alpha_(alpha)
{
    if (width <= 0 || height <= 0)
        throw PictureFault("the picture has no pixels (" + std::to_string(width) + " x " + std::to_string(height)
                           + ")");
    // Each factor is widened before multiplying, so a large size is not multiplied in int.
    samples_.assign(std::size_t(4) * std::size_t(width) * std::size_t(height), 0);
}

void Picture::SetRow8(int y, const std::uint8_t* rgba, int count, int x)
{
    std::uint16_t* out = Row(y) + 4 * x;
    for (int i = 0; i < 4 * count; ++i)
        out[i] = rgba[i];
}
