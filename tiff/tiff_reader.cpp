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
#include "tiff/tiff_samples.h"

namespace {

// libtiff's largest single allocation: a row, a tile's kept rows, a strip's
// read-ahead, so that a picture stays within 100 MB whatever its header says.
constexpr std::size_t kLargestAllocation = std::size_t(64) << 20;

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
// No mapping: a file mapped while someone shortens it kills the process with
// SIGBUS, where a read only comes back short. libtiff then reads a big strip
// a few rows ahead at a time instead of copying it whole.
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

[[noreturn]] void TooLarge(std::uint32_t width, std::uint32_t height, const char* what = "picture")
{
    throw PictureFault(std::string("the ") + what + " is " + std::to_string(width) + " x " + std::to_string(height)
                           + " pixels, more than this program decodes at once",
                       ErrorKind::TooLarge);
}

// The pictures TIFFRGBAImage reads and ours does not (YCbCr, CIE Lab, LogLuv,
// signed samples), as it gives them: 8 bits, premultiplied, in stored order.
void ReadThroughRgbaImage(TIFF* tif, const Memory& file, Size full, RowSink& sink, std::size_t budget)
{
    char message[1024] = {};
    if (!TIFFRGBAImageOK(tif, message))
        throw PictureFault(std::string("this TIFF is not read (") + message + ")", ErrorKind::Unsupported);
    TIFFRGBAImage image{};
    if (!TIFFRGBAImageBegin(&image, tif, 0, message))
        Damaged(file, message);
    // The stored top row first, whatever the Orientation tag says, as the view
    // shows every other format's stored pixels.
    image.orientation = ORIENTATION_TOPLEFT;
    image.req_orientation = ORIENTATION_TOPLEFT;
    const Size kept = Kept(full, sink);
    // libtiff skips the cut-off part of a row in whole bytes, which loses
    // the odd pixels of rows with fewer than 8 bits a pixel: read those whole.
    const bool wholeRows = (std::uint32_t(image.bitspersample) * image.samplesperpixel) % 8 != 0;
    const std::uint32_t readWidth = wholeRows ? image.width : static_cast<std::uint32_t>(kept.width);
    if (std::uint64_t(readWidth) * std::uint64_t(kept.height) * 4 > budget) {
        TIFFRGBAImageEnd(&image);
        TooLarge(image.width, image.height);
    }
    std::vector<std::uint32_t> raster(std::size_t(readWidth) * std::size_t(kept.height));
    const int got = TIFFRGBAImageGet(&image, raster.data(), readWidth, static_cast<std::uint32_t>(kept.height));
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

// What the file says of its samples, as TiffSamples reads them.
SampleLayout Describe(TIFF* tif)
{
    SampleLayout layout;
    std::uint16_t photometric = 0, inkSet = INKSET_CMYK, planar = PLANARCONFIG_CONTIG;
    TIFFGetFieldDefaulted(tif, TIFFTAG_BITSPERSAMPLE, &layout.bitsPerSample);
    TIFFGetFieldDefaulted(tif, TIFFTAG_SAMPLESPERPIXEL, &layout.samplesPerPixel);
    TIFFGetFieldDefaulted(tif, TIFFTAG_SAMPLEFORMAT, &layout.sampleFormat);
    TIFFGetFieldDefaulted(tif, TIFFTAG_PLANARCONFIG, &planar);
    TIFFGetFieldDefaulted(tif, TIFFTAG_INKSET, &inkSet);
    if (!TIFFGetField(tif, TIFFTAG_PHOTOMETRIC, &photometric))
        photometric = layout.samplesPerPixel >= 3 ? PHOTOMETRIC_RGB : PHOTOMETRIC_MINISBLACK;
    layout.separate = planar == PLANARCONFIG_SEPARATE;
    std::uint16_t compression = COMPRESSION_NONE;
    TIFFGetFieldDefaulted(tif, TIFFTAG_COMPRESSION, &compression);
    switch (photometric) {
    case PHOTOMETRIC_MINISBLACK: layout.colour = SampleLayout::Colour::Grey; break;
    case PHOTOMETRIC_MINISWHITE: layout.colour = SampleLayout::Colour::GreyInverted; break;
    case PHOTOMETRIC_RGB: layout.colour = SampleLayout::Colour::Rgb; break;
    case PHOTOMETRIC_PALETTE: {
        layout.colour = SampleLayout::Colour::Palette;
        std::uint16_t *red = nullptr, *green = nullptr, *blue = nullptr;
        if (layout.bitsPerSample <= 16 && TIFFGetField(tif, TIFFTAG_COLORMAP, &red, &green, &blue)) {
            const std::size_t entries = std::size_t(1) << layout.bitsPerSample;
            layout.colourMap.assign(red, red + entries);
            layout.colourMap.insert(layout.colourMap.end(), green, green + entries);
            layout.colourMap.insert(layout.colourMap.end(), blue, blue + entries);
        }
        break;
    }
    case PHOTOMETRIC_SEPARATED:
        layout.colour = inkSet == INKSET_CMYK ? SampleLayout::Colour::Cmyk : SampleLayout::Colour::Other;
        break;
    default: layout.colour = SampleLayout::Colour::Other;
    }
    // JPEG's own colour handling and the old JPEG scheme are TIFFRGBAImage's.
    if (compression == COMPRESSION_OJPEG || compression == COMPRESSION_JPEG)
        layout.colour = SampleLayout::Colour::Other;
    std::uint16_t extraCount = 0;
    std::uint16_t* extraTypes = nullptr;
    if (TIFFGetField(tif, TIFFTAG_EXTRASAMPLES, &extraCount, &extraTypes))
        layout.extraSamples.assign(extraTypes, extraTypes + extraCount);
    return layout;
}

// The codecs that fail, rather than guess, when their data stops before the
// rows asked for, so that the start of a strip or tile can be tried first.
bool StopsAtTheEndOfItsData(std::uint16_t compression)
{
    return compression == COMPRESSION_NONE || compression == COMPRESSION_LZW || compression == COMPRESSION_DEFLATE
        || compression == COMPRESSION_ADOBE_DEFLATE || compression == COMPRESSION_PACKBITS;
}

// Decodes the first `size` bytes of a strip or tile's pixels from the start
// of its data alone: libtiff, given no mapping, would read all of its data
// first, however few of its rows the view needs. The start tried grows
// until it holds them.
void DecodeStart(TIFF* tif, Memory& file, std::uint32_t strile, std::vector<std::uint8_t>& out, std::size_t size,
                 std::size_t cap)
{
    std::uint16_t compression = COMPRESSION_NONE;
    TIFFGetFieldDefaulted(tif, TIFFTAG_COMPRESSION, &compression);
    const std::uint64_t offset = TIFFGetStrileOffset(tif, strile);
    std::uint64_t stored = TIFFGetStrileByteCount(tif, strile);
    if (stored == 0 || offset >= file.size || !file.error.empty())
        Damaged(file, "a strip or tile has no data");
    // What a cut or damaged file claims past its end is not there to read.
    stored = std::min<std::uint64_t>(stored, file.size - offset);
    std::uint64_t take = stored;
    if (compression == COMPRESSION_NONE)
        take = std::min<std::uint64_t>(stored, size);
    else if (StopsAtTheEndOfItsData(compression))
        take = std::min<std::uint64_t>(stored, size / 4 + 65536);
    out.resize(size);
    std::vector<std::uint8_t> raw;
    for (;;) {
        if (take > cap)
            throw PictureFault("a strip or tile of the TIFF is " + std::to_string(stored)
                                   + " bytes, more than this program decodes at once",
                               ErrorKind::TooLarge);
        raw.resize(static_cast<std::size_t>(take));
        if (file.source->ReadAt(offset, raw.data(), raw.size()) < raw.size())
            Damaged(file, "its data is cut short");
        file.error.clear();
        if (TIFFReadFromUserBuffer(tif, strile, raw.data(), tmsize_t(raw.size()), out.data(), tmsize_t(size))
            && file.error.empty())
            return;
        if (take == stored)
            Damaged(file, "cannot decode it");
        take = std::min<std::uint64_t>(stored, take * 4);
    }
}

// Reads the rows of the kept part from the strips that hold them, a plane at a time.
void ReadStrips(TIFF* tif, Memory& file, TiffSamples& samples, Size kept, std::size_t cap)
{
    std::uint32_t rowsPerStrip = 0;
    TIFFGetFieldDefaulted(tif, TIFFTAG_ROWSPERSTRIP, &rowsPerStrip);
    rowsPerStrip = std::max<std::uint32_t>(1, std::min<std::uint32_t>(rowsPerStrip, std::uint32_t(kept.height)));
    const std::uint64_t rowBytes = TIFFScanlineSize64(tif);
    if (rowBytes == 0)
        Damaged(file, "no row size");
    if (rowBytes * rowsPerStrip > cap) {
        std::uint32_t width = 0, height = 0;
        TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &width);
        TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &height);
        TooLarge(width, height);
    }
    std::vector<std::uint8_t> strip;
    for (int plane = 0; plane < samples.Planes(); ++plane)
        for (std::uint32_t top = 0; top < std::uint32_t(kept.height); top += rowsPerStrip) {
            const std::uint32_t count = std::min<std::uint32_t>(rowsPerStrip, std::uint32_t(kept.height) - top);
            const std::uint32_t index = TIFFComputeStrip(tif, top, std::uint16_t(samples.PlaneSample(plane)));
            DecodeStart(tif, file, index, strip, static_cast<std::size_t>(rowBytes * count), cap);
            for (std::uint32_t r = 0; r < count; ++r)
                samples.TakeRun(plane, int(top + r), 0, strip.data() + rowBytes * r, kept.width);
        }
}

