#include "tiff/tiff_reader.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <tiffio.h>
#include <vector>

#include "input/picture_fault.h"

namespace {

struct Memory {
    ByteSource* source = nullptr;
    toff_t size = 0;
    toff_t pos = 0;
    std::string error;
};

tmsize_t Read(thandle_t handle, void* out, tmsize_t count)
{
    auto* file = static_cast<Memory*>(handle);
    if (count < 0 || file->pos > file->size)
        return 0;
    const std::size_t n
        = file->source->ReadAt(file->pos, static_cast<std::uint8_t*>(out), static_cast<std::size_t>(count));
    file->pos += static_cast<toff_t>(n);
    return static_cast<tmsize_t>(n);
}

tmsize_t Write(thandle_t, void*, tmsize_t) { return 0; }

toff_t Seek(thandle_t handle, toff_t offset, int whence)
{
    auto* file = static_cast<Memory*>(handle);
    toff_t base = 0;
    if (whence == SEEK_CUR)
        base = file->pos;
    else if (whence == SEEK_END)
        base = file->size;
    file->pos = base + offset;
    return file->pos;
}

int Close(thandle_t) { return 0; }
toff_t FileSize(thandle_t handle) { return static_cast<Memory*>(handle)->size; }
int Map(thandle_t, void**, toff_t*) { return 0; }
void Unmap(thandle_t, void*, toff_t) { }

// libtiff would print its faults; the first one becomes the message.
int OnError(TIFF*, void* user, const char*, const char* format, va_list args)
{
    auto* file = static_cast<Memory*>(user);
    if (file->error.empty()) {
        char text[256];
        std::vsnprintf(text, sizeof text, format, args);
        file->error = text;
    }
    return 1;
}

int OnWarning(TIFF*, void*, const char*, const char*, va_list) { return 1; }

struct TiffClose {
    void operator()(TIFF* tif) const { TIFFClose(tif); }
};
struct OptionsFree {
    void operator()(TIFFOpenOptions* options) const { TIFFOpenOptionsFree(options); }
};

[[noreturn]] void Damaged(const Memory& file, const char* fallback)
{
    throw PictureFault(std::string("the TIFF data is damaged or cut short (")
                       + (file.error.empty() ? fallback : file.error.c_str()) + ")");
}

}  // namespace

void ReadTiff(ByteSource& source, RowSink& sink, const Limits& limits)
{
    const std::size_t budget = limits.decodeBudget;
    Memory file{&source, static_cast<toff_t>(source.Size()), 0, {}};
    const std::unique_ptr<TIFFOpenOptions, OptionsFree> options(TIFFOpenOptionsAlloc());
    TIFFOpenOptionsSetMaxSingleMemAlloc(options.get(), static_cast<tmsize_t>(budget));
    TIFFOpenOptionsSetErrorHandlerExtR(options.get(), OnError, &file);
    TIFFOpenOptionsSetWarningHandlerExtR(options.get(), OnWarning, &file);
    const std::unique_ptr<TIFF, TiffClose> tif(
        TIFFClientOpenExt("memory", "rm", &file, Read, Write, Seek, Close, FileSize, Map, Unmap, options.get()));
    if (!tif)
        Damaged(file, "cannot open it");

    std::uint32_t width = 0, height = 0;
    TIFFGetField(tif.get(), TIFFTAG_IMAGEWIDTH, &width);
    TIFFGetField(tif.get(), TIFFTAG_IMAGELENGTH, &height);
    if (width == 0 || height == 0)
        throw PictureFault("the picture has no pixels (" + std::to_string(width) + " x " + std::to_string(height)
                           + ")");
    // What one strip or tile takes to decode; libtiff refuses more than the budget itself.
    const std::uint64_t piece = TIFFIsTiled(tif.get()) ? TIFFTileSize64(tif.get()) : TIFFScanlineSize64(tif.get());
    if (piece > budget)
        throw PictureFault("the picture is " + std::to_string(width) + " x " + std::to_string(height)
                               + " pixels, more than this program decodes at once",
                           ErrorKind::TooLarge);

    char message[1024] = {};
    if (!TIFFRGBAImageOK(tif.get(), message))
        throw PictureFault(std::string("this TIFF is not read (") + message + ")", ErrorKind::Unsupported);
    TIFFRGBAImage image{};
    if (!TIFFRGBAImageBegin(&image, tif.get(), 0, message))
        Damaged(file, message);
    image.req_orientation = ORIENTATION_TOPLEFT;
    const Size full{int(std::min<std::uint32_t>(width, 1u << 30)), int(std::min<std::uint32_t>(height, 1u << 30))};
    const Size kept = Kept(full, sink);
    // libtiff skips the cut-off part of a row in whole bytes, which loses
    // the odd pixels of rows with fewer than 8 bits a pixel: read those whole.
    std::uint16_t bitsPerSample = 1, samplesPerPixel = 1;
    TIFFGetFieldDefaulted(tif.get(), TIFFTAG_BITSPERSAMPLE, &bitsPerSample);
    TIFFGetFieldDefaulted(tif.get(), TIFFTAG_SAMPLESPERPIXEL, &samplesPerPixel);
    const bool wholeRows = (std::uint32_t(bitsPerSample) * samplesPerPixel) % 8 != 0;
    const std::uint32_t readWidth = wholeRows ? width : static_cast<std::uint32_t>(kept.width);
    if (std::uint64_t(readWidth) * std::uint64_t(kept.height) * 4 > budget)
        throw PictureFault("the picture is " + std::to_string(width) + " x " + std::to_string(height)
                               + " pixels, more than this program decodes at once",
                           ErrorKind::TooLarge);
    std::vector<std::uint32_t> raster(std::size_t(readWidth) * std::size_t(kept.height));
    const int got = TIFFRGBAImageGet(&image, raster.data(), readWidth, static_cast<std::uint32_t>(kept.height));
    // libtiff gives colour premultiplied by alpha, whichever alpha the file holds.
    const bool alpha = image.alpha != 0;
    TIFFRGBAImageEnd(&image);
    if (!got || !file.error.empty())
        Damaged(file, "cannot decode it");

    sink.Begin({full, 8, alpha ? Picture::Alpha::Premultiplied : Picture::Alpha::Straight});
    RowBuffer row(kept.width);
    for (int y = 0; y < kept.height; ++y) {
        for (int x = 0; x < kept.width; ++x) {
            const std::uint32_t p = raster[std::size_t(y) * readWidth + std::size_t(x)];
            row.Set(x, static_cast<std::uint16_t>(TIFFGetR(p)), static_cast<std::uint16_t>(TIFFGetG(p)),
                    static_cast<std::uint16_t>(TIFFGetB(p)), static_cast<std::uint16_t>(TIFFGetA(p)));
        }
        if (!sink.Take(row.Row(y)))
            return;
    }
}

Picture ReadTiffTopLeft(ByteSource& source, Size visible, const Limits& limits)
{
    return CollectPicture(visible, [&](RowSink& sink) { ReadTiff(source, sink, limits); });
}
