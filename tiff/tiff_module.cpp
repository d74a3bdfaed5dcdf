// The TIFF reader as a module that is opened only for a TIFF, so that the
// other formats never load libtiff and its libraries.
#include "input/reader_module_entry.h"
#include "tiff/tiff_reader.h"

extern "C" __attribute__((visibility("default"))) int vfdconv_read_picture(int, ByteSource* source, RowSink* sink,
                                                                           const Limits* limits, char* error,
                                                                           std::size_t errorSize, int* kind)
{
    return RunReaderEntry(error, errorSize, kind, [&] { ReadTiff(*source, *sink, *limits); });
}