// Reads the tiles that cross the kept part, each only down to the rows it
// gives: a tile's rows come first in its data, so the rest is never inflated.
void ReadTiles(TIFF* tif, Memory& file, TiffSamples& samples, Size kept, std::size_t cap)
{
    std::uint32_t tileWidth = 0, tileHeight = 0;
    TIFFGetField(tif, TIFFTAG_TILEWIDTH, &tileWidth);
    TIFFGetField(tif, TIFFTAG_TILELENGTH, &tileHeight);
    const std::uint64_t rowBytes = TIFFTileRowSize64(tif);
    if (tileWidth == 0 || tileHeight == 0 || rowBytes == 0)
        Damaged(file, "no tile size");
    const std::uint32_t rows = std::min<std::uint32_t>(tileHeight, std::uint32_t(kept.height));
    if (rowBytes * rows > cap)
        TooLarge(tileWidth, tileHeight, "TIFF's tile");
    std::vector<std::uint8_t> tile;
    for (std::uint32_t top = 0; top < std::uint32_t(kept.height); top += tileHeight) {
        const std::uint32_t count = std::min<std::uint32_t>(tileHeight, std::uint32_t(kept.height) - top);
        for (std::uint32_t left = 0; left < std::uint32_t(kept.width); left += tileWidth)
            for (int plane = 0; plane < samples.Planes(); ++plane) {
                const std::uint32_t index
                    = TIFFComputeTile(tif, left, top, 0, std::uint16_t(samples.PlaneSample(plane)));
                DecodeStart(tif, file, index, tile, static_cast<std::size_t>(rowBytes * count), cap);
                const int width = int(std::min<std::uint32_t>(tileWidth, std::uint32_t(kept.width) - left));
                for (std::uint32_t r = 0; r < count; ++r)
                    samples.TakeRun(plane, int(top + r), int(left), tile.data() + rowBytes * r, width);
            }
    }
}

}  // namespace

