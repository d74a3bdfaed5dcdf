/*
 * Draws test images from fixed formulas, stores images or raw bytes in a temporary folder, and
 * composes the view of a picture. PatternPicture runs the pixel loop behind TestPattern, Colourful
 * and Noise. ShownView streams a QImage row by row into a PictureCollector, as a file reader
 * would, and hands the result to ComposeView; ToQImage then copies the view's pixels out.
 */
#include "test_pictures.h"

#include <QFile>
#include <algorithm>
#include <utility>

#include "input/row_sink.h"
#include "view/view_geometry.h"

QImage SolidPicture(int width, int height, QColor colour)
{
    QImage picture(width, height, QImage::Format_ARGB32);
    picture.fill(colour);
    return picture;
}

QImage PatternPicture(int width, int height, const std::function<QColor(int x, int y)>& colourAt)
{
    QImage picture(width, height, QImage::Format_ARGB32);
    // Calls colourAt once a pixel, left to right and top to bottom; Noise depends on this order.
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            picture.setPixelColor(x, y, colourAt(x, y));
    return picture;
}

QImage TestPattern(int width, int height)
{
    return PatternPicture(width, height, [](int x, int y) {
        // (0, 0) gives 0 and is lit, (1, 0) gives 7 % 5 = 2 and is dark, (1, 1) gives 11 % 5 = 1
        // and is lit.
        const bool lit = ((x * 7 + y * 3 + x * y) % 5) < 2;
        return lit ? QColor(40, 90, 200) : QColor(200, 220, 60);
    });
}

QImage Colourful(int width, int height)
{
    return PatternPicture(width, height, [](int x, int y) {
        return QColor((x * 7 + y) % 256, (y * 13 + x / 3) % 256, (x * y + 40) % 256, (x * 5 + y * 3) % 256);
    });
}

QImage Opaque(int width, int height) { return Colourful(width, height).convertToFormat(QImage::Format_RGB32); }

QImage Indexed(int width, int height, int colours)
{
    // Serves only to get an Indexed8 image of the right size: its table and its indices are both
    // replaced below.
    QImage image = Opaque(width, height).convertToFormat(QImage::Format_Indexed8, Qt::ThresholdDither);
    QList<QRgb> table;
    for (int i = 0; i < colours; ++i)
        table << qRgba((i * 67) % 256, (i * 31) % 256, (i * 101) % 256, (i * 45) % 256);
    // The table has to be set first, since setPixel refuses an index beyond it. With 4 colours,
    // pixel (2, 1) takes index (2 + 3) % 4 = 1.
    image.setColorTable(table);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y, uint((x + y * 3) % colours));
    return image;
}

QImage Noise(int width, int height)
{
    // Starts afresh on each call and wraps at 32 bits, so a given size yields the same picture.
    // The lowest byte, the least random of such a generator, is left out.
    quint32 state = 12345;
    return PatternPicture(width, height, [&](int, int) {
        state = state * 1103515245u + 12345u;
        return QColor(int(state >> 24), int((state >> 16) & 0xFF), int((state >> 8) & 0xFF));
    });
}

QString TestFiles::Save(const QImage& picture, const QString& name)
{
    const QString path = dir_.filePath(name);
    if (!picture.save(path))
        return {};
    return path;
}

QString TestFiles::Write(const QByteArray& bytes, const QString& name)
{
    const QString path = dir_.filePath(name);
    QFile file(path);
    // A short write counts as a failure too, and gives an empty path.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        return {};
    return path;
}

namespace {

// Qt's decode delivered as a reader delivers rows, at its own precision.
void StreamImage(const QImage& image, RowSink& sink)
{
    // Only the kept part is converted and delivered, though Begin still announces the full size.
    const Size full{image.width(), image.height()};
    const Size kept = Kept(full, sink);
    const QImage part = image.copy(0, 0, kept.width, kept.height);
    const bool deep = part.depth() > 32;
    // Premultiplied samples stay so, as dividing the alpha out would round them.
    const bool premultiplied = part.pixelFormat().premultiplied() == QPixelFormat::Premultiplied;
    sink.Begin({full, deep ? 16 : 8, premultiplied ? Picture::Alpha::Premultiplied : Picture::Alpha::Straight});
    RowBuffer row(kept.width);
    if (deep) {
        const QImage samples
            = part.convertToFormat(premultiplied ? QImage::Format_RGBA64_Premultiplied : QImage::Format_RGBA64);
        for (int y = 0; y < kept.height; ++y) {
            const auto* in = reinterpret_cast<const std::uint16_t*>(samples.constScanLine(y));
            std::copy(in, in + 4 * kept.width, row.Samples());
            if (!sink.Take(row.Row(y)))
                return;
        }
        return;
    }
    const QImage samples
        = part.convertToFormat(premultiplied ? QImage::Format_RGBA8888_Premultiplied : QImage::Format_RGBA8888);
    for (int y = 0; y < kept.height; ++y) {
        row.SetFrom8(samples.constScanLine(y));
        if (!sink.Take(row.Row(y)))
            return;
    }
}

}  // namespace

ViewImage ShownView(const QImage& picture, Rgb background)
{
    PictureCollector collector(kViewInterior);
    StreamImage(picture, collector);
    const Picture decoded = std::move(collector).Result();
    return ComposeView(&decoded, kViewInterior, background);
}

QImage ToQImage(const ViewImage& view)
{
    // The inner QImage only borrows the view's memory; copy() lets the result outlive the view.
    return QImage(view.Bits(), view.Dimensions().width, view.Dimensions().height, view.BytesPerLine(),
                  QImage::Format_RGB32)
        .copy();
}
