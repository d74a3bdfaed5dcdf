#pragma once

#include "capture/capture.h"
#include "input/picture.h"
#include "view/view_composition.h"

// The conversion that the window and the command line share: the picture
// drawn into a source view of the window's size over `background`, and that
// view captured (the copy view it is written to is then dropped).
PixelArray CapturePicture(const Picture& picture, Rgb background);
