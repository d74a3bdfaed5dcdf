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
    toff_t pos = 0;
    std::string error;
};

tmsize_t Read(thandle_t handle, void* out, tmsize_t count)
{
    auto* file = static_cast<Memory*>(handle);
    if (count < 0)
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
        base = file->source->Size();
    file->pos = base + offset;
    return file->pos;
}

int Close(thandle_t) { return 0; }
// Asked only where libtiff checks a claim against it: standard input, whose
// size is learnt by reading it to its end, is otherwise read only as far as
// the rows need.
toff_t FileSize(thandle_t handle) { return static_cast<Memory*>(handle)->source->Size(); }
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

// `need` bytes to decode at once, more than `cap`.
[[noreturn]] void TooLarge(std::uint32_t width, std::uint32_t height, double need, std::size_t cap,
                           const char* what = "picture")
{
    throw TooLargeToDecode(std::string("the ") + what + " is " + std::to_string(width) + " x " + std::to_string(height)
                               + " pixels",
                           need, double(cap));
}

// The pictures TIFFRGBAImage reads and ours does not (YCbCr, CIE Lab, LogLuv,
// JPEG's colours), as it gives them: 8 bits, premultiplied, in stored order.
// Read a band of rows at a time, a strip or a tile's height where that fits
// in `cap`, so that only a band is held whatever the picture's height.
void ReadThroughRgbaImage(TIFF* tif, const Memory& file, Size full, RowSink& sink, std::size_t cap)
{
    char message[1024] = {};
    if (!TIFFRGBAImageOK(tif, message))
        throw PictureFault(std::string("this TIFF is not read (") + message + ")", ErrorKind::Unsupported);
    TIFFRGBAImage image{};
    if (!TIFFRGBAImageBegin(&image, tif, 0, message))
        Damaged(file, message);
    const std::unique_ptr<TIFFRGBAImage, void (*)(TIFFRGBAImage*)> ended(&image, TIFFRGBAImageEnd);
    // The stored top row first, whatever the Orientation tag says, as the view
    // shows every other format's stored pixels.
    image.orientation = ORIENTATION_TOPLEFT;
    image.req_orientation = ORIENTATION_TOPLEFT;
    const Size kept = Kept(full, sink);
    // libtiff skips the cut-off part of a row in whole bytes, which loses
    // the odd pixels of rows with fewer than 8 bits a pixel: read those whole.
    const bool wholeRows = (std::uint32_t(image.bitspersample) * image.samplesperpixel) % 8 != 0;
    const std::uint32_t readWidth = wholeRows ? image.width : static_cast<std::uint32_t>(kept.width);
    const std::uint64_t bandRows = cap / (std::uint64_t(readWidth) * 4);
    if (bandRows == 0)
        TooLarge(image.width, image.height, double(readWidth) * 4, cap);
    std::uint32_t unit = 0;
    if (TIFFIsTiled(tif))
        TIFFGetField(tif, TIFFTAG_TILELENGTH, &unit);
    else
        TIFFGetFieldDefaulted(tif, TIFFTAG_ROWSPERSTRIP, &unit);
    // A band that ends inside a strip or tile decodes it again from its top
    // for the next: a whole one a band where it fits, and bands of whole
    // groups of subsampled chroma rows where it does not.
    std::uint32_t band = std::max<std::uint32_t>(1, unit);
    if (band > bandRows)
        band = bandRows >= 16 ? std::uint32_t(bandRows / 16 * 16) : std::uint32_t(bandRows);
    band = std::min<std::uint32_t>(band, std::uint32_t(kept.height));
    std::vector<std::uint32_t> raster(std::size_t(readWidth) * band);

    sink.Begin({full, 8, image.alpha != 0 ? Picture::Alpha::Premultiplied : Picture::Alpha::Straight});
    RowBuffer row(kept.width);
    for (std::uint32_t top = 0; top < std::uint32_t(kept.height); top += band) {
        const std::uint32_t rows = std::min<std::uint32_t>(band, std::uint32_t(kept.height) - top);
        image.row_offset = int(top);
        image.col_offset = 0;
        if (!TIFFRGBAImageGet(&image, raster.data(), readWidth, rows) || !file.error.empty())
            Damaged(file, "cannot decode it");
        for (std::uint32_t r = 0; r < rows; ++r) {
            for (int x = 0; x < kept.width; ++x) {
                const std::uint32_t p = raster[std::size_t(r) * readWidth + std::size_t(x)];
                row.Set(x, static_cast<std::uint16_t>(TIFFGetR(p)), static_cast<std::uint16_t>(TIFFGetG(p)),
                        static_cast<std::uint16_t>(TIFFGetB(p)), static_cast<std::uint16_t>(TIFFGetA(p)));
            }
            if (!sink.Take(row.Row(int(top + r))))
                return;
        }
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
    // libjpeg turns JPEG's YCbCr into RGB itself, row by row, as TIFFRGBAImage
    // has it do; its other colours and the old JPEG scheme are TIFFRGBAImage's.
    if (compression == COMPRESSION_JPEG && layout.bitsPerSample != 8)
        layout.colour = SampleLayout::Colour::Other;
    else if (compression == COMPRESSION_JPEG && photometric == PHOTOMETRIC_YCBCR && !layout.separate
             && TIFFSetField(tif, TIFFTAG_JPEGCOLORMODE, JPEGCOLORMODE_RGB))
        layout.colour = SampleLayout::Colour::Rgb;
    else if (compression == COMPRESSION_OJPEG
             || (compression == COMPRESSION_JPEG && layout.colour != SampleLayout::Colour::Rgb
                 && layout.colour != SampleLayout::Colour::Grey))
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
    if (stored == 0 || !file.error.empty())
        Damaged(file, "a strip or tile has no data");
    std::uint64_t take = stored;
    if (compression == COMPRESSION_NONE)
        take = std::min<std::uint64_t>(stored, size);
    else if (StopsAtTheEndOfItsData(compression))
        take = std::min<std::uint64_t>(stored, size / 4 + 65536);
    out.resize(size);
    std::vector<std::uint8_t> raw;
    for (;;) {
        raw.resize(static_cast<std::size_t>(std::min<std::uint64_t>(take, std::uint64_t(cap) + 1)));
        const std::size_t got = file.source->ReadAt(offset, raw.data(), raw.size());
        if (got < raw.size()) {
            if (!file.source->Failure().empty())
                Damaged(file, "its data is cut short");
            // What a cut or damaged file claims past its end is not there to read.
            if (got == 0)
                Damaged(file, "a strip or tile has no data");
            stored = take = got;
            raw.resize(got);
        }
        if (take > cap)
            throw TooLargeToDecode("a strip or tile of the TIFF is " + std::to_string(stored) + " bytes",
                                   double(stored), double(cap));
        file.error.clear();
        if (TIFFReadFromUserBuffer(tif, strile, raw.data(), tmsize_t(raw.size()), out.data(), tmsize_t(size))
            && file.error.empty())
            return;
        if (take == stored)
            Damaged(file, "cannot decode it");
        take = std::min<std::uint64_t>(stored, take * 4);
    }
}

// The decoded rows of a strip that are read whole from the start of its
// data, as most strips are: a few hundred kilobytes at most.
constexpr std::uint64_t kFewRowBytes = std::uint64_t(1) << 20;

// A file opened by libtiff, with what it reads through and its first fault.
struct Opened {
    std::unique_ptr<Memory> file;
    std::unique_ptr<TIFF, TiffClose> tif;
};

Opened Open(ByteSource& source, std::size_t cap)
{
    Opened opened{std::make_unique<Memory>(Memory{&source, 0, {}}), nullptr};
    const std::unique_ptr<TIFFOpenOptions, OptionsFree> options(TIFFOpenOptionsAlloc());
    TIFFOpenOptionsSetMaxSingleMemAlloc(options.get(), static_cast<tmsize_t>(cap));
    TIFFOpenOptionsSetErrorHandlerExtR(options.get(), OnError, opened.file.get());
    TIFFOpenOptionsSetWarningHandlerExtR(options.get(), OnWarning, opened.file.get());
    // "O": strip and tile offsets are read when a strip or tile is, not all
    // at the start, so a file of millions of strips costs what its view reads.
    opened.tif.reset(TIFFClientOpenExt("memory", "rO", opened.file.get(), Read, Write, Seek, Close, FileSize, Map,
                                       Unmap, options.get()));
    if (!opened.tif)
        Damaged(*opened.file, "cannot open it");
    return opened;
}

// Gives the sink the row the samples hold; false when it wants no more.
bool Deliver(const TiffSamples& samples, RowBuffer& row, int y, RowSink& sink)
{
    samples.FillRow(row);
    return sink.Take(row.Row(y));
}

// Reads the kept rows from the strips that hold them and gives each to the
// sink as it comes. A small strip, or the start of one that the kept rows
// end in, is decoded whole from the start of its data; a big one a row at a
// time, so that only its stored data and a row are held, each plane through
// a file of its own so that none is decoded again from its top.
void ReadStrips(Opened& first, TiffSamples& samples, Size kept, std::size_t cap, RowSink& sink)
{
    TIFF* tif = first.tif.get();
    Memory& file = *first.file;
    std::uint32_t rowsPerStrip = 0, height = 0;
    TIFFGetFieldDefaulted(tif, TIFFTAG_ROWSPERSTRIP, &rowsPerStrip);
    TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &height);
    rowsPerStrip = std::max<std::uint32_t>(1, std::min(rowsPerStrip, height));
    const std::uint64_t rowBytes = TIFFScanlineSize64(tif);
    if (rowBytes == 0)
        Damaged(file, "no row size");
    const int planes = samples.Planes();
    std::vector<Opened> others;  // the files of planes after the first, opened when a strip is read by rows
    const auto planeFile = [&](int plane) -> Opened& {
        if (plane == 0)
            return first;
        while (int(others.size()) < plane)
            others.push_back(Open(*file.source, cap));
        return others[std::size_t(plane - 1)];
    };
    std::vector<std::vector<std::uint8_t>> held(static_cast<std::size_t>(planes));
    RowBuffer row(kept.width);
    for (std::uint32_t top = 0; top < std::uint32_t(kept.height); top += rowsPerStrip) {
        const std::uint32_t inStrip = std::min(rowsPerStrip, height - top);
        const std::uint32_t count = std::min<std::uint32_t>(inStrip, std::uint32_t(kept.height) - top);
        // From the start of its data where the rows decoded are few, or fewer
        // bytes than the strip's stored data, which reading it by rows holds.
        const std::uint64_t decoded = rowBytes * count;
        std::uint64_t stored = 0;
        for (int plane = 0; plane < planes; ++plane)
            stored = std::max(
                stored,
                TIFFGetStrileByteCount(tif, TIFFComputeStrip(tif, top, std::uint16_t(samples.PlaneSample(plane)))));
        if (decoded <= kFewRowBytes || (count < inStrip && decoded < stored)) {
            if (decoded > cap) {
                std::uint32_t width = 0;
                TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &width);
                TooLarge(width, height, double(decoded), cap);
            }
            for (int plane = 0; plane < planes; ++plane) {
                const std::uint32_t index = TIFFComputeStrip(tif, top, std::uint16_t(samples.PlaneSample(plane)));
                DecodeStart(tif, file, index, held[std::size_t(plane)], static_cast<std::size_t>(rowBytes * count),
                            cap);
            }
            for (std::uint32_t r = 0; r < count; ++r) {
                for (int plane = 0; plane < planes; ++plane)
                    samples.TakeRun(plane, 0, held[std::size_t(plane)].data() + rowBytes * r, kept.width);
                if (!Deliver(samples, row, int(top + r), sink))
                    return;
            }
            continue;
        }
        if (stored > cap)
            throw TooLargeToDecode("a strip or tile of the TIFF is " + std::to_string(stored) + " bytes",
                                   double(stored), double(cap));
        for (std::uint32_t r = 0; r < count; ++r) {
            for (int plane = 0; plane < planes; ++plane) {
                Opened& opened = planeFile(plane);
                std::vector<std::uint8_t>& line = held[std::size_t(plane)];
                line.resize(static_cast<std::size_t>(rowBytes));
                if (TIFFReadScanline(opened.tif.get(), line.data(), top + r, std::uint16_t(samples.PlaneSample(plane)))
                        < 0
                    || !opened.file->error.empty())
                    Damaged(*opened.file, "cannot decode it");
                samples.TakeRun(plane, 0, line.data(), kept.width);
            }
            if (!Deliver(samples, row, int(top + r), sink))
                return;
        }
    }
}

