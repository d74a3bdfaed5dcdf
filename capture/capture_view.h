#pragma once

#include "capture/dib.h"

// What the capture needs of a picture view.
class CaptureView {
public:
    virtual ~CaptureView() = default;
    // Interior size in pixels, as single-precision numbers.
    virtual float InteriorWidth() const = 0;
    virtual float InteriorHeight() const = 0;
    virtual HDC hDC() = 0;
    // The persistent image's bitmap: the size of the interior.
    virtual HBITMAP Image() = 0;
    // Show the persistent image as the view's picture.
    virtual void ShowImage() = 0;
};
