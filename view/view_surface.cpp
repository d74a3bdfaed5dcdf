/*
 * Holds a view's composed image and runs the callback, if there is one, after each replacement.
 */
#include "view/view_surface.h"

#include <utility>

#include "base/errors.h"

ViewSurface::ViewSurface(Size interior, Rgb background, std::function<void()> onShow)
    : background_(background), image_(interior, background), onShow_(std::move(onShow))
{
}

void ViewSurface::SetPicture(const Picture& picture)
{
    // Assigned in place, since bitmap_ refers to image_ itself; the view keeps its size.
    image_ = ComposeView(&picture, image_.Dimensions(), background_);
    ShowImage();
}

void ViewSurface::SetImage(const ViewImage& image)
{
    if (image.Dimensions() != image_.Dimensions())
        throw VfdError("an image of another size was given to a picture view");
    image_ = image;
    ShowImage();
}

void ViewSurface::ShowImage()
{
    if (onShow_)
        onShow_();
}