// Reads the tiles that cross the kept part a row of them at a time, each
// only down to the rows it gives: a tile's rows come first in its data, so
// the rest is never inflated.
void ReadTiles(TIFF* tif, Memory& file, TiffSamples& samples, Size kept, std::size_t cap, RowSink& sink)
{
    std::uint32_t tileWidth = 0, tileHeight = 0;
    TIFFGetField(tif, TIFFTAG_TILEWIDTH, &tileWidth);
    TIFFGetField(tif, TIFFTAG_TILELENGTH, &tileHeight);
    const std::uint64_t rowBytes = TIFFTileRowSize64(tif);
    if (tileWidth == 0 || tileHeight == 0 || rowBytes == 0)
        Damaged(file, "no tile size");
    const std::uint32_t rows = std::min<std::uint32_t>(tileHeight, std::uint32_t(kept.height));
    if (rowBytes * rows > cap)
        TooLarge(tileWidth, tileHeight, double(rowBytes * rows), cap, "TIFF's tile");
    const std::uint32_t across = (std::uint32_t(kept.width) + tileWidth - 1) / tileWidth;
    const int planes = samples.Planes();
    if (rowBytes * rows * across * std::uint64_t(planes) > cap) {
        std::uint32_t width = 0, height = 0;
        TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &width);
        TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &height);
        TooLarge(width, height, double(rowBytes * rows * across * std::uint64_t(planes)), cap);
    }
    std::vector<std::vector<std::uint8_t>> band(std::size_t(across) * std::size_t(planes));
    RowBuffer row(kept.width);
    for (std::uint32_t top = 0; top < std::uint32_t(kept.height); top += tileHeight) {
        const std::uint32_t count = std::min<std::uint32_t>(tileHeight, std::uint32_t(kept.height) - top);
        for (std::uint32_t t = 0; t < across; ++t)
            for (int plane = 0; plane < planes; ++plane) {
                const std::uint32_t index
                    = TIFFComputeTile(tif, t * tileWidth, top, 0, std::uint16_t(samples.PlaneSample(plane)));
                DecodeStart(tif, file, index, band[std::size_t(t) * std::size_t(planes) + std::size_t(plane)],
                            static_cast<std::size_t>(rowBytes * count), cap);
            }
        for (std::uint32_t r = 0; r < count; ++r) {
            for (std::uint32_t t = 0; t < across; ++t) {
                const std::uint32_t left = t * tileWidth;
                const int width = int(std::min<std::uint32_t>(tileWidth, std::uint32_t(kept.width) - left));
                for (int plane = 0; plane < planes; ++plane)
                    samples.TakeRun(
                        plane, int(left),
                        band[std::size_t(t) * std::size_t(planes) + std::size_t(plane)].data() + rowBytes * r, width);
            }
            if (!Deliver(samples, row, int(top + r), sink))
                return;
        }
    }
}

}  // namespace

