/*
 * Composes a view by painting the picture over a filled background, so transparency is blended
 * here and the result is opaque.
 */
#include "app/view_composition.h"

#include <QGuiApplication>
#include <QPainter>
#include <QPalette>

QImage ComposeView(const QImage& picture, QSize interior, const QColor& background)
{
    QImage image(interior, QImage::Format_RGB32);
    image.fill(background);
    if (!picture.isNull()) {
        QImage unscaled = picture;
        unscaled.setDevicePixelRatio(1.0);  // one picture pixel is one view pixel
        QPainter painter(&image);
        // Only the overlap is drawn: a 500 x 40 picture in a 461 x 61 interior paints 461 x 40.
        painter.drawImage(QPoint(0, 0), unscaled, QRect(QPoint(0, 0), interior).intersected(unscaled.rect()));
    }
    return image;
}

QColor ButtonFaceColour() { return QGuiApplication::palette().color(QPalette::Active, QPalette::Button); }
