#include "input/png_reader.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <png.h>
#include <string>
#include <vector>

#include "input/picture_fault.h"

namespace {

// Everything the libpng callbacks and the two setjmp frames share: plain data
// only, since a longjmp skips destructors.
struct PngJob {
    ByteSource* source = nullptr;
    std::uint64_t pos = 0;
    // The chunks begun so far, and how many may be.
    std::size_t chunks = 0, maxChunks = 0;
    char error[256] = {};
    png_structp png = nullptr;
    png_infop info = nullptr;
};

void ReadFromSource(png_structp png, png_bytep out, size_t count)
{
    auto* job = static_cast<PngJob*>(png_get_io_ptr(png));
    // Each chunk costs its own reads and checks, whatever it holds.
    if ((png_get_io_state(png) & PNG_IO_CHUNK_HDR) != 0 && ++job->chunks > job->maxChunks)
        png_error(png, "too many chunks");
    const std::size_t got = job->source->ReadAt(job->pos, out, count);
    job->pos += got;
    if (got < count)
        png_error(png, "the file ends early");
}

void OnError(png_structp png, png_const_charp message)
{
    auto* job = static_cast<PngJob*>(png_get_error_ptr(png));
    std::snprintf(job->error, sizeof job->error, "%s", message);
    png_longjmp(png, 1);
}

void OnWarning(png_structp, png_const_charp) { }

struct Header {
    png_uint_32 width = 0, height = 0;
    int bitDepth = 0, colourType = 0;
    bool interlaced = false;
    bool alpha = false;
    std::size_t rowBytes = 0;  // of a row as libpng gives it
};

// Reads the header and sets the transforms; false with job.error on a fault.
bool ReadHeader(PngJob& job, Header& header, png_uint_32 maxSide)
{
    if (setjmp(png_jmpbuf(job.png)))
        return false;
    png_set_user_limits(job.png, maxSide, maxSide);
    png_set_chunk_cache_max(job.png, 1000);
    png_set_chunk_malloc_max(job.png, 8u << 20);
    // Some encoders declare a window smaller than their data reaches back;
    // other decoders read such a file, so inflate with the largest.
    png_set_option(job.png, PNG_MAXIMUM_INFLATE_WINDOW, PNG_OPTION_ON);
    png_set_read_fn(job.png, &job, ReadFromSource);
    png_read_info(job.png, job.info);

    int interlace = 0;
    png_get_IHDR(job.png, job.info, &header.width, &header.height, &header.bitDepth, &header.colourType, &interlace,
                 nullptr, nullptr);
    header.interlaced = interlace != PNG_INTERLACE_NONE;
    const bool transparency = png_get_valid(job.png, job.info, PNG_INFO_tRNS) != 0;
    header.alpha = (header.colourType & PNG_COLOR_MASK_ALPHA) != 0 || transparency;

    // Every picture comes out as RGBA at its own depth, 16-bit samples in the
    // machine's order.
    if (header.colourType == PNG_COLOR_TYPE_PALETTE)
        png_set_palette_to_rgb(job.png);
    if (header.colourType == PNG_COLOR_TYPE_GRAY && header.bitDepth < 8)
        png_set_expand_gray_1_2_4_to_8(job.png);
    if (transparency)
        png_set_tRNS_to_alpha(job.png);
    const bool deep = header.bitDepth == 16;
    if ((header.colourType & PNG_COLOR_MASK_COLOR) == 0)
        png_set_gray_to_rgb(job.png);
    if (!header.alpha)
        png_set_filler(job.png, deep ? 0xFFFF : 0xFF, PNG_FILLER_AFTER);
    if (deep)
        png_set_swap(job.png);
    // An interlaced picture's passes are read as they are stored and only
    // their pixels in the view kept, so that no whole row is held.
    png_read_update_info(job.png, job.info);
    header.rowBytes = png_get_rowbytes(job.png, job.info);
    return true;
}

// Hands the kept part of a row, as libpng wrote it, to the sink.
bool Deliver(RowSink& sink, RowBuffer& out, int y, const std::uint8_t* row, bool deep)
{
    if (!deep && sink.TakesBytes())
        return sink.Take({y, nullptr, out.Width(), row});
    if (!deep)
        out.SetFrom8(row);
    else
        std::memcpy(out.Samples(), row, std::size_t(8) * std::size_t(out.Width()));
    return sink.Take(out.Row(y));
}

// Reads rows until the kept ones are in, or the sink wants no more. False
// with job.error on a fault.
bool ReadRows(PngJob& job, const Header& header, int keep, RowSink& sink, RowBuffer& out, std::uint8_t* row)
{
    if (setjmp(png_jmpbuf(job.png)))
        return false;
    const bool deep = header.bitDepth == 16;
    for (png_uint_32 y = 0; y < static_cast<png_uint_32>(keep); ++y) {
        png_read_row(job.png, row, nullptr);
        if (!Deliver(sink, out, static_cast<int>(y), row, deep))
            break;
    }
    return true;
}

// The bytes of rows libpng inflates, unfilters and transforms to give the
// first `keep` rows: those rows of a picture that is not interlaced; all of
// an interlaced one's first six passes, and of its last pass (the odd rows)
// those above the last kept row.
double RowBytesRead(const Header& header, int keep)
{
    if (!header.interlaced)
        return (double(header.rowBytes) + 1) * double(keep);
    const double pixelBytes = double(header.rowBytes) / double(header.width);
    double bytes = 0;
    for (int pass = 0; pass < 7; ++pass) {
        const png_uint_32 columns = PNG_PASS_COLS(header.width, pass);
        png_uint_32 rows = PNG_PASS_ROWS(header.height, pass);
        if (columns == 0 || rows == 0)
            continue;
        if (pass == 6)
            rows = std::min(rows, static_cast<png_uint_32>(keep / 2));
        bytes += (double(columns) * pixelBytes + 1) * double(rows);
    }
    return bytes;
}

// Places the first `count` pixels of a row of pass `pass` in the picture's
// row `to`: the last pass holds every column, the others every second to
// eighth one.
template <std::size_t kPixelBytes>
void PlacePixels(std::uint8_t* to, const std::uint8_t* from, png_uint_32 count, int pass)
{
    if (pass == 6) {
        std::memcpy(to, from, kPixelBytes * count);
        return;
    }
    const png_uint_32 first = PNG_PASS_START_COL(pass), step = png_uint_32(1) << PNG_PASS_COL_SHIFT(pass);
    for (png_uint_32 i = 0; i < count; ++i)
        std::memcpy(to + kPixelBytes * (first + step * i), from + kPixelBytes * i, kPixelBytes);
}

// Reads the passes of an interlaced picture in order until the last of
// the kept rows is complete, placing each pixel in view into `kept` (as
// libpng gives it, `pixelBytes` a pixel; `view` in size). False with
// job.error on a fault.
bool ReadPasses(PngJob& job, const Header& header, Size view, std::uint8_t* kept, std::uint8_t* row)
{
    if (setjmp(png_jmpbuf(job.png)))
        return false;
    const std::size_t pixelBytes = header.bitDepth == 16 ? 8 : 4;
    for (int pass = 0; pass < 7; ++pass) {
        const png_uint_32 columns = PNG_PASS_COLS(header.width, pass);
        const png_uint_32 rows = PNG_PASS_ROWS(header.height, pass);
        if (columns == 0 || rows == 0)
            continue;
        // The pass's columns that are in view.
        png_uint_32 shown = 0;
        while (shown < columns && PNG_COL_FROM_PASS_COL(shown, pass) < static_cast<png_uint_32>(view.width))
            ++shown;
        for (png_uint_32 r = 0; r < rows; ++r) {
            const png_uint_32 y = PNG_ROW_FROM_PASS_ROW(r, pass);
            // The last pass holds the odd rows: once past the view, all is in.
            if (pass == 6 && y >= static_cast<png_uint_32>(view.height))
                return true;
            png_read_row(job.png, row, nullptr);
            if (y >= static_cast<png_uint_32>(view.height))
                continue;
            std::uint8_t* to = kept + pixelBytes * std::size_t(view.width) * y;
            if (pixelBytes == 8)
                PlacePixels<8>(to, row, shown, pass);
            else
                PlacePixels<4>(to, row, shown, pass);
        }
    }
    return true;
}

// Hands every row of every pass of an interlaced picture, as libpng gives
// it, to a sink that adds the passes up as they come: no row is held. The
// rows below the one the sink wants last are read only to reach the next
// pass. False with job.error on a fault.
bool StreamPasses(PngJob& job, const Header& header, RowSink& sink, RowBuffer& out, std::uint8_t* row)
{
    if (setjmp(png_jmpbuf(job.png)))
        return false;
    const bool deep = header.bitDepth == 16;
    png_uint_32 lastWanted = header.height;
    for (int pass = 0; pass < 7; ++pass) {
        const png_uint_32 columns = PNG_PASS_COLS(header.width, pass);
        const png_uint_32 rows = PNG_PASS_ROWS(header.height, pass);
        if (columns == 0 || rows == 0)
            continue;
        for (png_uint_32 r = 0; r < rows; ++r) {
            const png_uint_32 y = PNG_ROW_FROM_PASS_ROW(r, pass);
            if (pass == 6 && y > lastWanted)
                return true;
            png_read_row(job.png, row, nullptr);
            if (y > lastWanted)
                continue;
            PictureRow taken{static_cast<int>(y),
                             nullptr,
                             static_cast<int>(columns),
                             row,
                             static_cast<int>(PNG_PASS_START_COL(pass)),
                             1 << PNG_PASS_COL_SHIFT(pass)};
            if (deep || !sink.TakesBytes()) {
                if (deep)
                    std::memcpy(out.Samples(), row, std::size_t(8) * columns);
                else
                    out.SetFrom8(row);
                taken.samples = out.Samples();
                taken.bytes = nullptr;
            }
            if (!sink.Take(taken))
                lastWanted = std::min(lastWanted, y);
        }
    }
    return true;
}

// Frees libpng's structures however the decode ends.
struct PngGuard {
    PngJob& job;
    ~PngGuard() { png_destroy_read_struct(&job.png, job.info != nullptr ? &job.info : nullptr, nullptr); }
};

[[noreturn]] void Damaged(const PngJob& job)
{
    if (job.chunks > job.maxChunks)
        throw PictureFault("the PNG has more than " + std::to_string(job.maxChunks) + " chunks", ErrorKind::TooLarge);
    throw PictureFault(std::string("the PNG data is damaged or cut short (") + job.error + ")");
}

}  // namespace