void ReadTiff(ByteSource& source, RowSink& sink, const Limits& limits)
{
    const std::size_t budget = limits.decodeBudget;
    Memory file{&source, static_cast<toff_t>(source.Size()), 0, {}};
    const std::unique_ptr<TIFFOpenOptions, OptionsFree> options(TIFFOpenOptionsAlloc());
    TIFFOpenOptionsSetMaxSingleMemAlloc(options.get(), static_cast<tmsize_t>(std::min(budget, kLargestAllocation)));
    TIFFOpenOptionsSetErrorHandlerExtR(options.get(), OnError, &file);
    TIFFOpenOptionsSetWarningHandlerExtR(options.get(), OnWarning, &file);
    // "O": strip and tile offsets are read when a strip or tile is, not all
    // at the start, so a file of millions of strips costs what its view reads.
    const std::unique_ptr<TIFF, TiffClose> tif(
        TIFFClientOpenExt("memory", "rO", &file, Read, Write, Seek, Close, FileSize, Map, Unmap, options.get()));
    if (!tif)
        Damaged(file, "cannot open it");

    std::uint32_t width = 0, height = 0;
    TIFFGetField(tif.get(), TIFFTAG_IMAGEWIDTH, &width);
    TIFFGetField(tif.get(), TIFFTAG_IMAGELENGTH, &height);
    if (width == 0 || height == 0)
        throw PictureFault("the picture has no pixels (" + std::to_string(width) + " x " + std::to_string(height)
                           + ")");
    const bool tiled = TIFFIsTiled(tif.get()) != 0;
    // What one row takes to decode; libtiff refuses more than its cap itself.
    if (!tiled && TIFFScanlineSize64(tif.get()) > std::min(budget, kLargestAllocation))
        TooLarge(width, height);
    const Size full{int(std::min<std::uint32_t>(width, 1u << 30)), int(std::min<std::uint32_t>(height, 1u << 30))};

    std::uint16_t compression = COMPRESSION_NONE;
    TIFFGetFieldDefaulted(tif.get(), TIFFTAG_COMPRESSION, &compression);
    if (!TIFFIsCODECConfigured(compression))
        throw PictureFault("this TIFF is not read (its compression method " + std::to_string(compression)
                               + " is not built into libtiff)",
                           ErrorKind::Unsupported);

    const SampleLayout layout = Describe(tif.get());
    const Size kept = Kept(full, sink);
    if (!TiffSamples::Reads(layout))
        return ReadThroughRgbaImage(tif.get(), file, full, sink, budget);
    TiffSamples samples(layout, kept);
    const std::size_t cap = std::min(budget, kLargestAllocation);
    if (tiled)
        ReadTiles(tif.get(), file, samples, kept, cap);
    else
        ReadStrips(tif.get(), file, samples, kept, cap);

    sink.Begin({full, samples.Bits(), samples.AlphaKind()});
    RowBuffer row(kept.width);
    for (int y = 0; y < kept.height; ++y) {
        samples.FillRow(y, row);
        if (!sink.Take(row.Row(y)))
            return;
    }
}
