// The TIFF reader as a module that is opened only for a TIFF, so that the
// other formats never load libtiff and its libraries.
#include "input/reader_module_entry.h"
#include "tiff/tiff_reader.h"

extern "C" __attribute__((visibility("default"))) int vfdconv_read_picture(int, ByteSource* source, int width,
                                                                           int height, const Limits* limits,
                                                                           Picture* out, char* error,
                                                                           std::size_t errorSize, int* kind)
{
    return RunReaderEntry(out, error, errorSize, kind, [&] {
        return ReadTiffTopLeft(*source, Size{width, height}, *limits);
    });
}
