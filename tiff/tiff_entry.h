#pragma once

#include <cstddef>

#include "picture/byte_source.h"
#include "picture/picture.h"

// The one function the TIFF module exports: 1 with the picture in `out`,
// or 0 with the reason in `error`.
extern "C" int vfdconv_read_tiff(ByteSource* source, int width, int height, std::size_t budget, Picture* out,
                                 char* error, std::size_t errorSize);
using ReadTiffEntry = decltype(&vfdconv_read_tiff);

constexpr const char* kTiffEntryName = "vfdconv_read_tiff";
