/*
 * Turns a file or a byte array into the top-left part of a picture, cut to the visible size.
 * LoadPicture checks the path and gets at the bytes; both entry points then go through DecodeNamed
 * to Decode, which picks a decoder by content, not by file name. Faults found while decoding
 * travel as PictureFault until DecodeNamed turns them into a LoadError that names the picture.
 */
#include "app/picture_loader.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <string>
#include <tiffio.h>

#include "app/jpeg_reader.h"
#include "app/picture_fault.h"
#include "app/picture_format.h"
#include "app/png_reader.h"

namespace {

[[noreturn]] void Refuse(const QString& name, const QString& reason)
{
    throw LoadError(QStringLiteral("Cannot load %1: %2").arg(name, reason).toStdString());
}

std::string SizeText(long long width, long long height) { return std::to_string(width) + " x " + std::to_string(height); }

// Refuses a claimed size with no pixels or over the budget, before decoding.
void CheckClaimedSize(long long width, long long height)
{
    if (width <= 0 || height <= 0)
        throw PictureFault("the picture has no pixels (" + SizeText(width, height) + ")");
    // Counts four bytes a pixel whatever the real depth. The product is taken in double because
    // two huge claimed sides could overflow a 64-bit integer.
    if (double(width) * double(height) * 4.0 > double(kDecodeBudget))
        throw PictureFault("the picture is " + SizeText(width, height)
                           + " pixels, more than this program decodes at once");
}

// The formats without a decoder of our own go through Qt's reader for that
// one format, whole, within the budget.
QImage ReadWithQt(const std::uint8_t* data, std::size_t size, PictureFormat format, QSize visible)
{
    // fromRawData wraps the caller's bytes without copying them, so they must stay valid until the
    // read is over.
    QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    // Qt takes this limit in megabytes, hence the shift by 20 bits, and applies it to the whole
    // process.
    QImageReader::setAllocationLimit(static_cast<int>(kDecodeBudget >> 20));
    QImageReader reader(&buffer, QtFormatName(format));
    // With both kinds of detection off, the reader keeps to the sniffed format instead of trying
    // others.
    reader.setAutoDetectImageFormat(false);
    reader.setDecideFormatFromContent(false);
    reader.setAutoTransform(false);
    const std::string what = DisplayName(format);
    if (format == PictureFormat::Tiff) {
        // libtiff prints its faults on standard error itself; the reader's
        // error already says what went wrong.
        TIFFSetErrorHandler(nullptr);
        TIFFSetWarningHandler(nullptr);
    }
    // Has to come before canRead, so that an oversized BMP or GIF is refused with its size in the
    // message.
    if (const auto header = ClaimedSize(format, data, size))
        CheckClaimedSize(header->width, header->height);
    if (!reader.canRead())
        throw PictureFault("the " + what + " data is damaged (" + reader.errorString().toStdString() + ")");

    const QSize claimed = reader.size();
    QImage image;
    // A reader that cannot tell its size ahead leaves the image null here; read then allocates it,
    // and only the allocation limit bounds it.
    if (claimed.isValid()) {
        CheckClaimedSize(claimed.width(), claimed.height());
        // A reader that accepts a short file leaves the pixels it did not
        // reach as they were: make them a fixed colour rather than old memory.
        const QImage::Format pixelFormat = reader.imageFormat();
        if (pixelFormat != QImage::Format_Invalid) {
            image = QImage(claimed, pixelFormat);
            image.fill(0);
        }
    }
    if (!reader.read(&image))
        throw PictureFault("the " + what + " data is damaged or cut short (" + reader.errorString().toStdString() + ")");
    if (image.isNull() || image.size().isEmpty())
        throw PictureFault("the picture has no pixels");
    if (image.width() <= visible.width() && image.height() <= visible.height())
        return image;
    // QImage::copy would pad any area beyond the picture, so the crop is intersected first: a 1000
    // x 40 picture in a 400 x 60 view gives 400 x 40.
    return image.copy(QRect(QPoint(0, 0), visible).intersected(image.rect()));
}

QImage Decode(const std::uint8_t* data, std::size_t size, QSize visible)
{
    if (size == 0)
        throw PictureFault("the file is empty");
    const PictureFormat format = SniffPictureFormat(data, size);
    switch (format) {
    case PictureFormat::Unknown:
        throw PictureFault(std::string("not a picture in a format this program reads (") + kReadableFormats + ")");
    case PictureFormat::Png:
        return ReadPngTopLeft(data, size, visible, kDecodeBudget);
    case PictureFormat::Jpeg:
        return ReadJpegTopLeft(data, size, visible, kDecodeBudget);
    default:
        return ReadWithQt(data, size, format, visible);
    }
}

// Only PictureFault is translated; other exceptions, such as std::bad_alloc, pass through
// unchanged. Refuse never returns, so the catch block needs no return value.
QImage DecodeNamed(const std::uint8_t* data, std::size_t size, const QString& name, QSize visible)
{
    try {
        QImage image = Decode(data, size, visible);
        image.setDevicePixelRatio(1.0);
        return image;
    } catch (const PictureFault& fault) {
        Refuse(name, QString::fromStdString(fault.what()));
    }
}

}  // namespace

QImage LoadPicture(const QString& path, QSize visible)
{
    const QString name = QDir::toNativeSeparators(path);
    if (path.isEmpty())
        Refuse(QStringLiteral("\"\""), QStringLiteral("no file was named"));
    const QFileInfo info(path);
    if (!info.exists())
        Refuse(name, QStringLiteral("no such file"));
    if (info.isDir())
        Refuse(name, QStringLiteral("it is a folder"));
    // A mapping made from this object ends with it at the latest, so decoding has to finish while
    // it is in scope.
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        Refuse(name, file.errorString());
    if (file.size() == 0)
        Refuse(name, QStringLiteral("the file is empty"));
    // Mapped, so a decoder that stops early never reads the rest of the file.
    if (const uchar* mapped = file.map(0, file.size()))
        return DecodeNamed(mapped, static_cast<std::size_t>(file.size()), name, visible);
    // Reached when the file cannot be mapped. readAll can return partial data after a failure, so
    // the error is tested separately.
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        Refuse(name, file.errorString());
    return DecodeNamed(reinterpret_cast<const std::uint8_t*>(bytes.constData()), static_cast<std::size_t>(bytes.size()),
                       name, visible);
}

// The name serves only for messages. Empty data is refused in Decode, since no file checks run on
// this route.
QImage LoadPictureData(const QByteArray& data, const QString& name, QSize visible)
{
    return DecodeNamed(reinterpret_cast<const std::uint8_t*>(data.constData()), static_cast<std::size_t>(data.size()),
                       name, visible);
}