void ReadTiff(ByteSource& source, RowSink& sink, const Limits& limits)
{
    const std::size_t budget = limits.decodeBudget;
    const std::size_t cap = std::min(budget, kLargestAllocation);
    Opened opened = Open(source, cap);
    TIFF* tif = opened.tif.get();
    Memory& file = *opened.file;

    std::uint32_t width = 0, height = 0;
    TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &width);
    TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &height);
    if (width == 0 || height == 0)
        throw PictureFault("the picture has no pixels (" + std::to_string(width) + " x " + std::to_string(height)
                           + ")");
    const bool tiled = TIFFIsTiled(tif) != 0;
    // What one row takes to decode; libtiff refuses more than its cap itself.
    if (!tiled && TIFFScanlineSize64(tif) > cap)
        TooLarge(width, height, double(TIFFScanlineSize64(tif)), cap);
    const Size full{int(std::min<std::uint32_t>(width, 1u << 30)), int(std::min<std::uint32_t>(height, 1u << 30))};
    const Size kept = Kept(full, sink);
    // Every kept pixel is decoded and converted, however little data the
    // file holds: a claim of more than the bound is refused before any.
    CheckPixelRows(width, height, kept, limits);

    std::uint16_t compression = COMPRESSION_NONE;
    TIFFGetFieldDefaulted(tif, TIFFTAG_COMPRESSION, &compression);
    if (!TIFFIsCODECConfigured(compression))
        throw PictureFault("this TIFF is not read (its compression method " + std::to_string(compression)
                               + " is not built into libtiff)",
                           ErrorKind::Unsupported);

    const SampleLayout layout = Describe(tif);
    if (!TiffSamples::Reads(layout))
        return ReadThroughRgbaImage(tif, file, full, sink, cap);
    TiffSamples samples(layout, kept.width);
    sink.Begin({full, samples.Bits(), samples.AlphaKind()});
    if (tiled)
        ReadTiles(tif, file, samples, kept, cap, sink);
    else
        ReadStrips(opened, samples, kept, cap, sink);
}
