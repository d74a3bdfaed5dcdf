// A reader module that throws what its `format` picks, as a library under a module might: the entry must turn each
// into a reason and a kind, since nothing thrown in a module may reach the program, which has a C++ runtime of its own.
#include <new>
#include <stdexcept>

#include "input/picture_fault.h"
#include "input/reader_module_entry.h"

extern "C" __attribute__((visibility("default"))) int vfdconv_read_picture(int format, ByteSource*, RowSink*,
                                                                           const Limits*, char* error,
                                                                           std::size_t errorSize, int* kind)
{
    return RunReaderEntry(error, errorSize, kind, [&] {
        switch (format) {
        case 0: throw PictureFault("the data is damaged", ErrorKind::Damaged);
        case 1: throw std::bad_alloc();
        case 2: throw std::runtime_error("a library's own words");
        case 3: throw 42;
        default: break;
        }
    });
}
