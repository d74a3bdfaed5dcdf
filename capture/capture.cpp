/*
 * Copies one view's pixels into a new array, writes that array into a second view and returns it
 * with the header.
 */
#include "capture/capture.h"

#include <utility>

#include "base/checked_math.h"
#include "capture/pixel_buffer.h"

Capture CaptureInterior(CaptureView& picFrom, CaptureView& picTo)
{
    BITMAPINFO bmi{};  // every field starts at zero
    bmi.bmiHeader.biSize = 40;
    bmi.bmiHeader.biWidth = checked::ToInt32(picFrom.InteriorWidth());
    // A negative height asks for top-down rows, so the array begins with the top line.
    bmi.bmiHeader.biHeight = checked::ToInt32(-picFrom.InteriorHeight());
    bmi.bmiHeader.biPlanes = 1;
    bmi.bmiHeader.biBitCount = 32;
    bmi.bmiHeader.biCompression = BI_RGB;

    const std::int32_t bits = checked::Multiply(bmi.bmiHeader.biBitCount, bmi.bmiHeader.biWidth);
    // Rows round up to whole 4-byte units: 461 x 32 = 14752 bits, plus 31, over 32 is 461, times 4
    // is 1844. The 16-bit result limits the width to 8191 pixels.
    const std::int16_t rowLength = checked::ToInt16(checked::Multiply(checked::Add(bits, 31) / 32, 4));
    bmi.bmiHeader.biSizeImage
        = static_cast<std::uint32_t>(checked::Multiply(rowLength, checked::Abs(bmi.bmiHeader.biHeight)));

    PixelArray fresh(4, checked::ToInt32(picFrom.InteriorWidth()), checked::ToInt32(picFrom.InteriorHeight() + 1.0f));
    const std::int32_t lines = checked::ToInt32(picFrom.InteriorHeight());
    // Both transfers return the number of lines copied, so a count other than the full height is a
    // failure.
    if (GetDIBits(picFrom.hDC(), picFrom.Image(), 0, static_cast<std::uint32_t>(lines), &fresh(1, 1, 1), &bmi,
                  DIB_RGB_COLORS)
        != lines)
        throw CaptureReadError();
    if (SetDIBits(picTo.hDC(), picTo.Image(), 0, static_cast<std::uint32_t>(lines), &fresh(1, 1, 1), &bmi,
                  DIB_RGB_COLORS)
        != lines)
        throw CaptureWriteError();
    picTo.ShowImage();
    return {std::move(fresh), bmi};
}
