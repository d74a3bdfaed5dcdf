/*
 * Decodes the top-left corner of an in-memory PNG through libpng. ReadPngTopLeft creates the
 * libpng structures, lets ReadHeader choose the transforms and row size, allocates the image and
 * has ReadRows fill it. They share one PngJob: a libpng error stores its text there and jumps back
 * to the helper that is running, which returns false, and Damaged turns the text into a
 * PictureFault. The buffers and the image belong to ReadPngTopLeft, outside the frames that a jump
 * discards.
 */
#include "app/png_reader.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <png.h>
#include <string>
#include <vector>

#include "app/picture_fault.h"

namespace {

constexpr png_uint_32 kMaxSide = 1000000;

// Everything the libpng callbacks and the two setjmp frames share: plain data
// only, since a longjmp skips destructors.
struct PngJob {
    const std::uint8_t* data = nullptr;
    std::size_t size = 0;
    std::size_t pos = 0;
    char error[256] = {};
    png_structp png = nullptr;
    png_infop info = nullptr;
};

void ReadFromMemory(png_structp png, png_bytep out, size_t count)
{
    auto* job = static_cast<PngJob*>(png_get_io_ptr(png));
    // pos never passes size, so the subtraction cannot wrap: with size 100 and pos 96, a request
    // for 8 bytes exceeds the 4 left. png_error does not return, so the copy is not reached.
    if (count > job->size - job->pos)
        png_error(png, "the file ends early");
    std::memcpy(out, job->data + job->pos, count);
    job->pos += count;
}

void OnError(png_structp png, png_const_charp message)
{
    auto* job = static_cast<PngJob*>(png_get_error_ptr(png));
    // The text is copied before the jump, cut to 255 characters, because libpng may have built it
    // in a frame that the jump discards.
    std::snprintf(job->error, sizeof job->error, "%s", message);
    png_longjmp(png, 1);
}

void OnWarning(png_structp, png_const_charp) {}

struct Header {
    png_uint_32 width = 0, height = 0;
    int bitDepth = 0, colourType = 0, passes = 1;
    bool alpha = false;
    std::size_t rowBytes = 0;
};

// Reads the header and sets the transforms; false with job.error on a fault.
bool ReadHeader(PngJob& job, Header& header)
{
    // Each helper sets its own jump target, since jumping into a function that has returned is
    // undefined.
    if (setjmp(png_jmpbuf(job.png)))
        return false;
    // The limits must be in place before png_read_info, which parses the header and the chunks
    // ahead of the pixels.
    png_set_user_limits(job.png, kMaxSide, kMaxSide);
    png_set_chunk_cache_max(job.png, 1000);
    png_set_chunk_malloc_max(job.png, 8u << 20);
    png_set_read_fn(job.png, &job, ReadFromMemory);
    png_read_info(job.png, job.info);

    int interlace = 0;
    png_get_IHDR(job.png, job.info, &header.width, &header.height, &header.bitDepth, &header.colourType, &interlace,
                 nullptr, nullptr);
    const bool transparency = png_get_valid(job.png, job.info, PNG_INFO_tRNS) != 0;
    header.alpha = (header.colourType & PNG_COLOR_MASK_ALPHA) != 0 || transparency;

    if (header.colourType == PNG_COLOR_TYPE_PALETTE)
        png_set_palette_to_rgb(job.png);
    if (header.colourType == PNG_COLOR_TYPE_GRAY && header.bitDepth < 8)
        png_set_expand_gray_1_2_4_to_8(job.png);
    if (transparency)
        png_set_tRNS_to_alpha(job.png);
    const bool deep = header.bitDepth == 16;
    // 16-bit grey without transparency stays one 2-byte sample; other pictures end up with four
    // channels, 4 bytes a pixel at 8 bits and 8 bytes at 16.
    const bool grey16 = deep && header.colourType == PNG_COLOR_TYPE_GRAY && !transparency;
    if (!grey16) {
        if ((header.colourType & PNG_COLOR_MASK_COLOR) == 0)
            png_set_gray_to_rgb(job.png);
        if (!deep)
            png_set_bgr(job.png);  // blue first, as a 32-bit pixel lies in memory
        if (!header.alpha)
            png_set_filler(job.png, deep ? 0xFFFF : 0xFF, PNG_FILLER_AFTER);
    }
    if (deep)
        png_set_swap(job.png);  // 16-bit samples in the machine's order
    header.passes = png_set_interlace_handling(job.png);
    // The row size is asked for after this update so that it counts the transforms: 100 RGB pixels
    // of 8 bits grow from 300 bytes to 400.
    png_read_update_info(job.png, job.info);
    header.rowBytes = png_get_rowbytes(job.png, job.info);
    return true;
}

// Reads rows until the kept ones are in, and copies the kept part of each
// (keepBytes) into the rows of `out`, outStride apart. A non-interlaced PNG passes every row through
// `row`; an interlaced one builds its kept rows whole in `rows` over all
// passes. False with job.error on a fault.
bool ReadRows(PngJob& job, const Header& header, png_uint_32 keep, std::size_t keepBytes, std::uint8_t* out,
              std::size_t outStride, std::uint8_t* rows, std::uint8_t* row)
{
    if (setjmp(png_jmpbuf(job.png)))
        return false;
    if (header.passes == 1) {
        for (png_uint_32 y = 0; y < keep; ++y) {
            png_read_row(job.png, row, nullptr);
            std::memcpy(out + outStride * y, row, keepBytes);
        }
        return true;
    }
    // libpng expects every row in each pass and merges new pixels into what the buffer holds from
    // earlier passes, so kept rows need their own storage while the others can share `row`.
    for (int pass = 0; pass < header.passes; ++pass)
        for (png_uint_32 y = 0; y < header.height; ++y)
            png_read_row(job.png, y < keep ? rows + header.rowBytes * y : row, nullptr);
    for (png_uint_32 y = 0; y < keep; ++y)
        std::memcpy(out + outStride * y, rows + header.rowBytes * y, keepBytes);
    return true;
}

// Frees libpng's structures however the decode ends.
struct PngGuard {
    PngJob& job;
    // The guard refers to the job, so it also frees an info structure created after it.
    ~PngGuard() { png_destroy_read_struct(&job.png, job.info != nullptr ? &job.info : nullptr, nullptr); }
};

[[noreturn]] void Damaged(const PngJob& job)
{
    throw PictureFault(std::string("the PNG data is damaged or cut short (") + job.error + ")");
}

}  // namespace

