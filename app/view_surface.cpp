/*
 * Recomposes the persistent image for each new picture, then tells the owner through onShow_.
 */
#include "app/view_surface.h"

#include <utility>

#include "app/view_composition.h"

ViewSurface::ViewSurface(QSize interior, const QColor& background, std::function<void()> onShow)
    : background_(background), image_(ComposeView(QImage(), interior, background)), onShow_(std::move(onShow))
{
}

void ViewSurface::SetPicture(const QImage& picture)
{
    // Assigning to image_ in place keeps bitmap_'s reference to it valid.
    image_ = ComposeView(picture, image_.size(), background_);
    ShowImage();
}

void ViewSurface::ShowImage()
{
    if (onShow_)
        onShow_();
}
