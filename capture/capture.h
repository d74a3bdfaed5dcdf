#pragma once

#include "base/errors.h"
#include "capture/bitmap_info.h"
#include "capture/capture_view.h"
#include "capture/pixel_buffer.h"

class CaptureReadError : public VfdError {
public:
    CaptureReadError() : VfdError("the pixels of the source view could not be read") { }
};

class CaptureWriteError : public VfdError {
public:
    CaptureWriteError() : VfdError("the captured pixels could not be shown in the copy view") { }
};

struct Capture {
    PixelArray pixels;
    BITMAPINFO header;  // what both transfers used
};

// Reads the interior of picFrom into a fresh pixel array and shows the
// captured pixels in picTo. Any error before the read succeeds leaves picTo
// as it was.
Capture CaptureInterior(CaptureView& picFrom, CaptureView& picTo);
