#pragma once

#include <cstddef>
#include <cstdio>

#include "base/limits.h"
#include "base/program_module.h"
#include "input/byte_source.h"
#include "input/memory_fault.h"
#include "input/row_sink.h"

// The one function every reader module exports: reads the picture into
// `sink` as a linked reader does, within `limits`, and gives 1, or 0 with the
// reason in `error` and its ErrorKind in `kind`. `format` is a
// PictureFormat; a module that reads one format ignores it. Modules are
// built with the program, so the C++ types that cross are the same on both
// sides; no exception crosses, either way (the sink given is one that does
// not throw).
extern "C" int vfdconv_read_picture(int format, ByteSource* source, RowSink* sink, const Limits* limits, char* error,
                                    std::size_t errorSize, int* kind);
using ReadPictureEntry = decltype(&vfdconv_read_picture);

constexpr const char* kReaderEntryName = "vfdconv_read_picture";

// Runs a reader inside a module's entry: nothing thrown crosses the C boundary.
template <typename Read> int RunReaderEntry(char* error, std::size_t errorSize, int* kind, Read read) noexcept
{
    return RunModuleEntry(
        error, errorSize, kind, "the reader failed",
        [](char* text, std::size_t size) { NotEnoughMemory(kPictureTakesMemory, text, size); }, read);
}
