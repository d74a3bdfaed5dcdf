#pragma once

#include <QFrame>

#include "view/view_surface.h"

// A sunken 465 x 65 frame whose 461 x 61 interior shows its persistent image.
class PictureView : public QFrame {
public:
    explicit PictureView(QWidget* parent);

    // Shows an image of the interior's size, as a conversion composed it.
    void Show(const ViewImage& image) { surface_.SetImage(image); }
    ViewSurface& Surface() { return surface_; }
    const ViewSurface& Surface() const { return surface_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    ViewSurface surface_;
};

// The background of the picture views: the palette's button-face colour.
Rgb ButtonFace();

// A view's image as Qt sees it, sharing its pixels.
QImage AsQImage(const ViewImage& image);
