#pragma once

#include <QFrame>

#include "app/view_surface.h"

// A sunken 465 x 65 frame whose 461 x 61 interior shows its persistent image.
class PictureView : public QFrame {
public:
    explicit PictureView(QWidget* parent);

    void SetPicture(const QImage& picture) { surface_.SetPicture(picture); }
    ViewSurface& Surface() { return surface_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    ViewSurface surface_;
};
