/*
 * Checks a picture's size, then allocates its samples zeroed.
 */
#include "input/picture.h"

#include "input/picture_fault.h"

Picture::Picture(int width, int height, int bits, Alpha alpha)
    : width_(width), height_(height), bits_(bits), alpha_(alpha)
{
    if (width <= 0 || height <= 0)
        throw PictureFault("the picture has no pixels (" + std::to_string(width) + " x " + std::to_string(height)
                           + ")");
    // Widened before multiplying: 4 x 30000 x 30000 would overflow an int.
    samples_.assign(std::size_t(4) * std::size_t(width) * std::size_t(height), 0);
}