void ReadPng(ByteSource& source, RowSink& sink, const Limits& limits)
{
    PngJob job;
    job.source = &source;
    job.maxChunks = limits.maxPngChunks;
    job.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &job, OnError, OnWarning);
    if (job.png == nullptr)
        throw PictureFault("libpng could not start", ErrorKind::Internal);
    const PngGuard guard{job};
    job.info = png_create_info_struct(job.png);
    if (job.info == nullptr)
        throw PictureFault("libpng could not start", ErrorKind::Internal);

    Header header;
    if (!ReadHeader(job, header, static_cast<png_uint_32>(std::min<std::size_t>(limits.maxPngSide, 0x7FFFFFFF))))
        Damaged(job);
    const Size full{int(std::min<png_uint_32>(header.width, 1u << 30)),
                    int(std::min<png_uint_32>(header.height, 1u << 30))};
    const Size kept = Kept(full, sink);
    // The inflate, the unfiltering and the transforms run over whole rows,
    // up to the last kept one. A sink that averages the whole picture holds
    // a row at a time, and takes an interlaced one's passes as they come:
    // reading it all is what it asks for, and what it holds is bounded by
    // its own budget.
    const bool passes = header.interlaced && sink.TakesPasses();
    const bool streamed = passes || (!header.interlaced && sink.LeastSize(full).has_value());
    if (!streamed && RowBytesRead(header, kept.height) > double(limits.InflatedRows()))
        throw TooLargeToDecode(std::string(header.interlaced ? "the interlaced picture is " : "the picture is ")
                                   + std::to_string(header.width) + " x " + std::to_string(header.height) + " pixels",
                               RowBytesRead(header, kept.height), double(limits.InflatedRows()));
    sink.Begin({full, header.bitDepth == 16 ? 16 : 8, Picture::Alpha::Straight});
    std::vector<std::uint8_t> row(header.rowBytes);
    RowBuffer out(kept.width);
    if (!header.interlaced || passes) {
        if (!(passes ? StreamPasses(job, header, sink, out, row.data())
                     : ReadRows(job, header, kept.height, sink, out, row.data())))
            Damaged(job);
        return;
    }
    // The kept pixels as libpng gives them: no more than its rows that are
    // read hold, within the bound above.
    const std::size_t keptRowBytes = std::size_t(header.bitDepth == 16 ? 8 : 4) * std::size_t(kept.width);
    std::vector<std::uint8_t> pixels(keptRowBytes * std::size_t(kept.height));
    if (!ReadPasses(job, header, kept, pixels.data(), row.data()))
        Damaged(job);
    for (int y = 0; y < kept.height; ++y)
        if (!Deliver(sink, out, y, pixels.data() + keptRowBytes * std::size_t(y), header.bitDepth == 16))
            return;
}