QImage ReadPngTopLeft(const std::uint8_t* data, std::size_t size, QSize visible, std::size_t budget)
{
    PngJob job;
    job.data = data;
    job.size = size;
    job.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &job, OnError, OnWarning);
    if (job.png == nullptr)
        throw PictureFault("libpng could not start");
    const PngGuard guard{job};
    job.info = png_create_info_struct(job.png);
    if (job.info == nullptr)
        throw PictureFault("libpng could not start");

    Header header;
    if (!ReadHeader(job, header))
        Damaged(job);
    const auto keepWidth = std::min<png_uint_32>(header.width, static_cast<png_uint_32>(visible.width()));
    const auto keep = std::min<png_uint_32>(header.height, static_cast<png_uint_32>(visible.height()));
    // The transforms leave whole bytes per pixel, so the division is exact; 461 kept pixels of 4
    // bytes make 1844.
    const std::size_t pixelBytes = header.rowBytes / header.width;
    const std::size_t keepBytes = pixelBytes * keepWidth;
    if (header.passes > 1) {
        // Doubles hold these products without wrapping. With a budget of 536870912 bytes, 12000 x
        // 12000 x 4 = 576000000 is refused.
        const double whole = double(header.width) * double(header.height) * 4.0;
        if (whole > double(budget) || double(header.rowBytes) * keep > double(budget))
            throw PictureFault("the interlaced picture is " + std::to_string(header.width) + " x "
                               + std::to_string(header.height) + " pixels, more than this program decodes at once");
    }

    const bool deep = header.bitDepth == 16;
    const QImage::Format format = !deep                 ? QImage::Format_ARGB32
                                  : pixelBytes == 2      ? QImage::Format_Grayscale16
                                  : header.alpha         ? QImage::Format_RGBA64
                                                         : QImage::Format_RGBX64;
    QImage image(static_cast<int>(keepWidth), static_cast<int>(keep), format);
    if (image.isNull())
        throw PictureFault("out of memory");
    std::vector<std::uint8_t> rows(header.passes > 1 ? header.rowBytes * keep : 0);
    std::vector<std::uint8_t> row(header.rowBytes);
    // QImage pads its lines to 4 bytes, so the stride can exceed keepBytes: three 2-byte grey
    // pixels fill 6 of 8.
    if (!ReadRows(job, header, keep, keepBytes, image.bits(), static_cast<std::size_t>(image.bytesPerLine()),
                  rows.data(), row.data()))
        Damaged(job);
    return image;
}
