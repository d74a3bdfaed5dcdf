#include "output/png_writer.h"

#include <functional>
#include <new>
#include <png.h>

#include "output/atomic_file.h"

namespace {

// libpng's reason for a failure, kept for the message; libpng then jumps back to Write.
void OnError(png_structp png, png_const_charp message)
{
    *static_cast<std::string*>(png_get_error_ptr(png)) = message;
    png_longjmp(png, 1);
}

// A warning changes nothing that is written, and a user reads one line only.
void OnWarning(png_structp, png_const_charp) { }

void Append(png_structp png, png_bytep data, size_t size)
{
    // No exception may cross libpng's frames: a failed append fails the way libpng's own do.
    bool appended = true;
    try {
        static_cast<std::string*>(png_get_io_ptr(png))->append(reinterpret_cast<const char*>(data), size);
    } catch (const std::bad_alloc&) {
        appended = false;
    }
    if (!appended)
        png_error(png, "out of memory");
}

// A string has nothing to flush, but a null callback would select libpng's default, which expects
// a FILE.
void Flush(png_structp) { }

// The picture for libpng: its IHDR's facts, the palette of a paletted one, and `row`, which gives
// row y.
struct Rows {
    int width, height;
    int depth;  // bits a pixel; fewer than a byte come a byte each, packed by libpng
    int colourType;
    std::vector<png_color> palette;
    std::function<png_bytep(int y)> row;
};

struct Written {
    std::string bytes, failure = "out of memory";
};

// Whether libpng wrote the picture. `written` lives in the caller's frame, which libpng's jump
// back to the setjmp here leaves as it was; the functions are called only between the jumps.
bool Write(Written& written, const Rows& rows)
{
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &written.failure, OnError, OnWarning);
    png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
    if (info == nullptr || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_set_write_fn(png, &written.bytes, Append, Flush);
    png_set_IHDR(png, info, static_cast<png_uint_32>(rows.width), static_cast<png_uint_32>(rows.height), rows.depth,
                 rows.colourType, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    if (rows.colourType == PNG_COLOR_TYPE_PALETTE)
        png_set_PLTE(png, info, rows.palette.data(), static_cast<int>(rows.palette.size()));
    png_write_info(png, info);
    if (rows.depth < 8)
        png_set_packing(png);
    for (int y = 0; y < rows.height; ++y)
        png_write_row(png, rows.row(y));
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return true;
}

std::string Encode(const Rows& rows)
{
    Written written;
    if (!Write(written, rows))
        throw WriteError("cannot write the PNG picture: " + written.failure);
    return std::move(written.bytes);
}

}  // namespace

std::string EncodeRgbPng(int width, int height, const std::vector<std::uint8_t>& rgb)
{
    return Encode({width, height, 8, PNG_COLOR_TYPE_RGB, {}, [&](int y) {
                       return const_cast<png_bytep>(rgb.data() + std::size_t(3) * std::size_t(width) * std::size_t(y));
                   }});
}

std::string EncodePalettePng(int width, int height, std::span<const PngColour> palette,
                             const std::function<void(int y, std::uint8_t* row)>& row)
{
    std::vector<png_color> colours;
    for (const PngColour& colour : palette)
        colours.push_back({colour.red, colour.green, colour.blue});
    std::vector<std::uint8_t> line(static_cast<std::size_t>(width));
    // Two bits a pixel, which libpng packs from a byte each.
    return Encode({width, height, 2, PNG_COLOR_TYPE_PALETTE, std::move(colours), [&](int y) {
                       row(y, line.data());
                       return line.data();
                   }});
}
