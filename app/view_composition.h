#pragma once

#include <QColor>
#include <QImage>
#include <QSize>

// What a picture view shows: its background, then the picture at its own
// size at the top left, cut at the edges; transparency shows the background.
// The result is a 32-bit image (blue first in memory) of the interior's size.
QImage ComposeView(const QImage& picture, QSize interior, const QColor& background);

// The background of the picture views: the palette's button-face colour.
QColor ButtonFaceColour();
