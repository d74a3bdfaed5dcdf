#pragma once

#include <QColor>
#include <QImage>
#include <QString>
#include <QTemporaryDir>
#include <functional>

#include "view/view_composition.h"

// Pictures the tests draw for themselves.
QImage SolidPicture(int width, int height, QColor colour);

// A picture whose pixel (x, y) is colourAt(x, y).
QImage PatternPicture(int width, int height, const std::function<QColor(int x, int y)>& colourAt);

// A checker of lit and dark pixels that makes every display byte different
// from its neighbours.
QImage TestPattern(int width, int height);

// Colours that vary in every channel, with alpha varying too.
QImage Colourful(int width, int height);
// The same without alpha.
QImage Opaque(int width, int height);
// An indexed picture of `colours` colours (with alpha) in diagonal stripes.
QImage Indexed(int width, int height, int colours);
// Opaque pixels of random colours, the same on every run.
QImage Noise(int width, int height);

// Saves pictures and other files into one temporary folder for a test.
class TestFiles {
public:
    QString Save(const QImage& picture, const QString& name);
    QString Write(const QByteArray& bytes, const QString& name);
    QString Path(const QString& name) const { return dir_.filePath(name); }

private:
    QTemporaryDir dir_;
};

// What a view shows of a picture Qt decoded, composed as the program composes.
ViewImage ShownView(const QImage& picture, Rgb background);

// A copy of a view's pixels as a 32-bit image.
QImage ToQImage(const ViewImage& view);
