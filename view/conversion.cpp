#include "view/conversion.h"

#include "view/view_geometry.h"
#include "view/view_surface.h"

PixelArray CapturePicture(const Picture& picture, Rgb background)
{
    ViewSurface picFrom(kViewInterior, background);
    ViewSurface picTo(kViewInterior, background);
    picFrom.SetPicture(picture);
    return CaptureInterior(picFrom, picTo).pixels;
}
