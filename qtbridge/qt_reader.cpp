/*
 * Reads a picture through a Qt reader chosen by format name and passes its rows to a sink. The
 * whole file is loaded within the budget, XPM data is checked for completeness, and the size Qt
 * reports is held to the budget before the pixels are decoded. The decoded image is then cropped
 * to what the sink keeps and sent row by row. The checks must stay ahead of the read, which is
 * where the memory and time are spent.
 */
#include "qtbridge/qt_reader.h"

#include <QBuffer>
#include <QImageReader>
#include <algorithm>
#include <string>
#include <vector>

#include "input/picture_fault.h"
#include "qtbridge/xpm_checks.h"

namespace {

// Qt names its readers by the format's usual extension, the table's first.
std::string QtFormatName(PictureFormat format)
{
    // An empty name means the format is not one this module handles; ReadQt turns that into an
    // Unsupported fault.
    const FormatEntry* entry = FindFormat(format);
    if (entry == nullptr || entry->module == nullptr || std::string_view(entry->module) != "qtbridge")
        return {};
    std::string name;
    entry->extensions.ForEach([&](std::string_view extension) {
        // ForEach visits the other extensions too, so only the first may set the name.
        if (name.empty())
            name = extension;
    });
    return name;
}

std::string SizeText(long long width, long long height)
{
    return std::to_string(width) + " x " + std::to_string(height);
}

// Refuses a claimed size with no pixels or over the budget, before decoding.
void CheckClaimedSize(long long width, long long height, int bytesPerPixel, std::size_t budget)
{
    if (width <= 0 || height <= 0)
        throw PictureFault("the picture has no pixels (" + SizeText(width, height) + ")");
    // The product is taken in double, so large claimed sides cannot overflow an integer and slip
    // under the budget.
    if (double(width) * double(height) * bytesPerPixel > double(budget))
        throw PictureFault("the picture is " + SizeText(width, height)
                               + " pixels, more than this program decodes at once",
                           ErrorKind::TooLarge);
}

}  // namespace

void StreamImage(const QImage& image, RowSink& sink)
{
    const Size full{image.width(), image.height()};
    const Size kept = Kept(full, sink);
    // Cropped before the conversion, so that only the pixels the sink keeps are converted.
    const QImage part = image.copy(0, 0, kept.width, kept.height);
    // Formats over 32 bits a pixel, such as RGBA64, go out as 16-bit samples, the others as 8-bit
    // ones.
    const bool deep = part.depth() > 32;
    // Premultiplied pixels are delivered as such and labelled so in Begin; dividing the alpha out
    // here would lose precision.
    const bool premultiplied = part.pixelFormat().premultiplied() == QPixelFormat::Premultiplied;
    sink.Begin({full, deep ? 16 : 8, premultiplied ? Picture::Alpha::Premultiplied : Picture::Alpha::Straight});
    RowBuffer row(kept.width);
    if (deep) {
        const QImage samples
            = part.convertToFormat(premultiplied ? QImage::Format_RGBA64_Premultiplied : QImage::Format_RGBA64);
        for (int y = 0; y < kept.height; ++y) {
            const auto* in = reinterpret_cast<const std::uint16_t*>(samples.constScanLine(y));
            // Four samples a pixel: a row of 140 pixels copies 560.
            std::copy(in, in + 4 * kept.width, row.Samples());
            // A false from Take ends the delivery early.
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

void ReadQt(PictureFormat format, ByteSource& source, RowSink& sink, const Limits& limits)
{
    const std::size_t budget = limits.decodeBudget;
    const std::string qtName = QtFormatName(format);
    if (qtName.empty())
        throw PictureFault(std::string(DisplayName(format)) + " is not read through Qt", ErrorKind::Unsupported);
    // Checked on the source's size, so an XPM that is too large is refused before it is loaded.
    if (format == PictureFormat::Xpm)
        CheckXpmSize(source.Size(), limits);
    // Qt's readers take the whole file at once.
    const std::vector<std::uint8_t> whole = ReadWhole(source, budget);
    const std::uint8_t* data = whole.data();
    const std::size_t size = whole.size();
    // No copy is made: the array points into `whole`, which must stay alive and unchanged while
    // the buffer and the reader are used.
    QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    // Qt counts whole megabytes, and 0 would mean none.
    QImageReader::setAllocationLimit(static_cast<int>(std::max<std::size_t>(budget >> 20, 1)));
    QImageReader reader(&buffer, qtName.c_str());
    // With both kinds of detection off, Qt uses the named reader even if the content looks like
    // another format.
    reader.setAutoDetectImageFormat(false);
    reader.setDecideFormatFromContent(false);
    reader.setAutoTransform(false);
    const std::string what = DisplayName(format);
    // This must come before the read, since Qt's reader fills short rows instead of failing.
    if (format == PictureFormat::Xpm)
        CheckXpm(data, size, limits);
    if (!reader.canRead())
        throw PictureFault("the " + what + " data is damaged (" + reader.errorString().toStdString() + ")");

    const QSize claimed = reader.size();
    QImage image;
    // Without a size known in advance this check is skipped, and Qt's allocation limit set above
    // still holds.
    if (claimed.isValid()) {
        const QImage::Format pixelFormat = reader.imageFormat();
        // An unknown format is counted at 8 bytes a pixel. A 1-bit format would come to 0 by the
        // division, so it counts as 1.
        const int bytesPerPixel = pixelFormat == QImage::Format_Invalid
            ? 8
            : std::max(1, QImage::toPixelFormat(pixelFormat).bitsPerPixel() / 8);
        CheckClaimedSize(claimed.width(), claimed.height(), bytesPerPixel, budget);
        // A reader that accepts a short file leaves the pixels it did not
        // reach as they were: make them a fixed colour rather than old memory.
        if (pixelFormat != QImage::Format_Invalid) {
            // Qt can decode into an image that already has the right size and format, so the fill
            // shows through where it writes nothing.
            image = QImage(claimed, pixelFormat);
            image.fill(0);
        }
    }
    if (!reader.read(&image))
        throw PictureFault("the " + what + " data is damaged or cut short (" + reader.errorString().toStdString()
                           + ")");
    if (image.isNull() || image.size().isEmpty())
        throw PictureFault("the picture has no pixels");
    StreamImage(image, sink);
}
