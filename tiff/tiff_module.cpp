// The TIFF reader as a module that the command line opens only for a TIFF,
// so that the other formats never load libtiff and its libraries.
#include <cstdio>
#include <exception>

#include "tiff/tiff_entry.h"
#include "tiff/tiff_reader.h"

extern "C" __attribute__((visibility("default"))) int vfdconv_read_tiff(ByteSource* source, int width, int height,
                                                                        std::size_t budget, Picture* out, char* error,
                                                                        std::size_t errorSize)
{
    try {
        *out = ReadTiffTopLeft(*source, Size{width, height}, budget);
        return 1;
    } catch (const std::exception& fault) {
        std::snprintf(error, errorSize, "%s", fault.what());
        return 0;
    }
}
