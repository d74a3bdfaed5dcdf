/*
 * Draws a framed view from the image its ViewSurface holds; the surface is given a callback to
 * update(), so repainting happens later, through paintEvent.
 */
#include "app/picture_view.h"

#include <QGuiApplication>
#include <QPainter>
#include <QPalette>

#include "view/view_geometry.h"

PictureView::PictureView(QWidget* parent) : QFrame(parent), surface_(kViewInterior, ButtonFace(), [this] { update(); })
{
    setFrameStyle(QFrame::Panel | QFrame::Sunken);
    setLineWidth(kViewBorder);
    setFocusPolicy(Qt::StrongFocus);
}

void PictureView::paintEvent(QPaintEvent* event)
{
    QFrame::paintEvent(event);
    QPainter painter(this);
    // The image goes over the finished frame, at the contents corner, so it starts inside the
    // border.
    painter.drawImage(contentsRect().topLeft(), AsQImage(surface_.PersistentImage()));
}

Rgb ButtonFace()
{
    const QColor colour = QGuiApplication::palette().color(QPalette::Active, QPalette::Button);
    return {static_cast<std::uint8_t>(colour.red()), static_cast<std::uint8_t>(colour.green()),
            static_cast<std::uint8_t>(colour.blue())};
}

QImage AsQImage(const ViewImage& image)
{
    // This QImage constructor copies no pixels, so the ViewImage must outlive the result.
    return QImage(image.Bits(), image.Dimensions().width, image.Dimensions().height, image.BytesPerLine(),
                  QImage::Format_RGB32);
}
