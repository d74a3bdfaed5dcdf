#include "view/view_surface.h"

#include <utility>

ViewSurface::ViewSurface(Size interior, Rgb background, std::function<void()> onShow)
    : background_(background), image_(interior, background), onShow_(std::move(onShow))
{
}

void ViewSurface::SetPicture(const Picture& picture)
{
    image_ = ComposeView(&picture, image_.Dimensions(), background_);
    ShowImage();
}

void ViewSurface::ShowImage()
{
    if (onShow_)
        onShow_();
}
