/*
 * Encodes RGB rows as a PNG held in a string, with libpng writing through callbacks.
 */
#include "output/png_writer.h"

#include <png.h>
#include <stdexcept>

namespace {

// The io pointer is the string that EncodeRgbPng registers with png_set_write_fn.
void Append(png_structp png, png_bytep data, size_t size)
{
    static_cast<std::string*>(png_get_io_ptr(png))->append(reinterpret_cast<const char*>(data), size);
}

// A string has nothing to flush, but a null callback would select libpng's default, which expects
// a FILE.
void Flush(png_structp) { }

}  // namespace

std::string EncodeRgbPng(int width, int height, const std::vector<std::uint8_t>& rgb)
{
    std::string out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
    // An error in a later libpng call jumps back here with a nonzero result, so both structs are
    // freed before the throw.
    if (info == nullptr || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        throw std::runtime_error("the PNG could not be written");
    }
    png_set_write_fn(png, &out, Append, Flush);
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8, PNG_COLOR_TYPE_RGB,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < height; ++y)
        png_write_row(png, rgb.data() + std::size_t(3) * std::size_t(width) * std::size_t(y));
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return out;
}
