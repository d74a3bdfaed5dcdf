#pragma once

#include "capture/bitmap_info.h"
#include "capture/capture_view.h"
#include "capture/errors.h"

class CaptureReadError : public VfdError {
public:
    CaptureReadError() : VfdError("The pixels of the source view could not be read") {}
};

class CaptureWriteError : public VfdError {
public:
    CaptureWriteError() : VfdError("The captured pixels could not be shown in the copy view") {}
};

// Reads the interior of picFrom into Module1::PixelBuffer and shows the
// captured pixels in picTo; returns the header the transfers used. Any error
// before the read succeeds leaves PixelBuffer and picTo as they were.
BITMAPINFO CaptureInterior(CaptureView& picFrom, CaptureView& picTo);
