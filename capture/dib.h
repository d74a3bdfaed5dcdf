#pragma once

#include <cstdint>

#include "capture/bitmap_info.h"

// A view's persistent image as the pixel transfers see it: rows of 32-bit
// pixels, blue first, fourth byte unused.
class Bitmap {
public:
    virtual ~Bitmap() = default;
    virtual std::int32_t Width() const = 0;
    virtual std::int32_t Height() const = 0;
    virtual std::int32_t BytesPerLine() const = 0;
    virtual const std::uint8_t* Bits() const = 0;
    virtual std::uint8_t* MutableBits() = 0;
};

// The drawing surface a view hands out with its image; the transfers need
// only to know that there is one.
struct DeviceContext { };

using HDC = DeviceContext*;
using HBITMAP = Bitmap*;

// Copy scan lines between a bitmap and a top-down 32-bit pixel block
// described by the header (biHeight negative). Return the number of scan
// lines copied, 0 on failure or for any other kind of block.
std::int32_t GetDIBits(HDC hdc, HBITMAP hbm, std::uint32_t start, std::uint32_t cLines, void* lpvBits,
                       BITMAPINFO* lpbmi, std::uint32_t usage);
std::int32_t SetDIBits(HDC hdc, HBITMAP hbm, std::uint32_t start, std::uint32_t cLines, const void* lpvBits,
                       const BITMAPINFO* lpbmi, std::uint32_t usage);
